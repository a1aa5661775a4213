#pragma once
// The file-type filter of the open and save dialogs. The commands pass it in
// the spreadsheet program's form, descriptions and patterns alternating and
// separated by commas: "砾川弧衡数据库文件 (*.sh), *.sh". Calc's file picker
// takes title and pattern pairs.
#include <string>
#include <string_view>
#include <vector>

namespace vialtrak::calc {

struct FileFilter {
  std::string title;    // "砾川弧衡数据库文件 (*.sh)"
  std::string pattern;  // "*.sh", or several joined by ';': "*.xls;*.xlsx"
  bool operator==(const FileFilter&) const = default;
};

// The pairs of a filter text, blanks around each part removed. An empty
// text gives the one filter of all files; a description without a pattern,
// or an empty part, throws a Failure.
std::vector<FileFilter> ParseFileFilter(std::string_view text);

// The path a save dialog answers, its extension set to the one of the
// filter the user chose: kept when it is that one already (in any letter
// case), put in place of the extension of another filter of the dialog, and
// added to any other name. The chosen file type thereby decides what the
// name says, and commands that take the format from the name write the type
// the user chose. A filter of several patterns or none changes nothing.
std::string WithChosenExtension(const std::string& path, const std::vector<FileFilter>& filters,
                                const FileFilter& chosen);

// The name to offer in the save dialog for the initial file name a command
// passes: its last path component, or nothing when that is only a wildcard
// pattern such as "*.dxf".
std::string DefaultSaveName(std::string_view initialName);

}  // namespace vialtrak::calc
