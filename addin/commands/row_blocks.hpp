#pragma once
// Reading and writing consecutive sheet rows in blocks. A host that pays per
// call (Calc over UNO) answers one block in one call; the values read and
// written are the same as cell by cell.
#include <cstdint>
#include <span>
#include <vector>

#include "host/host.hpp"

namespace vialtrak::commands {

// Reads the columns firstColumn .. firstColumn + columns - 1 of successive
// rows, one block at a time, the blocks growing so that a short list costs
// little and a long one few calls. Rows are asked in increasing order.
class RowReader {
 public:
  RowReader(host::Worksheet& sheet, int32_t firstColumn, int32_t columns, int32_t firstRow);

  // `column` counts from 0 at firstColumn. Rows past the sheet's last row read empty.
  const host::CellValue& Value(int32_t row, int32_t column);
  // The value taken as text has length 0.
  bool IsEmpty(int32_t row, int32_t column);
  // Read as a number: empty gives 0; a text that is not a number throws the
  // host's Failure naming sheet, cell and text.
  double Number(int32_t row, int32_t column);
  // Read as text first: an empty text gives -1, anything else as Number.
  double TextFirst(int32_t row, int32_t column);

 private:
  void Fetch(int32_t row);
  host::Range CellRange(int32_t row, int32_t column) const;

  host::Worksheet& sheet_;
  int32_t firstColumn_;
  int32_t columns_;
  int32_t blockFirst_;
  int32_t blockRows_ = 0;
  int32_t nextBlockRows_;
  std::vector<host::CellValue> values_;
};

// Clears the columns firstColumn .. firstColumn + columns - 1 from firstRow
// down to the last of the rows that hold something there: the results an
// earlier run wrote for a longer list, which would otherwise stand beside
// empty inputs. The first row empty in all these columns ends them.
void ClearOldResultRows(host::Worksheet& sheet, int32_t firstColumn, int32_t columns, int32_t firstRow);

// Writes numbers into the columns firstColumn .. firstColumn + columns - 1 of
// successive rows from firstRow, one block of rows per host call.
class RowWriter {
 public:
  RowWriter(host::Worksheet& sheet, int32_t firstColumn, int32_t columns, int32_t firstRow);

  // Appends the next row; `values` holds one number per column.
  void Add(std::span<const double> values);
  // The same with cell values; an empty value clears its cell.
  void Add(std::span<const host::CellValue> values);
  // Writes the rows not yet written. Call it once after the last Add.
  void Flush();

 private:
  void FlushWhenFull();

  host::Worksheet& sheet_;
  int32_t firstColumn_;
  int32_t columns_;
  int32_t nextRow_;
  std::vector<host::CellValue> pending_;
};

}  // namespace vialtrak::commands
