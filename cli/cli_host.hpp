#pragma once
// The host of the command line: the worksheets of one workbook in memory,
// status texts and message boxes printed one line each as they happen,
// dialogs answered from the command line, and no waiting.
#include <chrono>
#include <cstdint>
#include <deque>
#include <iosfwd>
#include <string>
#include <vector>

#include "host/host.hpp"
#include "host/memory_sheet.hpp"

namespace vialtrak::cli {

// What the user answers ahead of time, on the command line.
struct DialogAnswers {
  std::deque<std::string> files;  // one per file dialog, in order; none left: cancelled
  bool yes = false;               // the answer of every Yes/No box
  // One per list dialog, in order, the entry's text; none left: the entry
  // the list offers first, as when the user confirms it.
  std::deque<std::string> choices;
  // One per list dialog that no `choices` answer, in order: the entry's
  // number, counted from 1; 0 cancels. None left either: as above.
  std::deque<std::size_t> picks;
};

// One line per status text, hand-back, message box and dialog on `out`;
// progress on `err` only when `err` is a terminal.
class CliHost : public host::Host {
 public:
  CliHost(host::MemoryWorkbook& workbook, std::string workbookPath, DialogAnswers answers,
          std::string routeDrawingPath, std::ostream& out, std::ostream& err, bool progressOnTerminal);

  host::Worksheet& Worksheets(std::string_view name) override;
  void SetScreenUpdating(bool) override {}
  void SetStatusBar(const std::string& text) override;
  void ResetStatusBar() override;
  std::string GetOpenFilename(const std::string& fileFilter, const std::string& title) override;
  std::string GetSaveAsFilename(const std::string& initialName, const std::string& fileFilter,
                                const std::string& title) override;
  host::MsgAnswer MsgBox(const std::string& prompt, host::MsgButtons buttons, const std::string& title) override;
  int32_t SelectFromList(const std::string& title, const std::string& prompt, const std::vector<std::string>& entries,
                         int32_t preselected) override;
  void ActivateMicrosoftApp(int32_t index) override;
  void ShowTextWindow() override;
  std::string RouteDrawingPath() override { return routeDrawingPath_; }
  std::string WorkbookPath() override { return workbookPath_; }

  // Milliseconds since this host started, plus every sleep it skipped.
  int32_t TickCount() override;
  // Nobody watches the bar here: the pause is not waited out, only counted,
  // so that the hold that ends every click is over at once.
  void Sleep(int32_t milliseconds) override;
  void DoEvents() override {}
  bool InputPending() override { return false; }
  void Progress(std::string_view task, int64_t done, int64_t total) override;

 private:
  std::ostream& Out();
  std::string NextFile(const std::string& dialog, const std::string& title);

  host::MemoryWorkbook& workbook_;
  std::string workbookPath_;
  DialogAnswers answers_;
  std::string routeDrawingPath_;
  std::ostream& out_;
  std::ostream& err_;
  bool progress_;
  bool progressLineOpen_ = false;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  int64_t skippedMilliseconds_ = 0;
};

}  // namespace vialtrak::cli
