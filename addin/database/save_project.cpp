// The save command: writes the loaded alignment, the route names B1 and B2
// and the scalars B7 to B9 to a project database file the user chooses.
#include <exception>

#include "database/binary.hpp"
#include "database/command_texts.hpp"
#include "database/project_commands.hpp"
#include "database/project_file.hpp"
#include "host/output_file.hpp"
#include "shell/template_layout.hpp"

namespace vialtrak::database {
namespace {

// An empty name proposes "*.sh".
std::string ProposedFileName(const std::string& nameB2) { return (nameB2.empty() ? "*" : nameB2) + ".sh"; }

// The answer of the save dialog, or "False".
std::string ChooseTarget(host::Host& host, const std::string& nameB2) {
  return host.GetSaveAsFilename(ProposedFileName(nameB2), std::string(kFileFilter), "保存数据库文件");
}

// A chain-break station of 0 (an empty B7 too) means no chain break: -1.
double ChainBreakStationOf(double cellB7) { return cellB7 == 0 ? -1 : cellB7; }

// The file replaces `path` only when it was written whole: a failed save
// leaves an existing file as it was.
void WriteFile(const std::string& path, const RouteNames& names, const Alignment& alignment) {
  auto file = binary::DatabaseFile::Create(path);
  WriteProject(file, names, alignment);
  file.Close();
}

}  // namespace

Outcome CloseDateBase(host::Host& host, Alignment& alignment) {
  std::string path;
  try {
    host::Worksheet& sheet = host.Worksheets(kCurveSheet);
    const RouteNames names{sheet.Range("B1").Text(), sheet.Range("B2").Text()};
    path = ChooseTarget(host, names.second);
    if (path == host::kCancelled) return Outcome::Cancelled();
    if (host::IsOpenWorkbook(host, path))
      return Refuse(host, host::WorkbookAsOutputText(path), std::string(kNoticeTitle));
    // All three cells are read before the model changes.
    const double chainBreakStation = ChainBreakStationOf(sheet.Range("B7").Number());
    const double chainBreakLength = sheet.Range("B8").Number();
    const double medianHalfWidth = sheet.Range("B9").Number();
    alignment.ChainBreakStation = chainBreakStation;
    alignment.ChainBreakLength = chainBreakLength;
    alignment.MedianHalfWidth = medianHalfWidth;
    WriteFile(path, names, alignment);
  } catch (const std::exception&) {
    return Refuse(host, "数据库保存失败!", std::string(kNoticeTitle));
  }
  host.MsgBox(path + "\r\n数据库保存成功!", host::MsgButtons::Ok, std::string(kNoticeTitle));
  return Outcome::Completed();
}

}  // namespace vialtrak::database
