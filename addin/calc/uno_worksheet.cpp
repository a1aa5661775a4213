/*
 * Implements a worksheet over one Calc sheet, mapping its 1-based rows and columns to Calc's
 * 0-based positions. Every read and write resolves its range through Block, which checks the shape
 * and turns UNO errors into Failures that name the sheet and address. Values move as a whole block
 * through the range's data array, row by row; Get and Set are one-cell blocks. Cells whose formula
 * failed have no value in the array and are read again one by one as their displayed text.
 */
#include "calc/uno_worksheet.hpp"

#include <com/sun/star/lang/IndexOutOfBoundsException.hpp>
#include <com/sun/star/sheet/CellFlags.hpp>
#include <com/sun/star/sheet/XCellRangeData.hpp>
#include <com/sun/star/sheet/XCellRangesQuery.hpp>
#include <com/sun/star/sheet/XSheetCellRanges.hpp>
#include <com/sun/star/sheet/XSheetOperation.hpp>
#include <com/sun/star/table/XCell.hpp>
#include <com/sun/star/text/XText.hpp>

#include "calc/uno_strings.hpp"

namespace vialtrak::calc {
namespace {

namespace uno = css::uno;
using host::CellValue;
using uno::Reference;

host::RangeAddress OneCell(host::CellAddress cell) { return {cell, cell}; }

// A single cell shows as its own name; a larger range shows its first and last names joined by a
// colon.
std::string AddressText(const host::RangeAddress& range) {
  if (range.first == range.last) return host::CellName(range.first);
  return host::CellName(range.first) + ":" + host::CellName(range.last);
}

// Numbers go as doubles. Text and error values both go as their text, so writing an error value
// writes its name as plain text.
uno::Any AnyOf(const CellValue& value) {
  switch (value.kind) {
    case CellValue::Kind::Number:
      return uno::Any(value.number);
    case CellValue::Kind::Text:
    case CellValue::Kind::Error:
      return uno::Any(Ou(value.text));
    case CellValue::Kind::Empty:
      break;
  }
  return uno::Any(OUString());  // an empty text leaves the cell blank
}

}  // namespace

void UnoWorksheet::Fail(const host::RangeAddress& range, const std::string& why) const {
  throw Failure("工作表\"" + name_ + "\"的 " + AddressText(range) + ": " + why);
}

// Rejects a first cell above row 1 or left of column 1, and a last cell before the first. It then
// subtracts one from each coordinate: rows 2..4 and columns 1..3 become Calc rows 1..3 and columns
// 0..2. Calc throws IndexOutOfBoundsException for positions past the sheet's end, which is
// reported as outside the sheet.
Reference<css::table::XCellRange> UnoWorksheet::Block(const host::RangeAddress& range) const {
  if (range.first.row < 1 || range.first.column < 1 || range.last.row < range.first.row ||
      range.last.column < range.first.column)
    Fail(range, "不是有效的单元格区域");
  try {
    return sheet_->getCellRangeByPosition(range.first.column - 1, range.first.row - 1, range.last.column - 1,
                                          range.last.row - 1);
  } catch (const css::lang::IndexOutOfBoundsException&) {
    Fail(range, "超出了工作表的范围");
  } catch (const uno::Exception& e) {
    Fail(range, Utf8(e.Message));
  }
}

// A cell whose formula failed: its value is the error's name as Calc shows it.
CellValue UnoWorksheet::ErrorAt(host::CellAddress cell) const {
  try {
    Reference<css::table::XCell> xcell = Block(OneCell(cell))->getCellByPosition(0, 0);
    Reference<css::text::XText> text(xcell, uno::UNO_QUERY_THROW);
    return CellValue::ErrorOf(Utf8(text->getString()));
  } catch (const uno::Exception& e) {
    Fail(OneCell(cell), Utf8(e.Message));
  }
}

// A one-cell block always yields exactly one value, taken from the front.
CellValue UnoWorksheet::Get(host::CellAddress cell) const { return GetBlock(OneCell(cell)).front(); }

void UnoWorksheet::Set(host::CellAddress cell, const CellValue& value) { SetBlock(OneCell(cell), {value}); }

void UnoWorksheet::ClearContents(const host::RangeAddress& range) {
  namespace flags = css::sheet::CellFlags;
  try {
    Reference<css::sheet::XSheetOperation> operation(Block(range), uno::UNO_QUERY_THROW);
    // Clears values, dates, texts and formulas; formats, notes and other content kinds stay.
    operation->clearContents(flags::VALUE | flags::DATETIME | flags::STRING | flags::FORMULA);
  } catch (const uno::Exception& e) {
    Fail(range, Utf8(e.Message));
  }
}

// Returns values row by row, left to right. A double becomes a number, an empty text becomes Empty
// and any other text stays text; anything else is read again as an error.
std::vector<CellValue> UnoWorksheet::GetBlock(const host::RangeAddress& range) const {
  uno::Sequence<uno::Sequence<uno::Any>> rows;
  try {
    Reference<css::sheet::XCellRangeData> data(Block(range), uno::UNO_QUERY_THROW);
    rows = data->getDataArray();
  } catch (const uno::Exception& e) {
    Fail(range, Utf8(e.Message));
  }
  std::vector<CellValue> values;
  values.reserve(static_cast<std::size_t>(range.Rows()) * static_cast<std::size_t>(range.Columns()));
  for (sal_Int32 r = 0; r < rows.getLength(); ++r) {
    const uno::Sequence<uno::Any>& row = rows[r];
    for (sal_Int32 c = 0; c < row.getLength(); ++c) {
      const uno::Any& any = row[c];
      double number = 0;
      OUString text;
      if (any >>= number) {
        values.push_back(CellValue::Of(number));
      } else if (any >>= text) {
        values.push_back(text.isEmpty() ? CellValue::Empty() : CellValue::Of(Utf8(text)));
      } else {
        // Calc gives no value for a cell whose formula ended in an error.
        values.push_back(ErrorAt({range.first.row + r, range.first.column + c}));
      }
    }
  }
  return values;
}

// Fills a rows-by-columns array from values in row order. Missing values become blank and extra
// values are ignored: a 2x2 range given 3 values leaves its bottom-right cell blank.
void UnoWorksheet::SetBlock(const host::RangeAddress& range, const std::vector<CellValue>& values) {
  const sal_Int32 rowCount = range.Rows();
  const sal_Int32 columnCount = range.Columns();
  Reference<css::sheet::XCellRangeData> data(Block(range), uno::UNO_QUERY);
  uno::Sequence<uno::Sequence<uno::Any>> rows(rowCount);
  uno::Sequence<uno::Any>* rowArray = rows.getArray();
  std::size_t i = 0;
  for (sal_Int32 r = 0; r < rowCount; ++r) {
    rowArray[r].realloc(columnCount);
    uno::Any* cells = rowArray[r].getArray();
    for (sal_Int32 c = 0; c < columnCount; ++c, ++i) cells[c] = i < values.size() ? AnyOf(values[i]) : AnyOf({});
  }
  try {
    if (!data.is()) Fail(range, "无法写入");
    data->setDataArray(rows);
  } catch (const uno::Exception& e) {
    Fail(range, Utf8(e.Message));
  }
}

// Asks Calc for the cells in the range that hold formulas and returns the rectangles it reports,
// converted back to 1-based addresses. An empty answer gives an empty list.
std::vector<host::RangeAddress> UnoWorksheet::FormulaCells(const host::RangeAddress& range) const {
  std::vector<host::RangeAddress> blocks;
  try {
    Reference<css::sheet::XCellRangesQuery> query(Block(range), uno::UNO_QUERY_THROW);
    Reference<css::sheet::XSheetCellRanges> found = query->queryContentCells(static_cast<sal_Int16>(css::sheet::CellFlags::FORMULA));
    if (!found.is()) return blocks;
    const uno::Sequence<css::table::CellRangeAddress> addresses = found->getRangeAddresses();
    for (const css::table::CellRangeAddress& a : addresses)
      blocks.push_back({{a.StartRow + 1, a.StartColumn + 1}, {a.EndRow + 1, a.EndColumn + 1}});
  } catch (const uno::Exception& e) {
    Fail(range, Utf8(e.Message));
  }
  return blocks;
}

}  // namespace vialtrak::calc
