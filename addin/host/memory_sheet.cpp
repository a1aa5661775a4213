#include "host/memory_sheet.hpp"

#include <algorithm>

namespace vialtrak::host {
namespace {
const std::vector<CellValue> kNoCells;
}

CellValue MemoryWorksheet::Get(CellAddress cell) const {
  if (cell.row < 1 || cell.row > RowCount()) return {};
  const auto& row = rows_[static_cast<std::size_t>(cell.row - 1)];
  if (cell.column < 1 || cell.column > static_cast<int32_t>(row.size())) return {};
  return row[static_cast<std::size_t>(cell.column - 1)];
}

void MemoryWorksheet::Load(CellAddress cell, CellValue value) {
  if (cell.row < 1 || cell.row > kMaxRows || cell.column < 1 || cell.column > kMaxColumns) {
    throw Failure("单元格超出工作表范围: " + CellName(cell));
  }
  if (cell.row > RowCount()) {
    if (value.kind == CellValue::Kind::Empty) return;
    rows_.resize(static_cast<std::size_t>(cell.row));
  }
  auto& row = rows_[static_cast<std::size_t>(cell.row - 1)];
  if (cell.column > static_cast<int32_t>(row.size())) {
    if (value.kind == CellValue::Kind::Empty) return;
    row.resize(static_cast<std::size_t>(cell.column));
  }
  row[static_cast<std::size_t>(cell.column - 1)] = std::move(value);
}

void MemoryWorksheet::Set(CellAddress cell, const CellValue& value) {
  Load(cell, value);
  changed_ = true;
}

void MemoryWorksheet::ClearContents(const RangeAddress& range) {
  const int32_t lastRow = std::min(range.last.row, RowCount());
  for (int32_t r = range.first.row; r <= lastRow; ++r) {
    auto& row = rows_[static_cast<std::size_t>(r - 1)];
    const int32_t lastColumn = std::min(range.last.column, static_cast<int32_t>(row.size()));
    for (int32_t c = range.first.column; c <= lastColumn; ++c) {
      auto& cell = row[static_cast<std::size_t>(c - 1)];
      if (cell.kind != CellValue::Kind::Empty) {
        cell = {};
        changed_ = true;
      }
    }
  }
}

const std::vector<CellValue>& MemoryWorksheet::RowValues(int32_t row) const {
  if (row < 1 || row > RowCount()) return kNoCells;
  return rows_[static_cast<std::size_t>(row - 1)];
}

MemoryWorksheet& MemoryWorkbook::Add(std::string name) {
  sheets_.push_back(std::make_unique<MemoryWorksheet>(std::move(name)));
  return *sheets_.back();
}

MemoryWorksheet* MemoryWorkbook::Find(std::string_view name) {
  for (auto& sheet : sheets_)
    if (sheet->Name() == name) return sheet.get();
  return nullptr;
}

bool MemoryWorkbook::Changed() const {
  return std::any_of(sheets_.begin(), sheets_.end(), [](const auto& s) { return s->Changed(); });
}

}  // namespace vialtrak::host
