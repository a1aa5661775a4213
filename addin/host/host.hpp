#pragma once
// The host interface: everything the add-in asks of the spreadsheet program.
// Commands, the loader and the dispatcher reach the host only through this
// interface; the command-line host implements it over .xlsx workbooks, the
// Calc binding over UNO. A failure the host reports is thrown as Failure.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/failure.hpp"
#include "host/cell.hpp"

namespace vialtrak::host {

// The caption of message boxes that give none of their own.
inline constexpr std::string_view kAppTitle = "澄垣线控(砾川弧衡)";
// What a cancelled file dialog answers.
inline constexpr std::string_view kCancelled = "False";

class Worksheet;

// A range of one worksheet, as `Worksheet::Range(address)` gives it.
class Range {
 public:
  Range(Worksheet& sheet, RangeAddress address) : sheet_(&sheet), address_(address) {}
  const RangeAddress& Address() const { return address_; }
  Worksheet& Sheet() const { return *sheet_; }

  CellValue Value() const;  // the first cell's value
  void SetValue(const CellValue& value);
  void SetValue(double value) { SetValue(CellValue::Of(value)); }
  void SetValue(std::string text) { SetValue(CellValue::Of(std::move(text))); }
  void ClearContents();

  // The value taken as text has length 0.
  bool IsEmpty() const;
  // Read as a number: empty gives 0, a number itself, a text that reads as a
  // number that number; anything else throws a Failure naming sheet, cell and text.
  double Number() const;
  // Read as text first: an empty text gives -1, any other value as Number().
  double TextFirst() const;
  std::string Text() const { return AsText(Value()); }

 private:
  Worksheet* sheet_;
  RangeAddress address_;
};

class Worksheet {
 public:
  virtual ~Worksheet() = default;
  virtual const std::string& Name() const = 0;
  virtual CellValue Get(CellAddress cell) const = 0;
  virtual void Set(CellAddress cell, const CellValue& value) = 0;
  // Cells become blank; formats stay.
  virtual void ClearContents(const RangeAddress& range) = 0;
  // Row-major values of a block. Hosts that pay per call override these.
  virtual std::vector<CellValue> GetBlock(const RangeAddress& range) const;
  virtual void SetBlock(const RangeAddress& range, const std::vector<CellValue>& values);
  // The cells of the range whose value a formula computes, as blocks; their
  // values may change when other cells are written. A host that keeps no
  // formulas (values are fixed once read) answers none.
  virtual std::vector<RangeAddress> FormulaCells(const RangeAddress& /*range*/) const { return {}; }

  class Range Range(std::string_view address) { return {*this, ParseA1(address)}; }
  class Range Cell(char column, int32_t row) {
    return {*this, RangeAddress{{row, column - 'A' + 1}, {row, column - 'A' + 1}}};
  }
};

enum class MsgButtons { Ok, YesNo };
enum class MsgAnswer { Ok, Yes, No };

class Host {
 public:
  virtual ~Host() = default;

  // The worksheet of that name; throws Failure when there is none.
  virtual Worksheet& Worksheets(std::string_view name) = 0;
  virtual void SetScreenUpdating(bool on) = 0;
  virtual void SetStatusBar(const std::string& text) = 0;
  // StatusBar = False: the bar goes back to the host's own texts.
  virtual void ResetStatusBar() = 0;
  // The chosen path, or "False" when cancelled.
  virtual std::string GetOpenFilename(const std::string& fileFilter, const std::string& title) = 0;
  virtual std::string GetSaveAsFilename(const std::string& initialName, const std::string& fileFilter,
                                        const std::string& title) = 0;
  // An empty title shows the application title kAppTitle.
  virtual MsgAnswer MsgBox(const std::string& prompt, MsgButtons buttons = MsgButtons::Ok,
                           const std::string& title = {}) = 0;
  virtual void ActivateMicrosoftApp(int32_t index) = 0;
  // The small always-on-top notes window ("StartNotepad").
  virtual void ShowTextWindow() = 0;
  // A list to pick one entry from, `preselected` marked: the index picked,
  // or -1 when cancelled. A host that cannot ask takes the preselected entry.
  virtual int32_t SelectFromList(const std::string& /*title*/, const std::string& /*prompt*/,
                                 const std::vector<std::string>& /*entries*/, int32_t preselected) {
    return preselected;
  }
  // What tells the workbook of the running command from the others the
  // host has open; the same for every command on one workbook.
  virtual std::string WorkbookIdentity() { return {}; }
  // Where the station-table command writes its route drawing.
  virtual std::string RouteDrawingPath() = 0;
  // The file the open workbook was read from or saved to; empty when it has
  // none yet. No command writes its output over it.
  virtual std::string WorkbookPath() { return {}; }

  // Milliseconds since start-up, 32-bit, wrapping.
  virtual int32_t TickCount() = 0;
  virtual void Sleep(int32_t milliseconds) = 0;
  // One pass of the host's message loop.
  virtual void DoEvents() = 0;
  // Whether user input is waiting in the host's queue.
  virtual bool InputPending() = 0;

  // Progress of a long row loop, for a person watching; not a status text.
  virtual void Progress(std::string_view /*task*/, int64_t /*done*/, int64_t /*total*/) {}
};

}  // namespace vialtrak::host
