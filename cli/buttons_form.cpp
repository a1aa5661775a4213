// `vialtrak buttons`: the command bar and the menu as tables.
#include <ostream>

#include "cli/arguments.hpp"
#include "cli/form_table.hpp"
#include "cli/forms.hpp"
#include "shell/command_bar.hpp"
#include "shell/command_table.hpp"
#include "shell/menu_bar.hpp"

namespace vialtrak::cli {
namespace {

// FormNamed runs at compile time, since it initialises a constexpr reference into the form table.
constexpr const FormSpec& kForm = FormNamed("buttons");

constexpr std::string_view kAbout =
    "列出命令栏的按钮, 每行一个, 以制表符分列:\n"
    "  序号  标题(只有提示文字时写作 \"(提示)文字\")  标签  图标号  新组(是/空)  命令(有/无)\n"
    "然后列出菜单的命令, 每行一个:\n"
    "  标题  标签\n"
    "标签就是 vialtrak run 所用的名字。\n";

}  // namespace

int RunButtonsForm(std::span<const std::string> args, Console& console) {
  const Arguments parsed = ParseArguments(args, kForm);
  // Help is checked before the word count, so "buttons --help extra" still prints help.
  if (PrintedHelp(parsed, FormHelp(kForm, kAbout), console)) return kExitSuccess;
  if (!parsed.words.empty()) throw UsageError("buttons 不带参数");

  console.out << "命令栏: " << kCommandBarName << "\n";
  console.out << "序号\t标题\t标签\t图标\t新组\t命令\n";
  // Pre-incremented in the output line, so rows are numbered from 1.
  int order = 0;
  for (const CommandBarButton& button : kCommandBar) {
    // A button without a caption is listed by its tooltip with the (提示) mark, so every row has a
    // title.
    const std::string title =
        button.caption.empty() ? "(提示)" + std::string(button.Tooltip()) : std::string(button.caption);
    // A row index at or past the end of kCommandTable means the tag has no command, which is
    // printed as 无.
    const bool hasCommand = CommandRowOf(button.tag) < kCommandTable.size();
    console.out << ++order << '\t' << title << '\t' << button.tag << '\t' << button.faceId << '\t'
                << (button.beginGroup ? "是" : "") << '\t' << (hasCommand ? "有" : "无") << '\n';
  }
  console.out << "菜单: " << kMenuTitle << "\n";
  console.out << "标题\t标签\n";
  for (const MenuEntry& entry : kMenu) console.out << entry.caption << '\t' << entry.tag << '\n';
  return kExitSuccess;
}

}  // namespace vialtrak::cli
