#include "shell/dispatcher.hpp"

#include <exception>
#include <utility>

namespace vialtrak {
namespace {

constexpr int32_t kHoldMilliseconds = 2000;

// What the status bar shows when a timed command has finished.
std::string FinalText(const CommandEntry& entry, int32_t t0, int32_t t1) {
  std::string text(entry.finalPrefix);
  text += std::to_string(TickDifference(t0, t1));
  text += kFinalSuffix;
  return text;
}

Outcome RunStep(CommandStep step, Addin& addin) { return step ? step(addin) : Outcome::Completed(); }

// Loads the alignment; on failure the reason the user reads.
bool LoadForCommand(Addin& addin, const CommandProcedures& procedures, std::string& failure) {
  std::string why;
  if (procedures.load && procedures.load(addin, &why) == 0) return true;
  failure = std::string(kLoadFailedPrefix) + (why.empty() ? "无法从工作表\"曲线要素表\"载入线路数据" : why);
  return false;
}

// What the user reads about a failure that ends a click.
std::string FailureText(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return std::string(kUnknownFailureText);
  }
}

// The failure's message, then the status bar handed back. Either may fail in
// turn (the host is what failed, perhaps); the first failure is the one the
// host gets, so these stay quiet.
void ReportEndedClick(host::Host& host, const std::exception_ptr& failure) noexcept {
  try {
    host.MsgBox(FailureText(failure));
  } catch (...) {
  }
  try {
    host.ResetStatusBar();
  } catch (...) {
  }
}

// Everything of one known row up to the hold.
Outcome RunRow(Addin& addin, const CommandEntry& entry, const CommandSteps& steps,
               const CommandProcedures& procedures) {
  host::Host& host = addin.host;
  const bool timed = entry.kind == CommandKind::Timed;
  int32_t t0 = 0;
  if (timed && entry.startsBeforeLoad) t0 = host.TickCount();

  if (entry.loadsAlignment) {
    std::string failure;
    const bool loaded = LoadForCommand(addin, procedures, failure);
    if (entry.kind == CommandKind::LoadOnly) {
      host.MsgBox(loaded ? std::string(kReloadSucceeded) : std::string(kReloadFailed) + "\r\n" + failure);
      return loaded ? Outcome::Completed() : Outcome::Failed(failure);
    }
    if (!loaded) {
      // The status text stays up while the box is open and through the hold.
      if (!entry.loadFailedText.empty()) host.SetStatusBar(std::string(entry.loadFailedText));
      host.MsgBox(failure);
      return Outcome::Failed(failure);
    }
  }

  switch (entry.kind) {
    case CommandKind::Nothing:
    case CommandKind::LoadOnly:
      return Outcome::Completed();
    case CommandKind::Untimed:
      return RunStep(steps.first, addin);
    case CommandKind::Timed:
      break;
  }
  if (!entry.startsBeforeLoad) t0 = host.TickCount();
  host.SetStatusBar(std::string(entry.beforeText));
  Outcome outcome = RunStep(steps.first, addin);
  if (steps.second) {
    host.SetStatusBar(std::string(entry.betweenText));
    Outcome second = steps.second(addin);
    if (outcome.IsCompleted()) outcome = std::move(second);
  }
  const int32_t t1 = host.TickCount();
  host.SetStatusBar(outcome.IsCompleted() ? FinalText(entry, t0, t1) : UnfinishedText(outcome));
  return outcome;
}

}  // namespace

// The status bar holds one line: the reason's line breaks become blanks.
std::string UnfinishedText(const Outcome& outcome) {
  if (outcome.Ending() == Outcome::Kind::Cancelled) return std::string(kCancelledText);
  if (outcome.Reason().empty()) return std::string(kUnfinishedText);
  std::string text;
  for (const char c : outcome.Reason()) {
    if (c != '\r' && c != '\n')
      text += c;
    else if (!text.empty() && text.back() != ' ')
      text += ' ';
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text.empty() ? std::string(kUnfinishedText) : text;
}

void HoldStatusBar(host::Host& host) {
  const int32_t h0 = host.TickCount();
  for (;;) {
    if (TickDifference(h0, host.TickCount()) >= kHoldMilliseconds) return;
    host.DoEvents();
    host.Sleep(1);
  }
}

// A failure escaping a command or the host ends the click at once, without
// the hold: its description is shown in a message box, the status bar is
// handed back, so that no text of the unfinished command stays up, and the
// failure goes on to the host, which has nothing more to show.
Outcome Dispatch(Addin& addin, const std::string& tag, const CommandProcedures& procedures) {
  try {
    Outcome outcome = Outcome::Completed();
    const std::size_t row = CommandRowOf(tag);
    if (row < kCommandTable.size()) {
      outcome = RunRow(addin, kCommandTable[row], procedures.steps[row], procedures);
    } else {
      addin.host.ResetStatusBar();
    }
    HoldStatusBar(addin.host);
    addin.host.ResetStatusBar();
    return outcome;
  } catch (...) {
    ReportEndedClick(addin.host, std::current_exception());
    throw;
  }
}

}  // namespace vialtrak
