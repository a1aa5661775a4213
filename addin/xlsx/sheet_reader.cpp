#include "xlsx/sheet_reader.hpp"

#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <map>
#include <tuple>

#include "engine/failure.hpp"

namespace vialtrak::host::xlsx {
namespace {

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar
// (H. Hinnant, "chrono-compatible low-level date algorithms").
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

std::optional<double> ParseDouble(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\n')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\n')) text.remove_suffix(1);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

std::optional<int64_t> ParseInteger(std::string_view text) {
  int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The column of a cell reference "AB12": 28; 0 when it is not one.
int32_t ColumnOf(std::string_view reference) {
  int32_t column = 0;
  std::size_t i = 0;
  for (; i < reference.size() && std::isalpha(static_cast<unsigned char>(reference[i])); ++i) {
    column = column * 26 + (std::toupper(static_cast<unsigned char>(reference[i])) - 'A' + 1);
    if (column > kMaxColumns) return 0;
  }
  return i > 0 && i < reference.size() ? column : 0;
}

// The next token inside an element: the input must not end there.
bool NextInside(XmlScanner& scanner, XmlToken& token) {
  if (!scanner.Next(token)) throw Failure("XML 内容不完整 (位置 " + std::to_string(scanner.Offset()) + ")");
  return true;
}

// The decoded text of an element, from after its start tag to its end tag.
std::string CollectText(XmlScanner& scanner, XmlToken& token, std::string_view local) {
  std::string text;
  while (NextInside(scanner, token) && !token.IsEnd(local)) {
    if (token.kind == XmlToken::Kind::Text) {
      AppendDecoded(token.raw, text);
    } else if (token.kind == XmlToken::Kind::CData) {
      text += token.Text();
    }
    CheckTextSize(text.size(), scanner.Offset());
  }
  return text;
}

// The text of a rich string (<si> or <is>): its <t> elements joined, leaving
// out the phonetic guides (<rPh>) that belong to East Asian texts.
std::string CollectRichText(XmlScanner& scanner, XmlToken& token, std::string_view local) {
  std::string text;
  int phonetic = 0;
  bool inText = false;
  while (NextInside(scanner, token) && !token.IsEnd(local)) {
    if (token.IsStart("rPh")) ++phonetic;
    if (token.IsEnd("rPh")) --phonetic;
    if (token.IsStart("t")) inText = true;
    if (token.IsEnd("t")) inText = false;
    if (inText && phonetic == 0) {
      if (token.kind == XmlToken::Kind::Text) AppendDecoded(token.raw, text);
      if (token.kind == XmlToken::Kind::CData) text += token.Text();
      CheckTextSize(text.size(), scanner.Offset());
    }
  }
  return DecodeEscapedChars(text);
}

// What one <c> element says, before its value is worked out.
struct RawCell {
  std::string type;  // the t attribute
  bool hasValue = false;
  std::string value;  // text of <v>
  bool hasInline = false;
  std::string inlineText;
  bool hasFormula = false;
  std::string formula;
  std::string formulaType;
  std::string sharedIndex;

  void Clear() {
    type.clear();
    hasValue = hasInline = hasFormula = false;
    value.clear();
    inlineText.clear();
    formula.clear();
    formulaType.clear();
    sharedIndex.clear();
  }
};

class WorksheetReader {
 public:
  WorksheetReader(ByteSource& xml, const SharedStrings& strings, bool date1904, MemoryWorksheet& sheet,
                  std::vector<PendingReference>& pending)
      : scanner_(xml), strings_(strings), date1904_(date1904), sheet_(sheet), pending_(pending) {}

  void Read() {
    while (scanner_.Next(token_)) {
      if (token_.Opens("dimension")) ReserveFromDimension();
      if (token_.IsStart("sheetData")) {
        ReadRows();
        break;
      }
    }
    while (scanner_.Next(token_)) {
      // The rest (merged cells, page setup...) holds no values; it is still
      // inflated to its end, where a damaged entry shows.
    }
  }

 private:
  void ReserveFromDimension() {
    const auto ref = Attribute(token_.raw, "ref");
    if (!ref) return;
    const auto colon = ref->find(':');
    const std::string_view last = colon == std::string_view::npos ? *ref : ref->substr(colon + 1);
    std::size_t digits = 0;
    while (digits < last.size() && !(last[digits] >= '0' && last[digits] <= '9')) ++digits;
    if (const auto rows = ParseInteger(last.substr(digits)); rows && *rows > 0 && *rows <= kMaxRows) {
      sheet_.ReserveRows(static_cast<int32_t>(*rows));
    }
  }

  void ReadRows() {
    while (NextInside(scanner_, token_) && !token_.IsEnd("sheetData")) {
      if (token_.Opens("row")) {
        const auto r = Attribute(token_.raw, "r");
        const auto number = r ? ParseInteger(*r) : std::optional<int64_t>(row_ + 1);
        if (!number || *number < 1 || *number > kMaxRows) Damaged("行号 \"" + std::string(r.value_or("")) + "\" 无效");
        row_ = static_cast<int32_t>(*number);
        column_ = 0;
        cells_.clear();
        if (token_.kind == XmlToken::Kind::Empty) continue;
        while (NextInside(scanner_, token_) && !token_.IsEnd("row")) {
          if (token_.Opens("c")) ReadCell();
        }
        sheet_.LoadRow(row_, cells_);
      }
    }
  }

  void ReadCell() {
    const auto r = Attribute(token_.raw, "r");
    const int32_t column = r ? ColumnOf(*r) : column_ + 1;
    if (column < 1 || column > kMaxColumns) Damaged("单元格地址 \"" + std::string(r.value_or("")) + "\" 无效");
    column_ = column;
    cell_.Clear();
    if (const auto type = Attribute(token_.raw, "t")) cell_.type = *type;
    if (token_.kind == XmlToken::Kind::Start) {
      while (NextInside(scanner_, token_) && !token_.IsEnd("c")) {
        if (token_.Opens("v")) {
          cell_.hasValue = true;
          if (token_.kind == XmlToken::Kind::Start) cell_.value = CollectText(scanner_, token_, "v");
        } else if (token_.Opens("f")) {
          cell_.hasFormula = true;
          cell_.formulaType = Attribute(token_.raw, "t").value_or("");
          cell_.sharedIndex = Attribute(token_.raw, "si").value_or("");
          if (token_.kind == XmlToken::Kind::Start) cell_.formula = CollectText(scanner_, token_, "f");
        } else if (token_.IsStart("is")) {
          cell_.hasInline = true;
          cell_.inlineText = CollectRichText(scanner_, token_, "is");
        }
      }
    }
    CellValue value = Value();
    if (value.kind != CellValue::Kind::Empty) cells_.emplace_back(column_, std::move(value));
  }

  CellValue Value() {
    const std::string_view type = cell_.type;
    if (cell_.hasFormula) {
      const bool numeric = type.empty() || type == "n";
      const bool cached = cell_.hasValue && !(numeric && cell_.value.empty());
      // A plain reference reads as the cell it names even when a value is
      // cached: this host calculates nothing, so a cached value goes stale as
      // soon as the named cell changes (the template's D4 = D3).
      if (const auto formula = FormulaText(cached); formula && (!cached || PlainReference(*formula))) {
        return Uncached(*formula);
      }
    }
    if (type == "inlineStr") {
      return CellValue::Of(cell_.hasInline ? cell_.inlineText : DecodeEscapedChars(cell_.value));
    }
    if (!cell_.hasValue) return {};
    if (type.empty() || type == "n") {
      if (cell_.value.empty()) return {};
      if (const auto number = ParseDouble(cell_.value)) return CellValue::Of(*number);
      Damaged("数值 \"" + cell_.value + "\" 无效");
    }
    if (type == "s") {
      const auto index = ParseInteger(cell_.value);
      if (!index || *index < 0 || static_cast<std::size_t>(*index) >= strings_.size()) {
        Damaged("共享字符串编号 \"" + cell_.value + "\" 无效");
      }
      return CellValue::Of(strings_[static_cast<std::size_t>(*index)]);
    }
    if (type == "str") return CellValue::Of(DecodeEscapedChars(cell_.value));
    if (type == "e") return CellValue::ErrorOf(cell_.value);
    if (type == "b") {
      if (cell_.value == "1" || cell_.value == "true") return CellValue::Of(1.0);
      if (cell_.value == "0" || cell_.value == "false") return CellValue::Of(0.0);
      Damaged("逻辑值 \"" + cell_.value + "\" 无效");
    }
    if (type == "d") {
      if (const auto serial = SerialFromIsoDate(cell_.value, date1904_)) return CellValue::Of(*serial);
      Damaged("日期 \"" + cell_.value + "\" 无效");
    }
    Damaged("未知的单元格类型 \"" + cell_.type + "\"");
  }

  // The formula's text; a cell of a shared formula that is not its first
  // holds none, and reads as the first one's formula moved to this cell.
  // Nothing when the cell has a cached value and the formula is no plain
  // reference: then its text is never needed, and a long shared formula is
  // not moved to each of a million cells. The text of a long one that has to
  // be shown is its beginning, the same for every cell.
  std::optional<std::string> FormulaText(bool cached) {
    if (cell_.formulaType != "shared" || cell_.sharedIndex.empty()) return cell_.formula;
    if (!cell_.formula.empty()) {
      shared_[cell_.sharedIndex] = {cell_.formula, row_, column_, IsPlainReference(cell_.formula)};
      return cell_.formula;
    }
    const auto master = shared_.find(cell_.sharedIndex);
    if (master == shared_.end()) return std::string();
    const SharedFormula& first = master->second;
    if (cached && !first.plain) return std::nullopt;
    if (!first.plain && first.text.size() > kShownFormula) return ShownBeginning(first.text);
    return ShiftFormula(first.text, row_ - first.row, column_ - first.column);
  }

  // No plain reference is longer: sheet names are short.
  static constexpr std::size_t kShownFormula = 1024;
  static bool IsPlainReference(std::string_view formula) {
    return formula.size() <= kShownFormula && PlainReference(formula).has_value();
  }
  static std::string ShownBeginning(std::string_view text) {
    std::size_t end = kShownFormula;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;  // whole UTF-8 characters
    return std::string(text.substr(0, end)) + "…";
  }

  CellValue Uncached(const std::string& formula) {
    if (auto target = PlainReference(formula)) {
      pending_.push_back({{row_, column_}, std::move(*target), formula});
      return {};  // filled in once all sheets are read
    }
    return CellValue::ErrorOf("=" + formula);
  }

  [[noreturn]] void Damaged(const std::string& what) {
    throw Failure("工作表\"" + sheet_.Name() + "\"的单元格 " + CellName({row_, column_}) + ": " + what);
  }

  struct SharedFormula {
    std::string text;
    int32_t row;
    int32_t column;
    bool plain;  // a plain reference
  };

  XmlScanner scanner_;
  XmlToken token_;
  const SharedStrings& strings_;
  bool date1904_;
  MemoryWorksheet& sheet_;
  std::vector<PendingReference>& pending_;
  int32_t row_ = 0;
  int32_t column_ = 0;
  RawCell cell_;
  std::vector<std::pair<int32_t, CellValue>> cells_;
  std::map<std::string, SharedFormula> shared_;
};

}  // namespace

SharedStrings ReadSharedStrings(ByteSource& xml) {
  SharedStrings strings;
  XmlScanner scanner(xml);
  XmlToken token;
  while (scanner.Next(token)) {
    if (token.IsStart("sst")) {
      // Trust the declared count only as far as a reasonable reservation.
      const auto count = ParseInteger(Attribute(token.raw, "uniqueCount").value_or(""));
      if (count && *count > 0) strings.reserve(static_cast<std::size_t>(std::min<int64_t>(*count, 1 << 20)));
    } else if (token.IsEmpty("si")) {
      strings.emplace_back();
    } else if (token.IsStart("si")) {
      strings.push_back(CollectRichText(scanner, token, "si"));
    }
  }
  return strings;
}

void ReadWorksheet(ByteSource& xml, const SharedStrings& strings, bool date1904, MemoryWorksheet& sheet,
                   std::vector<PendingReference>& pending) {
  WorksheetReader(xml, strings, date1904, sheet, pending).Read();
}

void ResolveReferences(MemoryWorkbook& book, const std::vector<std::vector<PendingReference>>& pending) {
  using Key = std::tuple<std::size_t, int32_t, int32_t>;  // sheet, row, column
  struct Entry {
    const PendingReference* reference;
    std::size_t sheet;
    enum class State { Open, Walking, Done } state = State::Open;
    CellValue value;
  };
  std::vector<Entry> entries;
  std::map<Key, std::size_t> byCell;
  for (std::size_t s = 0; s < pending.size(); ++s) {
    for (const auto& reference : pending[s]) {
      byCell[{s, reference.cell.row, reference.cell.column}] = entries.size();
      entries.push_back({&reference, s, Entry::State::Open, {}});
    }
  }
  auto sheetIndex = [&](const Entry& entry) -> std::optional<std::size_t> {
    const std::string& name = entry.reference->target.sheet;
    if (name.empty()) return entry.sheet;
    for (std::size_t s = 0; s < book.Sheets().size(); ++s)
      if (book.Sheets()[s]->Name() == name) return s;
    return std::nullopt;
  };
  // Follows each chain of references (=B1 where B1 is =C1 ...) without
  // recursion, so that a long chain cannot exhaust the stack.
  for (std::size_t start = 0; start < entries.size(); ++start) {
    std::vector<std::size_t> chain;
    std::size_t current = start;
    CellValue value;
    bool circular = false;
    for (;;) {
      Entry& entry = entries[current];
      if (entry.state == Entry::State::Done) {
        value = entry.value;
        break;
      }
      if (entry.state == Entry::State::Walking) {  // a circle: no value to find
        circular = true;
        break;
      }
      entry.state = Entry::State::Walking;
      chain.push_back(current);
      const auto target = sheetIndex(entry);
      if (!target) {
        value = CellValue::ErrorOf("#REF!");
        break;
      }
      const CellAddress cell = entry.reference->target.cell;
      const auto next = byCell.find({*target, cell.row, cell.column});
      if (next == byCell.end()) {
        value = book.Sheets()[*target]->Get(cell);
        if (value.kind == CellValue::Kind::Empty) value = CellValue::Of(0.0);
        break;
      }
      current = next->second;
    }
    for (std::size_t index : chain) {
      entries[index].state = Entry::State::Done;
      entries[index].value = circular ? CellValue::ErrorOf("=" + entries[index].reference->formula) : value;
    }
  }
  for (const auto& entry : entries) book.Sheets()[entry.sheet]->Load(entry.reference->cell, entry.value);
}

std::optional<double> SerialFromIsoDate(std::string_view text, bool date1904) {
  auto number = [&](std::size_t from, std::size_t length) -> std::optional<int64_t> {
    if (from + length > text.size()) return std::nullopt;
    return ParseInteger(text.substr(from, length));
  };
  double days = 0;
  std::size_t timeAt = 0;
  if (text.size() >= 10 && text[4] == '-' && text[7] == '-') {
    const auto y = number(0, 4), m = number(5, 2), d = number(8, 2);
    if (!y || !m || !d || *m < 1 || *m > 12 || *d < 1 || *d > 31) return std::nullopt;
    const int64_t day = DaysFromCivil(*y, static_cast<unsigned>(*m), static_cast<unsigned>(*d));
    if (date1904) {
      days = static_cast<double>(day - DaysFromCivil(1904, 1, 1));
    } else {
      // Serial 1 is 1900-01-01, and serial 60 the 29 February 1900 that the
      // 1900 date system counts although it never was.
      int64_t serial = day - DaysFromCivil(1899, 12, 30);
      if (serial < 61) serial -= 1;
      days = static_cast<double>(serial);
    }
    if (text.size() == 10) return days;
    if (text[10] != 'T') return std::nullopt;
    timeAt = 11;
  }
  const auto h = number(timeAt, 2), min = number(timeAt + 3, 2);
  if (!h || !min || text.size() < timeAt + 5 || text[timeAt + 2] != ':') return std::nullopt;
  double seconds = 0;
  std::string_view rest = text.substr(timeAt + 5);
  if (!rest.empty() && rest.back() == 'Z') rest.remove_suffix(1);
  if (!rest.empty()) {
    if (rest[0] != ':') return std::nullopt;
    const auto s = ParseDouble(rest.substr(1));
    if (!s) return std::nullopt;
    seconds = *s;
  }
  return days + (static_cast<double>(*h) * 3600 + static_cast<double>(*min) * 60 + seconds) / 86400;
}

}  // namespace vialtrak::host::xlsx
