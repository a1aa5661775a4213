/*
 * Reads and writes runs of consecutive sheet rows through block calls to the host. RowReader keeps
 * one fetched block and fetches a new one, starting at the asked row, whenever a row falls outside
 * it; RowWriter collects cell values and hands them over as one block when enough rows are pending
 * or on Flush. ClearOldResultRows uses a RowReader to find where earlier results end before
 * clearing them in a single call.
 */
#include "commands/row_blocks.hpp"

#include <algorithm>

namespace vialtrak::commands {
namespace {

constexpr int32_t kFirstBlockRows = 256;
constexpr int32_t kLargestBlockRows = 16384;
constexpr int32_t kWriteBlockRows = 4096;

bool EmptyText(const host::CellValue& value) {
  using Kind = host::CellValue::Kind;
  // A non-number whose text is empty counts as empty too, so a cell holding an empty string ends a
  // list the same way an unused cell does.
  return value.kind == Kind::Empty || (value.kind != Kind::Number && value.text.empty());
}

}  // namespace

void ClearOldResultRows(host::Worksheet& sheet, int32_t firstColumn, int32_t columns, int32_t firstRow) {
  RowReader old(sheet, firstColumn, columns, firstRow);
  int32_t row = firstRow;
  // Stops at the first row empty in every column; e.g. from row 3 with rows 3..7 filled and row 8
  // empty, rows 3..7 are cleared.
  for (; row <= host::kMaxRows; ++row) {
    bool empty = true;
    for (int32_t c = 0; c < columns && empty; ++c) empty = old.IsEmpty(row, c);
    if (empty) break;
  }
  // Nothing is cleared when the first row is already empty.
  if (row > firstRow) sheet.ClearContents({{firstRow, firstColumn}, {row - 1, firstColumn + columns - 1}});
}

RowReader::RowReader(host::Worksheet& sheet, int32_t firstColumn, int32_t columns, int32_t firstRow)
    : sheet_(sheet),
      firstColumn_(firstColumn),
      columns_(columns),
      blockFirst_(firstRow),
      nextBlockRows_(kFirstBlockRows) {}

void RowReader::Fetch(int32_t row) {
  blockFirst_ = row;
  // The block is cut at the sheet's last row, so a fetch from kMaxRows - 10 takes 11 rows.
  blockRows_ = std::min(nextBlockRows_, host::kMaxRows - row + 1);
  // Successive fetches take 256, 512, 1024 rows and so on, up to 16384.
  nextBlockRows_ = std::min(nextBlockRows_ * 2, kLargestBlockRows);
  const host::RangeAddress block{{row, firstColumn_}, {row + blockRows_ - 1, firstColumn_ + columns_ - 1}};
  values_ = sheet_.GetBlock(block);
  // Padded with default values, so every row inside the block can be indexed even if the host
  // returns fewer cells.
  values_.resize(static_cast<std::size_t>(blockRows_) * static_cast<std::size_t>(columns_));
}

const host::CellValue& RowReader::Value(int32_t row, int32_t column) {
  static const host::CellValue kEmpty;
  // Rows past the sheet answer the shared default value without a host call.
  if (row > host::kMaxRows) return kEmpty;
  // A row above or below the current block starts a new block at that row.
  if (row < blockFirst_ || row >= blockFirst_ + blockRows_) Fetch(row);
  return values_[static_cast<std::size_t>(row - blockFirst_) * static_cast<std::size_t>(columns_) +
                 static_cast<std::size_t>(column)];
}

host::Range RowReader::CellRange(int32_t row, int32_t column) const {
  const host::CellAddress cell{row, firstColumn_ + column};
  return {sheet_, {cell, cell}};
}

bool RowReader::IsEmpty(int32_t row, int32_t column) { return EmptyText(Value(row, column)); }

double RowReader::Number(int32_t row, int32_t column) {
  const host::CellValue& value = Value(row, column);
  if (value.kind == host::CellValue::Kind::Number) return value.number;
  if (value.kind == host::CellValue::Kind::Empty) return 0;
  // Texts go through the host's own conversion, which also words the failure.
  return CellRange(row, column).Number();
}

double RowReader::TextFirst(int32_t row, int32_t column) {
  if (IsEmpty(row, column)) return -1;
  return Number(row, column);
}

RowWriter::RowWriter(host::Worksheet& sheet, int32_t firstColumn, int32_t columns, int32_t firstRow)
    : sheet_(sheet), firstColumn_(firstColumn), columns_(columns), nextRow_(firstRow) {
  pending_.reserve(static_cast<std::size_t>(kWriteBlockRows) * static_cast<std::size_t>(columns));
}

void RowWriter::Add(std::span<const double> values) {
  for (double value : values) pending_.push_back(host::CellValue::Of(value));
  FlushWhenFull();
}

void RowWriter::Add(std::span<const host::CellValue> values) {
  pending_.insert(pending_.end(), values.begin(), values.end());
  FlushWhenFull();
}

void RowWriter::FlushWhenFull() {
  // Writes once 4096 rows are pending, so the buffer never grows past one block.
  if (pending_.size() >= static_cast<std::size_t>(kWriteBlockRows) * static_cast<std::size_t>(columns_)) Flush();
}

void RowWriter::Flush() {
  if (pending_.empty()) return;
  // Rows are counted from the pending values, one per `columns` values.
  const auto rows = static_cast<int32_t>(pending_.size() / static_cast<std::size_t>(columns_));
  const host::RangeAddress block{{nextRow_, firstColumn_}, {nextRow_ + rows - 1, firstColumn_ + columns_ - 1}};
  sheet_.SetBlock(block, pending_);
  nextRow_ += rows;
  pending_.clear();
}

}  // namespace vialtrak::commands
