#pragma once
// A host for tests: worksheets in memory, a fake clock, scripted answers for
// dialogs and Yes/No boxes, and a record of everything the user would see.
#include <deque>
#include <string>
#include <vector>

#include "host/host.hpp"
#include "host/memory_sheet.hpp"

namespace vialtrak::testing {

class RecordingHost : public host::Host {
 public:
  // One entry per status text, hand-back, message box or dialog, in order:
  // "status: TEXT", "status: False", "msgbox[TITLE]: TEXT", "open: TITLE",
  // "save: INITIAL | TITLE", "screen: on|off", "activate: N", "textwindow".
  std::vector<std::string> events;
  host::MemoryWorkbook workbook;
  std::deque<std::string> fileAnswers;  // answers for the file dialogs; none left = cancelled
  std::deque<host::MsgAnswer> boxAnswers;  // for Yes/No boxes; none left = No
  int32_t clock = 0;                       // milliseconds; Sleep advances it
  int32_t tickStep = 0;                    // added to the clock by every TickCount()
  int doEvents = 0;
  bool inputPending = false;
  std::string routePath = "163.dxf";

  host::MemoryWorksheet& Sheet(std::string_view name) {
    if (auto* sheet = workbook.Find(name)) return *sheet;
    return workbook.Add(std::string(name));
  }
  // Fills a cell: numbers as numbers, anything else as text.
  void Put(std::string_view sheet, std::string_view address, double value) {
    Sheet(sheet).Range(address).SetValue(value);
  }
  void Put(std::string_view sheet, std::string_view address, const char* text) {
    Sheet(sheet).Range(address).SetValue(std::string(text));
  }
  host::CellValue At(std::string_view sheet, std::string_view address) {
    return Sheet(sheet).Range(address).Value();
  }

  host::Worksheet& Worksheets(std::string_view name) override {
    if (auto* sheet = workbook.Find(name)) return *sheet;
    throw Failure("下标越界: 找不到工作表\"" + std::string(name) + "\"");
  }
  void SetScreenUpdating(bool on) override { events.push_back(on ? "screen: on" : "screen: off"); }
  void SetStatusBar(const std::string& text) override { events.push_back("status: " + text); }
  void ResetStatusBar() override { events.push_back("status: False"); }
  std::string GetOpenFilename(const std::string&, const std::string& title) override {
    events.push_back("open: " + title);
    return NextFile();
  }
  std::string GetSaveAsFilename(const std::string& initialName, const std::string&,
                                const std::string& title) override {
    events.push_back("save: " + initialName + " | " + title);
    return NextFile();
  }
  host::MsgAnswer MsgBox(const std::string& prompt, host::MsgButtons buttons,
                         const std::string& title) override {
    events.push_back("msgbox[" + (title.empty() ? std::string(host::kAppTitle) : title) + "]: " + prompt);
    if (buttons == host::MsgButtons::Ok) return host::MsgAnswer::Ok;
    if (boxAnswers.empty()) return host::MsgAnswer::No;
    const auto answer = boxAnswers.front();
    boxAnswers.pop_front();
    return answer;
  }
  void ActivateMicrosoftApp(int32_t index) override { events.push_back("activate: " + std::to_string(index)); }
  void ShowTextWindow() override { events.push_back("textwindow"); }
  std::string RouteDrawingPath() override { return routePath; }
  int32_t TickCount() override {
    clock += tickStep;
    return clock;
  }
  void Sleep(int32_t milliseconds) override { clock += milliseconds; }
  void DoEvents() override { ++doEvents; }
  bool InputPending() override { return inputPending; }

  // The events that start with `prefix`.
  std::vector<std::string> EventsStartingWith(std::string_view prefix) const {
    std::vector<std::string> out;
    for (const auto& e : events)
      if (e.rfind(prefix, 0) == 0) out.push_back(e);
    return out;
  }

 private:
  std::string NextFile() {
    if (fileAnswers.empty()) return std::string(host::kCancelled);
    std::string answer = fileAnswers.front();
    fileAnswers.pop_front();
    return answer;
  }
};

}  // namespace vialtrak::testing
