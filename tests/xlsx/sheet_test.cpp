// Reading and rewriting worksheet XML, without a zip around it.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <random>

#include "engine/failure.hpp"
#include "xlsx/sheet_reader.hpp"
#include "xlsx/sheet_writer.hpp"

namespace vialtrak::host::xlsx {
namespace {

// Tests the worksheet reader and the streaming rewriter on bare worksheet XML strings, with no zip
// package around them. Sheet wraps row markup in a worksheet element, and Read parses it into a
// one-sheet MemoryWorkbook and then resolves pending formula references. Changed applies an edit
// to that read sheet, and Rewrite then streams the original XML through SheetRewriter with the
// edited sheet beside it. Reading therefore always comes before rewriting, since the rewriter
// takes its new cell values from the read sheet. The number tests compare NumberText with sscanf
// and with std::to_chars. kHead is the opening tag with the default SpreadsheetML namespace, which
// both Sheet and the empty-table cases use.
constexpr std::string_view kHead = "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";

// `before` goes ahead of the cell table and `after` behind it, so a test can place dimension, cols
// or mergeCells where a worksheet carries them. An empty `rows` still yields a sheetData start and
// end pair.
std::string Sheet(std::string_view rows, std::string_view before = "", std::string_view after = "") {
  return std::string(kHead) + std::string(before) + "<sheetData>" + std::string(rows) + "</sheetData>" +
         std::string(after) + "</worksheet>";
}

// Reads `xml` as the only sheet of a workbook and resolves its references.
MemoryWorkbook Read(const std::string& xml, const SharedStrings& strings = {}, const std::string& name = "表") {
  MemoryWorkbook book;
  // There is one pending list per sheet, indexed like the book's sheets. ReadWorksheet fills slot
  // 0 with references it could not settle while reading. ResolveReferences runs only after
  // reading, so a reference to a cell read later, such as J3 to J4, can still be followed.
  std::vector<std::vector<PendingReference>> pending(1);
  StringSource source(xml);
  ReadWorksheet(source, strings, false, book.Add(name), pending[0]);
  ResolveReferences(book, pending);
  return book;
}

std::string Rewrite(const std::string& xml, const MemoryWorksheet& sheet) {
  // The rewriter takes ownership of the XML source through the unique_ptr and takes the new cell
  // values from `sheet`.
  SheetRewriter rewriter(std::make_unique<StringSource>(xml), sheet);
  std::string out;
  char buffer[7];  // small reads: the rewriter must resume anywhere
  while (const std::size_t n = rewriter.Read(buffer, sizeof buffer)) out.append(buffer, n);
  return out;
}

// Covers each cell type. Shared string index 1 picks the second entry. Inline runs are joined and
// the rPh guide is dropped. Booleans read as 1 and 0. An empty cached str gives an empty string,
// not Empty, while a styled cell with no value stays Empty. The date 2024-03-01T12:00 becomes
// serial 45352.5, where noon is the .5. _x000D_ decodes to a carriage return.
TEST(ReadWorksheet, ValuesOfEveryType) {
  const SharedStrings strings = {"共享", "富文本"};
  const auto book = Read(Sheet(
      "<row r=\"2\">"
      "<c r=\"A2\"><v>1.5E-3</v></c>"
      "<c r=\"B2\" t=\"s\"><v>1</v></c>"
      "<c r=\"C2\" t=\"inlineStr\"><is><r><t>多</t></r><r><t xml:space=\"preserve\"> 段</t></r>"
      "<rPh sb=\"0\" eb=\"1\"><t>ふ</t></rPh></is></c>"
      "<c r=\"D2\" t=\"b\"><v>1</v></c><c r=\"E2\" t=\"b\"><v>0</v></c>"
      "<c r=\"F2\" t=\"e\"><v>#DIV/0!</v></c>"
      "<c r=\"G2\" t=\"str\"><f>\"a\"&amp;\"b\"</f><v>a&amp;b</v></c>"
      "<c r=\"H2\" t=\"str\"><f>\"\"</f><v></v></c>"
      "<c r=\"I2\" s=\"3\"/>"
      "<c r=\"J2\" t=\"d\"><v>2024-03-01T12:00:00</v></c>"
      "<c r=\"K2\" t=\"str\"><v>a_x000D_b</v></c>"
      "</row>"),
                         strings);
  const MemoryWorksheet& sheet = *book.Sheets()[0];
  // Addresses are {row, column} and start at 1, so {2, 1} is A2 and {2, 11} is K2.
  EXPECT_EQ(sheet.Get({2, 1}), CellValue::Of(0.0015));
  EXPECT_EQ(sheet.Get({2, 2}), CellValue::Of(std::string("富文本")));
  EXPECT_EQ(sheet.Get({2, 3}), CellValue::Of(std::string("多 段")));
  EXPECT_EQ(sheet.Get({2, 4}), CellValue::Of(1.0));
  EXPECT_EQ(sheet.Get({2, 5}), CellValue::Of(0.0));
  EXPECT_EQ(sheet.Get({2, 6}), CellValue::ErrorOf("#DIV/0!"));
  EXPECT_EQ(sheet.Get({2, 7}), CellValue::Of(std::string("a&b")));
  EXPECT_EQ(sheet.Get({2, 8}), CellValue::Of(std::string()));
  EXPECT_EQ(sheet.Get({2, 9}), CellValue::Empty());
  EXPECT_EQ(sheet.Get({2, 10}), CellValue::Of(45352.5));
  EXPECT_EQ(sheet.Get({2, 11}), CellValue::Of(std::string("a\rb")));
}

// A cell without r takes the column after the previous cell, and a row without r takes the row
// after the previous one. So row 3 reads A3 and B3, then the explicit E3, then F3, and the bare
// row becomes row 4. RowValues fills the gaps C3 and D3 with empty values.
TEST(ReadWorksheet, RowsAndCellsWithoutNumbersCountOnAndPrefixesDoNotMatter) {
  const auto book = Read(
      "<x:worksheet xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><x:sheetData>"
      "<x:row r=\"3\"><x:c><x:v>1</x:v></x:c><x:c><x:v>2</x:v></x:c><x:c r=\"E3\"><x:v>5</x:v></x:c>"
      "<x:c><x:v>6</x:v></x:c></x:row><x:row><x:c><x:v>7</x:v></x:c></x:row>"
      "<x:row r=\"9\"><x:c r=\"C9\"><x:v>3</x:v></x:c><x:c r=\"A9\"><x:v>1</x:v></x:c></x:row>"
      "</x:sheetData></x:worksheet>");
  const MemoryWorksheet& sheet = *book.Sheets()[0];
  EXPECT_EQ(sheet.RowValues(3), (std::vector<CellValue>{CellValue::Of(1.0), CellValue::Of(2.0), {},
                                                        {}, CellValue::Of(5.0), CellValue::Of(6.0)}));
  EXPECT_EQ(sheet.Get({4, 1}), CellValue::Of(7.0));
  EXPECT_EQ(sheet.RowValues(9), (std::vector<CellValue>{CellValue::Of(1.0), {}, CellValue::Of(3.0)}))
      << "cells out of order";
}

// A formula without a cached value is not computed: it reads as an Error holding "=" plus its
// text. A plain one-cell reference is the exception and is followed to its target, and an empty
// <v/> counts as no cached value. I4 shifts the shared $F3 one row to $F4, which holds 8. J3 and
// J4 point at each other, so J3 keeps its text. K4 does not exist, so K3 reads 0. L3 goes to H3
// and then to F3, which holds 6. A sheet that is not in the book gives #REF!.
TEST(ReadWorksheet, FormulasWithoutCachedValues) {
  const auto book = Read(Sheet(
      "<row r=\"3\"><c r=\"F3\"><v>6</v></c><c r=\"G3\"><f>F3*2</f><v></v></c><c r=\"H3\"><f>F3</f><v/></c>"
      "<c r=\"I3\"><f t=\"shared\" ref=\"I3:I4\" si=\"0\">$F3</f></c><c r=\"J3\"><f>J4</f></c>"
      "<c r=\"K3\"><f>K4</f></c><c r=\"L3\"><f>'表'!$H$3</f></c><c r=\"M3\"><f>其他!A1</f></c></row>"
      "<row r=\"4\"><c r=\"F4\"><v>8</v></c><c r=\"I4\"><f t=\"shared\" si=\"0\"/></c><c r=\"J4\"><f>J3</f></c>"
      "</row>"));
  const MemoryWorksheet& sheet = *book.Sheets()[0];
  EXPECT_EQ(sheet.Get({3, 7}), CellValue::ErrorOf("=F3*2")) << "never read as a number";
  EXPECT_EQ(sheet.Get({3, 8}), CellValue::Of(6.0));
  EXPECT_EQ(sheet.Get({3, 9}), CellValue::Of(6.0));
  EXPECT_EQ(sheet.Get({4, 9}), CellValue::Of(8.0)) << "the shared formula moved to I4 reads $F4";
  EXPECT_EQ(sheet.Get({3, 10}), CellValue::ErrorOf("=J4")) << "a circle has no value";
  EXPECT_EQ(sheet.Get({3, 11}), CellValue::Of(0.0)) << "a reference to a blank cell reads 0";
  EXPECT_EQ(sheet.Get({3, 12}), CellValue::Of(6.0)) << "chains are followed";
  EXPECT_EQ(sheet.Get({3, 13}), CellValue::ErrorOf("#REF!"));
}

TEST(ReadWorksheet, APlainReferenceReadsTheNamedCellNotItsStaleCachedValue) {
  // D4 = D3 on the structure sheet: the cached 6 is stale once F3 holds 8.
  const auto book = Read(Sheet("<row r=\"3\"><c r=\"F3\"><v>8</v></c><c r=\"H3\"><f>F3</f><v>6</v></c>"
                               "<c r=\"I3\"><f>F3*2</f><v>12</v></c></row>"));
  const MemoryWorksheet& sheet = *book.Sheets()[0];
  // H3 is a plain reference, so its cached 6 gives way to F3's current 8. I3 is not a plain
  // reference and keeps its cached 12, although F3*2 would now be 16.
  EXPECT_EQ(sheet.Get({3, 8}), CellValue::Of(8.0));
  EXPECT_EQ(sheet.Get({3, 9}), CellValue::Of(12.0)) << "other formulas keep their cached value";
}

// Each case must throw a Failure whose message contains the named cell. An empty cell string only
// requires the throw, since every message contains "". The cases are a non-numeric value, shared
// index 5 with only one string passed, boolean 2, unknown type zz, row 0, input ending inside a
// value, and a malformed attribute.
TEST(ReadWorksheet, DamagedValuesNameTheCell) {
  struct Case {
    const char* row;
    const char* cell;
  };
  const Case cases[] = {
      {"<row r=\"2\"><c r=\"B2\"><v>abc</v></c></row>", "B2"},
      {"<row r=\"2\"><c r=\"C2\" t=\"s\"><v>5</v></c></row>", "C2"},
      {"<row r=\"2\"><c r=\"D2\" t=\"b\"><v>2</v></c></row>", "D2"},
      {"<row r=\"2\"><c r=\"E2\" t=\"zz\"><v>1</v></c></row>", "E2"},
      {"<row r=\"0\"><c r=\"A1\"><v>1</v></c></row>", ""},
      {"<row r=\"2\"><c r=\"B2\"><v>1", ""},
      // A damaged tag leaves the cell open across its row's end.
      {"<row r=\"1\"><c r=\"K1\" s\"<\">x</row><row r=\"2\"><c r=\"B2\"><v>9</v></c></row>", ""},
  };
  for (const auto& c : cases) {
    try {
      Read(Sheet(c.row), {"x"});
      ADD_FAILURE() << c.row;
    } catch (const Failure& failure) {
      EXPECT_NE(std::string(failure.what()).find(c.cell), std::string::npos) << failure.what();
    }
  }
}

// Every case must be refused with a message naming 16 MiB. The cases are one unbroken run of
// kMaxXmlText + 1 bytes, a value split into 1 MiB pieces by empty comments, the same pieces inside
// an inline string, and a start tag padded with kMaxXmlText spaces.
TEST(ReadWorksheet, RefusesTextsBeyondWhatACellHoldsWithoutBufferingThem) {
  const std::string run(kMaxXmlText + 1, '1');
  std::string pieces;  // short runs, which only together exceed it
  // This makes kMaxXmlText / 2^20 + 1 pieces of 2^20 bytes each, so their sum exceeds kMaxXmlText
  // while each text between comments stays far below it. A reader that checked only single text
  // tokens would accept this value.
  for (std::size_t n = 0; n <= kMaxXmlText / (1 << 20); ++n) pieces += std::string(1 << 20, '2') + "<!---->";
  const std::string sheets[] = {
      Sheet("<row r=\"3\"><c r=\"B3\"><v>" + run + "</v></c></row>"),
      Sheet("<row r=\"3\"><c r=\"B3\"><v>" + pieces + "</v></c></row>"),
      Sheet("<row r=\"3\"><c r=\"B3\" t=\"inlineStr\"><is><t>" + pieces + "</t></is></c></row>"),
      Sheet("<row r=\"3\"><c r=\"B3\" " + std::string(kMaxXmlText, ' ') + "/></row>"),
  };
  for (const auto& xml : sheets) {
    try {
      Read(xml);
      ADD_FAILURE() << "read";
    } catch (const Failure& failure) {
      EXPECT_NE(std::string(failure.what()).find("16 MiB"), std::string::npos) << failure.what();
    }
  }
}

// A shared formula of about 3000 characters, with cached values missing in B1 and B2. The head
// cell B1 reads its whole text as an error. B2 reads a shortened text that begins like B1's,
// without any shift to row 2, and ends in an ellipsis. B3 has a cached 7, so it needs no text.
TEST(ReadWorksheet, ALongSharedFormulaWithoutValuesShowsItsBeginningInEveryCell) {
  std::string formula = "SUM(A1";
  while (formula.size() < 3000) formula += ",A1";
  formula += ")";
  std::string rows = "<row r=\"1\"><c r=\"B1\"><f t=\"shared\" ref=\"B1:B3\" si=\"0\">" + formula + "</f></c></row>";
  rows += "<row r=\"2\"><c r=\"B2\"><f t=\"shared\" si=\"0\"/></c></row>";
  rows += "<row r=\"3\"><c r=\"B3\"><f t=\"shared\" si=\"0\"/><v>7</v></c></row>";
  const auto book = Read(Sheet(rows));
  const MemoryWorksheet& sheet = *book.Sheets()[0];
  EXPECT_EQ(sheet.Get({1, 2}), CellValue::ErrorOf("=" + formula)) << "its own cell holds it whole";
  const CellValue moved = sheet.Get({2, 2});
  EXPECT_EQ(moved.kind, CellValue::Kind::Error);
  EXPECT_TRUE(moved.text.starts_with("=SUM(A1,A1") && moved.text.ends_with("…")) << moved.text.substr(0, 40);
  // The bound is loose: it only shows that the moved cell's text is far shorter than the 3000-byte
  // formula.
  EXPECT_LT(moved.text.size(), 1100u);
  EXPECT_EQ(sheet.Get({3, 2}), CellValue::Of(7.0)) << "a cached value needs no text";
}

// Strings are kept by position, so the empty <si/> must still take index 1. Rich runs join to 富文本
// with rPh and phoneticPr left out, and both the entity and the _x000A_ escape decode. The
// declared uniqueCount of 999999999, far above the four entries, must not stop the read.
TEST(ReadSharedStrings, JoinsRunsAndLeavesOutPhoneticGuides) {
  StringSource source(
      "<sst uniqueCount=\"999999999\"><si><t>共享</t></si><si/><si><r><rPr><b/></rPr><t>富</t></r><r><t>文本</t></r>"
      "<rPh sb=\"0\" eb=\"1\"><t>フ</t></rPh><phoneticPr fontId=\"1\"/></si><si><t>&lt;_x000A_&gt;</t></si></sst>");
  EXPECT_EQ(ReadSharedStrings(source), (SharedStrings{"共享", "", "富文本", "<\n>"}));
}

// A sheet with values read from `xml`, then changed by `change`.
template <typename Change>
std::string Changed(const std::string& xml, Change change) {
  auto book = Read(xml);
  change(*book.Sheets()[0]);
  // The original XML is streamed again rather than the book being serialised, so everything the
  // edit did not touch comes from the input.
  return Rewrite(xml, *book.Sheets()[0]);
}

// With no edit the output must equal the input exactly, including spans, the dimension, the column
// width, the formula with its cached value and the merge.
TEST(SheetRewriter, UnchangedSheetComesOutByteForByte) {
  const std::string xml = Sheet("<row r=\"1\" spans=\"1:2\"><c r=\"A1\" s=\"1\"><f>B1</f><v>2</v></c></row>",
                                "<dimension ref=\"A1:B1\"/><cols><col min=\"1\" max=\"1\" width=\"19.38\"/></cols>",
                                "<mergeCells count=\"1\"><mergeCell ref=\"A1:A2\"/></mergeCells>");
  EXPECT_EQ(Changed(xml, [](MemoryWorksheet&) {}), xml);
}

TEST(SheetRewriter, WritesChangedCellsInPlaceAndInOrder) {
  const std::string xml = Sheet(
      "<row r=\"2\" spans=\"2:4\" ht=\"20\"><c r=\"B2\" s=\"4\"><f>D2</f><v>1</v></c><c r=\"D2\" s=\"5\"><v>9</v></c>"
      "</row><row r=\"5\"><c r=\"A5\" s=\"6\"><v>7</v></c><c r=\"B5\"><v>3</v></c></row>",
      "<dimension ref=\"B2:D5\"/>");
  const std::string out = Changed(xml, [](MemoryWorksheet& sheet) {
    sheet.Set({2, 2}, CellValue::Of(0.1));                       // a formula overwritten
    sheet.Set({2, 3}, CellValue::Of(std::string("<新> & 文")));  // a new cell between two
    sheet.Set({1, 1}, CellValue::Of(-2.5));                      // a row before all others
    sheet.Set({4, 7}, CellValue::ErrorOf("#N/A"));               // a row between two
    sheet.ClearContents(ParseA1("A5:B5"));                       // a styled and a plain cell
    sheet.Set({7, 2}, CellValue::Empty());                       // nothing to write
    sheet.Set({9, 30}, CellValue::ErrorOf("=SUM(A1)"));          // no error name: kept as text
    sheet.Set({9, 31}, CellValue::Of(std::string(" 首尾\n")));     // white space at the ends kept
  });
  // Row 2 loses spans but keeps ht. B2 keeps s=4 and loses its formula. New rows and cells fall in
  // reference order. Cleared A5 keeps only its style, while plain B5 vanishes. Empty at B7 writes
  // no row 7. Text goes inline, escaped. Column 30 is AD, since Z is 26. The dimension grows to
  // A1:AE9.
  const std::string expected = Sheet(
      "<row r=\"1\"><c r=\"A1\"><v>-2.5</v></c></row>"
      "<row r=\"2\" ht=\"20\"><c r=\"B2\" s=\"4\"><v>0.1</v></c>"
      "<c r=\"C2\" t=\"inlineStr\"><is><t>&lt;新&gt; &amp; 文</t></is></c>"
      "<c r=\"D2\" s=\"5\"><v>9</v></c></row>"
      "<row r=\"4\"><c r=\"G4\" t=\"e\"><v>#N/A</v></c></row>"
      "<row r=\"5\"><c r=\"A5\" s=\"6\"/></row>"
      "<row r=\"9\"><c r=\"AD9\" t=\"inlineStr\"><is><t>=SUM(A1)</t></is></c>"
      "<c r=\"AE9\" t=\"inlineStr\"><is><t xml:space=\"preserve\"> 首尾\n</t></is></c></row>",
      "<dimension ref=\"A1:AE9\"/>");
  EXPECT_EQ(out, expected);
}

// B2 gets its row's s=9 although column B's style is 7. C3, in a row that did not exist, gets 7
// from the col range min 2 to max 3. E3 lies outside that range and gets no s.
TEST(SheetRewriter, NewCellsTakeTheStyleOfTheirRowOrColumn) {
  const std::string xml = Sheet("<row r=\"2\" s=\"9\" customFormat=\"1\"><c r=\"A2\"><v>1</v></c></row>",
                                "<cols><col min=\"2\" max=\"3\" width=\"9\" style=\"7\"/></cols>");
  const std::string out = Changed(xml, [](MemoryWorksheet& sheet) {
    sheet.Set({2, 2}, CellValue::Of(2.0));  // the row's style before the column's
    sheet.Set({3, 3}, CellValue::Of(3.0));  // the column's style
    sheet.Set({3, 5}, CellValue::Of(5.0));  // no style
  });
  EXPECT_EQ(out, Sheet("<row r=\"2\" s=\"9\" customFormat=\"1\"><c r=\"A2\"><v>1</v></c>"
                       "<c r=\"B2\" s=\"9\"><v>2</v></c></row>"
                       "<row r=\"3\"><c r=\"C3\" s=\"7\"><v>3</v></c><c r=\"E3\"><v>5</v></c></row>",
                       "<cols><col min=\"2\" max=\"3\" width=\"9\" style=\"7\"/></cols>"));
}

// Every row and cell in the output gains an r, including the untouched B1 and A2. The x prefix is
// carried onto the new is and t elements.
TEST(SheetRewriter, KeepsPrefixesAndNumbersRowsAndCellsThatHadNone) {
  const std::string xml =
      "<x:worksheet xmlns:x=\"urn:main\"><x:sheetData><x:row><x:c><x:v>1</x:v></x:c><x:c><x:v>2</x:v></x:c></x:row>"
      "<x:row><x:c><x:v>3</x:v></x:c></x:row></x:sheetData></x:worksheet>";
  const std::string out = Changed(xml, [](MemoryWorksheet& sheet) { sheet.Set({1, 1}, CellValue::Of(std::string("a"))); });
  EXPECT_EQ(out,
            "<x:worksheet xmlns:x=\"urn:main\"><x:sheetData><x:row r=\"1\"><x:c r=\"A1\" t=\"inlineStr\"><x:is>"
            "<x:t>a</x:t></x:is></x:c><x:c r=\"B1\"><x:v>2</x:v></x:c></x:row>"
            "<x:row r=\"2\"><x:c r=\"A2\"><x:v>3</x:v></x:c></x:row></x:sheetData></x:worksheet>");
}

// Three shapes of a missing or empty table. A self-closing sheetData is opened up. A worksheet
// without sheetData gets one between cols and pageMargins. An empty self-closing row receives the
// cell.
TEST(SheetRewriter, FillsEmptyOrMissingCellTables) {
  const auto set = [](MemoryWorksheet& sheet) { sheet.Set({2, 1}, CellValue::Of(1.0)); };
  EXPECT_EQ(Changed(std::string(kHead) + "<sheetData/></worksheet>", set),
            Sheet("<row r=\"2\"><c r=\"A2\"><v>1</v></c></row>"));
  EXPECT_EQ(Changed(std::string(kHead) + "<cols/><pageMargins/></worksheet>", set),
            std::string(kHead) + "<cols/><sheetData><row r=\"2\"><c r=\"A2\"><v>1</v></c></row></sheetData>"
                                 "<pageMargins/></worksheet>");
  EXPECT_EQ(Changed(Sheet("<row r=\"2\"/>"), set), Sheet("<row r=\"2\"><c r=\"A2\"><v>1</v></c></row>"));
}

// B3 heads a shared formula whose ref is B3:C4. Once B3 is overwritten, the other cells lose their
// source text, so each is written as its own formula shifted from A3*2 while keeping its cached
// value. C3 moves one column to B3*2, B4 one row to A4*2, and C4 to B4*2.
TEST(SheetRewriter, OverwritingTheTextOfASharedFormulaWritesItOutInTheOtherCells) {
  const std::string xml = Sheet(
      "<row r=\"3\"><c r=\"B3\"><f t=\"shared\" ref=\"B3:C4\" si=\"0\">A3*2</f><v>2</v></c>"
      "<c r=\"C3\"><f t=\"shared\" si=\"0\"/><v>4</v></c></row>"
      "<row r=\"4\"><c r=\"B4\"><f t=\"shared\" si=\"0\"/><v>6</v></c><c r=\"C4\"><f t=\"shared\" si=\"0\"/>"
      "<v>8</v></c></row>");
  const std::string out = Changed(xml, [](MemoryWorksheet& sheet) { sheet.Set({3, 2}, CellValue::Of(0.0)); });
  EXPECT_EQ(out, Sheet("<row r=\"3\"><c r=\"B3\"><v>0</v></c><c r=\"C3\"><f>B3*2</f><v>4</v></c></row>"
                       "<row r=\"4\"><c r=\"B4\"><f>A4*2</f><v>6</v></c><c r=\"C4\"><f>B4*2</f><v>8</v></c></row>"));
}

// Parsing NumberText's output with %lf must give back the same double, for small, thirds, large
// and tiny values alike.
TEST(SheetRewriter, NumbersReadBackExactly) {
  for (double value : {0.1, 1.0 / 3.0, 3500123.456789, -1e-300, 1e20, 123456789012345680.0}) {
    double back = 0;
    const std::string text = NumberText(value);
    std::sscanf(text.c_str(), "%lf", &back);
    EXPECT_EQ(back, value) << text;
  }
}

// Results rounded to a few decimals, at every size, and arbitrary doubles:
// the same text as the standard library's shortest form.
TEST(SheetRewriter, NumbersAreWrittenInTheirShortestForm) {
  // The fixed seed 11 keeps the 600000 generated values the same on every run: 200000 rounds of
  // three values each.
  std::mt19937_64 random(11);
  std::vector<double> values = {0.1, -0.1, 0.09999999999999999, 0.25, 0.5, 1.5, 9.999999999999998, 1e13 - 0.5,
                                9999999999999.9, 1234567890123.4, 0.30000000000000004, 2.675, 1e-5, 0.001, 100.0};
  for (int i = 0; i < 200000; ++i) {
    const double magnitude = std::pow(10.0, std::uniform_real_distribution<double>(-3, 15)(random));
    const int decimals = static_cast<int>(random() % 10);
    const double scale = std::pow(10.0, decimals);
    // Rounds to `decimals` places. For example, magnitude 1234.5678 with 2 decimals gives
    // round(123456.78) / 100 = 1234.57. nextafter toward zero then adds its neighbour, and
    // bit_cast of a random word adds an arbitrary double.
    double value = std::round(magnitude * scale) / scale;
    if (random() % 2) value = -value;
    values.push_back(value);
    values.push_back(std::nextafter(value, 0.0));
    values.push_back(std::bit_cast<double>(random()));
  }
  for (double value : values) {
    // Random bit patterns can be NaN or infinite; they are skipped, so only finite values are
    // compared.
    if (!std::isfinite(value)) continue;
    char expected[64];
    // to_chars with no format or precision writes the shortest text that reads back to the same
    // double, and that text is the expected form here.
    const auto end = std::to_chars(expected, expected + sizeof expected, value).ptr;
    ASSERT_EQ(NumberText(value), std::string(expected, end)) << std::hexfloat << value;
  }
}

}  // namespace
}  // namespace vialtrak::host::xlsx
