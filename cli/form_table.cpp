/*
 * Builds the command line's help texts from the form table and the command tables. Synopsis
 * renders a form's name, arguments and bracketed options. FormList and FormHelp pad these lines
 * and option names into aligned columns, ahead of each summary or option text. The tag help
 * gathers command tags that are off the command bar and not menu tags, then the menu entries with
 * their captions.
 */
#include "cli/form_table.hpp"

#include <algorithm>

#include "shell/command_bar.hpp"
#include "shell/command_table.hpp"
#include "shell/menu_bar.hpp"

namespace vialtrak::cli {
namespace {

// Where the summaries of the form list begin.
constexpr std::size_t kSummaryColumn = 48;

// The text followed by blanks up to `width` (and no further).
std::string Padded(std::string text, std::size_t width) {
  if (text.size() < width) text.resize(width, ' ');
  return text;
}

std::string OptionWithValue(const FormOption& option) {
  std::string text = "--" + std::string(option.name);
  if (!option.value.empty()) text += " " + std::string(option.value);
  return text;
}

}  // namespace

std::string Synopsis(const FormSpec& form) {
  std::string synopsis(form.name);
  if (!form.arguments.empty()) synopsis += " " + std::string(form.arguments);
  bool inGroup = false;
  for (const FormOption& option : form.options) {
    // An OrNext option shares a bracket with the option after it. For example, a (OrNext) followed
    // by b (plain) renders as " [--a | --b]". A Repeated option's bracket is followed by "...".
    synopsis += inGroup ? " | " : " [";
    synopsis += OptionWithValue(option);
    inGroup = option.use == OptionUse::OrNext;
    if (inGroup) continue;
    synopsis += "]";
    if (option.use == OptionUse::Repeated) synopsis += "...";
  }
  // Closes the group left open when the last option is OrNext.
  if (inGroup) synopsis += "]";
  return synopsis;
}

std::string FormList() {
  std::string list;
  for (const FormSpec& form : kForms) {
    std::string line = "  vialtrak " + Synopsis(form);
    // A synopsis reaching within two columns of kSummaryColumn gets a line of its own. For
    // example, a 47-character line gives 47 + 2 = 49 > 48. Its summary then starts the next line,
    // padded from column 0.
    if (line.size() + 2 > kSummaryColumn) {
      list += line + "\n";
      line.clear();
    }
    list += Padded(line, kSummaryColumn) + std::string(form.summary) + "\n";
  }
  return list;
}

std::string FormHelp(const FormSpec& form, std::string_view about, std::string_view notes) {
  std::string help = "用法: vialtrak " + Synopsis(form) + "\n\n" + std::string(about);
  if (!form.options.empty()) {
    std::size_t width = 0;
    for (const FormOption& option : form.options) width = std::max(width, OptionWithValue(option).size());
    help += "\n选项:\n";
    for (const FormOption& option : form.options) {
      help += Padded("  " + OptionWithValue(option), width + 4) + std::string(option.text) + "\n";
    }
  }
  if (!notes.empty()) help += "\n" + std::string(notes);
  return help;
}

std::vector<OtherTag> TagsBesideTheBar() {
  std::vector<OtherTag> tags;
  for (const CommandEntry& entry : kCommandTable) {
    const bool onTheBar = std::any_of(kCommandBar.begin(), kCommandBar.end(),
                                      [&](const CommandBarButton& button) { return button.tag == entry.tag; });
    // Tags that IsMenuTag accepts are skipped here. The loop below adds each kMenu entry together
    // with its caption.
    if (!onTheBar && !IsMenuTag(entry.tag)) tags.push_back({entry.tag, {}});
  }
  for (const MenuEntry& entry : kMenu) tags.push_back({entry.tag, entry.caption});
  return tags;
}

std::string TagHelp() {
  const std::vector<OtherTag> tags = TagsBesideTheBar();
  std::size_t width = 0;
  // Only tags with a menu caption set the width, because plain tags are run together on one line.
  for (const OtherTag& tag : tags)
    if (!tag.menuCaption.empty()) width = std::max(width, tag.tag.size());
  std::string plain;
  std::string menu;
  for (const OtherTag& tag : tags) {
    if (tag.menuCaption.empty()) {
      plain += " " + std::string(tag.tag);
      continue;
    }
    menu += Padded("  " + std::string(tag.tag), width + 4) + std::string(tag.menuCaption) + "\n";
  }
  // The plain tags follow "另有" with a leading blank each, so the list reads as space-separated
  // words.
  std::string help = "标签: 命令栏按钮的标签见 vialtrak buttons; 另有" + plain + "。\n";
  if (!menu.empty()) help += "菜单 " + std::string(kMenuTitle) + " 的命令:\n" + menu;
  return help + "标签区分大小写。\n";
}

}  // namespace vialtrak::cli
