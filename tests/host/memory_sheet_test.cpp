// The compact in-memory worksheet: every kind of value comes back as it was
// stored, and the record of changed cells is what saving relies on.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <random>

#include "engine/failure.hpp"
#include "host/memory_sheet.hpp"

namespace vialtrak::host {
namespace {

TEST(MemoryWorksheet, KeepsEveryKindOfValue) {
  MemoryWorksheet sheet("成果表");
  // These values are easy to lose in a compact store: minus zero, infinity, the smallest
  // subnormal, empty text next to no value, and an error.
  const CellValue values[] = {
      CellValue::Of(3500.125),
      CellValue::Of(-0.0),
      CellValue::Of(std::numeric_limits<double>::infinity()),
      CellValue::Of(std::numeric_limits<double>::denorm_min()),
      CellValue::Of(std::string("左边线")),
      CellValue::Of(std::string()),
      CellValue::ErrorOf("#REF!"),
      CellValue::Empty(),
  };
  int32_t column = 1;
  for (const auto& value : values) sheet.Set({7, column++}, value);
  column = 1;
  for (const auto& value : values) {
    const CellValue back = sheet.Get({7, column++});
    EXPECT_EQ(back.kind, value.kind);
    EXPECT_EQ(back.text, value.text);
    // signbit tells minus zero from zero, which == does not.
    EXPECT_EQ(std::signbit(back.number), std::signbit(value.number));
    EXPECT_EQ(back.number, value.number);
  }
  // Cells never written, cells past the last written column and cells in row 0 read as empty; Get
  // does not throw where Set does.
  EXPECT_EQ(sheet.Get({6, 1}), CellValue::Empty());
  EXPECT_EQ(sheet.Get({7, 100}), CellValue::Empty());
  EXPECT_EQ(sheet.Get({0, 1}), CellValue::Empty());
}

TEST(MemoryWorksheet, NaNStaysANumber) {
  MemoryWorksheet sheet("成果表");
  // NaN of both signs must stay a number. isnan is the check because NaN compares unequal to
  // itself.
  sheet.Set({1, 1}, CellValue::Of(std::nan("")));
  sheet.Set({1, 2}, CellValue::Of(-std::numeric_limits<double>::quiet_NaN()));
  for (int32_t column : {1, 2}) {
    const CellValue back = sheet.Get({1, column});
    EXPECT_EQ(back.kind, CellValue::Kind::Number);
    EXPECT_TRUE(std::isnan(back.number));
  }
}

TEST(MemoryWorksheet, OverwritingAndClearingKeepsTextsApart) {
  MemoryWorksheet sheet("成果表");
  sheet.Set({1, 1}, CellValue::Of(std::string("一")));
  sheet.Set({1, 2}, CellValue::Of(std::string("二")));
  sheet.Set({1, 1}, CellValue::Of(5.0));                      // text gives way to a number
  sheet.Set({2, 1}, CellValue::Of(std::string("三")));        // takes the freed text
  sheet.Set({1, 2}, CellValue::ErrorOf("#N/A"));              // text becomes an error
  // A2 is row 2 column 1, the cell that took 三.
  sheet.ClearContents(ParseA1("A2:A2"));
  sheet.Set({3, 1}, CellValue::Of(std::string("四")));
  // After the overwrites and the clear, no cell shows another cell's text.
  EXPECT_EQ(sheet.Get({1, 1}), CellValue::Of(5.0));
  EXPECT_EQ(sheet.Get({1, 2}), CellValue::ErrorOf("#N/A"));
  EXPECT_EQ(sheet.Get({2, 1}), CellValue::Empty());
  EXPECT_EQ(sheet.Get({3, 1}), CellValue::Of(std::string("四")));
}

TEST(MemoryWorksheet, RecordsChangedCellsInOrderOnce) {
  MemoryWorksheet sheet("批量反算");
  // B2, A5 and C5 are loaded here; they count as changed only once the clear below blanks them.
  sheet.Load({2, 2}, CellValue::Of(1.0));
  sheet.LoadRow(5, {{1, CellValue::Of(1.0)}, {3, CellValue::Of(std::string("x"))}});
  EXPECT_FALSE(sheet.Changed()) << "cells read from a file are no change";
  EXPECT_EQ(sheet.Get({5, 3}), CellValue::Of(std::string("x")));

  sheet.Set({9, 1}, CellValue::Of(1.0));
  sheet.Set({3, 4}, CellValue::Of(1.0));
  sheet.Set({9, 1}, CellValue::Of(2.0));
  sheet.ClearContents(ParseA1("A1:Z6"));  // blank cells are no change; B2, A5, C5 are
  // Ten thousand writes to A3 leave a single entry for it.
  for (int i = 0; i < 10000; ++i) sheet.Set({3, 1}, CellValue::Of(i));
  // The list is sorted by row, then column, whatever order the writes came in: B2, A3, D3, A5, C5,
  // A9.
  const std::vector<CellAddress> expected = {{2, 2}, {3, 1}, {3, 4}, {5, 1}, {5, 3}, {9, 1}};
  EXPECT_TRUE(sheet.Changed());
  EXPECT_EQ(sheet.ChangedCells(), expected);
  sheet.MarkClean();
  EXPECT_FALSE(sheet.Changed());
  EXPECT_TRUE(sheet.ChangedCells().empty());
}

// Blocks written row by row, as commands write their results, then cells
// before them and a block over them: each changed cell once, in order.
TEST(MemoryWorksheet, BlocksInAndOutOfOrderRecordEachChangeOnce) {
  MemoryWorksheet sheet("隧道断面计算");
  sheet.Set({1, 1}, CellValue::Of(std::string("里程")));
  sheet.MarkClean();
  const CellValue a = CellValue::Of(1.0), b = CellValue::Of(std::string("超挖"));
  // D3:E4 is rows 3 and 4, columns 4 and 5, filled row by row: a, b, then a, b.
  sheet.SetBlock(ParseA1("D3:E4"), {a, b, a, b});
  sheet.SetBlock(ParseA1("D5:E5"), {a});  // values run short: the rest is blank
  sheet.Set({2, 6}, a);
  // E4:F5 overlaps E4 and E5, which are already recorded, and adds F4 and F5.
  sheet.SetBlock(ParseA1("E4:F5"), {b, b, b, b});
  // The last column, 1, comes before the first, 3, so the block has no cells and records nothing.
  sheet.SetBlock({{9, 3}, {9, 1}}, {a});  // no cells
  // F2 comes first, then D3, E3, D4, E4, F4, D5, E5, F5: row order, each cell once.
  const std::vector<CellAddress> expected = {{2, 6}, {3, 4}, {3, 5}, {4, 4}, {4, 5}, {4, 6},
                                             {5, 4}, {5, 5}, {5, 6}};
  EXPECT_EQ(sheet.ChangedCells(), expected);
  // Read row by row: F3 was never written, and E4 and E5 were overwritten with b by the last
  // block.
  EXPECT_EQ(sheet.GetBlock(ParseA1("D3:F5")), (std::vector<CellValue>{a, b, {}, a, b, b, a, b, b}));
  // Row 5 is the lowest row holding a value.
  EXPECT_EQ(sheet.RowCount(), 5);
  // A block reaching one column past the edge is refused.
  EXPECT_THROW(sheet.SetBlock({{1, kMaxColumns}, {1, kMaxColumns + 1}}, {a, a}), Failure);
  sheet.MarkClean();
  sheet.SetBlock(ParseA1("A7:A8"), {a, a});
  sheet.SetBlock(ParseA1("A6:A6"), {a});
  // A6, written after A7 and A8, still comes first.
  EXPECT_EQ(sheet.ChangedCells(), (std::vector<CellAddress>{{6, 1}, {7, 1}, {8, 1}}));
}

TEST(MemoryWorksheet, RowsAndBlocks) {
  MemoryWorksheet sheet("成果表");
  // One value set on A3:C4 goes into all six cells.
  sheet.Range("A3:C4").SetValue(1.5);
  EXPECT_EQ(sheet.RowCount(), 4);
  // ColumnCount gives the last used column of a row, or 0 for an empty row; GetBlock pads past it
  // with empty values.
  EXPECT_EQ(sheet.ColumnCount(3), 3);
  EXPECT_EQ(sheet.ColumnCount(2), 0);
  EXPECT_EQ(sheet.RowValues(4), std::vector<CellValue>(3, CellValue::Of(1.5)));
  EXPECT_EQ(sheet.GetBlock(ParseA1("C4:D4")), (std::vector<CellValue>{CellValue::Of(1.5), CellValue::Empty()}));
}

// Cells far apart (one in column XFD) and equal texts in many cells, in
// every order of writes, loads and clears, against a plain map of cells.
TEST(MemoryWorksheet, FarApartCellsAndEqualTextsAgreeWithAMapOfCells) {
  // The columns run from the first to the last two on the sheet, so one row can stretch across the
  // whole width.
  const int32_t columns[] = {1, 2, 3, 17, 18, 40, 100, 1000, kMaxColumns - 1, kMaxColumns};
  const CellValue values[] = {CellValue::Of(1.0), CellValue::Of(-2.5), CellValue::Of(std::string("左")),
                              CellValue::Of(std::string("右")), CellValue::ErrorOf("左"), CellValue::Empty()};
  // A fixed seed makes every run take the same 4000 steps.
  std::mt19937 random(7);
  // Returns a reference to a random element of a list.
  auto pick = [&](auto& list) -> auto& { return list[random() % std::size(list)]; };
  MemoryWorksheet sheet("曲线要素表");
  std::map<std::pair<int32_t, int32_t>, CellValue> expected;
  // Half the steps set a cell in rows 1 to 6, a quarter load a row, and a quarter clear a two-row
  // block; the map mirrors each step.
  for (int step = 0; step < 4000; ++step) {
    const int32_t row = 1 + static_cast<int32_t>(random() % 6);
    switch (random() % 4) {
      case 0:
      case 1: {
        const int32_t column = pick(columns);
        const CellValue& value = pick(values);
        sheet.Set({row, column}, value);
        expected[{row, column}] = value;
        break;
      }
      case 2: {  // a row read from a file, perhaps out of order, onto an empty row
        // 7 + step lies above rows 1 to 6 and is new each step, so every load lands on an empty
        // row. A column picked twice keeps its last value in the map, and the sheet must agree.
        const int32_t fresh = 7 + step;
        std::vector<std::pair<int32_t, CellValue>> cells;
        for (int n = static_cast<int>(random() % 4); n >= 0; --n) cells.emplace_back(pick(columns), pick(values));
        sheet.LoadRow(fresh, cells);
        for (const auto& [column, value] : cells) expected[{fresh, column}] = value;
        break;
      }
      default: {
        const int32_t first = pick(columns), last = pick(columns);
        const auto range = RangeAddress{{row, std::min(first, last)}, {row + 1, std::max(first, last)}};
        sheet.ClearContents(range);
        // Cleared cells stay in the map as empty, so the final check covers them.
        for (auto& [cell, value] : expected)
          if (cell.first >= range.first.row && cell.first <= range.last.row && cell.second >= range.first.column &&
              cell.second <= range.last.column)
            value = CellValue::Empty();
      }
    }
  }
  for (const auto& [cell, value] : expected) {
    ASSERT_EQ(sheet.Get({cell.first, cell.second}), value) << CellName({cell.first, cell.second});
  }
  // On each row up to RowCount, every picked column that the map never touched must be empty.
  for (int32_t row = 1; row <= sheet.RowCount(); ++row) {
    for (int32_t column : columns) {
      if (!expected.count({row, column})) {
        ASSERT_EQ(sheet.Get({row, column}), CellValue::Empty()) << CellName({row, column});
      }
    }
  }
  MemoryWorksheet wide("宽表");
  // With one value in the last column of a row, ColumnCount and RowValues span the whole width,
  // with blanks before that value.
  wide.LoadRow(5, {{kMaxColumns, CellValue::Of(std::string("末列"))}});
  EXPECT_EQ(wide.ColumnCount(5), kMaxColumns);
  EXPECT_EQ(wide.RowValues(5).back(), CellValue::Of(std::string("末列")));
  EXPECT_EQ(wide.Get({5, kMaxColumns - 1}), CellValue::Empty());
}

// An empty value for the whole sheet clears what is there, without a value
// for each of its 17 billion cells.
TEST(MemoryWorksheet, EmptyingTheWholeSheetClearsOnlyWhatIsThere) {
  MemoryWorksheet sheet("导线计算");
  sheet.Set({3, 1}, CellValue::Of(std::string("G01")));
  // XFD1048576 is the very last cell; A3 lies outside the block cleared below.
  sheet.Set({1048576, 16384}, CellValue::Of(2.5));
  sheet.Set({1, 16384}, CellValue::Of(1.0));
  sheet.MarkClean();
  // Only the two cells inside the block that hold values change, and only they are recorded, in
  // row order.
  Range(sheet, ParseA1("B1:XFD1048576")).SetValue(CellValue::Empty());
  EXPECT_EQ(sheet.Get({3, 1}), CellValue::Of(std::string("G01")));
  EXPECT_EQ(sheet.Get({1048576, 16384}), CellValue::Empty());
  EXPECT_EQ(sheet.Get({1, 16384}), CellValue::Empty());
  EXPECT_EQ(sheet.ChangedCells(), (std::vector<CellAddress>{{1, 16384}, {1048576, 16384}}));
}

TEST(MemoryWorksheet, RefusesCellsOffTheSheet) {
  MemoryWorksheet sheet("成果表");
  // Set refuses row 0 and a column past kMaxColumns; Load refuses a row past kMaxRows.
  EXPECT_THROW(sheet.Set({0, 1}, CellValue::Of(1.0)), Failure);
  EXPECT_THROW(sheet.Set({1, kMaxColumns + 1}, CellValue::Of(1.0)), Failure);
  EXPECT_THROW(sheet.Load({kMaxRows + 1, 1}, CellValue::Of(1.0)), Failure);
}

TEST(MemoryWorkbook, FindsSheetsByExactName) {
  MemoryWorkbook book;
  book.Add("曲线要素表");
  book.Add("Sheet1");
  // Names match exactly, so a different case or a trailing space makes a different name.
  EXPECT_NE(book.Find("曲线要素表"), nullptr);
  EXPECT_EQ(book.Find("sheet1"), nullptr);
  EXPECT_EQ(book.Find("曲线要素表 "), nullptr);
  // A change through the found sheet shows in the book's Changed, and the book's MarkClean clears
  // it.
  book.Find("Sheet1")->Set({1, 1}, CellValue::Of(1.0));
  EXPECT_TRUE(book.Changed());
  book.MarkClean();
  EXPECT_FALSE(book.Changed());
}

}  // namespace
}  // namespace vialtrak::host
