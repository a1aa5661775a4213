// "交点法转线元": the road typed as a table of intersection points on the sheet
// "交点法" becomes the line elements of the curve-element sheet, and every PI
// gets its curve values beside it. The whole table is read and converted
// before either sheet is written, so a refused table changes nothing.
#include <string>
#include <vector>

#include "commands/commands.hpp"
#include "commands/row_blocks.hpp"
#include "commands/run_support.hpp"
#include "engine/angles.hpp"
#include "engine/pi_table.hpp"
#include "shell/template_layout.hpp"

namespace vialtrak::commands {
namespace {

using host::CellValue;
using pi_table::PiConversion;
using pi_table::PiRow;

constexpr int32_t kFirstRow = 3;
constexpr int32_t kColumnA = 1;
constexpr int32_t kColumnF = 6;
constexpr int32_t kColumnG = 7;
constexpr int32_t kResultColumns = 12;  // G:R

struct PiInput {
  std::vector<PiRow> rows;
  double startStation = 0;
};

// Rows from row 3 down to the first empty A: name, X, Y, R, Ls1, Ls2.
PiInput ReadPiTable(host::Worksheet& sheet) {
  PiInput input;
  RowReader cells(sheet, kColumnA, 6, kFirstRow);
  for (int32_t row = kFirstRow; row <= host::kMaxRows && !cells.IsEmpty(row, 0); ++row) {
    for (const char column : {'B', 'C'})
      if (cells.IsEmpty(row, column - 'A'))
        throw Failure("交点法: 第" + std::to_string(row) + "行缺少坐标" + (column == 'B' ? "X" : "Y") + " (" +
                      column + std::to_string(row) + ")");
    PiRow& pi = input.rows.emplace_back();
    pi.row = row;
    pi.x = cells.Number(row, 1);
    pi.y = cells.Number(row, 2);
    pi.radius = cells.Number(row, 3);
    pi.transitionIn = cells.Number(row, 4);
    pi.transitionOut = cells.Number(row, 5);
  }
  input.startStation = sheet.Cell('U', 2).Number();
  return input;
}

CellValue Metres(double value) { return CellValue::Of(RoundHalfAway(Finite(value), 3)); }

// G:R of every row: the start point its station, every PI its curve, the
// end point its station and the straight before it.
std::vector<CellValue> PiResults(const PiInput& input, const PiConversion& c) {
  std::vector<CellValue> block(input.rows.size() * kResultColumns);
  const auto row = [&](std::size_t i) { return block.begin() + static_cast<std::ptrdiff_t>(i * kResultColumns); };
  row(0)[1] = Metres(input.startStation);
  for (std::size_t i = 0; i < c.curves.size(); ++i) {
    const pi_table::PiCurve& curve = c.curves[i];
    const auto cells = row(i + 1);
    cells[0] = CellValue::Of(DegToDmsNearest(curve.deflection));
    const double values[] = {curve.piStation, curve.tangentIn, curve.tangentOut, curve.curveLength, curve.external,
                             curve.zh,        curve.hy,        curve.qz,         curve.yh,          curve.hz,
                             curve.straightBefore};
    for (std::size_t v = 0; v < std::size(values); ++v) cells[static_cast<std::ptrdiff_t>(v) + 1] = Metres(values[v]);
  }
  const auto end = row(input.rows.size() - 1);
  end[1] = Metres(c.endStation);
  end[kResultColumns - 1] = Metres(c.lastStraight);
  return block;
}

// Results of an earlier, longer table below are cleared.
void WritePiResults(host::Worksheet& sheet, const std::vector<CellValue>& results) {
  const int32_t lastRow = kFirstRow + static_cast<int32_t>(results.size() / kResultColumns) - 1;
  sheet.ClearContents({{lastRow + 1, kColumnG}, {host::kMaxRows, kColumnG + kResultColumns - 1}});
  sheet.SetBlock({{kFirstRow, kColumnG}, {lastRow, kColumnG + kResultColumns - 1}}, results);
}

// B3 to B6 and the elements in F:H; B7 to B10, the profile and the cross
// slopes stay as they are.
void WriteElements(host::Worksheet& sheet, const PiInput& input, const PiConversion& c) {
  const PiRow& start = input.rows.front();
  sheet.Range("B3").SetValue(start.x);
  sheet.Range("B4").SetValue(start.y);
  sheet.Range("B5").SetValue(input.startStation);
  sheet.Range("B6").SetValue(DegToDmsNearest(c.startAzimuth));
  const int32_t lastRow = kFirstRow + static_cast<int32_t>(c.elements.size()) - 1;
  sheet.ClearContents({{lastRow + 1, kColumnF}, {host::kMaxRows, kColumnF + 2}});
  std::vector<CellValue> block;
  block.reserve(c.elements.size() * 3);
  for (const pi_table::LineElement& e : c.elements)
    for (double value : {e.length, e.startCurvature, e.endCurvature}) block.push_back(CellValue::Of(Finite(value)));
  sheet.SetBlock({{kFirstRow, kColumnF}, {lastRow, kColumnF + 2}}, block);
}

}  // namespace

Outcome PiToElements(host::Host& host) {
  try {
    host::Worksheet& piSheet = host.Worksheets(kPiSheet);
    host::Worksheet& curveSheet = host.Worksheets(kCurveSheet);
    const PiInput input = ReadPiTable(piSheet);
    const PiConversion conversion = pi_table::ConvertPiTable(input.rows, input.startStation);
    const std::vector<CellValue> results = PiResults(input, conversion);  // every value checked before writing
    ScreenUpdatingOff screen(host);
    WritePiResults(piSheet, results);
    WriteElements(curveSheet, input, conversion);
    screen.Restore();
    host.MsgBox("交点法转线元完成: " + std::to_string(conversion.curves.size()) + " 个交点, " +
                std::to_string(conversion.elements.size()) + " 个线元已写入" + std::string(kCurveSheet));
  } catch (const Failure& failure) {
    return Refuse(host, failure.what());
  }
  return Outcome::Completed();
}

}  // namespace vialtrak::commands
