/*
 * Reads and rewrites the A1 references inside spreadsheet formulas. PlainReference reports whether
 * a whole formula is exactly one cell, with or without a sheet name, and returns that sheet and
 * cell. ShiftFormula moves every relative reference in a formula by a row and column offset. Both
 * depend on ParseRefPart, which accepts a word only when the entire word is a column, a row or
 * both, each with an optional dollar sign. ShiftFormula splits the text into words with IsWordChar
 * and copies quoted runs and bracketed parts through unchanged.
 */
#include "xlsx/formula.hpp"

#include <cctype>
#include <cstdint>

namespace vialtrak::host::xlsx {
namespace {

bool IsLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// Characters of names, numbers and references; anything else separates them.
bool IsWordChar(char c) {
  // Bytes of 0x80 and above count as word characters, so a UTF-8 sheet or name such as 曲线要素表 stays
  // one word and is never split into references.
  return IsLetter(c) || IsDigit(c) || c == '$' || c == '_' || c == '.' || c == '\\' ||
         static_cast<unsigned char>(c) >= 0x80;
}

// One part of a reference: a column ("$AB"), a row ("12"), or both ("A$1").
struct RefPart {
  bool hasColumn = false, absoluteColumn = false;
  int32_t column = 0;
  bool hasRow = false, absoluteRow = false;
  int32_t row = 0;
};

// Reads `$?LETTERS{1,3}` and/or `$?DIGITS` making up all of `word`.
std::optional<RefPart> ParseRefPart(std::string_view word) {
  RefPart part;
  std::size_t i = 0;
  auto dollar = [&] {
    if (i < word.size() && word[i] == '$') {
      ++i;
      return true;
    }
    return false;
  };
  const std::size_t before = i;
  bool absolute = dollar();
  std::size_t letters = 0;
  int64_t column = 0;
  // The loop stops after a fourth letter, which is then rejected, so the column value cannot
  // overflow. For example, "AB" gives 1*26+2 = 28.
  while (i < word.size() && IsLetter(word[i]) && letters < 4) {
    column = column * 26 + (std::toupper(static_cast<unsigned char>(word[i])) - 'A' + 1);
    ++i, ++letters;
  }
  if (letters > 3) return std::nullopt;
  if (letters > 0) {
    part.hasColumn = true;
    part.absoluteColumn = absolute;
    part.column = static_cast<int32_t>(column);
    absolute = dollar();
  } else if (absolute) {
    // For "$12" the first dollar was read as the column's; with no letters after it, the reader
    // steps back and takes that dollar as the row's instead.
    i = before;  // the dollar belongs to the row
    absolute = dollar();
  }
  std::size_t digits = 0;
  int64_t row = 0;
  // At most eight digits are read. A ninth digit leaves i short of the word's end, so the check
  // below rejects the word.
  while (i < word.size() && IsDigit(word[i]) && digits < 8) {
    row = row * 10 + (word[i] - '0');
    ++i, ++digits;
  }
  if (digits > 0) {
    part.hasRow = true;
    part.absoluteRow = absolute;
    part.row = static_cast<int32_t>(row);
  } else if (absolute) {
    // A dollar with no digits after it, as in "A$" or "$", is not a reference.
    return std::nullopt;
  }
  if (i != word.size() || (!part.hasColumn && !part.hasRow)) return std::nullopt;
  // Row 0 is rejected. A column only exists when letters were read, so its value is at least 1.
  if (part.column > kMaxColumns || part.row > kMaxRows || (part.hasRow && part.row < 1)) return std::nullopt;
  return part;
}

// Copies a quoted run ("text" or 'sheet') with doubled quotes inside.
std::size_t CopyQuoted(std::string_view formula, std::size_t i, std::string& out) {
  const char quote = formula[i];
  out += formula[i++];
  while (i < formula.size()) {
    out += formula[i];
    if (formula[i++] == quote) {
      // A doubled quote is copied and the run goes on. An unclosed quote copies up to the end of
      // the formula and returns its size.
      if (i < formula.size() && formula[i] == quote) {
        out += formula[i++];
      } else {
        break;
      }
    }
  }
  return i;
}

}  // namespace

std::optional<CellReference> PlainReference(std::string_view formula) {
  auto trim = [](std::string_view& s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  };
  trim(formula);
  if (!formula.empty() && formula.front() == '=') formula.remove_prefix(1);
  trim(formula);
  CellReference reference;
  // A quoted sheet name such as 'My Sheet'!A1: each doubled '' inside the quotes becomes one quote
  // in the sheet name.
  if (!formula.empty() && formula.front() == '\'') {
    std::size_t i = 1;
    for (;; ++i) {
      if (i >= formula.size()) return std::nullopt;
      if (formula[i] != '\'') {
        reference.sheet += formula[i];
      } else if (i + 1 < formula.size() && formula[i + 1] == '\'') {
        reference.sheet += '\'';
        ++i;
      } else {
        break;
      }
    }
    if (i + 1 >= formula.size() || formula[i + 1] != '!') return std::nullopt;
    formula.remove_prefix(i + 2);
  } else if (const auto bang = formula.find('!'); bang != std::string_view::npos) {
    reference.sheet = std::string(formula.substr(0, bang));
    for (char c : reference.sheet)
      if (!IsWordChar(c)) return std::nullopt;
    formula.remove_prefix(bang + 1);
  }
  const auto part = ParseRefPart(formula);
  // The remainder must be exactly one cell. "A:A", "A1:B2" and "A1+1" all return nullopt.
  if (!part || !part->hasColumn || !part->hasRow) return std::nullopt;
  reference.cell = {part->row, part->column};
  return reference;
}

std::string ShiftFormula(std::string_view formula, int32_t rows, int32_t columns) {
  std::string out;
  out.reserve(formula.size() + 8);
  std::size_t i = 0;
  while (i < formula.size()) {
    const char c = formula[i];
    if (c == '"' || c == '\'') {
      i = CopyQuoted(formula, i, out);
      continue;
    }
    // Nested brackets are tracked by depth. An unclosed bracket is copied to the end of the
    // formula.
    if (c == '[') {  // external book number or table column: never a cell
      int depth = 0;
      do {
        if (formula[i] == '[') ++depth;
        if (formula[i] == ']') --depth;
        out += formula[i++];
      } while (i < formula.size() && depth > 0);
      continue;
    }
    if (!IsWordChar(c)) {
      out += c;
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < formula.size() && IsWordChar(formula[end])) ++end;
    const std::string_view word = formula.substr(i, end - i);
    const char next = end < formula.size() ? formula[end] : '\0';
    const char previous = i > 0 ? formula[i - 1] : '\0';
    const bool inRange = next == ':' || previous == ':';
    // A word followed by '(' is a function name such as LOG10, by '!' a sheet name, and by '[' a
    // table name, so none of these is shifted.
    auto part = next == '(' || next == '!' || next == '[' ? std::nullopt : ParseRefPart(word);
    // A lone column or row is a reference only as one end of "A:B" or "1:3".
    if (part && !(part->hasColumn && part->hasRow) && !inRange) part.reset();
    if (!part) {
      out += word;
      i = end;
      continue;
    }
    if (part->hasColumn && !part->absoluteColumn) part->column += columns;
    if (part->hasRow && !part->absoluteRow) part->row += rows;
    // For example, "B2" shifted by rows -2 reaches row 0 and becomes "#REF!", while "$B$2" is left
    // unchanged because both parts are absolute.
    if ((part->hasColumn && (part->column < 1 || part->column > kMaxColumns)) ||
        (part->hasRow && (part->row < 1 || part->row > kMaxRows))) {
      out += "#REF!";
    } else {
      if (part->hasColumn) out += (part->absoluteColumn ? "$" : "") + ColumnName(part->column);
      if (part->hasRow) out += (part->absoluteRow ? "$" : "") + std::to_string(part->row);
    }
    i = end;
  }
  return out;
}

}  // namespace vialtrak::host::xlsx
