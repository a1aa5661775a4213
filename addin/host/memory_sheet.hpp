#pragma once
// A worksheet held in memory, row by row. The workbook of the command-line
// host and the fakes of the tests keep their cells here.
//
// A workbook of a million rows of numbers must fit comfortably, so a cell
// takes eight bytes: the number itself, or a tag in the payload of a NaN that
// marks the cell empty or points into the sheet's table of texts.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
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
  // Columns 1..ColumnCount(row) of that row may hold values.
  int32_t ColumnCount(int32_t row) const;
  // The values of one row, columns 1..ColumnCount(row).
  std::vector<CellValue> RowValues(int32_t row) const;

  // Whether cells were set or cleared since the last call of MarkClean();
  // saving writes them back.
  bool Changed() const { return !changed_.empty(); }
  // The cells set or cleared since MarkClean(), by row then column, each once.
  std::vector<CellAddress> ChangedCells() const;
  void MarkClean() { changed_.clear(); }

  // Set a cell, or a whole row, without counting it as a change (used while
  // a file is read). LoadRow takes (column, value) pairs.
  void Load(CellAddress cell, CellValue value);
  void LoadRow(int32_t row, const std::vector<std::pair<int32_t, CellValue>>& cells);
  // Room for that many rows, when a file says how many it holds.
  void ReserveRows(int32_t rows);

 private:
  using Slot = uint64_t;
  static Slot NumberSlot(double value);
  Slot& SlotAt(CellAddress cell);  // grows the row as needed
  void Store(Slot& slot, const CellValue& value);
  void Release(Slot& slot);
  void NoteChange(CellAddress cell);

  std::string name_;
  std::vector<std::vector<Slot>> rows_;
  std::vector<std::string> texts_;  // texts and error names of the cells
  std::vector<uint32_t> freeTexts_;  // entries of texts_ no cell uses
  // Keys of changed cells in the order of change; sorted and made unique on
  // demand, so a long run of writes costs eight bytes per cell.
  mutable std::vector<uint64_t> changed_;
  mutable std::size_t changedSorted_ = 0;
};

// Worksheets in workbook order, found by exact name.
class MemoryWorkbook {
 public:
  MemoryWorksheet& Add(std::string name);
  MemoryWorksheet* Find(std::string_view name);
  std::vector<std::unique_ptr<MemoryWorksheet>>& Sheets() { return sheets_; }
  const std::vector<std::unique_ptr<MemoryWorksheet>>& Sheets() const { return sheets_; }
  bool Changed() const;
  void MarkClean();

 private:
  std::vector<std::unique_ptr<MemoryWorksheet>> sheets_;
};

}  // namespace vialtrak::host
