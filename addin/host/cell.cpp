/*
 * Parses A1 addresses into 1-based row and column pairs, turns columns and cells back into names,
 * renders cell values as text and reads strict plain decimals. ParseA1 uses ParseCell for one
 * corner or two and requires the whole string to be consumed with the corners in order. ColumnName
 * inverts the base-26 letter scheme that ParseCell reads, in which A is 1 and Z is 26. ParseNumber
 * checks the syntax itself before it calls strtod, so forms such as "0x1A", "inf" or "nan" are
 * rejected.
 */
#include "host/cell.hpp"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "engine/failure.hpp"
#include "engine/number_format.hpp"

namespace vialtrak::host {
namespace {

// Advances pos past letters and then digits, ignoring case. Limits are checked as each character
// is added, so "XFE1" (column 16385) and overlong digit runs fail before the int64 value could
// overflow.
bool ParseCell(std::string_view text, std::size_t& pos, CellAddress& cell) {
  int64_t column = 0;
  std::size_t letters = 0;
  while (pos < text.size() && std::isalpha(static_cast<unsigned char>(text[pos]))) {
    // "AA" works out as 1 * 26 + 1 = 27.
    column = column * 26 + (std::toupper(static_cast<unsigned char>(text[pos])) - 'A' + 1);
    if (column > kMaxColumns) return false;
    ++pos;
    ++letters;
  }
  int64_t row = 0;
  std::size_t digits = 0;
  while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos]))) {
    row = row * 10 + (text[pos] - '0');
    if (row > kMaxRows) return false;
    ++pos;
    ++digits;
  }
  // This rejects "A", "12" and "A0".
  if (letters == 0 || digits == 0 || row < 1) return false;
  cell = {static_cast<int32_t>(row), static_cast<int32_t>(column)};
  return true;
}

}  // namespace

RangeAddress ParseA1(std::string_view address) {
  RangeAddress range;
  std::size_t pos = 0;
  bool ok = ParseCell(address, pos, range.first);
  range.last = range.first;
  // The colon and second corner are optional, so "B13" gives a single-cell range.
  if (ok && pos < address.size() && address[pos] == ':') {
    ++pos;
    ok = ParseCell(address, pos, range.last);
  }
  // "B2:A1" is rejected because its corners are reversed, and "A1 " is rejected because its
  // trailing blank is never consumed.
  if (!ok || pos != address.size() || range.last.row < range.first.row ||
      range.last.column < range.first.column) {
    throw Failure("无效的单元格地址: \"" + std::string(address) + "\"");
  }
  return range;
}

std::string ColumnName(int32_t column) {
  std::string name;
  while (column > 0) {
    // Subtracting 1 first is what maps 26 to Z. For 27: digit 0 gives 'A' and column becomes 1,
    // then digit 0 gives 'A' again, so the result is "AA". Zero or a negative column gives "".
    const int32_t digit = (column - 1) % 26;
    name.insert(name.begin(), static_cast<char>('A' + digit));
    column = (column - 1) / 26;
  }
  return name;
}

std::string CellName(CellAddress cell) { return ColumnName(cell.column) + std::to_string(cell.row); }

std::string AsText(const CellValue& value) {
  switch (value.kind) {
    case CellValue::Kind::Empty:
      return {};
    case CellValue::Kind::Number:
      // A number is rendered through FormatGeneral.
      return FormatGeneral(value.number);
    case CellValue::Kind::Text:
    case CellValue::Kind::Error:
      return value.text;
  }
  return {};
}

// Accepts "5.", ".5" and " -1e3 ". It rejects ".", "1e", "1,5" and "+".
std::optional<double> ParseNumber(std::string_view text) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  // sign? digits [. digits] [e sign? digits], at least one mantissa digit
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  std::size_t mantissaDigits = 0;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, ++mantissaDigits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, ++mantissaDigits;
  }
  if (mantissaDigits == 0) return std::nullopt;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t exponentDigits = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, ++exponentDigits;
    if (exponentDigits == 0) return std::nullopt;
  }
  if (i != text.size()) return std::nullopt;
  const std::string copy(text);
  errno = 0;
  const double value = std::strtod(copy.c_str(), nullptr);
  // An exponent that overflows, such as "1e400", makes strtod return infinity, which is refused
  // here.
  if (!std::isfinite(value)) return std::nullopt;
  return value;
}

}  // namespace vialtrak::host
