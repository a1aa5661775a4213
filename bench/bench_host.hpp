#pragma once
// The host of the benchmarks that time commands in process.
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>

#include "commands/commands.hpp"
#include "host/host.hpp"
#include "host/memory_sheet.hpp"

namespace vialtrak::bench {

// A host over sheets in memory that answers every question at once (a save
// dialog and the route drawing with the path given, a list with its
// preselected entry) and prints its messages.
class BenchHost : public vialtrak::host::Host {
 public:
  explicit BenchHost(std::string drawingPath) : drawingPath_(std::move(drawingPath)) {}
  vialtrak::host::MemoryWorkbook workbook;

  vialtrak::host::Worksheet& Worksheets(std::string_view name) override {
    if (auto* sheet = workbook.Find(name)) return *sheet;
    throw vialtrak::Failure("找不到工作表 " + std::string(name));
  }
  void SetScreenUpdating(bool) override {}
  void SetStatusBar(const std::string&) override {}
  void ResetStatusBar() override {}
  std::string GetOpenFilename(const std::string&, const std::string&) override { return "False"; }
  std::string GetSaveAsFilename(const std::string&, const std::string&, const std::string&) override {
    return drawingPath_;
  }
  vialtrak::host::MsgAnswer MsgBox(const std::string& prompt, vialtrak::host::MsgButtons,
                                   const std::string& title) override {
    std::printf("[%s] %s\n", title.c_str(), prompt.c_str());
    return vialtrak::host::MsgAnswer::Ok;
  }
  void ActivateMicrosoftApp(int32_t) override {}
  void ShowTextWindow() override {}
  std::string RouteDrawingPath() override { return drawingPath_; }
  int32_t TickCount() override { return 0; }
  void Sleep(int32_t) override {}
  void DoEvents() override {}
  bool InputPending() override { return false; }

 private:
  std::string drawingPath_;
};

// Loads `alignment` from the host's curve-element sheet; false, with the
// reason printed, when it does not load.
inline bool LoadedAlignment(host::Host& host, Alignment& alignment) {
  std::string why;
  if (commands::LoadAlignment(host, alignment, &why) == 0) return true;
  std::printf("the alignment did not load: %s\n", why.c_str());
  return false;
}

}  // namespace vialtrak::bench
