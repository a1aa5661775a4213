// vialtrak: the road calculator on the command line. The first word names
// the form; each form has its own --help.
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "cli/arguments.hpp"
#include "cli/forms.hpp"
#include "engine/failure.hpp"

namespace vialtrak::cli {
namespace {

constexpr std::string_view kHelp =
    "用法: vialtrak FORM ...\n"
    "\n"
    "澄垣线控 的命令行: 在 .xlsx 工作簿上运行命令栏的命令。\n"
    "\n"
    "  vialtrak new FILE.xlsx [--force]              按模板新建工作簿\n"
    "  vialtrak run FILE.xlsx TAG [TAG ...] [选项]   依次点击命令栏按钮, 然后保存\n"
    "  vialtrak buttons                             列出命令栏的按钮和标签\n"
    "  vialtrak set FILE.xlsx SHEET CELL=VALUE ...  写单元格\n"
    "  vialtrak fill FILE.xlsx CELLS.tsv            从制表符分隔的文件写单元格\n"
    "  vialtrak show FILE.xlsx [SHEET RANGE]        列出工作表, 或输出一个区域\n"
    "  vialtrak landxml-import FILE.xlsx DESIGN.xml [--alignment NAME]\n"
    "                                               从 LandXML 导入线形到曲线要素表\n"
    "  vialtrak landxml-export FILE.xlsx OUT.xml    把线路导出为 LandXML\n"
    "  vialtrak export-points FILE.xlsx OUT [--format csv|cass|landxml]\n"
    "                                               导出批量XYZ计算的放样点\n"
    "  vialtrak --version                           版本\n"
    "\n"
    "每种形式都有 --help。退出状态: 0 成功; 1 命令或载入失败、文件无法写入;\n"
    "2 命令行有误或工作簿无法读取。\n";

struct Form {
  std::string_view name;
  int (*run)(std::span<const std::string>, Console&);
};

constexpr Form kForms[] = {
    {"new", RunNewForm},   {"run", RunRunForm},   {"buttons", RunButtonsForm},
    {"set", RunSetForm},   {"fill", RunFillForm}, {"show", RunShowForm},
    {"landxml-import", RunLandXmlImportForm},      {"landxml-export", RunLandXmlExportForm},
    {"export-points", RunExportPointsForm},
};

int Main(const std::vector<std::string>& args, Console& console) {
  if (args.empty() || args[0] == "--help" || args[0] == "-h") {
    (args.empty() ? console.err : console.out) << kHelp;
    return args.empty() ? kExitUsage : kExitSuccess;
  }
  if (args[0] == "--version") {
    console.out << "vialtrak " << VIALTRAK_VERSION << "\n";
    return kExitSuccess;
  }
  for (const Form& form : kForms) {
    if (form.name != args[0]) continue;
    const std::span<const std::string> rest(args.begin() + 1, args.end());
    try {
      return form.run(rest, console);
    } catch (const UnreadableWorkbook& error) {
      ReportError(console, error.what());
      return kExitUsage;
    } catch (const UsageError& error) {
      ReportError(console, error.what());
      console.err << "(vialtrak " << form.name << " --help 给出用法)\n";
      return kExitUsage;
    } catch (const Failure& failure) {
      ReportError(console, failure.what());
      return kExitFailure;
    } catch (const std::exception& error) {
      ReportError(console, std::string("内部错误: ") + error.what());
      return kExitFailure;
    }
  }
  ReportError(console, "未知的形式: " + args[0]);
  console.err << kHelp;
  return kExitUsage;
}

}  // namespace

}  // namespace vialtrak::cli

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  vialtrak::cli::Console console{std::cout, std::cerr, isatty(STDERR_FILENO) == 1};
  return vialtrak::cli::Main(args, console);
}
