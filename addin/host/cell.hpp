#pragma once
// Cell values and A1 addresses, as every command sees them through the host.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vialtrak::host {

struct CellValue {
  enum class Kind : uint8_t { Empty, Number, Text, Error };
  Kind kind = Kind::Empty;
  double number = 0;
  std::string text;  // the text of a Text cell, or the error's name ("#DIV/0!") of an Error cell

  static CellValue Empty() { return {}; }
  static CellValue Of(double value) { return {Kind::Number, value, {}}; }
  static CellValue Of(std::string value) { return {Kind::Text, 0, std::move(value)}; }
  static CellValue ErrorOf(std::string name) { return {Kind::Error, 0, std::move(name)}; }
  bool operator==(const CellValue&) const = default;
};

// 1-based row and column.
struct CellAddress {
  int32_t row = 1;
  int32_t column = 1;
  bool operator==(const CellAddress&) const = default;
};

struct RangeAddress {
  CellAddress first;
  CellAddress last;
  int32_t Rows() const { return last.row - first.row + 1; }
  int32_t Columns() const { return last.column - first.column + 1; }
};

inline constexpr int32_t kMaxRows = 1048576;
inline constexpr int32_t kMaxColumns = 16384;

// "B13" or "A3:H65536"; throws Failure on anything else.
RangeAddress ParseA1(std::string_view address);
std::string ColumnName(int32_t column);  // 1 -> "A", 27 -> "AA"
std::string CellName(CellAddress cell);  // "B13"

// The value taken as text: empty gives "", a number its general-format text
// (at most 15 significant digits), a text or an error itself.
std::string AsText(const CellValue& value);
// Plain decimals with a point, an optional sign and exponent, blanks around.
std::optional<double> ParseNumber(std::string_view text);

}  // namespace vialtrak::host
