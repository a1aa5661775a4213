#include "shell/utility_commands.hpp"

namespace vialtrak::utility {

std::string AboutText() {
  return "Version: " + std::to_string(VIALTRAK_VERSION_MAJOR) + "." + std::to_string(VIALTRAK_VERSION_MINOR) +
         "\tRC" + std::to_string(VIALTRAK_VERSION_REVISION);
}

void ClearSheet(host::Host& host) {
  for (const ClearedRange& cleared : kClearedRanges) {
    host::Worksheet* sheet = nullptr;
    try {
      sheet = &host.Worksheets(cleared.sheet);
    } catch (const Failure&) {
      if (cleared.addedLater) continue;
      throw;
    }
    sheet->Range(cleared.range).ClearContents();
  }
}

void AboutMe(host::Host& host) { host.MsgBox(AboutText(), host::MsgButtons::Ok, std::string(kAboutTitle)); }

void StartNotepad(host::Host& host) { host.ShowTextWindow(); }

// Index 0 names no application of the host's list (it starts at 1); what
// appears is the host's affair.
void StartCALC(host::Host& host) { host.ActivateMicrosoftApp(0); }

}  // namespace vialtrak::utility
