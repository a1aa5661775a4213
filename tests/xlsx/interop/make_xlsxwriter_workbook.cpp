// A road workbook as libxlsxwriter writes it, for the tests that run
// commands on workbooks of other programs: the curve-element sheet filled
// from a cell list (sheet<TAB>cell or range<TAB>value, as `vialtrak fill`
// reads it), with the median half-width B9 as a formula with its cached value
// and the chain-break length B8 as a text that reads as a number; beside them
// a boolean, a date, a formula, a merged range, a comment, a chart, a second
// style and a hidden sheet. Usage: make_xlsxwriter_workbook CELLS.tsv OUT.xlsx
#include <xlsxwriter.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

constexpr const char* kCurveSheet = "曲线要素表";

// Writes `value` into every cell of `range` ("C3:C90" or "B5").
void WriteRange(lxw_worksheet* sheet, const std::string& range, const std::string& value) {
  lxw_row_t firstRow = 0, lastRow = 0;
  lxw_col_t firstColumn = 0, lastColumn = 0;
  const auto colon = range.find(':');
  if (colon == std::string::npos) {
    firstRow = lastRow = lxw_name_to_row(range.c_str());
    firstColumn = lastColumn = lxw_name_to_col(range.c_str());
  } else {
    firstRow = lxw_name_to_row(range.c_str());
    firstColumn = lxw_name_to_col(range.c_str());
    lastRow = lxw_name_to_row(range.c_str() + colon + 1);
    lastColumn = lxw_name_to_col(range.c_str() + colon + 1);
  }
  char* end = nullptr;
  const double number = std::strtod(value.c_str(), &end);
  const bool isNumber = !value.empty() && end && *end == '\0';
  for (lxw_row_t r = firstRow; r <= lastRow; ++r) {
    for (lxw_col_t c = firstColumn; c <= lastColumn; ++c) {
      if (isNumber) {
        worksheet_write_number(sheet, r, c, number, nullptr);
      } else {
        worksheet_write_string(sheet, r, c, value.c_str(), nullptr);
      }
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s CELLS.tsv OUT.xlsx\n", argv[0]);
    return 2;
  }
  lxw_workbook* workbook = workbook_new(argv[2]);
  if (!workbook) return 1;
  lxw_worksheet* curves = workbook_add_worksheet(workbook, kCurveSheet);
  std::ifstream cells(argv[1]);
  std::string line;
  while (std::getline(cells, line)) {
    if (line.empty() || line[0] == '#') continue;
    const auto tab1 = line.find('\t');
    const auto tab2 = line.find('\t', tab1 + 1);
    if (tab1 == std::string::npos || tab2 == std::string::npos || line.substr(0, tab1) != kCurveSheet) continue;
    WriteRange(curves, line.substr(tab1 + 1, tab2 - tab1 - 1), line.substr(tab2 + 1));
  }
  // B8 as text, B9 as a formula with its result: both read as numbers.
  worksheet_write_string(curves, 7, 1, "12.5", nullptr);
  worksheet_write_formula_num(curves, 8, 1, "=0.5*2", nullptr, 1.0);
  worksheet_write_boolean(curves, 19, 3, 1, nullptr);  // D20
  lxw_format* date = workbook_add_format(workbook);
  format_set_num_format(date, "yyyy-mm-dd");
  lxw_datetime day = {2024, 3, 1, 0, 0, 0};
  worksheet_write_datetime(curves, 20, 3, &day, date);  // D21
  worksheet_write_formula_num(curves, 19, 10, "=SUM(F3:F9)", nullptr, 1120.0);  // K20
  lxw_format* bold = workbook_add_format(workbook);
  format_set_bold(bold);
  worksheet_merge_range(curves, 21, 3, 21, 5, "合并", bold);  // D22:F22
  lxw_format* millimetres = workbook_add_format(workbook);
  format_set_num_format(millimetres, "0.000");
  worksheet_write_blank(curves, 12, 1, millimetres);  // B13, which the single-point command writes
  worksheet_write_comment(curves, 12, 0, "里程");  // A13
  lxw_chart* chart = workbook_add_chart(workbook, LXW_CHART_LINE);
  chart_add_series(chart, nullptr, "='曲线要素表'!$F$3:$F$9");
  worksheet_insert_chart(curves, 23, 3, chart);  // D24
  lxw_worksheet* results = workbook_add_worksheet(workbook, "成果表");
  worksheet_write_string(results, 0, 0, "桩号", bold);
  lxw_worksheet* hidden = workbook_add_worksheet(workbook, "隐藏");
  worksheet_write_number(hidden, 0, 0, 42, nullptr);
  worksheet_hide(hidden);
  const lxw_error error = workbook_close(workbook);
  if (error != LXW_NO_ERROR) {
    std::fprintf(stderr, "cannot write %s: %s\n", argv[2], lxw_strerror(error));
    return 1;
  }
  return 0;
}
