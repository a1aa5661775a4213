// The pieces of the workbook reader and writer that work on text: the XML
// scanner, escapes, and formulas.
#include <gtest/gtest.h>

#include <vector>

#include "engine/failure.hpp"
#include "xlsx/formula.hpp"
#include "xlsx/xml.hpp"

namespace vialtrak::host::xlsx {
namespace {

// Hands out its bytes one at a time, so that every token crosses a boundary.
class TrickleSource : public ByteSource {
 public:
  explicit TrickleSource(std::string_view bytes) : bytes_(bytes) {}
  // Returns at most one byte whatever `size` is, and returns 0 only when the bytes are used up or
  // `size` is 0.
  std::size_t Read(char* out, std::size_t size) override {
    if (bytes_.empty() || size == 0) return 0;
    *out = bytes_.front();
    bytes_.remove_prefix(1);
    return 1;
  }

 private:
  std::string_view bytes_;
};

// Renders each token as its kind, its local name and, for text and CDATA, its decoded text. It
// also checks that the raw parts, joined in order, equal the input.
std::vector<std::string> Scan(std::string_view xml) {
  TrickleSource source(xml);
  XmlScanner scanner(source);
  XmlToken token;
  std::vector<std::string> tokens;
  std::string joined;
  while (scanner.Next(token)) {
    joined += token.raw;
    // The names must follow the order of XmlToken::Kind, because the kind is used as the index.
    const char* kinds[] = {"start", "end", "empty", "text", "cdata", "other"};
    tokens.push_back(std::string(kinds[static_cast<int>(token.kind)]) + " " + std::string(token.LocalName()) + " " +
                     (token.kind == XmlToken::Kind::Text || token.kind == XmlToken::Kind::CData ? token.Text() : ""));
  }
  EXPECT_EQ(joined, xml) << "raw tokens must give back the input byte for byte";
  return tokens;
}

// LocalName drops prefixes, so x:c becomes c. The declaration and the comment come out as other
// tokens. A > inside the comment or inside a quoted attribute does not end a tag. &#x6865; and
// &#26725; are the same code point, 0x6865 = 26725, so both decode to 桥. CDATA stays literal.
TEST(XmlScanner, HandsOutTokensAcrossChunkBoundaries) {
  const std::string xml =
      "<?xml version=\"1.0\"?><!-- a > b --><x:c r=\"A1\" f='a>b'><x:v>1 &lt; 2 &#x6865;&amp;&#26725;</x:v>"
      "<t><![CDATA[<raw> & ]]></t><br/></x:c>";
  const std::vector<std::string> expected = {
      "other  ",  "other  ",  "start c ", "start v ", "text  1 < 2 桥&桥", "end v ",
      "start t ", "cdata  <raw> & ", "end t ", "empty br ", "end c ",
  };
  EXPECT_EQ(Scan(xml), expected);
}

// A tag or a comment cut off by the end of input throws rather than being dropped.
TEST(XmlScanner, RefusesATagThatNeverEnds) {
  EXPECT_THROW(Scan("<row r=\"1\"><c r=\"A1"), Failure);
  EXPECT_THROW(Scan("<a><!-- open"), Failure);
  EXPECT_THROW(Scan(std::string("\xFF\xFE<\0a\0/\0>\0", 10)), Failure) << "UTF-16 is refused, not read as nothing";
}

// Names match whole, so rr does not match r. Values may be in single or double quotes, and a >
// inside a value belongs to the value. WithoutAttribute takes the leading space with the
// attribute. WithAttribute inserts right after the element name.
TEST(XmlAttributes, FindRemoveAndAdd) {
  const std::string_view tag = "<row r=\"3\" spans='1:10' ht=\"15\" x:y=\"a>b\">";
  EXPECT_EQ(Attribute(tag, "r"), "3");
  EXPECT_EQ(Attribute(tag, "spans"), "1:10");
  EXPECT_EQ(Attribute(tag, "x:y"), "a>b");
  EXPECT_EQ(Attribute(tag, "s"), std::nullopt);
  EXPECT_EQ(Attribute("<c rr=\"1\" r=\"B2\"/>", "r"), "B2");
  EXPECT_EQ(WithoutAttribute(tag, "spans"), "<row r=\"3\" ht=\"15\" x:y=\"a>b\">");
  EXPECT_EQ(WithoutAttribute(tag, "none"), tag);
  EXPECT_EQ(WithAttribute("<c s=\"2\"/>", "r", "B7"), "<c r=\"B7\" s=\"2\"/>");
}

// An unknown entity and a lone & at the end pass through unchanged.
TEST(XmlText, DecodesAndEscapes) {
  std::string decoded;
  AppendDecoded("a&amp;b&lt;&gt;&quot;&apos;&#65;&#x42;&unknown;&", decoded);
  EXPECT_EQ(decoded, "a&b<>\"'AB&unknown;&");
  std::string escaped;
  AppendEscaped("<a & \"b\">", escaped);
  EXPECT_EQ(escaped, "&lt;a &amp; &quot;b&quot;&gt;");
}

// The _xHHHH_ escape carries characters XML cannot hold. CR and other control characters are
// escaped, while tab and newline stay. A literal text that looks like an escape has its underscore
// escaped as _x005F_ so that it decodes back to itself. _x12_ has only two digits and is not an
// escape.
TEST(XmlText, CharactersXmlCannotHoldTravelAsEscapes) {
  struct Case {
    std::string text;
    std::string encoded;
  };
  const Case cases[] = {
      {"行\r尾", "行_x000D_尾"},
      {std::string("a\x01z", 3), "a_x0001_z"},
      {"tab\tand\nline", "tab\tand\nline"},
      {"literal _x0041_ stays", "literal _x005F_x0041_ stays"},
      {"_x12_", "_x12_"},
      {"😀", "😀"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EncodeEscapedChars(c.text), c.encoded);
    EXPECT_EQ(DecodeEscapedChars(c.encoded), c.text);
  }
  // A surrogate pair written as two escapes decodes to one UTF-8 character.
  EXPECT_EQ(DecodeEscapedChars("_xD83D__xDE00_"), "😀");
  // Each of the two invalid bytes becomes one replacement character, so the result is valid UTF-8.
  EXPECT_EQ(EncodeEscapedChars("\xB0\xA1 GBK"), "\xEF\xBF\xBD\xEF\xBF\xBD GBK") << "bytes that are no UTF-8";
}

// One cell may come with a leading =, surrounding spaces, $ signs and a sheet name, where a quoted
// name writes an apostrophe as two. The cell is {row, column}, so F3 is {3, 6}. Ranges, operators,
// functions, external books, XFE beyond the last column and row 0 are refused.
TEST(PlainReference, RecognisesOneCell) {
  struct Case {
    const char* formula;
    bool plain;
    std::string sheet;
    CellAddress cell;
  };
  const Case cases[] = {
      {"F3", true, "", {3, 6}},
      {"=$F$3", true, "", {3, 6}},
      {" F$3 ", true, "", {3, 6}},
      {"Sheet2!B1", true, "Sheet2", {1, 2}},
      {"'曲线要素表'!$B$3", true, "曲线要素表", {3, 2}},
      {"'It''s'!A1", true, "It's", {1, 1}},
      {"F3+1", false, "", {}},
      {"F3:F4", false, "", {}},
      {"SUM(F3)", false, "", {}},
      {"F", false, "", {}},
      {"[1]Sheet1!A1", false, "", {}},
      {"XFE3", false, "", {}},
      {"A0", false, "", {}},
  };
  for (const auto& c : cases) {
    const auto reference = PlainReference(c.formula);
    ASSERT_EQ(reference.has_value(), c.plain) << c.formula;
    if (!reference) continue;
    EXPECT_EQ(reference->sheet, c.sheet) << c.formula;
    EXPECT_EQ(reference->cell, c.cell) << c.formula;
  }
}

// Only parts without $ move. Quoted text, sheet names, number literals and structured references
// stay as they are, while whole-column and whole-row ranges move. A move above row 1 or past
// column XFD gives #REF!.
TEST(ShiftFormula, MovesRelativeReferencesOnly) {
  struct Case {
    const char* formula;
    int32_t rows, columns;
    const char* expected;
  };
  const Case cases[] = {
      {"F3", 1, 0, "F4"},
      {"$F$3+F$3+$F3", 2, 1, "$F$3+G$3+$F5"},
      {"SUM(A1:B2)*LOG10(C1)", 1, 1, "SUM(B2:C3)*LOG10(D2)"},
      {"\"A1\"&A1", 1, 0, "\"A1\"&A2"},
      {"'Sheet A1'!A1", 0, 1, "'Sheet A1'!B1"},
      {"Sheet2!A1", 0, 1, "Sheet2!B1"},
      {"SUM(A:A)+SUM(1:1)", 1, 1, "SUM(B:B)+SUM(2:2)"},
      {"1.5E3+A1", 1, 0, "1.5E3+A2"},
      {"Table1[Col1]", 1, 1, "Table1[Col1]"},
      {"A1", -1, 0, "#REF!"},
      {"XFD1", 0, 1, "#REF!"},
  };
  for (const auto& c : cases) EXPECT_EQ(ShiftFormula(c.formula, c.rows, c.columns), c.expected) << c.formula;
}

}  // namespace
}  // namespace vialtrak::host::xlsx
