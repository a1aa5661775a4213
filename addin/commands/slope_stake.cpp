// The slope-staking command: for every point measured on the ground beside
// the road, listed on the sheet "边坡放样", where the designed fill or cut
// slope of its station and side meets the ground there (the toe of a fill,
// the top of a cut) and how far the point is from it. The section templates
// on the same sheet give the roadbed, the slopes and the ditch per station
// range and side. Everything is read and checked before the first result is
// written, so a refusal leaves the sheet as it was.
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "commands/commands.hpp"
#include "commands/row_blocks.hpp"
#include "commands/run_support.hpp"
#include "engine/angles.hpp"
#include "engine/geometry.hpp"
#include "engine/inverse.hpp"
#include "engine/number_format.hpp"
#include "engine/profile.hpp"
#include "engine/slope.hpp"
#include "host/cell.hpp"
#include "shell/template_layout.hpp"

namespace vialtrak::commands {
namespace {

constexpr int32_t kFirstRow = 4;
constexpr int32_t kColumnD = 4;
constexpr int32_t kResultColumns = 9;  // D station .. L catch-point Y
constexpr int32_t kColumnN = 14;
constexpr int32_t kTemplateColumns = 16;  // N first station .. AC ditch side ratio

// The template's cells, counted from N.
enum TemplateCell : int32_t {
  kFirst, kLast, kSide, kHalfWidth, kEdgeRise,
  kFillRatio, kFillStage, kFillBerm, kFillLaterRatio,
  kCutRatio, kCutStage, kCutBerm, kCutLaterRatio,
  kDitchWidth, kDitchDepth, kDitchRatio,
};

// What each template cell holds, for the messages that name it.
constexpr const char* kTemplateCellNames[kTemplateColumns] = {
    "起始桩号", "终止桩号", "侧", "路基半宽", "路基边缘高差", "填方坡比", "填方分级高度", "填方平台宽",
    "填方下级坡比", "挖方坡比", "挖方分级高度", "挖方平台宽", "挖方上级坡比", "边沟底宽", "边沟深", "边沟边坡"};

enum class Side : unsigned char { Both, Left, Right };

struct SectionTemplate {
  int32_t row = 0;
  double first = 0;  // station range, ascending
  double last = 0;
  Side side = Side::Both;
  double halfWidth = 0;  // b: centre line to the roadbed edge
  double edgeRise = 0;   // ΔE: roadbed edge above the design surface there
  slope::SideSlopes slopes;
};

std::string CellOf(int32_t row, int32_t column) {
  return std::string(kSlopeStakeSheet) + "!" + host::CellName({row, column});
}

std::string TemplateCellOf(int32_t row, int32_t cell) { return CellOf(row, kColumnN + cell); }

// "边坡放样!N4:O4": the station range of a template row.
std::string StationRangeOf(int32_t row) {
  return TemplateCellOf(row, kFirst) + ":" + host::CellName({row, kColumnN + kLast});
}

// One template row: every number checked, empties given their meaning.
class TemplateRowReader {
 public:
  TemplateRowReader(RowReader& reader, int32_t row) : reader_(reader), row_(row) {}

  bool IsEmpty(int32_t cell) { return reader_.IsEmpty(row_, cell); }

  double Required(int32_t cell) {
    if (IsEmpty(cell))
      throw Failure("边坡放样: 断面模板第" + std::to_string(row_) + "行缺少" + kTemplateCellNames[cell] + " (" +
                    TemplateCellOf(row_, cell) + ")");
    return reader_.Number(row_, cell);
  }

  // A width, height or depth, never negative; empty is `absent`, or
  // refused without one.
  double Length(int32_t cell, std::optional<double> absent = 0.0) {
    if (absent && IsEmpty(cell)) return *absent;
    const double value = Required(cell);
    if (value < 0) throw Refusal(cell, "不能为负");
    return value;
  }

  // The ratio 1:m of a slope stage, m > 0; empty is `absent`, or refused
  // without one.
  double Ratio(int32_t cell, std::optional<double> absent = std::nullopt) {
    if (absent && IsEmpty(cell)) return *absent;
    const double value = Required(cell);
    if (!(value > 0)) throw Refusal(cell, "必须大于0");
    return value;
  }

  Side SideOf() {
    const host::CellValue& value = reader_.Value(row_, kSide);
    if (IsEmpty(kSide)) return Side::Both;
    if (value.kind == host::CellValue::Kind::Text && value.text == "左") return Side::Left;
    if (value.kind == host::CellValue::Kind::Text && value.text == "右") return Side::Right;
    throw Failure("边坡放样: " + TemplateCellOf(row_, kSide) + " 的侧应为\"左\"、\"右\"或空(两侧), 而不是\"" +
                  (value.kind == host::CellValue::Kind::Number ? FormatGeneral(value.number) : value.text) + "\"");
  }

 private:
  Failure Refusal(int32_t cell, const char* why) const {
    return Failure("边坡放样: " + TemplateCellOf(row_, cell) + " 的" + kTemplateCellNames[cell] + why);
  }

  RowReader& reader_;
  int32_t row_;
};

SectionTemplate ReadTemplate(RowReader& reader, int32_t row) {
  TemplateRowReader cells(reader, row);
  SectionTemplate t;
  t.row = row;
  const double first = cells.Required(kFirst);
  const double last = cells.Required(kLast);
  t.first = std::min(first, last);
  t.last = std::max(first, last);
  t.side = cells.SideOf();
  t.halfWidth = cells.Length(kHalfWidth, std::nullopt);
  t.edgeRise = reader.Number(row, kEdgeRise);  // empty: 0
  slope::StagedSlope& fill = t.slopes.fill;
  fill.firstRatio = cells.Ratio(kFillRatio);
  fill.stageHeight = cells.Length(kFillStage);
  fill.bermWidth = cells.Length(kFillBerm);
  fill.laterRatio = cells.Ratio(kFillLaterRatio, fill.firstRatio);
  slope::StagedSlope& cut = t.slopes.cut;
  cut.firstRatio = cells.Ratio(kCutRatio);
  cut.stageHeight = cells.Length(kCutStage);
  cut.bermWidth = cells.Length(kCutBerm);
  cut.laterRatio = cells.Ratio(kCutLaterRatio, cut.firstRatio);
  t.slopes.ditch.bottomWidth = cells.Length(kDitchWidth);
  t.slopes.ditch.depth = cells.Length(kDitchDepth);
  t.slopes.ditch.sideRatio = cells.Length(kDitchRatio, 1);
  return t;
}

bool Covers(Side templateSide, Side side) { return templateSide == Side::Both || templateSide == side; }

// Two templates that serve one side may share an end station, no more.
void RefuseOverlaps(const std::vector<SectionTemplate>& templates) {
  for (const Side side : {Side::Left, Side::Right}) {
    std::vector<const SectionTemplate*> serving;
    for (const SectionTemplate& t : templates)
      if (Covers(t.side, side)) serving.push_back(&t);
    std::sort(serving.begin(), serving.end(), [](const SectionTemplate* a, const SectionTemplate* b) {
      return a->first < b->first || (a->first == b->first && a->row < b->row);
    });
    const SectionTemplate* reaching = nullptr;  // the one reaching furthest so far
    for (const SectionTemplate* t : serving) {
      if (reaching && t->first < reaching->last) {
        const int32_t upper = std::min(reaching->row, t->row);
        const int32_t lower = std::max(reaching->row, t->row);
        throw Failure("边坡放样: 断面模板第" + std::to_string(upper) + "行(" + StationRangeOf(upper) + ")与第" +
                      std::to_string(lower) + "行(" + StationRangeOf(lower) + ")的桩号范围在" +
                      (side == Side::Left ? "左" : "右") + "侧重叠");
      }
      if (!reaching || t->last > reaching->last) reaching = t;
    }
  }
}

// The templates from row 4 down to the first empty N.
std::vector<SectionTemplate> ReadTemplates(host::Worksheet& sheet) {
  std::vector<SectionTemplate> templates;
  RowReader reader(sheet, kColumnN, kTemplateColumns, kFirstRow);
  for (int32_t row = kFirstRow; row <= host::kMaxRows && !reader.IsEmpty(row, kFirst); ++row)
    templates.push_back(ReadTemplate(reader, row));
  RefuseOverlaps(templates);
  return templates;
}

// How much of a result row a point gets.
enum class Reach : unsigned char {
  NoProjection,  // D = -1
  NoTemplate,    // D, E and the text in F
  NoElevation,   // D, E and the text in F: the station lies beyond the profile
  Roadbed,       // D .. I
  Slope,         // D .. L
};

struct StakeResult {
  Reach reach = Reach::NoProjection;
  slope::Kind kind = slope::Kind::Fill;
  // Rounded to three decimals as written.
  double station = -1;
  double offset = 0;
  double design = 0;      // G: the design surface or slope at the point's offset
  double height = 0;      // H: measured Z above it
  double move = 0;        // I: outward to the catch point or the roadbed edge
  double catchOffset = 0; // J
  double catchX = 0;      // K
  double catchY = 0;      // L
};

// Three decimals as written, never -0.
double Rounded(double value) { return Finite(RoundHalfAway(value, 3)) + 0.0; }

const SectionTemplate* TemplateFor(const std::vector<SectionTemplate>& templates, double station, Side side) {
  for (const SectionTemplate& t : templates)
    if (Covers(t.side, side) && t.first <= station && station <= t.last) return &t;
  return nullptr;
}

// The design surface at a signed offset as the batch XYZ computes it: the
// centre-line elevation changed by the cross slope of the offset's side
// beyond the median.
double SurfaceElevation(const Alignment& alignment, double station, double centreZ, double offset) {
  return centreZ + SlopeRise(offset, CrossSlopeAt(alignment, station, offset) * 0.01, alignment.MedianHalfWidth);
}

// The plane point on the normal at the station, at a signed offset.
Point3 OnNormal(const Alignment& alignment, double station, double offset) {
  double continuous = station;
  const int32_t index = FindElement(alignment, continuous);
  if (index < 0) throw StationOutsideAlignment(station);
  const Element& element = alignment.Elements[static_cast<std::size_t>(index)];
  const Point3 centre = PointAtStation(alignment, element, continuous, -1, 0);
  const double azimuth = AzimuthAtStation(element.StartAzimuth, element.Length, element.StartStation, continuous,
                                          element.StartCurvature, element.EndCurvature);
  return OffsetPoint(azimuth, 90, {centre.X, centre.Y, -1}, offset, 0, 0);
}

StakeResult Stake(const Alignment& alignment, const std::vector<SectionTemplate>& templates, const Point3& point) {
  StakeResult result;
  const StationOffset foot =
      InverseProject(alignment, point, alignment.ChainBreakStation, alignment.ChainBreakLength);
  if (foot.station == -1) return result;
  result.station = Rounded(foot.station);
  result.offset = Rounded(foot.offset);
  const Side side = foot.offset > 0 ? Side::Right : Side::Left;
  const SectionTemplate* t = TemplateFor(templates, result.station, side);
  result.reach = Reach::NoTemplate;
  if (!t) return result;
  result.reach = Reach::NoElevation;
  if (FindVerticalCurve(alignment, foot.station) == -1) return result;

  const double centreZ = DesignElevation(alignment, foot.station, 0);
  const double sign = side == Side::Right ? 1 : -1;
  const double distance = std::fabs(foot.offset);
  if (distance <= t->halfWidth) {
    result.reach = Reach::Roadbed;
    result.design = SurfaceElevation(alignment, foot.station, centreZ, foot.offset) + t->edgeRise;
    result.height = Rounded(point.Z - result.design);
    result.design = Rounded(result.design);
    result.move = Rounded(t->halfWidth - distance);
    return result;
  }
  const double edge = SurfaceElevation(alignment, foot.station, centreZ, sign * t->halfWidth) + t->edgeRise;
  result.reach = Reach::Slope;
  result.kind = slope::KindOf(edge, point.Z);
  const double design = slope::LineElevation(t->slopes, result.kind, edge, distance - t->halfWidth);
  const double reach = t->halfWidth + slope::CatchRun(t->slopes, edge, point.Z);
  const Point3 catchPoint = OnNormal(alignment, foot.station, sign * reach);
  result.design = Rounded(design);
  result.height = Rounded(point.Z - design);
  result.move = Rounded(reach - distance);
  result.catchOffset = Rounded(sign * reach);
  result.catchX = Rounded(catchPoint.X);
  result.catchY = Rounded(catchPoint.Y);
  return result;
}

const char* KindText(const StakeResult& r) {
  switch (r.reach) {
    case Reach::NoTemplate:
      return "无断面模板";
    case Reach::NoElevation:
      return "无设计高程";
    case Reach::Roadbed:
      return "路基";
    case Reach::Slope:
      return r.kind == slope::Kind::Fill ? "填方" : "挖方";
    case Reach::NoProjection:
      break;
  }
  return "";
}

// Every row gets all of D .. L, so that what the point does not get is
// cleared of an earlier run's results.
void WriteResults(host::Host& host, host::Worksheet& sheet, const std::vector<StakeResult>& results) {
  RowWriter writer(sheet, kColumnD, kResultColumns, kFirstRow);
  RowProgress progress(host, "边坡放样: 写入", static_cast<int64_t>(results.size()));
  std::array<host::CellValue, kResultColumns> cells;
  for (const StakeResult& r : results) {
    cells.fill(host::CellValue::Empty());
    cells[0] = host::CellValue::Of(r.station);
    if (r.reach >= Reach::NoTemplate) {
      cells[1] = host::CellValue::Of(r.offset);
      cells[2] = host::CellValue::Of(std::string(KindText(r)));
    }
    if (r.reach >= Reach::Roadbed) {
      cells[3] = host::CellValue::Of(r.design);
      cells[4] = host::CellValue::Of(r.height);
      cells[5] = host::CellValue::Of(r.move);
    }
    if (r.reach == Reach::Slope) {
      cells[6] = host::CellValue::Of(r.catchOffset);
      cells[7] = host::CellValue::Of(r.catchX);
      cells[8] = host::CellValue::Of(r.catchY);
    }
    writer.Add(cells);
    progress.RowDone();
  }
  writer.Flush();
  progress.Finish();
}

}  // namespace

Outcome SlopeStake(host::Host& host, const Alignment& alignment) {
  return RefusingFailures(host, [&] {
    const Alignment model = IndexedCopy(alignment);
    host::Worksheet& sheet = host.Worksheets(kSlopeStakeSheet);
    const std::vector<SectionTemplate> templates = ReadTemplates(sheet);
    // Measured X, Y and Z from row 4 down to the first empty A: a point
    // without its Z cannot be staked.
    const std::vector<Point3> points = ReadMeasuredXyz(host, sheet, kFirstRow, "边坡放样: 读取", true);
    if (points.empty()) throw Failure("没有实测点");
    const std::vector<StakeResult> results =
        ComputeRows(host, "边坡放样: 计算", points, [&](const Point3& p) { return Stake(model, templates, p); });
    WriteResults(host, sheet, results);
  });
}

}  // namespace vialtrak::commands
