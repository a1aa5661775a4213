#include "xlsx/sheet_writer.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <string_view>

#include "engine/failure.hpp"
#include "xlsx/formula.hpp"

namespace vialtrak::host::xlsx {
namespace {

// Elements a worksheet may hold before its cell table, in schema order.
bool ComesBeforeSheetData(std::string_view local) {
  return local == "sheetPr" || local == "dimension" || local == "sheetViews" || local == "sheetFormatPr" ||
         local == "cols";
}

// The error values a spreadsheet program accepts in a file.
bool IsErrorName(std::string_view name) {
  static constexpr std::array<std::string_view, 8> kNames = {"#NULL!", "#DIV/0!", "#VALUE!", "#REF!",
                                                             "#NAME?", "#NUM!",   "#N/A",    "#GETTING_DATA"};
  return std::find(kNames.begin(), kNames.end(), name) != kNames.end();
}

std::optional<int32_t> Position(std::string_view text) {
  int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < 1 || value > kMaxRows) {
    return std::nullopt;
  }
  return static_cast<int32_t>(value);
}

int32_t ColumnOf(std::string_view reference) {
  int32_t column = 0;
  for (char c : reference) {
    if (!std::isalpha(static_cast<unsigned char>(c))) break;
    column = column * 26 + (std::toupper(static_cast<unsigned char>(c)) - 'A' + 1);
    if (column > kMaxColumns) return 0;
  }
  return column;
}

std::string EscapedText(std::string_view text) {
  std::string out;
  AppendEscaped(EncodeEscapedChars(text), out);
  return out;
}

// Whether the text begins or ends with XML white space, which readers drop
// unless the element says to keep it.
bool EndsInWhiteSpace(std::string_view text) {
  constexpr std::string_view kXmlWhiteSpace = " \t\r\n";
  return !text.empty() &&
         (kXmlWhiteSpace.find(text.front()) != std::string_view::npos ||
          kXmlWhiteSpace.find(text.back()) != std::string_view::npos);
}

// Writes the shortest text of a rounded measure (0.1 <= |value| < 1e13, a
// fraction of at most 14 significant digits) and returns its end; nullptr
// for any other value. That text is what std::to_chars writes, found with
// less work: with I digits before the point and d after, I + d <= 14, the
// decimal n / 10^d reads back as value only if |n - value * 10^d| < 0.03
// (half an ulp of value, and the rounding of the product, each at most
// 10^(I + d) * 2^-53). So at each d one n is a candidate, it is the only
// one, and the smallest d whose candidate reads back gives the shortest
// text. Division of the exact n and 10^d rounds as reading the decimal
// does. Scientific notation is longer for these values.
char* WriteRoundedMeasure(char* out, double value) {
  static constexpr std::array<double, 15> kPowers = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6, 1e7,
                                                     1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14};
  const double magnitude = std::fabs(value);
  if (!(magnitude >= 0.1 && magnitude < 1e13) || magnitude == std::nearbyint(magnitude)) return nullptr;
  int integerDigits = 0;
  while (integerDigits < 13 && magnitude >= kPowers[static_cast<std::size_t>(integerDigits)]) ++integerDigits;
  for (int d = 1; integerDigits + d <= 14; ++d) {
    const double scale = kPowers[static_cast<std::size_t>(d)];
    const double scaled = magnitude * scale;
    const double n = std::nearbyint(scaled);
    if (std::fabs(scaled - n) > 0.1 || n / scale != magnitude) continue;
    const auto digits = static_cast<uint64_t>(n);
    const auto unit = static_cast<uint64_t>(scale);
    if (value < 0) *out++ = '-';
    out = std::to_chars(out, out + 16, digits / unit).ptr;
    *out++ = '.';
    uint64_t fraction = digits % unit;
    for (int i = d - 1; i >= 0; --i, fraction /= 10) out[i] = static_cast<char>('0' + fraction % 10);
    return out + d;
  }
  return nullptr;
}

// The text of a finite number into a buffer of 32 characters; returns its end.
char* WriteNumber(char* out, double value) {
  if (char* end = WriteRoundedMeasure(out, value)) return end;
  return std::to_chars(out, out + 32, value).ptr;
}

}  // namespace

SheetRewriter::CellMarkup::CellMarkup(const std::string& prefix)
    : prefix(prefix),
      open("<" + prefix + "c r=\""),
      value("><" + prefix + "v>"),
      valueEnd("</" + prefix + "v></" + prefix + "c>") {}

std::string NumberText(double value) {
  char buffer[32];
  return std::string(buffer, WriteNumber(buffer, value));
}

SheetRewriter::SheetRewriter(std::unique_ptr<ByteSource> original, const MemoryWorksheet& sheet)
    : original_(std::move(original)), scanner_(*original_), sheet_(sheet), changed_(sheet.ChangedCells()) {
  for (const CellAddress cell : changed_) {
    if (sheet_.Get(cell).kind == CellValue::Kind::Empty) continue;
    if (!anyWritten_) written_ = {cell, cell};
    written_.first.row = std::min(written_.first.row, cell.row);
    written_.first.column = std::min(written_.first.column, cell.column);
    written_.last.row = std::max(written_.last.row, cell.row);
    written_.last.column = std::max(written_.last.column, cell.column);
    anyWritten_ = true;
  }
}

std::size_t SheetRewriter::Read(char* out, std::size_t size) {
  std::size_t n = 0;
  while (n < size) {
    if (outputPos_ == output_.size()) {
      output_.clear();
      outputPos_ = 0;
      if (!Step()) break;
      continue;
    }
    const std::size_t take = std::min(size - n, output_.size() - outputPos_);
    std::memcpy(out + n, output_.data() + outputPos_, take);
    outputPos_ += take;
    n += take;
  }
  return n;
}

XmlToken& SheetRewriter::Current() {
  if (!haveToken_) {
    if (!scanner_.Next(token_)) throw Failure("工作表\"" + sheet_.Name() + "\"的 XML 不完整");
    haveToken_ = true;
  }
  return token_;
}

bool SheetRewriter::Step() {
  switch (phase_) {
    case Phase::Prefix:
      StepPrefix();
      return true;
    case Phase::Rows:
      StepRows();
      return true;
    case Phase::Suffix:
      StepSuffix();
      return true;
    case Phase::Done:
      return false;
  }
  return false;
}

void SheetRewriter::StepPrefix() {
  const XmlToken& token = Current();
  const bool opens = token.kind == XmlToken::Kind::Start || token.kind == XmlToken::Kind::Empty;
  if (depth_ == 0 && token.kind == XmlToken::Kind::Start) prefix_ = token.Prefix();
  if (depth_ == 1 && token.Opens("dimension")) {
    std::string ref(Attribute(token.raw, "ref").value_or(""));
    if (anyWritten_) {
      RangeAddress bounds = written_;
      try {
        const RangeAddress old = ParseA1(ref);
        bounds.first = {std::min(old.first.row, bounds.first.row), std::min(old.first.column, bounds.first.column)};
        bounds.last = {std::max(old.last.row, bounds.last.row), std::max(old.last.column, bounds.last.column)};
      } catch (const Failure&) {
        // no usable old bounds: the written cells give them
      }
      ref = CellName(bounds.first);
      if (!(bounds.first == bounds.last)) ref += ":" + CellName(bounds.last);
    }
    output_ += "<" + std::string(token.name) + " ref=\"" + ref + "\"/>";
    Advance();
    return;
  }
  if (depth_ == 1 && token.IsStart("sheetData")) {
    prefix_ = token.Prefix();
    output_ += token.raw;
    Advance();
    phase_ = Phase::Rows;
    return;
  }
  const bool missing = depth_ == 1 && ((opens && !ComesBeforeSheetData(token.LocalName()) &&
                                        token.LocalName() != "sheetData") ||
                                       token.kind == XmlToken::Kind::End);
  if ((depth_ == 1 && token.IsEmpty("sheetData")) || missing) {
    if (!missing) prefix_ = token.Prefix();
    output_ += "<" + prefix_ + "sheetData>";
    WriteNewRows(INT32_MAX);
    output_ += "</" + prefix_ + "sheetData>";
    if (!missing) Advance();  // otherwise the token comes after the cells
    phase_ = Phase::Suffix;
    return;
  }
  if (depth_ == 2 && token.Opens("col")) NoteColumnStyle(token.raw);
  output_ += token.raw;
  if (token.kind == XmlToken::Kind::Start) ++depth_;
  if (token.kind == XmlToken::Kind::End) --depth_;
  Advance();
}

void SheetRewriter::NoteColumnStyle(std::string_view colTag) {
  const auto style = Attribute(colTag, "style");
  const auto first = Position(Attribute(colTag, "min").value_or(""));
  const auto last = Position(Attribute(colTag, "max").value_or(""));
  if (style && first && last) columnStyles_.push_back({*first, *last, std::string(*style)});
}

void SheetRewriter::StepRows() {
  const XmlToken& token = Current();
  if (token.IsEnd("sheetData")) {
    WriteNewRows(INT32_MAX);
    output_ += token.raw;
    Advance();
    phase_ = Phase::Suffix;
    return;
  }
  if (!token.Opens("row")) {
    output_ += token.raw;
    Advance();
    return;
  }
  const auto r = Attribute(token.raw, "r");
  const auto row = r ? Position(*r) : std::optional<int32_t>(lastRow_ + 1);
  if (!row) throw Failure("工作表\"" + sheet_.Name() + "\"的行号 \"" + std::string(*r) + "\" 无效");
  if (nextChanged_ < changed_.size() && changed_[nextChanged_].row < *row) {
    WriteNewRows(*row);  // rows that are new come before this one
    return;
  }
  lastRow_ = *row;
  if (nextChanged_ < changed_.size() && changed_[nextChanged_].row == *row) {
    RewriteRow(*row);
  } else {
    CopyRow(*row);
  }
}

void SheetRewriter::StepSuffix() {
  if (!haveToken_ && !scanner_.Next(token_)) {
    phase_ = Phase::Done;
    return;
  }
  output_ += token_.raw;
  Advance();
}

std::string SheetRewriter::RowStartTag(std::string_view raw, int32_t row) const {
  // The column span is a hint that new cells could make wrong: it goes.
  std::string tag = WithoutAttribute(raw, "spans");
  if (!Attribute(tag, "r")) tag = WithAttribute(tag, "r", std::to_string(row));
  if (tag.ends_with("/>")) {
    tag.resize(tag.size() - 2);
    while (!tag.empty() && (tag.back() == ' ' || tag.back() == '\t' || tag.back() == '\n')) tag.pop_back();
    tag += '>';
  }
  return tag;
}

void SheetRewriter::CopyRow(int32_t row) {
  const XmlToken& start = Current();
  // Rows numbered by position get their number, in case rows come before them.
  output_ += Attribute(start.raw, "r") ? std::string(start.raw) : WithAttribute(start.raw, "r", std::to_string(row));
  const bool empty = start.kind == XmlToken::Kind::Empty;
  Advance();
  if (empty) return;
  lastColumn_ = 0;
  for (;;) {
    const XmlToken& token = Current();
    if (token.Opens("c")) {
      ReadCell(row);
      output_ += cell_.raw;
      continue;
    }
    output_ += token.raw;
    const bool end = token.IsEnd("row");
    Advance();
    if (end) return;
  }
}

void SheetRewriter::RewriteRow(int32_t row) {
  const XmlToken& start = Current();
  output_ += RowStartTag(start.raw, row);
  const std::string_view customFormat = Attribute(start.raw, "customFormat").value_or("");
  rowStyle_ = customFormat == "1" || customFormat == "true" ? Attribute(start.raw, "s").value_or("") : "";
  const std::string end = "</" + std::string(start.name) + ">";
  const bool empty = start.kind == XmlToken::Kind::Empty;
  const std::size_t rowEnd = EndOfRow(nextChanged_);
  Advance();
  lastColumn_ = 0;
  while (!empty) {
    const XmlToken& token = Current();
    if (token.IsEnd("row")) {
      Advance();
      break;
    }
    if (!token.Opens("c")) {
      output_ += token.raw;
      Advance();
      continue;
    }
    ReadCell(row);
    while (nextChanged_ < rowEnd && changed_[nextChanged_].column < cell_.column) {
      WriteNewCell(changed_[nextChanged_++]);
    }
    if (nextChanged_ < rowEnd && changed_[nextChanged_].column == cell_.column) {
      if (!cell_.sharedIndex.empty()) orphaned_.insert(cell_.sharedIndex);
      const CellAddress cell = changed_[nextChanged_++];
      WriteCell(cell, sheet_.Get(cell), cell_.style);
    } else {
      output_ += cell_.raw;
    }
  }
  WriteRowCells(rowEnd);
  output_ += end;
  rowStyle_.clear();
}

void SheetRewriter::ReadCell(int32_t row) {
  cell_.raw.clear();
  cell_.style.clear();
  cell_.sharedIndex.clear();
  {
    const XmlToken& start = Current();
    const auto r = Attribute(start.raw, "r");
    cell_.column = r ? ColumnOf(*r) : lastColumn_ + 1;
    if (cell_.column < 1 || cell_.column > kMaxColumns) {
      throw Failure("工作表\"" + sheet_.Name() + "\"第 " + std::to_string(row) + " 行的单元格地址无效");
    }
    lastColumn_ = cell_.column;
    cell_.style = Attribute(start.raw, "s").value_or("");
    cell_.raw = r ? std::string(start.raw) : WithAttribute(start.raw, "r", CellName({row, cell_.column}));
    const bool empty = start.kind == XmlToken::Kind::Empty;
    Advance();
    if (empty) return;
  }
  for (;;) {
    const XmlToken& token = Current();
    if (token.IsEnd("c")) {
      cell_.raw += token.raw;
      Advance();
      return;
    }
    if (!token.Opens("f") || Attribute(token.raw, "t").value_or("") != "shared") {
      cell_.raw += token.raw;
      Advance();
      continue;
    }
    // A cell of a shared formula: the group's first cell holds the text.
    const std::string si(Attribute(token.raw, "si").value_or(""));
    const std::string name(token.name);
    std::string formula = std::string(token.raw);
    std::string text;
    const bool empty = token.kind == XmlToken::Kind::Empty;
    Advance();
    while (!empty) {
      const XmlToken& inner = Current();
      formula += inner.raw;
      const bool end = inner.IsEnd("f");
      if (inner.kind == XmlToken::Kind::Text) AppendDecoded(inner.raw, text);
      if (inner.kind == XmlToken::Kind::CData) text += inner.Text();
      Advance();
      if (end) break;
    }
    if (!text.empty()) {
      shared_[si] = {text, row, cell_.column};
      cell_.sharedIndex = si;
    } else if (const auto group = shared_.find(si); group != shared_.end() && orphaned_.count(si)) {
      // The group's text was overwritten: this cell gets its own formula.
      const SharedFormula& first = group->second;
      formula = "<" + name + ">" +
                EscapedText(ShiftFormula(first.text, row - first.row, cell_.column - first.column)) + "</" + name +
                ">";
    }
    cell_.raw += formula;
  }
}

std::size_t SheetRewriter::EndOfRow(std::size_t from) const {
  std::size_t end = from;
  while (end < changed_.size() && changed_[end].row == changed_[from].row) ++end;
  return end;
}

void SheetRewriter::WriteNewRows(int32_t beforeRow) {
  while (nextChanged_ < changed_.size() && changed_[nextChanged_].row < beforeRow) {
    const int32_t row = changed_[nextChanged_].row;
    const std::size_t end = EndOfRow(nextChanged_);
    const bool any = std::any_of(changed_.begin() + static_cast<std::ptrdiff_t>(nextChanged_),
                                 changed_.begin() + static_cast<std::ptrdiff_t>(end),
                                 [&](CellAddress cell) { return sheet_.Get(cell).kind != CellValue::Kind::Empty; });
    if (!any) {
      nextChanged_ = end;  // only cleared cells, and the file has no row for them
      continue;
    }
    output_ += "<" + prefix_ + "row r=\"" + std::to_string(row) + "\">";
    WriteRowCells(end);
    output_ += "</" + prefix_ + "row>";
  }
}

void SheetRewriter::WriteRowCells(std::size_t end) {
  while (nextChanged_ < end) WriteNewCell(changed_[nextChanged_++]);
}

void SheetRewriter::WriteNewCell(CellAddress cell) {
  const CellValue value = sheet_.Get(cell);
  if (value.kind == CellValue::Kind::Empty) return;
  std::string_view style = rowStyle_;
  for (const auto& column : columnStyles_)
    if (style.empty() && cell.column >= column.first && cell.column <= column.last) style = column.style;
  WriteCell(cell, value, style);
}

void SheetRewriter::WriteCell(CellAddress cell, const CellValue& value, std::string_view style) {
  if (value.kind == CellValue::Kind::Empty && style.empty()) return;
  // Appended piece by piece, without temporaries: a long list writes
  // millions of cells.
  const auto append = [this](std::initializer_list<std::string_view> parts) {
    for (std::string_view part : parts) output_ += part;
  };
  if (markup_.prefix != prefix_) markup_ = CellMarkup(prefix_);
  char row[16];
  const auto rowEnd = std::to_chars(row, row + sizeof row, cell.row).ptr;
  append({markup_.open, ColumnName(cell.column), std::string_view(row, rowEnd - row), "\""});
  if (!style.empty()) append({" s=\"", style, "\""});
  switch (value.kind) {
    case CellValue::Kind::Empty:
      output_ += "/>";
      return;
    case CellValue::Kind::Number:
      if (std::isfinite(value.number)) {
        char number[32];
        const char* numberEnd = WriteNumber(number, value.number);
        append({markup_.value, std::string_view(number, numberEnd - number), markup_.valueEnd});
        return;
      } else {
        append({" t=\"e\"><", prefix_, "v>#NUM!</", prefix_, "v>"});
      }
      break;
    case CellValue::Kind::Error:
      if (IsErrorName(value.text)) {
        append({" t=\"e\"><", prefix_, "v>", value.text, "</", prefix_, "v>"});
        break;
      }
      [[fallthrough]];  // a name no spreadsheet program knows is kept as text
    case CellValue::Kind::Text:
      // Readers drop white space at either end of a text unless told to
      // keep it; said only where it matters, as most texts are words.
      append({" t=\"inlineStr\"><", prefix_, "is><", prefix_,
              EndsInWhiteSpace(value.text) ? "t xml:space=\"preserve\">" : "t>"});
      AppendEscaped(EncodeEscapedChars(value.text), output_);
      append({"</", prefix_, "t></", prefix_, "is>"});
      break;
  }
  append({"</", prefix_, "c>"});
}

}  // namespace vialtrak::host::xlsx
