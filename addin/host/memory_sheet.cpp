/*
 * Stores each cell of a worksheet in one 64-bit slot: either the number's own bits, or a
 * NaN-shaped tag that marks the cell empty, text or error, with low bits that index a shared text
 * table counting its uses. Reads go through Get, which decodes the tag. Writes find or add a slot
 * through SlotAt or Row::At, then call Store, which calls Release first so that a replaced text
 * loses one use. Set, SetBlock and ClearContents record each touched cell in a change list that
 * ChangedCells sorts and deduplicates only when asked; Load and LoadRow record nothing there.
 */
#include "host/memory_sheet.hpp"

#include <algorithm>
#include <bit>
#include <cmath>

namespace vialtrak::host {
namespace {

// The upper 16 bits of a slot that is not a number: the exponent of a NaN
// and a kind. Numbers that are NaN are stored as the one canonical quiet NaN,
// whose upper bits (0x7FF8) differ from all three tags.
constexpr uint64_t kTagMask = 0xFFFF'0000'0000'0000;
// The empty tag has no payload, so a slot is blank exactly when it equals kEmpty, which is how
// ClearContents tests it.
constexpr uint64_t kEmpty = 0x7FF4'0000'0000'0000;
constexpr uint64_t kTextTag = 0x7FF5'0000'0000'0000;
constexpr uint64_t kErrorTag = 0x7FF6'0000'0000'0000;
// NumberSlot maps every NaN here, so no stored number can have a tag's upper bits.
constexpr uint64_t kCanonicalNaN = 0x7FF8'0000'0000'0000;

// Text and error slots both index texts_ and each holds one use of its entry.
bool HoldsText(uint64_t slot) {
  const uint64_t tag = slot & kTagMask;
  return tag == kTextTag || tag == kErrorTag;
}

// The payload is the low 48 bits; Store puts only a uint32_t index there, so this cast drops
// nothing.
uint32_t TextIndex(uint64_t slot) { return static_cast<uint32_t>(slot & ~kTagMask); }

// Changed cells are keyed row-major: a column never exceeds 2^15.
constexpr int kColumnBits = 15;
// The row sits above the low 15 column bits, so numeric key order is row-major: row 2, column 3
// gives 2<<15 | 3 = 65539, above every key of row 1.
uint64_t Key(CellAddress cell) {
  return (static_cast<uint64_t>(cell.row) << kColumnBits) | static_cast<uint64_t>(cell.column);
}
CellAddress FromKey(uint64_t key) {
  return {static_cast<int32_t>(key >> kColumnBits), static_cast<int32_t>(key & ((1u << kColumnBits) - 1))};
}

// Throws a Failure for a row outside 1..kMaxRows or a column outside 1..kMaxColumns; every public
// writer calls it before any slot is touched.
void CheckAddress(CellAddress cell) {
  if (cell.row < 1 || cell.row > kMaxRows || cell.column < 1 || cell.column > kMaxColumns) {
    throw Failure("单元格超出工作表范围: 第 " + std::to_string(cell.row) + " 行第 " + std::to_string(cell.column) +
                  " 列");
  }
}

}  // namespace

// Collapsing NaNs keeps a NaN payload from ever being read back as empty, text or error.
MemoryWorksheet::Slot MemoryWorksheet::NumberSlot(double value) {
  return std::isnan(value) ? kCanonicalNaN : std::bit_cast<uint64_t>(value);
}

// Dense rows index directly and sparse rows binary-search their sorted columns; a missing column
// gives null, which Get reads as blank.
const MemoryWorksheet::Slot* MemoryWorksheet::Row::Find(int32_t column) const {
  if (columns.empty()) {
    return column >= 1 && column <= static_cast<int32_t>(slots.size()) ? &slots[static_cast<std::size_t>(column - 1)]
                                                                        : nullptr;
  }
  const auto key = static_cast<uint16_t>(column - 1);
  const auto at = std::lower_bound(columns.begin(), columns.end(), key);
  if (column < 1 || at == columns.end() || *at != key) return nullptr;
  return &slots[static_cast<std::size_t>(at - columns.begin())];
}

// Returns the column's slot and adds a kEmpty slot if it is missing. A dense row grows in place up
// to column 2*width+16, e.g. width 10 reaches column 36. Column 37 turns the row sparse.
MemoryWorksheet::Slot& MemoryWorksheet::Row::At(int32_t column) {
  const auto width = static_cast<int32_t>(slots.size());
  if (columns.empty()) {
    if (column <= width) return slots[static_cast<std::size_t>(column - 1)];
    // Growing stays dense while at most about half the slots stay blank.
    if (column <= 2 * width + 16) {
      slots.resize(static_cast<std::size_t>(column), kEmpty);
      return slots.back();
    }
    // To go sparse, each existing slot keeps its place and is labelled with its zero-based column.
    columns.resize(slots.size());
    for (int32_t c = 0; c < width; ++c) columns[static_cast<std::size_t>(c)] = static_cast<uint16_t>(c);
  }
  const auto key = static_cast<uint16_t>(column - 1);
  const auto at = std::lower_bound(columns.begin(), columns.end(), key);
  const auto index = at - columns.begin();
  // Both vectors are inserted at the same index, so slots[i] stays paired with columns[i].
  if (at == columns.end() || *at != key) {
    columns.insert(at, key);
    slots.insert(slots.begin() + index, kEmpty);
  }
  return slots[static_cast<std::size_t>(index)];
}

// Rows past RowCount, columns the row lacks and kEmpty slots all read as blank; an untagged slot
// holds the number's own bits.
CellValue MemoryWorksheet::Get(CellAddress cell) const {
  if (cell.row < 1 || cell.row > RowCount()) return {};
  const Slot* slot = rows_[static_cast<std::size_t>(cell.row - 1)].Find(cell.column);
  if (!slot) return {};
  switch (*slot & kTagMask) {
    case kEmpty:
      return {};
    case kTextTag:
      return CellValue::Of(texts_[TextIndex(*slot)].text);
    case kErrorTag:
      return CellValue::ErrorOf(texts_[TextIndex(*slot)].text);
    default:
      return CellValue::Of(std::bit_cast<double>(*slot));
  }
}

// Width runs to the last slot the row holds, and that slot may be blank, since ClearContents keeps
// slots.
int32_t MemoryWorksheet::ColumnCount(int32_t row) const {
  if (row < 1 || row > RowCount()) return 0;
  return rows_[static_cast<std::size_t>(row - 1)].Width();
}

// Blank cells between values come back as empty values, so entry i is column i + 1.
std::vector<CellValue> MemoryWorksheet::RowValues(int32_t row) const {
  std::vector<CellValue> values;
  const int32_t columns = ColumnCount(row);
  values.reserve(static_cast<std::size_t>(columns));
  for (int32_t column = 1; column <= columns; ++column) values.push_back(Get({row, column}));
  return values;
}

// Adds blank rows up to cell.row; the address must already be checked, as Set and Load do.
MemoryWorksheet::Slot& MemoryWorksheet::SlotAt(CellAddress cell) {
  if (cell.row > RowCount()) rows_.resize(static_cast<std::size_t>(cell.row));
  return rows_[static_cast<std::size_t>(cell.row - 1)].At(cell.column);
}

// At zero uses the entry leaves textIndex_ first, while its key still views the string, and only
// then is emptied and offered for reuse. The slot always ends as kEmpty.
void MemoryWorksheet::Release(Slot& slot) {
  if (HoldsText(slot)) {
    Text& entry = texts_[TextIndex(slot)];
    if (--entry.uses == 0) {
      textIndex_.erase(entry.text);
      entry.text.clear();
      entry.text.shrink_to_fit();
      freeTexts_.push_back(TextIndex(slot));
    }
  }
  slot = kEmpty;
}

// Releasing first keeps the use counts right on overwrite: rewriting a cell's only text frees its
// entry and at once reuses that index from freeTexts_.
void MemoryWorksheet::Store(Slot& slot, const CellValue& value) {
  Release(slot);
  if (value.kind == CellValue::Kind::Empty) return;
  if (value.kind == CellValue::Kind::Number) {
    slot = NumberSlot(value.number);
    return;
  }
  uint32_t index;
  // Equal texts share one entry; a hit only adds a use.
  if (const auto found = textIndex_.find(value.text); found != textIndex_.end()) {
    index = found->second;
  } else {
    if (!freeTexts_.empty()) {
      index = freeTexts_.back();
      freeTexts_.pop_back();
    } else {
      index = static_cast<uint32_t>(texts_.size());
      texts_.emplace_back();
    }
    // The string must be in place before emplace, because the key views this entry's own string.
    texts_[index].text = value.text;
    textIndex_.emplace(texts_[index].text, index);
  }
  ++texts_[index].uses;
  // The tag and the index use separate bits, so OR packs them; errors differ from texts only in
  // the tag.
  slot = (value.kind == CellValue::Kind::Text ? kTextTag : kErrorTag) | index;
}

// An empty value past the row's last column is skipped, so loading blanks adds no slots.
void MemoryWorksheet::Load(CellAddress cell, CellValue value) {
  CheckAddress(cell);
  if (value.kind == CellValue::Kind::Empty && cell.column > ColumnCount(cell.row)) return;
  Store(SlotAt(cell), value);
}

// Every column is checked before the row is touched, so a bad address throws with the sheet
// unchanged.
void MemoryWorksheet::LoadRow(int32_t row, const std::vector<std::pair<int32_t, CellValue>>& cells) {
  if (cells.empty()) return;
  int32_t lastColumn = 0;
  bool ascending = true;
  for (const auto& cell : cells) {
    CheckAddress({row, cell.first});
    ascending = ascending && cell.first > lastColumn;  // a damaged file may not keep the order
    lastColumn = std::max(lastColumn, cell.first);
  }
  if (row > RowCount()) rows_.resize(static_cast<std::size_t>(row));
  Row& slots = rows_[static_cast<std::size_t>(row - 1)];
  // The fast path needs a new row, strictly ascending columns and dense spacing. Five cells up to
  // column 26 qualify (2*5+16 = 26); a lone cell in column 100 does not (limit 18).
  const bool dense = slots.columns.empty() && lastColumn <= 2 * static_cast<int32_t>(cells.size()) + 16;
  // Any other case goes cell by cell through At, which handles order, existing slots and the
  // sparse form.
  if (!ascending || !slots.slots.empty() || !dense) {
    for (const auto& [column, value] : cells) Store(slots.At(column), value);
    return;
  }
  // The common case, a new row read in order: its slots are allocated once,
  // exactly as wide as the row, with no slack.
  slots.slots.reserve(static_cast<std::size_t>(lastColumn));
  slots.slots.resize(static_cast<std::size_t>(lastColumn), kEmpty);
  for (const auto& [column, value] : cells) Store(slots.slots[static_cast<std::size_t>(column - 1)], value);
}

// Clamping makes a negative count reserve nothing and keeps a huge one at kMaxRows.
void MemoryWorksheet::ReserveRows(int32_t rows) {
  rows_.reserve(static_cast<std::size_t>(std::clamp(rows, 0, kMaxRows)));
}

// A key above the last one extends the sorted prefix, but only while no unsorted tail is pending;
// a repeat of the last key goes to the tail. The tail is merged once it exceeds the prefix plus
// 4096, e.g. after 4197 keys on 100 sorted ones.
void MemoryWorksheet::NoteChange(CellAddress cell) {
  const uint64_t key = Key(cell);
  const bool inOrder = changedSorted_ == changed_.size() && (changed_.empty() || key > changed_.back());
  changed_.push_back(key);
  if (inOrder) {
    changedSorted_ = changed_.size();
    return;
  }
  // Writing the same cells again and again must not grow the list forever.
  if (changed_.size() > 2 * changedSorted_ + 4096) ChangedCells();
}

// The change is recorded even when the value is unchanged.
void MemoryWorksheet::Set(CellAddress cell, const CellValue& value) {
  CheckAddress(cell);
  Store(SlotAt(cell), value);
  NoteChange(cell);
}

// Values fill the block row by row, left to right; missing values become blanks and extra values
// are ignored.
void MemoryWorksheet::SetBlock(const RangeAddress& range, const std::vector<CellValue>& values) {
  const bool inside = range.first.row >= 1 && range.first.column >= 1 && range.last.row <= kMaxRows &&
                      range.last.column <= kMaxColumns;
  if (!inside) {
    Worksheet::SetBlock(range, values);  // fails at the first cell outside, as Set does
    return;
  }
  // An inverted range sets nothing.
  if (range.first.row > range.last.row || range.first.column > range.last.column) return;
  // The same cells as Set one by one, with the bounds checked and the rows
  // grown once for the whole block.
  if (range.last.row > RowCount()) rows_.resize(static_cast<std::size_t>(range.last.row));
  const CellValue blank;
  std::size_t i = 0;
  for (int32_t r = range.first.row; r <= range.last.row; ++r) {
    Row& row = rows_[static_cast<std::size_t>(r - 1)];
    // A dense row that the block extends grows once, not column by column.
    const auto width = static_cast<int32_t>(row.slots.size());
    // Reserves only when At will keep the row dense, i.e. the block's first column is within
    // 2*width+16.
    if (row.columns.empty() && range.last.column > width && range.first.column <= 2 * width + 16) {
      row.slots.reserve(static_cast<std::size_t>(range.last.column));
    }
    for (int32_t c = range.first.column; c <= range.last.column; ++c) {
      Store(row.At(c), i < values.size() ? values[i++] : blank);
      NoteChange({r, c});
    }
  }
}

// Clips the range to existing rows and walks only the slots each row holds, so the cost follows
// the stored cells, not the range width. Cells that are already blank are neither released nor
// recorded.
void MemoryWorksheet::ClearContents(const RangeAddress& range) {
  const int32_t lastRow = std::min(range.last.row, RowCount());
  for (int32_t r = std::max(range.first.row, 1); r <= lastRow; ++r) {
    Row& row = rows_[static_cast<std::size_t>(r - 1)];
    for (std::size_t i = 0; i < row.slots.size(); ++i) {
      const int32_t c = row.columns.empty() ? static_cast<int32_t>(i) + 1 : row.columns[i] + 1;
      if (c < range.first.column) continue;
      // Breaking early relies on the slots being in ascending column order in both the dense and
      // the sparse form.
      if (c > range.last.column) break;
      if (row.slots[i] != kEmpty) {
        Release(row.slots[i]);
        NoteChange({r, c});
      }
    }
  }
}

// Sorts the tail, merges it into the prefix and removes duplicates; the members are mutable, so
// this const call also compacts the list.
std::vector<CellAddress> MemoryWorksheet::ChangedCells() const {
  if (changedSorted_ < changed_.size()) {
    const auto unsorted = changed_.begin() + static_cast<std::ptrdiff_t>(changedSorted_);
    std::sort(unsorted, changed_.end());
    std::inplace_merge(changed_.begin(), unsorted, changed_.end());
    changed_.erase(std::unique(changed_.begin(), changed_.end()), changed_.end());
    changedSorted_ = changed_.size();
  }
  std::vector<CellAddress> cells;
  cells.reserve(changed_.size());
  for (uint64_t key : changed_) cells.push_back(FromKey(key));
  return cells;
}

// Sheets are held by unique_ptr, so the returned reference stays valid as more sheets are added.
MemoryWorksheet& MemoryWorkbook::Add(std::string name) {
  sheets_.push_back(std::make_unique<MemoryWorksheet>(std::move(name)));
  return *sheets_.back();
}

// With repeated names, the first sheet added is returned.
MemoryWorksheet* MemoryWorkbook::Find(std::string_view name) {
  for (auto& sheet : sheets_)
    if (sheet->Name() == name) return sheet.get();
  return nullptr;
}

bool MemoryWorkbook::Changed() const {
  return std::any_of(sheets_.begin(), sheets_.end(), [](const auto& s) { return s->Changed(); });
}

void MemoryWorkbook::MarkClean() {
  for (auto& sheet : sheets_) sheet->MarkClean();
}

}  // namespace vialtrak::host
