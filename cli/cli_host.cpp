/*
 * Implements the command-line host over an in-memory workbook. Status texts, message boxes and
 * dialogs print one escaped line each to out. Dialog answers come from the DialogAnswers given at
 * construction, and each is consumed once, in order. Every write to out goes through Out(), which
 * first erases any progress line that Progress left open on err. Time is real elapsed time plus
 * every skipped sleep, so code that polls TickCount after a Sleep sees the pause as already over.
 */
#include "cli/cli_host.hpp"

#include <algorithm>
#include <ostream>

#include "cli/escape.hpp"

namespace vialtrak::cli {

CliHost::CliHost(host::MemoryWorkbook& workbook, std::string workbookPath, DialogAnswers answers,
                 std::string routeDrawingPath, std::ostream& out, std::ostream& err, bool progressOnTerminal)
    : workbook_(workbook),
      workbookPath_(std::move(workbookPath)),
      answers_(std::move(answers)),
      routeDrawingPath_(std::move(routeDrawingPath)),
      out_(out),
      err_(err),
      progress_(progressOnTerminal) {}

host::Worksheet& CliHost::Worksheets(std::string_view name) {
  if (auto* sheet = workbook_.Find(name)) return *sheet;
  throw Failure("下标越界: 找不到工作表\"" + std::string(name) + "\"");
}

std::ostream& CliHost::Out() {
  // A progress line still open on the same terminal would run into the next line.
  if (progressLineOpen_) {
    // The carriage return goes back to column 0 and ESC[K erases to the end of the line, so the
    // next output starts on a clean line.
    err_ << "\r\033[K" << std::flush;
    progressLineOpen_ = false;
  }
  return out_;
}

void CliHost::SetStatusBar(const std::string& text) { Out() << "状态栏: " << OneLine(text) << std::endl; }

void CliHost::ResetStatusBar() { Out() << "状态栏: (交还)" << std::endl; }

std::string CliHost::NextFile(const std::string& dialog, const std::string& title) {
  Out() << dialog << "[" << OneLine(title) << "]: ";
  if (answers_.files.empty()) {
    Out() << "(取消)" << std::endl;
    // An empty file queue answers as a cancelled dialog, returning host::kCancelled as the path.
    return std::string(host::kCancelled);
  }
  std::string path = std::move(answers_.files.front());
  answers_.files.pop_front();
  Out() << OneLine(path) << std::endl;
  return path;
}

std::string CliHost::GetOpenFilename(const std::string&, const std::string& title) {
  return NextFile("打开文件", title);
}

std::string CliHost::GetSaveAsFilename(const std::string&, const std::string&, const std::string& title) {
  return NextFile("另存为", title);
}

host::MsgAnswer CliHost::MsgBox(const std::string& prompt, host::MsgButtons buttons, const std::string& title) {
  // An empty title falls back to the application title.
  Out() << "消息框[" << OneLine(title.empty() ? std::string(host::kAppTitle) : title) << "]: " << OneLine(prompt);
  if (buttons == host::MsgButtons::Ok) {
    Out() << std::endl;
    return host::MsgAnswer::Ok;
  }
  // Every button set other than Ok is answered by the single yes flag, whatever the prompt.
  Out() << " [回答: " << (answers_.yes ? "是" : "否") << "]" << std::endl;
  return answers_.yes ? host::MsgAnswer::Yes : host::MsgAnswer::No;
}

int32_t CliHost::SelectFromList(const std::string& title, const std::string&, const std::vector<std::string>& entries,
                                int32_t preselected) {
  // With no queued answer the preselected index stands; an out-of-range preselection then prints
  // and returns as cancelled (-1).
  int32_t chosen = preselected;
  if (!answers_.choices.empty()) {
    const std::string answer = std::move(answers_.choices.front());
    answers_.choices.pop_front();
    const auto found = std::find(entries.begin(), entries.end(), answer);
    // A text answer missing from the entries throws instead of cancelling, so a mistyped choice
    // stops the command.
    if (found == entries.end()) throw Failure("列表[" + title + "]中没有\"" + answer + "\"");
    chosen = static_cast<int32_t>(found - entries.begin());
  } else if (!answers_.picks.empty()) {
    // Counted from 1; 0 or a number beyond the list cancels.
    const std::size_t pick = answers_.picks.front();
    answers_.picks.pop_front();
    // For example, with three entries pick 2 gives index 1, while pick 0 or 4 gives -1.
    chosen = pick >= 1 && pick <= entries.size() ? static_cast<int32_t>(pick - 1) : -1;
  }
  Out() << "列表[" << OneLine(title) << "]: ";
  if (chosen < 0 || chosen >= static_cast<int32_t>(entries.size())) {
    Out() << "(取消)" << std::endl;
    return -1;
  }
  Out() << OneLine(entries[static_cast<std::size_t>(chosen)]) << std::endl;
  return chosen;
}

void CliHost::ActivateMicrosoftApp(int32_t index) {
  Out() << "计算器: 命令行下不能启动配套程序(编号 " << index << ")" << std::endl;
}

void CliHost::ShowTextWindow() { Out() << "记事本: 命令行下没有记事本窗口" << std::endl; }

int32_t CliHost::TickCount() {
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_);
  // The low 32 bits, as the system's counter wraps.
  return static_cast<int32_t>(static_cast<uint32_t>(elapsed.count() + skippedMilliseconds_));
}

void CliHost::Sleep(int32_t milliseconds) {
  // Zero and negative pauses add nothing.
  if (milliseconds > 0) skippedMilliseconds_ += milliseconds;
}

void CliHost::Progress(std::string_view task, int64_t done, int64_t total) {
  if (!progress_) return;
  err_ << "\r" << task << ": " << done;
  if (total > 0) err_ << "/" << total;
  // The line stays open while work remains or the total is unknown (0 or less), so the next Out()
  // clears it. Once done reaches total, the line is ended with a newline instead.
  progressLineOpen_ = total <= 0 || done < total;
  if (!progressLineOpen_) err_ << "\n";
  err_.flush();
}

}  // namespace vialtrak::cli
