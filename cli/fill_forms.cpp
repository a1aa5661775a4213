// `vialtrak set` and `vialtrak fill`: cell values into a workbook, from the
// command line or from a tab-separated file. Every value is checked before
// the first is written, so a wrong line leaves the workbook as it was.
#include <fstream>
#include <iostream>
#include <vector>

#include "cli/arguments.hpp"
#include "cli/form_table.hpp"
#include "cli/forms.hpp"
#include "cli/workbook_io.hpp"
#include "host/byte_order_mark.hpp"

namespace vialtrak::cli {
namespace {

constexpr const FormSpec& kSetForm = FormNamed("set");
constexpr const FormSpec& kFillForm = FormNamed("fill");

constexpr std::string_view kSetAbout =
    "把值写进工作表 SHEET 的单元格, 然后保存工作簿。CELL 也可以是区域(C3:C40),\n"
    "区域的每个单元格都写成这个值。\n"
    "VALUE 能读作数字(如 12.5, -3, 1e-4)时写成数字; 空值清空单元格;\n"
    "以单引号开头时其后的文字原样写成文字('0012 -> 文字 0012); 其余写成文字。\n"
    "例: vialtrak set road.xlsx 曲线要素表 A13=1250 A15=-3.5 A17=90\n";

constexpr std::string_view kFillAbout =
    "从 CELLS.tsv(为 - 时从标准输入)读入单元格的值, 写进工作簿, 然后保存。\n"
    "每行: 工作表<TAB>单元格或区域<TAB>值; 值和区域的写法同 vialtrak set。\n"
    "空行和以 # 开头的行不算。任何一行有误时什么都不写, 退出状态 2。\n";

// One value for every cell of a range.
struct Assignment {
  std::string sheet;
  host::RangeAddress range;
  host::CellValue value;
};

// A number where the text reads as one, the rest of an apostrophe-led text
// as it stands, nothing for an empty text.
host::CellValue ValueOf(const std::string& text) {
  if (text.empty()) return host::CellValue::Empty();
  if (text[0] == '\'') return host::CellValue::Of(text.substr(1));
  if (auto number = host::ParseNumber(text)) return host::CellValue::Of(*number);
  return host::CellValue::Of(text);
}

host::RangeAddress RangeOf(const std::string& address, const std::string& where) {
  try {
    return host::ParseA1(address);
  } catch (const Failure&) {
    throw UsageError(where + "不是单元格或区域地址: \"" + address + "\"");
  }
}

// Writes them all once every sheet is known to be there, then saves.
int WriteAssignments(CliWorkbook& workbook, const std::vector<Assignment>& assignments, Console& console) {
  std::vector<host::MemoryWorksheet*> sheets;
  for (const Assignment& a : assignments) sheets.push_back(&workbook.SheetNamed(a.sheet));
  // A value fills every cell of its range; an empty value clears the cells
  // that hold something, so a cleared range counts as one range, not as the
  // cells it spans.
  int64_t cells = 0;
  int64_t clearedRanges = 0;
  for (std::size_t i = 0; i < assignments.size(); ++i) {
    const host::RangeAddress& range = assignments[i].range;
    host::Range(*sheets[i], range).SetValue(assignments[i].value);
    if (assignments[i].value.kind == host::CellValue::Kind::Empty)
      ++clearedRanges;
    else
      cells += int64_t{range.Rows()} * range.Columns();
  }
  if (workbook.SaveIfChanged()) {
    std::string done;
    if (cells > 0) done = "已写入 " + std::to_string(cells) + " 个单元格";
    if (clearedRanges > 0) done += (done.empty() ? "" : ", ") + std::string("已清空 ") + std::to_string(clearedRanges) + " 个区域";
    console.out << done << ": " << workbook.Path() << "\n";
  } else
    console.out << "工作簿没有改变, 未保存\n";
  return kExitSuccess;
}

std::vector<Assignment> ReadTsv(std::istream& in, const std::string& name) {
  std::vector<Assignment> assignments;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (number == 1) line = host::WithoutByteOrderMark(line);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    const std::string where = name + " 第 " + std::to_string(number) + " 行: ";
    const std::size_t tab1 = line.find('\t');
    const std::size_t tab2 = tab1 == std::string::npos ? tab1 : line.find('\t', tab1 + 1);
    if (tab2 == std::string::npos) throw UsageError(where + "应为 工作表<TAB>单元格<TAB>值");
    const std::string sheet = line.substr(0, tab1);
    if (sheet.empty()) throw UsageError(where + "缺少工作表名");
    assignments.push_back(
        {sheet, RangeOf(line.substr(tab1 + 1, tab2 - tab1 - 1), where), ValueOf(line.substr(tab2 + 1))});
  }
  if (in.bad()) throw UsageError("读取 " + name + " 时出错");
  return assignments;
}

}  // namespace

int RunSetForm(std::span<const std::string> args, Console& console) {
  const Arguments parsed = ParseArguments(args, kSetForm);
  if (PrintedHelp(parsed, FormHelp(kSetForm, kSetAbout), console)) return kExitSuccess;
  if (parsed.words.size() < 3) throw UsageError("set 需要工作簿、工作表和至少一个 CELL=VALUE");
  std::vector<Assignment> assignments;
  for (std::size_t i = 2; i < parsed.words.size(); ++i) {
    const std::string& word = parsed.words[i];
    const std::size_t equals = word.find('=');
    if (equals == std::string::npos) throw UsageError("应为 CELL=VALUE: " + word);
    assignments.push_back({parsed.words[1], RangeOf(word.substr(0, equals), ""), ValueOf(word.substr(equals + 1))});
  }
  CliWorkbook workbook(parsed.words[0]);
  return WriteAssignments(workbook, assignments, console);
}

int RunFillForm(std::span<const std::string> args, Console& console) {
  const Arguments parsed = ParseArguments(args, kFillForm);
  if (PrintedHelp(parsed, FormHelp(kFillForm, kFillAbout), console)) return kExitSuccess;
  if (parsed.words.size() != 2) throw UsageError("fill 需要工作簿和一个单元格文件: vialtrak fill FILE.xlsx CELLS.tsv");
  const std::string& source = parsed.words[1];
  std::vector<Assignment> assignments;
  if (source == "-") {
    assignments = ReadTsv(std::cin, "标准输入");
  } else {
    std::ifstream in(source, std::ios::binary);
    if (!in) throw UsageError("无法打开单元格文件: " + source);
    assignments = ReadTsv(in, source);
  }
  CliWorkbook workbook(parsed.words[0]);
  return WriteAssignments(workbook, assignments, console);
}

}  // namespace vialtrak::cli
