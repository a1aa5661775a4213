// The tunnel commands: for every point measured on the rock surface of a
// tunnel, listed on the sheet "隧道断面计算", its station, its place in the
// cross-section and how far it lies outside (over-break) or inside
// (under-break) the design excavation line. The design section on the same
// sheet describes the right-hand bore; the left bore is its mirror image.
// Everything is read and checked before the first result is written, so a
// failure leaves the sheet as it was.
#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "commands/commands.hpp"
#include "commands/row_blocks.hpp"
#include "commands/run_support.hpp"
#include "commands/tunnel_section.hpp"
#include "commands/tunnel_sheet.hpp"
#include "engine/angles.hpp"
#include "engine/geometry.hpp"
#include "engine/inverse.hpp"
#include "engine/profile.hpp"
#include "shell/template_layout.hpp"

namespace vialtrak::commands {
namespace {

using tunnel::Circle;
using tunnel::Contour;
using namespace tunnel_sheet;

constexpr int32_t kFirstRow = 3;
constexpr int32_t kColumnD = 4;
constexpr int32_t kResultColumns = 7;  // D station .. J rock class
constexpr int32_t kColumnK = 11;
constexpr int32_t kFirstSupportRow = 13;

// A circle of the design section and the cells that give it.
struct CircleCells {
  const char* name;
  const char* radius;
  const char* x;
  const char* y;
};

// Left wall, arch, right wall.
constexpr CircleCells kNormalCircles[] = {
    {"左边墙圆", "L3", "N4", "N5"}, {"拱部圆", "K3", "L4", "L5"}, {"右边墙圆", "L3", "O4", "O5"}};
// Left wall, left part of the arch, the arch R3, right wall.
constexpr CircleCells kWidenedCircles[] = {{"加宽段左边墙圆", "L3", "N7", "N8"},
                                           {"加宽段拱部左侧圆", "K3", "L9", "L10"},
                                           {"加宽段拱部圆R3", "O6", "L7", "L8"},
                                           {"加宽段右边墙圆", "L3", "O7", "O8"}};
constexpr int kR3Arc = 2;
constexpr const char* kHeightCell = "N3";
constexpr const char* kR3AngleCell = "O10";

std::string Described(const CircleCells& c) {
  return std::string(c.name) + "(" + c.radius + ", " + c.x + ", " + c.y + ")";
}

// What the user reads when the section's circles describe no contour.
std::string FaultText(const tunnel::ContourFault& fault, std::span<const CircleCells> cells) {
  const CircleCells& circle = cells[static_cast<std::size_t>(fault.first)];
  std::string text = "隧道断面参数有误: ";
  switch (fault.fault) {
    case tunnel::Fault::NonPositiveRadius:
      return text + circle.name + "的半径(" + circle.radius + ")必须大于0";
    case tunnel::Fault::NotTangent:
      return text + Described(circle) + "与" + Described(cells[static_cast<std::size_t>(fault.first) + 1]) +
             "不内切: 圆心距 " + Fixed(fault.found, 4) + " m, 半径差 " + Fixed(fault.expected, 4) + " m";
    case tunnel::Fault::WallMissesGrade:
      return text + Described(circle) + "从衔接点向下到不了设计路面(坐标原点以下 " + kHeightCell + " 处)";
    case tunnel::Fault::SweepDisagrees:
      return text + circle.name + "的转角(" + kR3AngleCell + ")为 " + Fixed(fault.expected, 4) +
             " 度, 它与两侧圆切点之间的转角却是 " + Fixed(fault.found, 4) + " 度";
  }
  return text;
}

double Read(host::Worksheet& sheet, const char* cell) { return sheet.Range(cell).Number(); }

std::vector<Circle> ReadCircles(host::Worksheet& sheet, std::span<const CircleCells> cells) {
  std::vector<Circle> circles;
  for (const CircleCells& c : cells) circles.push_back({Read(sheet, c.x), Read(sheet, c.y), Read(sheet, c.radius)});
  return circles;
}

}  // namespace

namespace tunnel_sheet {

std::string Fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

Design ReadDesign(host::Worksheet& sheet) {
  Design design;
  design.height = Read(sheet, kHeightCell);
  design.normal.centreOffset = Read(sheet, "M3");
  design.normal.archArc = 1;
  const std::vector<Circle> normal = ReadCircles(sheet, kNormalCircles);
  std::optional<std::vector<Circle>> widened;
  double r3Angle = 0;
  // An empty first station of the widening: no widening, its cells unread.
  // A first station without a last one is no range at all.
  if (!sheet.Range("N9").IsEmpty()) {
    if (sheet.Range("N10").IsEmpty())
      throw Failure("隧道断面参数有误: 加宽段的终点桩号(N10)为空; 填了起点桩号(N9)就要填终点桩号, 不加宽时 N9 留空");
    design.widened.emplace();
    design.widened->centreOffset = Read(sheet, "M6");
    design.widened->archArc = kR3Arc;
    widened = ReadCircles(sheet, kWidenedCircles);
    const double first = Read(sheet, "N9");
    const double last = Read(sheet, "N10");
    design.widenedFirst = std::min(first, last);
    design.widenedLast = std::max(first, last);
    r3Angle = Read(sheet, kR3AngleCell);
  }

  design.normal.contour = tunnel::BuildContour(normal, -design.height);
  if (design.normal.contour.fault) throw Failure(FaultText(*design.normal.contour.fault, kNormalCircles));
  if (widened) {
    design.widened->contour = tunnel::BuildContour(*widened, -design.height, tunnel::GivenSweep{kR3Arc, r3Angle});
    if (design.widened->contour.fault) throw Failure(FaultText(*design.widened->contour.fault, kWidenedCircles));
  }
  return design;
}

std::vector<SupportRow> ReadSupports(host::Worksheet& sheet) {
  std::vector<SupportRow> rows;
  RowReader reader(sheet, kColumnK, 5, kFirstSupportRow);
  for (int32_t row = kFirstSupportRow; row <= host::kMaxRows; ++row) {
    const bool firstEmpty = reader.IsEmpty(row, 1);
    const bool lastEmpty = reader.IsEmpty(row, 2);
    if (firstEmpty && lastEmpty) break;
    // One station alone would be read as a range from 0.
    if (firstEmpty || lastEmpty)
      throw Failure("隧道断面参数有误: 支护表第" + std::to_string(row) + "行只有一个桩号, " +
                    (firstEmpty ? "L" : "M") + std::to_string(row) + " 为空; 每行要填起止两个桩号");
    const double first = reader.Number(row, 1);
    const double last = reader.Number(row, 2);
    const double lining = reader.Number(row, 3);
    const double allowance = reader.Number(row, 4);
    const host::CellValue rockClass = reader.IsEmpty(row, 0) ? host::CellValue::Empty() : reader.Value(row, 0);
    rows.push_back({rockClass, std::min(first, last), std::max(first, last), lining + allowance});
  }
  return rows;
}

std::vector<Point3> ReadMeasuredPoints(host::Host& host, host::Worksheet& sheet) {
  return ReadMeasuredXyz(host, sheet, kFirstRow, "隧道断面计算: 读取", false);
}

int32_t SupportHolding(const std::vector<SupportRow>& rows, double station) {
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (rows[i].first <= station && station <= rows[i].last) return static_cast<int32_t>(i);
  return -1;
}

// Section x, y of a point: x = offset - tunnel-centre offset, y = Z - (design
// elevation + H); the radius from the governing arc's centre against the
// arc's radius pushed out by the support, in centimetres.
PointResult Evaluate(const Alignment& alignment, const Design& design, const std::vector<SupportRow>& supports,
                     TunnelBore bore, const Point3& point) {
  PointResult result;
  const StationOffset foot =
      InverseProject(alignment, point, alignment.ChainBreakStation, alignment.ChainBreakLength);
  if (foot.station == -1) return result;
  result.station = Finite(RoundHalfAway(foot.station, 3));

  // The parameters describe the right-hand bore; the left one is its mirror.
  const bool mirrored = bore == TunnelBore::Left || (bore == TunnelBore::TwinArch && foot.offset < 0);
  result.mirrored = mirrored;
  const bool widened =
      design.widened && design.widenedFirst <= result.station && result.station <= design.widenedLast;
  const Section& section = widened ? *design.widened : design.normal;
  const double x = foot.offset - (mirrored ? -section.centreOffset : section.centreOffset);
  result.x = Finite(RoundHalfAway(x, 3));
  result.reach = Reach::NoElevation;
  if (FindVerticalCurve(alignment, foot.station) == -1) return result;

  const double y = point.Z - (DesignElevation(alignment, foot.station, 0) + design.height);
  result.y = Finite(RoundHalfAway(y, 3));
  result.reach = Reach::BelowGrade;
  if (y < -design.height) return result;

  const auto& arcs = section.contour.arcs;
  const tunnel::NearestArc nearest = tunnel::FindNearestArc(arcs, mirrored ? -x : x, y);
  result.support = SupportHolding(supports, result.station);
  const double extra = result.support >= 0 ? supports[static_cast<std::size_t>(result.support)].extra : 0;
  const double designRadius = arcs[static_cast<std::size_t>(nearest.arc)].circle.radius + extra;
  result.measuredRadius = Finite(RoundHalfAway(nearest.distanceFromCentre, 3));
  result.designRadius = Finite(RoundHalfAway(designRadius, 3));
  result.deviation = Finite(RoundHalfAway((nearest.distanceFromCentre - designRadius) * 100, 1));
  result.reach = Reach::Full;
  return result;
}

Survey SurveySheet(host::Host& host, const Alignment& alignment, TunnelBore bore) {
  const Alignment model = IndexedCopy(alignment);
  host::Worksheet& sheet = host.Worksheets(kTunnelSheet);
  Survey survey;
  survey.supports = ReadSupports(sheet);
  const std::vector<Point3> points = ReadMeasuredPoints(host, sheet);
  if (points.empty()) throw Failure("没有实测点");
  survey.design = ReadDesign(sheet);
  survey.results = ComputeRows(host, "隧道断面计算: 计算", points, [&](const Point3& point) {
    return Evaluate(model, survey.design, survey.supports, bore, point);
  });
  return survey;
}

}  // namespace tunnel_sheet

namespace {

// Every row gets all of D .. J, so that what the point does not get is
// cleared of an earlier run's results; so do the rows of an earlier, longer
// list of points below.
void WriteResults(host::Host& host, host::Worksheet& sheet, const std::vector<SupportRow>& supports,
                  const std::vector<PointResult>& results) {
  RowWriter writer(sheet, kColumnD, kResultColumns, kFirstRow);
  RowProgress progress(host, "隧道断面计算: 写入", static_cast<int64_t>(results.size()));
  std::array<host::CellValue, kResultColumns> cells;
  for (const PointResult& r : results) {
    cells.fill(host::CellValue::Empty());
    cells[0] = host::CellValue::Of(r.station);
    if (r.reach >= Reach::NoElevation) cells[1] = host::CellValue::Of(r.x);
    if (r.reach >= Reach::BelowGrade) cells[2] = host::CellValue::Of(r.y);
    if (r.reach == Reach::Full) {
      cells[3] = host::CellValue::Of(r.measuredRadius);
      cells[4] = host::CellValue::Of(r.designRadius);
      cells[5] = host::CellValue::Of(r.deviation);
      if (r.support >= 0) cells[6] = supports[static_cast<std::size_t>(r.support)].rockClass;
    }
    writer.Add(cells);
    progress.RowDone();
  }
  writer.Flush();
  progress.Finish();
  ClearOldResultRows(sheet, kColumnD, kResultColumns, kFirstRow + static_cast<int32_t>(results.size()));
}

}  // namespace

Outcome TunnelSection(host::Host& host, const Alignment& alignment, TunnelBore bore) {
  return RefusingFailures(host, [&] {
    const Survey survey = SurveySheet(host, alignment, bore);
    WriteResults(host, host.Worksheets(kTunnelSheet), survey.supports, survey.results);
  });
}

}  // namespace vialtrak::commands
