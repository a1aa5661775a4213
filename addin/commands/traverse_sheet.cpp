/*
 * Reads the traverse sheet's station rows, works out the traverse kind from which rows carry
 * coordinates, then reads only the angles and distances that kind uses, plus the precision
 * parameters in O2:O6. Each check throws a Failure naming the rows or cell, and ReadTraverse
 * writes nothing. WriteTraverse takes the TraverseInput that ReadTraverse returned together with
 * the results computed from it. It expects one name per station, fills F:L row by row and then
 * writes the summary O8:O16.
 */
#include "commands/traverse_sheet.hpp"

#include <cmath>

#include "commands/row_blocks.hpp"
#include "engine/angles.hpp"
#include "engine/failure.hpp"
#include "engine/number_format.hpp"
#include "shell/template_layout.hpp"

namespace vialtrak::commands {
namespace {

using host::CellValue;
using traverse::Kind;

constexpr int32_t kColumnA = 1;
constexpr int32_t kColumnF = 6;
constexpr int32_t kResultColumns = 7;  // F:L

// Builds a reference such as "导线计算!B5" for messages; the column must be a single letter.
std::string CellText(char column, int32_t row) {
  return std::string(kTraverseSheet) + "!" + column + std::to_string(row);
}

// Joins the rows with "、", so {3, 4} gives "第3行、第4行".
std::string RowList(const std::vector<int32_t>& rows) {
  std::string text;
  for (int32_t row : rows) text += (text.empty() ? "第" : "、第") + std::to_string(row) + "行";
  return text;
}

// Station 0 sits on row kTraverseFirstRow (3), so station i is on row 3 + i.
int32_t RowOf(std::size_t station) { return kTraverseFirstRow + static_cast<int32_t>(station); }

// Stations 0 and 1 known; known stations elsewhere only at the end: the
// last one alone, or the last two.
Kind KindOf(const std::vector<bool>& known) {
  const std::size_t count = known.size();
  std::vector<int32_t> missing;
  for (std::size_t i = 0; i < 2; ++i)
    if (!known[i]) missing.push_back(RowOf(i));
  if (!missing.empty())
    throw Failure("导线计算: " + RowList(missing) +
                  "必须是已知点(第3行为后视已知点, 第4行为起算已知点), 请填写X和Y");
  // A two-point known end needs count >= 4 so that it cannot reuse stations 0 and 1. With count 5,
  // known {T,T,F,T,T} gives Connecting; {T,T,F,T,F} refuses row 6.
  const bool endKnown = known[count - 1];
  const bool bothEndsKnown = count >= 4 && endKnown && known[count - 2];
  std::vector<int32_t> misplaced;
  // Stops before the last index, which endKnown has already judged.
  for (std::size_t i = 2; i + 1 < count; ++i) {
    if (!known[i]) continue;
    if (i == count - 2 && bothEndsKnown) continue;
    misplaced.push_back(RowOf(i));
  }
  if (!misplaced.empty())
    throw Failure("导线计算: " + RowList(misplaced) +
                  "是已知点, 但已知点只能是开头两行和最后一行或最后两行");
  if (bothEndsKnown) return Kind::Connecting;
  return endKnown ? Kind::ConnectingWithoutOrientation : Kind::Open;
}

double LeftAngle(RowReader& cells, int32_t row) {
  // Offsets count from A, so 1 is B and 2 is C.
  if (cells.IsEmpty(row, 1)) throw Failure(CellText('B', row) + " 缺少观测左角");
  const double dms = cells.Number(row, 1);
  // Checked before conversion, so a value like 12.70 (70 minutes) is refused rather than silently
  // converted.
  if (!DmsFieldsBelowSixty(dms))
    throw Failure(CellText('B', row) + " 的观测左角 " + FormatGeneral(dms) + " 不是度.分秒: 分和秒都应小于60");
  const double degrees = DmsToDeg(dms);
  if (degrees < 0 || degrees >= 360) throw Failure(CellText('B', row) + " 的观测左角应在0到360度之间");
  return degrees;
}

double Distance(RowReader& cells, int32_t row) {
  if (cells.IsEmpty(row, 2)) throw Failure(CellText('C', row) + " 缺少边长");
  const double distance = cells.Number(row, 2);
  // !(distance > 0) also refuses NaN.
  if (!(distance > 0) || !std::isfinite(distance)) throw Failure(CellText('C', row) + " 的边长必须大于0");
  return distance;
}

// A cell of O2:O6 that must be positive (or, `zeroAllowed`, not negative).
double Parameter(host::Worksheet& sheet, int32_t row, bool zeroAllowed) {
  const double value = sheet.Cell('O', row).Number();
  if (!std::isfinite(value) || value < 0 || (!zeroAllowed && value == 0))
    throw Failure(CellText('O', row) + (zeroAllowed ? " 不能为负数" : " 必须大于0"));
  return value;
}

traverse::Precision ReadPrecision(host::Worksheet& sheet) {
  traverse::Precision p;
  p.angleSeconds = Parameter(sheet, 2, false);
  p.distanceFixedMm = Parameter(sheet, 3, true);
  p.distancePpm = Parameter(sheet, 4, true);
  // At least one of the fixed and proportional distance errors must be non-zero.
  if (p.distanceFixedMm + p.distancePpm == 0) throw Failure(CellText('O', 3) + " 和 O4 的测距误差不能都为0");
  p.angleLimitFactor = Parameter(sheet, 5, false);
  p.relativeLimitK = Parameter(sheet, 6, false);
  return p;
}

CellValue Rounded(double value, int16_t decimals) { return CellValue::Of(RoundHalfAway(value, decimals)); }

}  // namespace

// Open falls out of the switch, so every kind returns a name.
std::string KindName(Kind kind) {
  switch (kind) {
    case Kind::Connecting:
      return "附合导线";
    case Kind::ConnectingWithoutOrientation:
      return "附合导线(无定向)";
    case Kind::Open:
      break;
  }
  return "支导线";
}

TraverseInput ReadTraverse(host::Worksheet& sheet) {
  TraverseInput input;
  // Covers A:E: 0 is the name, 3 and 4 are X and Y. Reading stops at the first empty name.
  RowReader cells(sheet, kColumnA, 5, kTraverseFirstRow);
  std::vector<bool> known;
  for (int32_t row = kTraverseFirstRow; row <= host::kMaxRows && !cells.IsEmpty(row, 0); ++row) {
    input.names.push_back(host::AsText(cells.Value(row, 0)));
    const bool hasX = !cells.IsEmpty(row, 3), hasY = !cells.IsEmpty(row, 4);
    // A single coordinate is refused rather than treated as unknown.
    if (hasX != hasY)
      throw Failure("导线计算: 第" + std::to_string(row) + "行只填了X和Y中的一个; 已知点要填写两个坐标");
    traverse::Station& station = input.traverse.stations.emplace_back();
    station.known = hasX;
    if (hasX) {
      station.x = cells.Number(row, 3);
      station.y = cells.Number(row, 4);
    }
    known.push_back(hasX);
  }
  const std::size_t count = known.size();
  // KindOf reads known[0], known[1] and known[count-1], so at least three rows must exist before
  // it runs.
  if (count < 3) throw Failure("导线计算: 从第3行起至少要有三个点(两个起算已知点和一个待定点)");
  input.traverse.kind = KindOf(known);

  // The observations, read again from the top now that the kind is known.
  RowReader observations(sheet, kColumnA, 3, kTraverseFirstRow);
  // Cells the kind does not use are left unread and keep their defaults.
  for (std::size_t i = 0; i < count; ++i) {
    traverse::Station& station = input.traverse.stations[i];
    if (traverse::UsesAngle(input.traverse.kind, i, count)) station.leftAngle = LeftAngle(observations, RowOf(i));
    if (traverse::UsesDistance(input.traverse.kind, i, count)) station.distance = Distance(observations, RowOf(i));
  }
  for (std::size_t i = 0; i + 1 < count; ++i) {
    const auto& a = input.traverse.stations[i];
    const auto& b = input.traverse.stations[i + 1];
    // Two neighbouring known points at the same place have no azimuth between them.
    if (a.known && b.known && a.x == b.x && a.y == b.y)
      throw Failure("导线计算: 第" + std::to_string(RowOf(i)) + "行和第" + std::to_string(RowOf(i + 1)) +
                    "行的已知坐标相同, 无法确定方位");
  }
  input.precision = ReadPrecision(sheet);
  return input;
}

void WriteTraverse(host::Worksheet& sheet, const TraverseInput& input, const TraverseResults& results) {
  // results.coordinates and results.closures must both be set; they are dereferenced directly.
  const traverse::Coordinates& xy = *results.coordinates;
  const std::size_t count = input.names.size();
  const int32_t lastRow = RowOf(count - 1);
  // Clears rows below the current last station, which an earlier, longer traverse may have filled.
  ClearOldResultRows(sheet, kColumnF, kResultColumns, lastRow + 1);

  std::vector<CellValue> block;
  // Seven cells per station, row by row: azimuth, X, Y, then four ellipse cells.
  block.reserve(count * kResultColumns);
  for (std::size_t i = 0; i < count; ++i) {
    // Only a station with a following station has a forward azimuth; the last row's cell is left
    // empty.
    block.push_back(i + 1 < count ? CellValue::Of(DegToDms(xy.azimuth[i])) : CellValue::Empty());
    block.push_back(Rounded(xy.x[i], 4));
    block.push_back(Rounded(xy.y[i], 4));
    if (results.adjustment && results.adjustment->adjusted[i]) {
      const traverse::ErrorEllipse& e = results.adjustment->ellipses[i];
      block.push_back(Rounded(e.pointMm, 1));
      block.push_back(Rounded(e.majorMm, 1));
      block.push_back(Rounded(e.minorMm, 1));
      block.push_back(CellValue::Of(DegToDms(e.majorAzimuth)));
    } else {
      // Four empty cells keep each row seven wide when there is no ellipse to write.
      block.insert(block.end(), 4, CellValue::Empty());
    }
  }
  // Columns F (6) to L (12), from row 3 to the last station row.
  sheet.SetBlock({{kTraverseFirstRow, kColumnF}, {lastRow, kColumnF + kResultColumns - 1}}, block);

  const traverse::Closures& c = *results.closures;
  // O8:O16, column 15; cells without a value stay default-constructed.
  std::vector<CellValue> summary(9);
  summary[0] = CellValue::Of(KindName(input.traverse.kind));
  if (c.hasAngleClosure) {
    summary[1] = Rounded(c.angleSeconds, 1);
    summary[2] = Rounded(c.angleLimitSeconds, 1);
  }
  if (c.hasCoordinateClosure) {
    summary[3] = Rounded(c.fxMm, 1);
    summary[4] = Rounded(c.fyMm, 1);
    summary[5] = Rounded(c.fMm, 1);
    // A zero closure shows "1/∞" instead of going through RelativeK.
    summary[6] = CellValue::Of(c.fMm == 0 ? std::string("1/∞") : "1/" + FormatGeneral(c.RelativeK()));
  }
  if (results.adjustment) summary[7] = Rounded(results.adjustment->sigma0, 2);
  if (input.traverse.kind == Kind::Open)
    summary[8] = CellValue::Of(std::string("支导线无检核条件, 坐标未经检核"));
  else
    summary[8] = CellValue::Of(std::string(c.WithinLimits() ? "合格" : "超限"));
  sheet.SetBlock({{8, 15}, {16, 15}}, summary);
}

// The angle limit comes from the closures and the relative limit from p. The two lines are
// separated by "\r\n" for the message box.
std::string LimitsExceeded(const traverse::Closures& c, const traverse::Precision& p) {
  std::string text;
  if (!c.angleWithinLimit)
    text += "角度闭合差 " + FormatGeneral(RoundHalfAway(c.angleSeconds, 1)) + "″ 超过限差 ±" +
            FormatGeneral(RoundHalfAway(c.angleLimitSeconds, 1)) + "″";
  if (!c.relativeWithinLimit) {
    if (!text.empty()) text += "\r\n";
    text += "全长相对闭合差 1/" + FormatGeneral(c.RelativeK()) + " 超过限差 1/" + FormatGeneral(p.relativeLimitK);
  }
  return text;
}

}  // namespace vialtrak::commands
