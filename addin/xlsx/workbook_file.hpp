#pragma once
// An .xlsx workbook on disk, opened into in-memory worksheets and saved back.
//
// Open reads the values of every worksheet (see xlsx_sheet_reader.hpp for
// how cells read). Save writes the changed cells back into the package and
// keeps everything else as it was: styles, column widths, merged ranges,
// other sheets and parts, the formulas of the cells no command wrote. It
// drops the calculation chain and asks for a full recalculation on load, so
// that formulas show current values when the file is next opened in a
// spreadsheet program. Saving goes through a temporary file beside the
// workbook, renamed over it at the end: a failed save leaves the old file as
// it was.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "host/memory_sheet.hpp"
#include "xlsx/zip.hpp"

namespace vialtrak::host {

// How far a workbook may inflate when it is read; files beyond are refused.
using WorkbookLimits = xlsx::InflateLimits;
// Progress of reading or writing the sheets of a large workbook, in bytes of
// XML: the same form as Host::Progress, so a host can pass it on.
using WorkbookProgress = std::function<void(std::string_view task, int64_t done, int64_t total)>;

class WorkbookFile {
 public:
  // Throws Failure, naming the file, when it is missing, not a workbook,
  // damaged, or unpacks to more than `limits` allow. The file is only read.
  static WorkbookFile Open(const std::string& path, WorkbookLimits limits = {}, WorkbookProgress progress = {});
  // A workbook held in memory, read as Open reads a file; `name` stands for
  // its path in messages. It is saved with SaveToBytes only.
  static WorkbookFile FromBytes(std::string bytes, const std::string& name, WorkbookLimits limits = {});

  WorkbookFile(WorkbookFile&&) noexcept;
  WorkbookFile& operator=(WorkbookFile&&) noexcept;
  ~WorkbookFile();

  const std::string& Path() const;
  // The worksheets in workbook order (chart sheets are not among them).
  MemoryWorkbook& Book();
  const MemoryWorkbook& Book() const;
  // Whether any cell was set or cleared since Open or the last Save.
  bool Changed() const;
  // Writes the changed cells back into the file; nothing to do when nothing
  // changed. Throws Failure naming the file; the old file then stays as it was.
  void Save(WorkbookProgress progress = {});
  // The workbook with the changed cells written back, as Save would write
  // it, without touching any file; the cells count as changed still.
  std::string SaveToBytes();

  // Writes a whole workbook file from `bytes` (a template), atomically.
  // Unless `force`, an existing file is not replaced: that throws Failure.
  static void WriteNew(const std::string& path, std::string_view bytes, bool force);

 private:
  struct State;
  explicit WorkbookFile(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace vialtrak::host
