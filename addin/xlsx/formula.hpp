#pragma once
// What the workbook reader and writer need to know of formulas: whether one
// is a plain reference to a single cell, and how a shared formula reads in
// another cell of its range.
#include <optional>
#include <string>
#include <string_view>

#include "host/cell.hpp"

namespace vialtrak::host::xlsx {

// "F3", "$F$3", "Sheet2!F3" or "'结构 物'!$F3": one cell, perhaps on
// another sheet. `sheet` is empty for the formula's own sheet.
struct CellReference {
  std::string sheet;
  CellAddress cell;
};
std::optional<CellReference> PlainReference(std::string_view formula);

// The formula as it reads when copied `rows` down and `columns` right:
// relative references move, absolute ones ($) stay, and references moved off
// the sheet become #REF!. Texts in quotes and function names stay as they are.
std::string ShiftFormula(std::string_view formula, int32_t rows, int32_t columns);

}  // namespace vialtrak::host::xlsx
