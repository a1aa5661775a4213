#pragma once
// The workbook a form works on: read whole into memory when opened; saving
// writes the changed cells back into the file, atomically.
#include <memory>
#include <string>

#include "host/memory_sheet.hpp"

namespace vialtrak::cli {

class CliWorkbook {
 public:
  // Throws UsageError when the file cannot be read as a workbook.
  explicit CliWorkbook(std::string path);
  ~CliWorkbook();
  CliWorkbook(const CliWorkbook&) = delete;
  CliWorkbook& operator=(const CliWorkbook&) = delete;

  host::MemoryWorkbook& Sheets();
  const std::string& Path() const { return path_; }
  // The worksheet of that name; throws UsageError naming the sheets there are.
  host::MemoryWorksheet& SheetNamed(std::string_view name);
  // Writes the workbook back when a cell changed; true when it did. Throws
  // Failure when the file cannot be written (the old file then stays).
  bool SaveIfChanged();

 private:
  struct Document;
  std::string path_;
  std::unique_ptr<Document> document_;
};

}  // namespace vialtrak::cli
