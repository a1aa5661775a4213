// Cell addresses, number reading and writing as text, and how a range reads
// a cell as a number.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "engine/failure.hpp"
#include "host/cell.hpp"
#include "host/memory_sheet.hpp"

namespace vialtrak::host {
namespace {

// A RangeAddress holds its first and last cell as {row, column}. A single cell has both equal: B13
// is row 13 column 2, AA is column 27 and XFD1048576 is the last cell.
TEST(ParseA1, ReadsCellsAndBlocks) {
  struct Case {
    const char* address;
    RangeAddress expected;
  };
  const Case cases[] = {
      {"B13", {{13, 2}, {13, 2}}},
      {"b13", {{13, 2}, {13, 2}}},
      {"A3:H65536", {{3, 1}, {65536, 8}}},
      {"AA1", {{1, 27}, {1, 27}}},
      {"XFD1048576", {{1048576, 16384}, {1048576, 16384}}},
  };
  for (const auto& c : cases) {
    const RangeAddress range = ParseA1(c.address);
    EXPECT_EQ(range.first, c.expected.first) << c.address;
    EXPECT_EQ(range.last, c.expected.last) << c.address;
  }
}

TEST(ParseA1, RefusesWhatIsNoAddress) {
  // Refused: empty or half addresses, row 0, column XFE or row 1048577 past the edge, ranges whose
  // last cell comes before the first, spaces, $ markers, three parts and signs.
  for (const char* address : {"", "13", "B", "B0", "XFE1", "A1048577", "B3:A1", "A3:A1", "A1:", "A1 ", " A1", "$A$1",
                              "A1:B2:C3", "A-1"}) {
    try {
      ParseA1(address);
      ADD_FAILURE() << "accepted \"" << address << "\"";
    } catch (const Failure& failure) {
      // The failure text has to quote the address it refused.
      EXPECT_NE(std::string(failure.what()).find(address), std::string::npos) << failure.what();
    }
  }
}

TEST(CellName, WritesColumnLettersAndRow) {
  EXPECT_EQ(ColumnName(1), "A");
  EXPECT_EQ(ColumnName(26), "Z");
  // Letters count in base 26 without a zero: 26 is Z, 27 is AA, and 16384 = 24*676 + 6*26 + 4 is
  // XFD.
  EXPECT_EQ(ColumnName(27), "AA");
  EXPECT_EQ(ColumnName(16384), "XFD");
  EXPECT_EQ(CellName({13, 2}), "B13");
}

TEST(ParseNumber, AcceptsPlainDecimalsOnly) {
  struct Case {
    const char* text;
    std::optional<double> expected;
  };
  // Accepted: surrounding whitespace, a sign, a point with digits on one side, and an exponent.
  // Refused: separators, units, hex, a lone point or exponent, overflow such as 1e999, and inf or
  // nan.
  const Case cases[] = {
      {"12.5", 12.5},     {" -3e2 ", -300},     {"+.5", 0.5},         {"5.", 5},
      {"\t7\n", 7},       {"1E-3", 0.001},      {"0", 0},             {"", std::nullopt},
      {".", std::nullopt}, {"1e", std::nullopt}, {"1,5", std::nullopt}, {"1 000", std::nullopt},
      {"abc", std::nullopt}, {"0x10", std::nullopt}, {"1e999", std::nullopt}, {"inf", std::nullopt},
      {"nan", std::nullopt}, {"--1", std::nullopt}, {"12.5m", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseNumber(c.text), c.expected) << "\"" << c.text << "\"";
}

TEST(AsText, GivesTheGeneralFormat) {
  struct Case {
    CellValue value;
    const char* expected;
  };
  // Minus zero prints as 0 and 0.1 + 0.2 as 0.3. Large or tiny numbers switch to an exponent with
  // at least two digits, as in 1E+15 and 1E-05.
  const Case cases[] = {
      {CellValue::Empty(), ""},
      {CellValue::Of(1234.5), "1234.5"},
      {CellValue::Of(0.1 + 0.2), "0.3"},
      {CellValue::Of(-0.0), "0"},
      {CellValue::Of(1e15), "1E+15"},
      {CellValue::Of(0.00001), "1E-05"},
      {CellValue::Of(std::string("桩号")), "桩号"},
      {CellValue::Of(std::string()), ""},
      {CellValue::ErrorOf("#N/A"), "#N/A"},
  };
  for (const auto& c : cases) EXPECT_EQ(AsText(c.value), c.expected);
}

TEST(RangeReading, NumberAndTextFirst) {
  MemoryWorksheet sheet("曲线要素表");
  struct Case {
    CellValue value;
    double number;
    double textFirst;
  };
  // Number reads both empty and empty text as 0, while TextFirst reads them as -1. Both trim
  // numeric text and parse it.
  const Case cases[] = {
      {CellValue::Empty(), 0, -1},
      {CellValue::Of(0.0), 0, 0},
      {CellValue::Of(-25.01), -25.01, -25.01},
      {CellValue::Of(std::string(" 12.5 ")), 12.5, 12.5},
      {CellValue::Of(std::string()), 0, -1},
  };
  for (const auto& c : cases) {
    sheet.Range("B3").SetValue(c.value);
    EXPECT_EQ(sheet.Range("B3").Number(), c.number) << AsText(c.value);
    EXPECT_EQ(sheet.Range("B3").TextFirst(), c.textFirst) << AsText(c.value);
  }
}

TEST(RangeReading, TextThatIsNoNumberNamesSheetCellAndText) {
  MemoryWorksheet sheet("曲线要素表");
  for (const CellValue& value : {CellValue::Of(std::string("K12+300")), CellValue::ErrorOf("#DIV/0!")}) {
    sheet.Range("J4").SetValue(value);
    // Both readings are tried through pointers to Range's members.
    for (auto read : {&Range::Number, &Range::TextFirst}) {
      try {
        (sheet.Range("J4").*read)();
        ADD_FAILURE() << "read \"" << value.text << "\" as a number";
      } catch (const Failure& failure) {
        const std::string text = failure.what();
        EXPECT_NE(text.find("曲线要素表"), std::string::npos) << text;
        EXPECT_NE(text.find("J4"), std::string::npos) << text;
        EXPECT_NE(text.find(value.text), std::string::npos) << text;
      }
    }
  }
}

}  // namespace
}  // namespace vialtrak::host
