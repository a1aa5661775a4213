#pragma once
// A record of what the add-in showed the user, for the end-to-end tests: when
// the environment variable VIALTRAK_RECORD names a file, every status text,
// hand-back of the status bar, message box and file dialog is appended to it,
// one line each, in the form of the test host's events ("status: TEXT",
// "status: False", "msgbox[TITLE]: TEXT", "open: TITLE",
// "save: INITIAL | TITLE", "list: TITLE", "textwindow", "activate: N").
// Nothing else changes.
#include <string>
#include <string_view>

namespace vialtrak::calc {

class EventRecord {
 public:
  // No file: records nothing.
  explicit EventRecord(std::string path) : path_(std::move(path)) {}
  static EventRecord FromEnvironment();

  bool Active() const { return !path_.empty(); }
  // Appends one line; line breaks inside the event are written as "\n".
  // A file that cannot be written is ignored: recording never stops a command.
  void Append(std::string_view event) const;

 private:
  std::string path_;
};

}  // namespace vialtrak::calc
