// The section drawing of a tunnel (超欠挖断面图): every surveyed section in a
// frame of its own, the design excavation line with the measured line over
// it, the over- and under-break filled and labelled, and a caption with the
// largest breaks and their areas; the areas also go to the sheet "隧道断面计算"
// (Q:W from row 3). It reads the sheet as the tunnel check does and computes
// everything afresh, trusting no result column.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "commands/chosen_drawing.hpp"
#include "commands/commands.hpp"
#include "commands/row_blocks.hpp"
#include "commands/run_support.hpp"
#include "commands/tunnel_breaks.hpp"
#include "commands/tunnel_sheet.hpp"
#include "engine/angles.hpp"
#include "engine/arithmetic.hpp"
#include "shell/template_layout.hpp"

namespace vialtrak::commands {
namespace {

using tunnel::SectionPoint;
using namespace tunnel_sheet;

constexpr double kPi = std::numbers::pi;
constexpr double kDegree = kPi / 180;

// Consecutive points (in station order) closer than this belong to one section.
constexpr double kSectionGap = 1.0;
// Pieces of the fill turn through at most this on the design arcs: their
// chords lie within a millimetre of arcs of up to 10 m radius.
constexpr double kFillStep = 1 * kDegree;

// AutoCAD colour indices.
constexpr int32_t kRed = 1;
constexpr int32_t kGreen = 3;
constexpr int32_t kCyan = 4;
constexpr int32_t kBlue = 5;
constexpr int32_t kWhite = 7;  // black on a white sheet
constexpr int32_t kGrey = 8;

// Sizes on the drawing, metres at 1:1.
constexpr double kPointRadius = 0.05;
constexpr double kLabelHeight = 0.15;
constexpr double kCaptionHeight = 0.25;
constexpr double kStationHeight = 0.35;
constexpr double kLineSpacing = 1.6;  // of the text height
constexpr double kMargin = 1.0;       // around the section inside its frame
constexpr int kFramesPerRow = 4;

// The sheet's section table: header in row 2, one row per section from row 3.
constexpr int32_t kTableRow = 3;
constexpr int32_t kColumnQ = 17;
constexpr std::array<const char*, 7> kTableHeader = {"断面桩号",     "点数",         "最大超挖(cm)", "最大欠挖(cm)",
                                                     "超挖面积(m²)", "欠挖面积(m²)", "洞别"};

struct DrawnSection {
  bool mirrored = false;  // the left bore
  double station = 0;     // mean of its points' stations
  std::string rockClass;
  const Section* design = nullptr;
  tunnel::Contour excavation;
  SectionPoint centre;                   // of the arch
  std::vector<SectionPoint> points;      // right-hand bore coordinates
  std::vector<double> deviations;        // cm, per point
  tunnel::SectionBreaks breaks;
  bool hasAreas = false;  // false: points too sparse to bound a region
  double largestOver = 0;   // cm, >= 0
  double largestUnder = 0;  // cm, >= 0
};

// "K1+020.35": kilometres, then metres to the centimetre.
std::string StationText(double station) {
  const long long cents = std::llround(std::fabs(station) * 100);
  char text[64];
  std::snprintf(text, sizeof text, "%sK%lld+%03lld.%02lld", station < 0 && cents > 0 ? "-" : "", cents / 100000,
                cents / 100 % 1000, cents % 100);
  return text;
}

// "+12.3", "-4.5", "0.0".
std::string DeviationText(double centimetres) {
  return (centimetres > 0 ? "+" : "") + Fixed(centimetres, 1);
}

const Section& SectionAt(const Design& design, double station) {
  return design.widened && design.widenedFirst <= station && station <= design.widenedLast ? *design.widened
                                                                                           : design.normal;
}

// The points with a deviation, by bore (left first) and station, grouped
// into sections where consecutive stations lie closer than kSectionGap.
std::vector<std::vector<std::size_t>> GroupSections(const std::vector<PointResult>& results) {
  std::vector<std::size_t> order;
  for (std::size_t i = 0; i < results.size(); ++i)
    if (results[i].reach == Reach::Full) order.push_back(i);
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    if (results[a].mirrored != results[b].mirrored) return results[a].mirrored;
    return results[a].station < results[b].station;
  });
  std::vector<std::vector<std::size_t>> groups;
  for (std::size_t k = 0; k < order.size(); ++k) {
    const PointResult& point = results[order[k]];
    const bool opens = k == 0 || point.mirrored != results[order[k - 1]].mirrored ||
                       !(point.station - results[order[k - 1]].station < kSectionGap);
    if (opens) groups.emplace_back();
    groups.back().push_back(order[k]);
  }
  // Twin bores: by station, the left bore's section before the right one's.
  std::stable_sort(groups.begin(), groups.end(), [&](const auto& a, const auto& b) {
    return results[a.front()].station < results[b.front()].station;
  });
  return groups;
}

DrawnSection MeasureSection(const Survey& survey, const std::vector<std::size_t>& group) {
  DrawnSection section;
  const PointResult& first = survey.results[group.front()];
  section.mirrored = first.mirrored;
  double sum = 0;
  for (const std::size_t i : group) sum += survey.results[i].station;
  section.station = sum / static_cast<double>(group.size());
  const int32_t support = SupportHolding(survey.supports, section.station);
  const double extra = support >= 0 ? survey.supports[static_cast<std::size_t>(support)].extra : 0;
  if (support >= 0) section.rockClass = host::AsText(survey.supports[static_cast<std::size_t>(support)].rockClass);
  section.design = &SectionAt(survey.design, section.station);
  section.excavation = tunnel::ExcavationLine(section.design->contour, extra, -survey.design.height);
  const tunnel::Circle& arch = section.design->contour.arcs[static_cast<std::size_t>(section.design->archArc)].circle;
  section.centre = {arch.x, arch.y};
  for (const std::size_t i : group) {
    const PointResult& point = survey.results[i];
    section.points.push_back({point.mirrored ? -point.x : point.x, point.y});
    section.deviations.push_back(point.deviation);
    section.largestOver = std::max(section.largestOver, point.deviation);
    section.largestUnder = std::max(section.largestUnder, -point.deviation);
  }
  const tunnel::BreaksResult measured =
      tunnel::MeasureBreaks(section.excavation, section.centre, section.points, kFillStep);
  if (measured.fault == tunnel::BreaksFault::NoContour)
    throw Failure("断面 " + StationText(section.station) + " 无法计算超欠挖面积: 加上二衬厚度和变形量(" +
                  Fixed(extra, 3) + " m)后设计开挖轮廓线不能闭合");
  if (measured.fault == tunnel::BreaksFault::CentreOutside)
    throw Failure("断面 " + StationText(section.station) +
                  " 无法计算超欠挖面积: 从拱部圆心看不到完整的设计开挖轮廓线(圆心须在轮廓线以内)");
  // Too few points for an area: the section is drawn without one.
  section.hasAreas = !measured.fault;
  section.breaks = measured.breaks;
  return section;
}

// Where a section's right-hand coordinates land on the drawing: mirrored
// for the left bore, moved into its frame.
struct Placement {
  double x = 0;  // drawing position of the section origin
  double y = 0;
  double mirror = 1;
  SectionPoint operator()(SectionPoint p) const { return {x + mirror * p.x, y + p.y}; }
};

struct Box {
  double left = 0, right = 0, bottom = 0, top = 0;
  void Take(double x, double y) {
    left = std::min(left, x);
    right = std::max(right, x);
    bottom = std::min(bottom, y);
    top = std::max(top, y);
  }
};

// The extent of a section as drawn, about its origin: the excavation line
// (sampled), the points with room for their labels.
Box ExtentOf(const DrawnSection& section, double grade) {
  Box box{0, 0, grade, grade};
  const double mirror = section.mirrored ? -1 : 1;
  for (const tunnel::Arc& arc : section.excavation.arcs)
    for (int i = 0; i <= 32; ++i) {
      const double a = arc.start - arc.sweep * i / 32;
      box.Take(mirror * (arc.circle.x + arc.circle.radius * std::cos(a)), arc.circle.y + arc.circle.radius * std::sin(a));
    }
  for (const SectionPoint& p : section.points) {
    box.Take(mirror * p.x - 1.0, p.y - 0.3);
    box.Take(mirror * p.x + 1.0, p.y + 0.3);
  }
  return box;
}

// An arc of the right-hand section as a DXF arc (counter-clockwise from its
// start angle to its end angle, degrees), mirrored when asked.
void DrawSectionArc(drawing::Fdxf& dxf, const Placement& at, const tunnel::Circle& c, double start, double sweep,
                    int32_t colour) {
  const SectionPoint centre = at({c.x, c.y});
  // Clockwise from `start` through `sweep` is counter-clockwise from start - sweep.
  double from = start - sweep;
  double to = start;
  if (at.mirror < 0) {
    from = kPi - start;
    to = kPi - start + sweep;
  }
  dxf.Arc(centre.x, centre.y, c.radius, from / kDegree, to / kDegree, colour);
}

// A contour dashed: arcs of kDash with gaps of kGap along every arc.
void DrawDashedContour(drawing::Fdxf& dxf, const Placement& at, const tunnel::Contour& contour, int32_t colour) {
  constexpr double kDash = 0.30;
  constexpr double kGap = 0.15;
  for (const tunnel::Arc& arc : contour.arcs) {
    const double length = arc.sweep * arc.circle.radius;
    for (double along = 0; along < length; along += kDash + kGap) {
      const double dash = std::min(kDash, length - along);
      DrawSectionArc(dxf, at, arc.circle, arc.start - along / arc.circle.radius, dash / arc.circle.radius, colour);
    }
  }
}

// A vertical centre line in long and short dashes.
void DrawCentreLine(drawing::Fdxf& dxf, double x, double bottom, double top, int32_t colour) {
  constexpr double kLong = 0.8;
  constexpr double kShort = 0.1;
  constexpr double kGap = 0.12;
  for (double y = bottom; y < top; y += kLong + kShort + 2 * kGap) {
    dxf.Drawline(x, y, 0, x, std::min(y + kLong, top), 0, colour);
    const double dot = y + kLong + kGap;
    if (dot < top) dxf.Drawline(x, dot, 0, x, std::min(dot + kShort, top), 0, colour);
  }
}

void DrawFill(drawing::Fdxf& dxf, const Placement& at, const tunnel::SectionBreaks& breaks) {
  for (const tunnel::BreakPiece& piece : breaks.pieces) {
    if (piece.area == 0) continue;
    const SectionPoint corners[4] = {at(piece.measured[0]), at(piece.measured[1]), at(piece.design[1]),
                                     at(piece.design[0])};
    const double xs[4] = {corners[0].x, corners[1].x, corners[2].x, corners[3].x};
    const double ys[4] = {corners[0].y, corners[1].y, corners[2].y, corners[3].y};
    dxf.DrawSolid(xs, ys, piece.area > 0 ? kRed : kBlue);
  }
}

// Each point's deviation beside it, away from the arch centre.
void DrawLabels(drawing::Fdxf& dxf, const Placement& at, const DrawnSection& section) {
  for (std::size_t i = 0; i < section.points.size(); ++i) {
    const SectionPoint p = section.points[i];
    const SectionPoint drawn = at(p);
    dxf.Circle(drawn.x, drawn.y, kPointRadius, kCyan);
    const double deviation = section.deviations[i];
    const std::string text = DeviationText(deviation);
    double dx = at.mirror * (p.x - section.centre.x);
    double dy = p.y - section.centre.y;
    const double length = std::hypot(dx, dy);
    if (length > 0) {
      dx /= length;
      dy /= length;
    }
    // Left-aligned text grows to the right: on the left it starts its width further out.
    const double width = 0.6 * kLabelHeight * static_cast<double>(text.size());
    const double x = drawn.x + 0.15 * dx - (dx < 0 ? width : 0);
    const double y = drawn.y + 0.15 * dy - kLabelHeight / 2;
    dxf.DrawText(x, y, 0, kLabelHeight, 0, text, deviation > 0 ? kRed : deviation < 0 ? kBlue : kWhite);
  }
}

void DrawCaption(drawing::Fdxf& dxf, double x, double top, const DrawnSection& section) {
  const std::string lines[] = {
      std::string(section.mirrored ? "左洞 " : "右洞 ") + "围岩类型: " + (section.rockClass.empty() ? "-" : section.rockClass) +
          "   测点: " + std::to_string(section.points.size()),
      "最大超挖: " + Fixed(section.largestOver, 1) + " cm   最大欠挖: " + Fixed(section.largestUnder, 1) + " cm",
      section.hasAreas ? "超挖面积: " + Fixed(section.breaks.overArea, 2) + " ㎡   欠挖面积: " +
                             Fixed(section.breaks.underArea, 2) + " ㎡"
                       : std::string("测点过疏(相邻两点对拱部圆心的张角达180度), 未计算面积"),
  };
  double y = top - kStationHeight;
  dxf.DrawText(x, y, 0, kStationHeight, 0, StationText(section.station), kWhite);
  for (const std::string& line : lines) {
    y -= kCaptionHeight * kLineSpacing;
    dxf.DrawText(x, y, 0, kCaptionHeight, 0, line, kWhite);
  }
}

double CaptionDepth() { return kStationHeight + 3 * kCaptionHeight * kLineSpacing + 0.3; }

void DrawSection(drawing::Fdxf& dxf, const DrawnSection& section, const Placement& at, const Box& frame, double grade) {
  DrawFill(dxf, at, section.breaks);
  DrawDashedContour(dxf, at, section.design->contour, kGrey);
  for (const tunnel::Arc& arc : section.excavation.arcs)
    DrawSectionArc(dxf, at, arc.circle, arc.start, arc.sweep, kWhite);
  double crown = grade;
  for (const tunnel::Arc& arc : section.excavation.arcs) crown = std::max(crown, arc.circle.y + arc.circle.radius);
  DrawCentreLine(dxf, at.x, at.y + grade - 0.5, at.y + crown + 0.5, kGreen);
  dxf.Drawline(frame.left + 0.3, at.y + grade, 0, frame.right - 0.3, at.y + grade, 0, kGreen);

  dxf.Pline_Start(0, kCyan);
  for (const SectionPoint& p : section.breaks.line) {
    const SectionPoint drawn = at(p);
    dxf.Pline_Continue(drawn.x, drawn.y);
  }
  dxf.Pline_End();
  DrawLabels(dxf, at, section);

  dxf.Pline_Start(0, kWhite);
  const double corners[5][2] = {{frame.left, frame.bottom}, {frame.right, frame.bottom}, {frame.right, frame.top},
                                {frame.left, frame.top},    {frame.left, frame.bottom}};
  for (const auto& corner : corners) dxf.Pline_Continue(corner[0], corner[1]);
  dxf.Pline_End();
  DrawCaption(dxf, frame.left + 0.3, frame.bottom + CaptionDepth(), section);
}

// Frames of one size, four a row from left to right, rows downwards; the
// section above its caption, its origin where its extent fits the frame.
void DrawSections(drawing::Fdxf& dxf, const std::vector<DrawnSection>& sections, double grade) {
  Box extent{0, 0, grade, grade};
  for (const DrawnSection& section : sections) {
    const Box box = ExtentOf(section, grade);
    extent.Take(box.left, box.bottom);
    extent.Take(box.right, box.top);
  }
  const double width = extent.right - extent.left + 2 * kMargin;
  const double height = extent.top - extent.bottom + 2 * kMargin + CaptionDepth();
  for (std::size_t i = 0; i < sections.size(); ++i) {
    const double left = static_cast<double>(i % kFramesPerRow) * width;
    const double bottom = -static_cast<double>(i / kFramesPerRow) * height;
    const Box frame{left, left + width, bottom, bottom + height};
    const Placement at{left + kMargin - extent.left, bottom + CaptionDepth() + kMargin - extent.bottom,
                       sections[i].mirrored ? -1.0 : 1.0};
    DrawSection(dxf, sections[i], at, frame, grade);
  }
}

// An area in m², two decimals as the caption; empty where the section has none.
host::CellValue Area(const DrawnSection& section, double area) {
  return section.hasAreas ? host::CellValue::Of(Finite(RoundHalfAway(area, 2))) : host::CellValue::Empty();
}

// Q:W from row 3, one row per section; rows of an earlier run below them are cleared.
void WriteSectionTable(host::Worksheet& sheet, const std::vector<DrawnSection>& sections) {
  for (std::size_t i = 0; i < kTableHeader.size(); ++i)
    sheet.Set({kTableRow - 1, kColumnQ + static_cast<int32_t>(i)}, host::CellValue::Of(kTableHeader[i]));
  int32_t earlier = 0;
  RowReader reader(sheet, kColumnQ, 1, kTableRow);
  while (kTableRow + earlier <= host::kMaxRows && !reader.IsEmpty(kTableRow + earlier, 0)) ++earlier;

  RowWriter writer(sheet, kColumnQ, static_cast<int32_t>(kTableHeader.size()), kTableRow);
  for (const DrawnSection& s : sections) {
    const host::CellValue row[] = {host::CellValue::Of(Finite(RoundHalfAway(s.station, 3))),
                                   host::CellValue::Of(static_cast<double>(s.points.size())),
                                   host::CellValue::Of(s.largestOver),
                                   host::CellValue::Of(s.largestUnder),
                                   Area(s, s.breaks.overArea),
                                   Area(s, s.breaks.underArea),
                                   host::CellValue::Of(std::string(s.mirrored ? "左洞" : "右洞"))};
    writer.Add(row);
  }
  writer.Flush();
  const int32_t written = static_cast<int32_t>(sections.size());
  if (earlier > written)
    sheet.ClearContents({{kTableRow + written, kColumnQ},
                         {kTableRow + earlier - 1, kColumnQ + static_cast<int32_t>(kTableHeader.size()) - 1}});
}

}  // namespace

Outcome TunnelDrawing(host::Host& host, const Alignment& alignment, TunnelBore bore, drawing::Fdxf& dxf) {
  std::optional<Survey> survey;  // the sections point into its design
  std::vector<DrawnSection> sections;
  const Outcome measured = RefusingFailures(host, [&] {
    survey = SurveySheet(host, alignment, bore);
    for (const std::vector<std::size_t>& group : GroupSections(survey->results))
      sections.push_back(MeasureSection(*survey, group));
    if (sections.empty()) throw Failure("没有可绘制的断面: 没有一个实测点在设计路面以上得出超欠挖值");
  });
  if (!measured.IsCompleted()) return measured;
  const double grade = -survey->design.height;
  return DrawIntoChosenFile(
      host, dxf, "绘制隧道断面图失败",
      [&] {
        DrawSections(dxf, sections, grade);
        ScreenUpdatingOff screen(host);
        WriteSectionTable(host.Worksheets(kTunnelSheet), sections);
        screen.Restore();
      },
      /*codePage=*/true);
}

}  // namespace vialtrak::commands
