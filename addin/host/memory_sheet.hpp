#pragma once
// A worksheet held in memory, row by row. The workbook of the command-line
// host and the fakes of the tests keep their cells here.
//
// A workbook of a million rows of numbers must fit comfortably, so a cell
// takes eight bytes: the number itself, or a tag in the payload of a NaN that
// marks the cell empty or points into the sheet's table of texts. A row
// keeps its cells from column A on, or, when they lie far apart (one cell in
// column XFD), with their columns beside them: memory grows with the cells,
// never with the last column. Equal texts share one entry of the table.
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "host/host.hpp"

namespace vialtrak::host {

class MemoryWorksheet : public Worksheet {
 public:
  explicit MemoryWorksheet(std::string name) : name_(std::move(name)) {}
  // Not copied: the index of texts views the sheet's own entries.
  MemoryWorksheet(const MemoryWorksheet&) = delete;
  MemoryWorksheet& operator=(const MemoryWorksheet&) = delete;
  const std::string& Name() const override { return name_; }
  CellValue Get(CellAddress cell) const override;
  void Set(CellAddress cell, const CellValue& value) override;
  void ClearContents(const RangeAddress& range) override;
  void SetBlock(const RangeAddress& range, const std::vector<CellValue>& values) override;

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
  void MarkClean() {
    changed_.clear();
    changedSorted_ = 0;
  }

  // Set a cell, or a whole row, without counting it as a change (used while
  // a file is read). LoadRow takes (column, value) pairs.
  void Load(CellAddress cell, CellValue value);
  void LoadRow(int32_t row, const std::vector<std::pair<int32_t, CellValue>>& cells);
  // Room for that many rows, when a file says how many it holds.
  void ReserveRows(int32_t rows);

 private:
  using Slot = uint64_t;
  // The cells of one row. Dense when `columns` is empty: slots[i] is column
  // i + 1. Sparse otherwise: slots[i] is column columns[i] + 1, ascending.
  struct Row {
    std::vector<Slot> slots;
    std::vector<uint16_t> columns;
    int32_t Width() const {
      return columns.empty() ? static_cast<int32_t>(slots.size()) : columns.back() + 1;
    }
    const Slot* Find(int32_t column) const;
    Slot& At(int32_t column);  // adds the cell as needed
  };
  struct Text {
    std::string text;
    uint32_t uses = 0;
  };
  static Slot NumberSlot(double value);
  Slot& SlotAt(CellAddress cell);  // grows the row as needed
  void Store(Slot& slot, const CellValue& value);
  void Release(Slot& slot);
  void NoteChange(CellAddress cell);

  std::string name_;
  std::vector<Row> rows_;
  // Texts and error names of the cells; a deque, whose entries never move,
  // as textIndex_ views them.
  std::deque<Text> texts_;
  std::vector<uint32_t> freeTexts_;  // entries of texts_ no cell uses
  std::unordered_map<std::string_view, uint32_t> textIndex_;  // entry of each text in use
  // Keys of changed cells: the first changedSorted_ sorted and unique, the
  // rest in the order of change, sorted in on demand, so a long run of
  // writes costs eight bytes per cell. Cells written in order, row by row as
  // commands write their results, extend the sorted part directly.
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
