// `vialtrak run FILE.xlsx TAG...`: clicks on the command bar, in order, on
// one workbook, which is saved once at the end when a cell changed.
#include <charconv>
#include <filesystem>
#include <ostream>

#include "cli/arguments.hpp"
#include "cli/cli_host.hpp"
#include "cli/form_table.hpp"
#include "cli/forms.hpp"
#include "cli/workbook_io.hpp"
#include "shell/addin.hpp"
#include "shell/command_bar.hpp"
#include "shell/command_table.hpp"
#include "shell/dispatcher.hpp"
#include "shell/menu_bar.hpp"

namespace vialtrak::cli {
namespace {

// FormNamed is consteval, so a name missing from kForms stops the build here.
constexpr const FormSpec& kForm = FormNamed("run");

constexpr std::string_view kAbout =
    "把每个 TAG 当作命令栏上的一次点击, 依次在工作簿上运行, 最后在有单元格改变时保存一次。\n"
    "状态栏文字、消息框和文件对话框各占标准输出的一行:\n"
    "  状态栏: 文字          状态栏: (交还)\n"
    "  消息框[标题]: 文字    (消息中的回车换行写作 \\r\\n, 反斜杠写作 \\\\)\n"
    "  打开文件[标题]: 路径  另存为[标题]: 路径   (没有答案时为 (取消))\n"
    "  列表[标题]: 选中的一项\n";

// After the tags.
constexpr std::string_view kNotes =
    "一次点击没有把命令运行完(线路数据无法载入, 命令拒绝或出错, 对话框被取消)时, 原因显示在\n"
    "消息框或状态栏中, 也写到标准错误, 其后的标签不再运行, 已改变的单元格照样保存。\n"
    "\n"
    "退出状态: 0 每次点击都把命令运行完; 1 有载入失败、命令拒绝或出错、对话框被取消;\n"
    "2 命令行有误或工作簿无法读取。\n";

// The bore layouts of --bore, as the tunnel drawing's list names them.
struct BoreWord {
  std::string_view word;
  std::string_view entry;
};
// Looked up by word, so the order of these rows does not affect parsing.
constexpr BoreWord kBoreWords[] = {{"left", "左线"}, {"twin", "连拱"}, {"right", "右线"}};

// An unknown word such as "both" throws UsageError, which Main turns into status 2.
std::string BoreEntry(const std::string& word) {
  for (const BoreWord& bore : kBoreWords)
    if (bore.word == word) return std::string(bore.entry);
  throw UsageError("--bore 只能是 left、right 或 twin: " + word);
}

// A tag is known when it has a row in the command table, is a menu tag, or is carried by a bar
// button.
bool IsKnownTag(std::string_view tag) {
  if (CommandRowOf(tag) < kCommandTable.size() || IsMenuTag(tag)) return true;
  for (const CommandBarButton& button : kCommandBar)
    if (button.tag == tag) return true;
  return false;
}

// Every table tag, then button and menu tags only when they have no table row; each is preceded by
// a blank to follow the "可用的标签:" text.
std::string KnownTags() {
  std::string list;
  for (const CommandEntry& entry : kCommandTable) list += " " + std::string(entry.tag);
  for (const CommandBarButton& button : kCommandBar)
    if (CommandRowOf(button.tag) == kCommandTable.size()) list += " " + std::string(button.tag);
  for (const MenuEntry& entry : kMenu)
    if (CommandRowOf(entry.tag) == kCommandTable.size()) list += " " + std::string(entry.tag);
  return list;
}

// Made absolute first, so a bare "road.xlsx" still has a parent directory: "a/road.xlsx" gives
// "<current directory>/a/163.dxf".
std::string DefaultDrawingPath(const std::string& workbookPath) {
  return (std::filesystem::absolute(workbookPath).parent_path() / "163.dxf").string();
}

// One click; false when it did not run its command to the end (a failed
// load, a refusal, a cancelled dialog, a failure), the reason then on stderr.
bool Click(Addin& addin, const std::string& tag, Console& console) {
  // std::endl flushes, so the click line is out before anything the command writes.
  console.out << "点击: " << tag << std::endl;
  try {
    // Cancelled and Failed endings both return false; Failed falls out of the switch to the report
    // below. Any exception is caught here, so a failing click counts as unfinished instead of
    // reaching Main, and the workbook is still saved.
    const Outcome outcome = Button_Click(addin, tag);
    switch (outcome.Ending()) {
      case Outcome::Kind::Completed:
        return true;
      case Outcome::Kind::Cancelled:
        ReportError(console, tag + " " + std::string(kCancelledText));
        return false;
      case Outcome::Kind::Failed:
        break;
    }
    ReportError(console, tag + " 没有完成: " + UnfinishedText(outcome));
  } catch (const std::exception& failure) {
    ReportError(console, tag + " 出错: " + failure.what());
  } catch (...) {
    ReportError(console, tag + " 出错: 未知的错误");
  }
  return false;
}

}  // namespace

int RunRunForm(std::span<const std::string> args, Console& console) {
  const Arguments parsed = ParseArguments(args, kForm);
  if (PrintedHelp(parsed, FormHelp(kForm, kAbout, TagHelp() + std::string(kNotes)), console)) return kExitSuccess;
  // The first word is the workbook, so at least two words are needed.
  if (parsed.words.size() < 2) throw UsageError("run 需要工作簿和至少一个标签: vialtrak run FILE.xlsx TAG [TAG ...]");
  if (parsed.Has("yes") && parsed.Has("no")) throw UsageError("--yes 和 --no 只能选一个");
  if (parsed.Values("dxf").size() > 1) throw UsageError("--dxf 只能给一次");
  const std::span<const std::string> tags(parsed.words.begin() + 1, parsed.words.end());
  // All tags are checked before the workbook is opened, so a misspelled tag gives status 2 before
  // anything runs.
  for (const std::string& tag : tags)
    if (!IsKnownTag(tag)) throw UsageError("未知的标签: " + tag + " (可用的标签:" + KnownTags() + ")");

  CliWorkbook workbook(parsed.words[0]);
  DialogAnswers answers;
  for (std::string& path : parsed.Values("file")) answers.files.push_back(std::move(path));
  answers.yes = parsed.Has("yes");
  for (const std::string& word : parsed.Values("bore")) answers.choices.push_back(BoreEntry(word));
  // The whole word must be an unsigned number: "3" gives 3, while "", "-1", "+3" and "2x" are
  // rejected.
  for (const std::string& pick : parsed.Values("pick")) {
    std::size_t n = 0;
    const auto [end, error] = std::from_chars(pick.data(), pick.data() + pick.size(), n);
    if (error != std::errc() || end != pick.data() + pick.size())
      throw UsageError("--pick 需要序号 (从 1 起, 0 为取消): " + pick);
    answers.picks.push_back(n);
  }
  // At most one --dxf was allowed above, so front() is the only value.
  const std::string drawingPath =
      parsed.Has("dxf") ? parsed.Values("dxf").front() : DefaultDrawingPath(workbook.Path());
  CliHost host(workbook.Sheets(), workbook.Path(), std::move(answers), drawingPath, console.out, console.err,
               console.errIsTerminal);
  Addin addin(host);

  int status = kExitSuccess;
  // The first unfinished click sets status 1 and stops the loop; with tags A B C and B failing,
  // stderr names " C" as not run.
  for (std::size_t i = 0; i < tags.size(); ++i) {
    if (Click(addin, tags[i], console)) continue;
    status = kExitFailure;
    if (i + 1 < tags.size()) {
      std::string rest;
      for (std::size_t j = i + 1; j < tags.size(); ++j) rest += " " + tags[j];
      ReportError(console, "以下标签没有运行:" + rest);
    }
    break;
  }

  // Reached after a failed click too, so cells changed by earlier clicks are saved.
  if (workbook.SaveIfChanged())
    console.out << "已保存工作簿: " << workbook.Path() << std::endl;
  else
    console.out << "工作簿没有改变, 未保存" << std::endl;
  return status;
}

}  // namespace vialtrak::cli
