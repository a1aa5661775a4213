#pragma once
// A worksheet held in memory, row by row. The workbook of the command-line
// host and the fakes of the tests keep their cells here.
#include <memory>
#include <string>
#include <vector>

#include "host/host.hpp"

namespace vialtrak::host {

class MemoryWorksheet : public Worksheet {
 public:
  explicit MemoryWorksheet(std::string name) : name_(std::move(name)) {}
  const std::string& Name() const override { return name_; }
  CellValue Get(CellAddress cell) const override;
  void Set(CellAddress cell, const CellValue& value) override;
  void ClearContents(const RangeAddress& range) override;

  // Rows 1..RowCount() may hold values; rows beyond are blank.
  int32_t RowCount() const { return static_cast<int32_t>(rows_.size()); }
  // The values of one row, columns 1..size(); may be shorter than the widest row.
  const std::vector<CellValue>& RowValues(int32_t row) const;
  // Cells changed since the last call of MarkClean(); saving writes them back.
  bool Changed() const { return changed_; }
  void MarkClean() { changed_ = false; }
  // Sets a cell without counting it as a change (used while a file is read).
  void Load(CellAddress cell, CellValue value);

 private:
  std::string name_;
  std::vector<std::vector<CellValue>> rows_;
  bool changed_ = false;
};

// Worksheets in workbook order, found by exact name.
class MemoryWorkbook {
 public:
  MemoryWorksheet& Add(std::string name);
  MemoryWorksheet* Find(std::string_view name);
  std::vector<std::unique_ptr<MemoryWorksheet>>& Sheets() { return sheets_; }
  const std::vector<std::unique_ptr<MemoryWorksheet>>& Sheets() const { return sheets_; }
  bool Changed() const;

 private:
  std::vector<std::unique_ptr<MemoryWorksheet>> sheets_;
};

}  // namespace vialtrak::host
