#include "exchange/curve_sheet.hpp"

#include <algorithm>
#include <array>

#include "commands/row_blocks.hpp"
#include "engine/angles.hpp"

namespace vialtrak::exchange {
namespace {

constexpr int32_t kFirstRow = 3;

// Rows from row 3 down to the first empty cell of the column, as the loader
// reads them.
int32_t FilledRows(host::Worksheet& sheet, char column) {
  commands::RowReader reader(sheet, column - 'A' + 1, 1, kFirstRow);
  int32_t rows = 0;
  while (!reader.IsEmpty(kFirstRow + rows, 0)) ++rows;
  return rows;
}

// Blanks the old rows of columns first..last and writes the new ones in one
// block: a host that pays per call (Calc) gets one call.
template <typename Row, typename Cells>
void ReplaceTable(host::Worksheet& sheet, char first, char last, const std::vector<Row>& rows, Cells cells) {
  const int32_t old = FilledRows(sheet, first);
  const int32_t height = std::max<int32_t>(old, static_cast<int32_t>(rows.size()));
  const int32_t firstColumn = first - 'A' + 1, lastColumn = last - 'A' + 1;
  if (height > 0) sheet.ClearContents({{kFirstRow, firstColumn}, {kFirstRow + height - 1, lastColumn}});
  if (rows.empty()) return;
  std::vector<host::CellValue> values;
  values.reserve(rows.size() * static_cast<std::size_t>(lastColumn - firstColumn + 1));
  for (const Row& row : rows)
    for (double value : cells(row)) values.push_back(host::CellValue::Of(value));
  sheet.SetBlock({{kFirstRow, firstColumn}, {kFirstRow + static_cast<int32_t>(rows.size()) - 1, lastColumn}}, values);
}

}  // namespace

void WriteCurveTable(host::Worksheet& sheet, const CurveTable& table) {
  if (table.name.empty())
    sheet.Range("B1").ClearContents();
  else
    sheet.Range("B1").SetValue(table.name);
  sheet.Range("B3").SetValue(table.startX);
  sheet.Range("B4").SetValue(table.startY);
  sheet.Range("B5").SetValue(table.startStation);
  sheet.Range("B6").SetValue(DegToDmsNearest(table.startAzimuth));
  if (table.chainBreakStation == 0) {
    sheet.Range("B7:B8").ClearContents();
  } else {
    sheet.Range("B7").SetValue(table.chainBreakStation);
    sheet.Range("B8").SetValue(table.chainBreakLength);
  }
  ReplaceTable(sheet, 'F', 'H', table.elements, [](const LineElement& e) {
    return std::array<double, 3>{e.length, e.startCurvature, e.endCurvature};
  });
  // Without a profile from the file the sheet keeps its own.
  if (table.profile.empty()) return;
  ReplaceTable(sheet, 'I', 'K', table.profile, [](const ProfileRow& r) {
    return std::array<double, 3>{r.station, r.elevation, r.radius};
  });
  // The loader never reads the radius of the first and the last profile row.
  sheet.Cell('K', kFirstRow).ClearContents();
  sheet.Cell('K', kFirstRow + static_cast<int32_t>(table.profile.size()) - 1).ClearContents();
}

}  // namespace vialtrak::exchange
