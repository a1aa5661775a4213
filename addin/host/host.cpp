/*
 * Provides the default behaviour of Range and Worksheet on top of the virtual Get, Set and
 * ClearContents. A Range reads only its first cell. A write goes to one cell, becomes a
 * ClearContents, or becomes a SetBlock of copies. Number and TextFirst set how commands read
 * numbers: an empty cell gives 0 or -1, text is parsed with ParseNumber, and anything else throws
 * a Failure naming the sheet and cell. The GetBlock and SetBlock defaults visit cells row-major,
 * one Get or Set at a time.
 */
#include "host/host.hpp"

namespace vialtrak::host {

CellValue Range::Value() const { return sheet_->Get(address_.first); }

void Range::SetValue(const CellValue& value) {
  if (address_.first == address_.last) {
    sheet_->Set(address_.first, value);
    return;
  }
  // Emptying a block is clearing it: the host's work grows with the cells
  // that hold something, not with the block (a whole sheet has 17 billion).
  if (value.kind == CellValue::Kind::Empty) {
    sheet_->ClearContents(address_);
    return;
  }
  // Both factors are widened to size_t before multiplying, because a whole sheet (1048576 × 16384)
  // overflows int32.
  const auto cells = static_cast<std::size_t>(address_.Rows()) * static_cast<std::size_t>(address_.Columns());
  sheet_->SetBlock(address_, std::vector<CellValue>(cells, value));
}

void Range::ClearContents() { sheet_->ClearContents(address_); }

// A cell counts as empty when it is Empty or holds an empty text. A number never counts as empty,
// since 0 renders as "0".
bool Range::IsEmpty() const { return AsText(Value()).empty(); }

double Range::Number() const {
  const CellValue value = Value();
  switch (value.kind) {
    case CellValue::Kind::Empty:
      return 0;
    case CellValue::Kind::Number:
      return value.number;
    case CellValue::Kind::Text:
      // An empty text reads as 0, the same as an empty cell.
      if (value.text.empty()) return 0;
      if (auto number = ParseNumber(value.text)) return *number;
      break;
    case CellValue::Kind::Error:
      break;
  }
  // For an Error cell, the text shown in the message is the error's name.
  throw Failure("类型不匹配: 工作表\"" + sheet_->Name() + "\"的单元格 " + CellName(address_.first) + " 中的\"" +
                value.text + "\"不是数字");
}

double Range::TextFirst() const {
  // Unlike Number, an empty cell or an empty text gives -1 here, not 0.
  if (IsEmpty()) return -1;
  return Number();
}

std::vector<CellValue> Worksheet::GetBlock(const RangeAddress& range) const {
  std::vector<CellValue> values;
  values.reserve(static_cast<std::size_t>(range.Rows()) * static_cast<std::size_t>(range.Columns()));
  for (int32_t row = range.first.row; row <= range.last.row; ++row)
    for (int32_t column = range.first.column; column <= range.last.column; ++column)
      values.push_back(Get({row, column}));
  return values;
}

void Worksheet::SetBlock(const RangeAddress& range, const std::vector<CellValue>& values) {
  std::size_t i = 0;
  for (int32_t row = range.first.row; row <= range.last.row; ++row)
    for (int32_t column = range.first.column; column <= range.last.column; ++column)
      Set({row, column}, i < values.size() ? values[i++] : CellValue{});
}

}  // namespace vialtrak::host
