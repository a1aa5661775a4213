// vialtrak: the road calculator on the command line. The first word names
// the form; each form has its own --help.
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "cli/arguments.hpp"
#include "cli/form_table.hpp"
#include "cli/forms.hpp"
#include "engine/failure.hpp"

namespace vialtrak::cli {
namespace {

// The list of forms comes from FormList, which reads kForms, so a new row in the form table
// appears here with no edit to this text.
std::string Help() {
  return "用法: vialtrak FORM ...\n"
         "\n"
         "澄垣线控 的命令行: 在 .xlsx 工作簿上运行命令栏的命令。\n"
         "\n" +
         FormList() +
         "  vialtrak --version                            版本\n"
         "\n"
         "每种形式都有 --help。退出状态: 0 成功; 1 命令或载入失败、文件无法写入;\n"
         "2 命令行有误或工作簿无法读取。\n";
}

// The name is compared with the first command-line word; `run` receives the words after it.
struct Form {
  std::string_view name;
  int (*run)(std::span<const std::string>, Console&);
};

// In the order of the form table, which names them.
constexpr Form kFormFunctions[] = {
    {"new", RunNewForm},   {"run", RunRunForm},   {"buttons", RunButtonsForm},
    {"set", RunSetForm},   {"fill", RunFillForm}, {"show", RunShowForm},
    {"landxml-import", RunLandXmlImportForm},      {"landxml-export", RunLandXmlExportForm},
    {"export-points", RunExportPointsForm},
};

// Checks both the count and the name at each position, so a form added to kForms without a row
// here (or put in a different order) fails the static_assert below and stops the build.
constexpr bool EveryFormHasItsFunction() {
  if (std::size(kFormFunctions) != kForms.size()) return false;
  for (std::size_t i = 0; i < kForms.size(); ++i)
    if (kFormFunctions[i].name != kForms[i].name) return false;
  return true;
}
static_assert(EveryFormHasItsFunction(), "kFormFunctions must follow the form table");

// No words prints the help on stderr with status 2; an explicit --help or -h prints it on stdout
// with status 0.
int Main(const std::vector<std::string>& args, Console& console) {
  if (args.empty() || args[0] == "--help" || args[0] == "-h") {
    (args.empty() ? console.err : console.out) << Help();
    return args.empty() ? kExitUsage : kExitSuccess;
  }
  if (args[0] == "--version") {
    console.out << "vialtrak " << VIALTRAK_VERSION << "\n";
    return kExitSuccess;
  }
  for (const Form& form : kFormFunctions) {
    if (form.name != args[0]) continue;
    const std::span<const std::string> rest(args.begin() + 1, args.end());
    // Handlers are tried in order: an unreadable workbook and a usage error give 2, a Failure
    // gives 1, and any other std::exception gives 1 reported as an internal error.
    try {
      return form.run(rest, console);
    } catch (const UnreadableWorkbook& error) {
      ReportError(console, error.what());
      return kExitUsage;
    } catch (const UsageError& error) {
      ReportError(console, error.what());
      // Only usage errors add the hint naming the form's own --help.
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
  // An unknown first word reports it and prints the whole help on stderr, with status 2.
  ReportError(console, "未知的形式: " + args[0]);
  console.err << Help();
  return kExitUsage;
}

}  // namespace

}  // namespace vialtrak::cli

int main(int argc, char** argv) {
  // argv[0] is dropped, so args[0] is the form name.
  std::vector<std::string> args(argv + 1, argv + argc);
  // isatty returns 1 only when stderr is a terminal, which is when Console allows progress lines.
  vialtrak::cli::Console console{std::cout, std::cerr, isatty(STDERR_FILENO) == 1};
  return vialtrak::cli::Main(args, console);
}
