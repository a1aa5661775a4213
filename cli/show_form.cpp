// `vialtrak show`: the sheets of a workbook, or a range as tab-separated text.
#include <ostream>

#include "cli/arguments.hpp"
#include "cli/escape.hpp"
#include "cli/form_table.hpp"
#include "cli/forms.hpp"
#include "cli/workbook_io.hpp"

namespace vialtrak::cli {
namespace {

constexpr const FormSpec& kForm = FormNamed("show");

constexpr std::string_view kAbout =
    "只给工作簿时列出它的工作表。给了工作表和区域(如 A1:H20 或 B13)时,\n"
    "把区域的值按行输出, 一行一行, 单元格之间用制表符; 空单元格为空,\n"
    "数字最多 15 位有效数字; 文字里的制表符、回车、换行、反斜杠写作 \\t \\r \\n \\\\。\n";

}  // namespace

// Two words (workbook and sheet without a range) are rejected, as is any count other than one or
// three.
int RunShowForm(std::span<const std::string> args, Console& console) {
  const Arguments parsed = ParseArguments(args, kForm);
  if (PrintedHelp(parsed, FormHelp(kForm, kAbout), console)) return kExitSuccess;
  if (parsed.words.size() != 1 && parsed.words.size() != 3)
    throw UsageError("show 需要工作簿, 或工作簿、工作表和区域: vialtrak show FILE.xlsx [SHEET RANGE]");
  CliWorkbook workbook(parsed.words[0]);
  // With only the workbook, each sheet name goes on its own line, in the workbook's order.
  if (parsed.words.size() == 1) {
    for (const auto& sheet : workbook.Sheets().Sheets()) console.out << sheet->Name() << "\n";
    return kExitSuccess;
  }
  host::MemoryWorksheet& sheet = workbook.SheetNamed(parsed.words[1]);
  host::RangeAddress range;
  // A bad address raises Failure from ParseA1; rethrowing it as UsageError gives status 2 and the
  // --help hint instead of status 1.
  try {
    range = host::ParseA1(parsed.words[2]);
  } catch (const Failure&) {
    throw UsageError("不是区域地址: \"" + parsed.words[2] + "\"");
  }
  // Both ends are inclusive: "A1:H20" gives 20 lines of 8 cells with 7 tabs each, "B13" a single
  // line with one cell.
  for (int32_t row = range.first.row; row <= range.last.row; ++row) {
    std::string line;
    for (int32_t column = range.first.column; column <= range.last.column; ++column) {
      if (column > range.first.column) line += '\t';
      // OneCell escapes tabs and line breaks in the text, so a cell cannot split a row or a line.
      line += OneCell(host::AsText(sheet.Get({row, column})));
    }
    console.out << line << "\n";
  }
  return kExitSuccess;
}

}  // namespace vialtrak::cli
