#pragma once
// Starts LibreOffice Calc on a profile and has it open a workbook.
//
// soffice is started detached (it outlives the launcher) with a UNO pipe of
// its own; a small Python client (python3-uno) connects over that pipe,
// loads the workbook and ends once Calc has it. Calc opens the workbook as a
// new document made from a template: it keeps no tie to the file, which can
// go at once, and the first save asks where to put the work. An office that already runs
// on the profile takes the request over from the new soffice, pipe included,
// so a second start opens a second window in it.
#include <QProcess>
#include <QString>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "exeshell/launcher_controller.hpp"

namespace vialtrak::launcher {

struct CalcCommands {
  QString soffice;  // the office's start script
  QString python;   // an interpreter with python3-uno
  // How long Calc may take to start and load the workbook.
  std::chrono::seconds load_timeout{120};
};

// soffice from the office's program folder, else from PATH; Debian's python3.
CalcCommands DefaultCalcCommands();

// Where the first save of the workbook proposes to put it: the user's
// documents folder (XDG_DOCUMENTS_DIR, by default ~/Documents) when it
// exists, else the home folder.
std::filesystem::path ProposedSaveFolder();

class LibreOfficeCalc final : public CalcStarter {
 public:
  explicit LibreOfficeCalc(CalcCommands commands) : commands_(std::move(commands)) {}
  std::unique_ptr<CalcSession> Open(const std::filesystem::path& workbook,
                                    const std::string& profile_url) override;

 private:
  CalcCommands commands_;
};

// One workbook being opened. Letting it go leaves Calc running; only the
// helper client is ended if it is still waiting.
class LibreOfficeCalcSession final : public CalcSession {
 public:
  LibreOfficeCalcSession(const CalcCommands& commands, const std::filesystem::path& workbook,
                         const std::string& profile_url);
  ~LibreOfficeCalcSession() override;

  bool Poll() override;
  // The workbook's window came up in front when it was loaded.
  void Show() override {}

 private:
  QProcess loader_;
  std::chrono::steady_clock::time_point deadline_;
};

}  // namespace vialtrak::launcher
