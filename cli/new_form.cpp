// `vialtrak new FILE.xlsx [--force]`: a fresh workbook from the template.
#include <filesystem>
#include <ostream>

#include "cli/arguments.hpp"
#include "cli/form_table.hpp"
#include "cli/forms.hpp"
#include "xlsx/workbook_file.hpp"
#include "template/template_workbook.hpp"

namespace vialtrak::cli {
namespace {

constexpr const FormSpec& kForm = FormNamed("new");

constexpr std::string_view kAbout = "按模板写出一个新的工作簿(六张工作表, 结构物计算表带示例输入)。\n";

}  // namespace

int RunNewForm(std::span<const std::string> args, Console& console) {
  const Arguments parsed = ParseArguments(args, kForm);
  if (PrintedHelp(parsed, FormHelp(kForm, kAbout), console)) return kExitSuccess;
  if (parsed.words.size() != 1) throw UsageError("new 需要一个文件名: vialtrak new FILE.xlsx [--force]");
  const std::string& path = parsed.words[0];

  std::error_code error;
  if (std::filesystem::exists(path, error) && !parsed.Has("force")) {
    ReportError(console, "文件已存在, 不覆盖: " + path + " (要覆盖请加 --force)");
    return kExitFailure;
  }
  // Written beside the target and renamed over it: an existing workbook is
  // replaced whole or stays as it was.
  host::WorkbookFile::WriteNew(path, TemplateWorkbook(), parsed.Has("force"));
  console.out << "已创建工作簿: " << path << "\n";
  return kExitSuccess;
}

}  // namespace vialtrak::cli
