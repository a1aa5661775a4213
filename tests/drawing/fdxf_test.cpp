/*
 * Checks the DXF writer by writing small drawings into a scratch folder and comparing the file's
 * lines with the exact group-code and value lines expected. Each drawing is opened with Begin_Dxf,
 * filled with entity calls and closed with End_Dxf, and DxfEntityLines checks the fixed header and
 * end before returning only the entity lines. The failure paths are covered as well: a Begin_Dxf
 * that cannot open or is called while a drawing is open, Abandon and the destructor deleting an
 * unfinished file, and non-finite numbers, missing files and failed writes throwing Failure.
 */
#include "drawing/fdxf.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "drawing/dxf_reading.hpp"
#include "engine/failure.hpp"

namespace vialtrak::drawing {
namespace {

namespace fs = std::filesystem;
using testing::DxfEntityLines;
using testing::DxfLines;
using testing::FileBytes;

// Each test gets its own folder, named after the suite and the test, which is deleted with its
// contents when the test ends.
class FdxfTest : public ::testing::Test {
 protected:
  std::string PathOf(const std::string& name) const { return folder_.File(name); }
  // The complete file of a drawing with no entities: the 68 fixed header lines followed by the 4
  // end lines.
  static std::vector<std::string> HeaderAndEnd() {
    std::vector<std::string> lines = testing::DxfHeaderLines();
    lines.insert(lines.end(), testing::DxfEndLines().begin(), testing::DxfEndLines().end());
    return lines;
  }

  testing::ScratchFolder folder_;
};

TEST_F(FdxfTest, EmptyDrawingIsHeaderAndEnd) {
  const auto path = PathOf("empty.dxf");
  Fdxf dxf;
  ASSERT_EQ(dxf.Begin_Dxf(path), 0);
  EXPECT_TRUE(dxf.IsOpen());
  EXPECT_EQ(dxf.End_Dxf(), 0);
  EXPECT_FALSE(dxf.IsOpen());

  // No entity was written, so nothing may appear between the header and the end.
  EXPECT_EQ(DxfLines(path), HeaderAndEnd());
  // The empty value of group 4 sits between " 4 " and " 0 ".
  EXPECT_NE(FileBytes(path).find(" 4 \r\n\r\n 0 \r\nENDTAB\r\n"), std::string::npos);
}

TEST_F(FdxfTest, PolylineWithOneVertex) {
  const auto path = PathOf("pline.dxf");
  Fdxf dxf;
  ASSERT_EQ(dxf.Begin_Dxf(path), 0);
  dxf.Pline_Start(1, 1);
  dxf.Pline_Continue(500, 2.5);
  dxf.Pline_End();
  dxf.End_Dxf();
  // Pline_Start(width, colour) writes the width to both groups 40 and 41 and the colour to 62,
  // with group 66 always 1; each vertex takes 8 lines and SEQEND takes 4, so 12 + 8 + 4 = 24
  // lines.
  const std::vector<std::string> expected = {
      " 0 ", "POLYLINE", " 8 ", "0", " 62 ", " 1 ",   " 66 ", " 1 ",   " 40 ", " 1 ",    " 41 ", " 1 ",
      " 0 ", "VERTEX",   " 8 ", "0", " 10 ", " 500 ", " 20 ", " 2.5 ", " 0 ",  "SEQEND", " 8 ",  "0"};
  EXPECT_EQ(DxfEntityLines(path), expected);
}

TEST_F(FdxfTest, PolylineWithoutVerticesGoesStraightToSeqend) {
  const auto path = PathOf("bare.dxf");
  Fdxf dxf;
  ASSERT_EQ(dxf.Begin_Dxf(path), 0);
  dxf.Pline_Start(0, 3);
  dxf.Pline_End();
  dxf.End_Dxf();
  // With no vertex the POLYLINE's 12 lines run straight into SEQEND's 4, 16 lines in all.
  const std::vector<std::string> expected = {" 0 ",  "POLYLINE", " 8 ",  "0",   " 62 ", " 3 ",
                                             " 66 ", " 1 ",      " 40 ", " 0 ", " 41 ", " 0 ",
                                             " 0 ",  "SEQEND",   " 8 ",  "0"};
  EXPECT_EQ(DxfEntityLines(path), expected);
}

TEST_F(FdxfTest, EveryEntityKindWithItsNameLayerAndGroups) {
  const auto path = PathOf("entities.dxf");
  Fdxf dxf;
  ASSERT_EQ(dxf.Begin_Dxf(path), 0);
  dxf.DrawPoint(1, -2, 0.25, 7);
  dxf.Drawline(10, 20, 0, 30.5, -40, 0, 0);
  dxf.DrawText(100, 200, 0, 3, 270, "1010", 0);
  dxf.DrawCircle(5, 6, 0, 12.5, 2);
  dxf.DrawArc(5, 6, 0, 12.5, 30, 180, -1);
  dxf.End_Dxf();
  // Argument order, read from the expected groups: DrawPoint(x, y, z, colour), Drawline(x1, y1,
  // z1, x2, y2, z2, colour), DrawText(x, y, z, height, rotation, text, colour), DrawCircle(x, y,
  // z, radius, colour), DrawArc(x, y, z, radius, start, end, colour).
  const std::vector<std::string> expected = {
      // Point, with a capital P, on layer 0
      " 0 ", "Point", " 8 ", "0", " 62 ", " 7 ", " 10 ", " 1 ", " 20 ", "-2 ", " 30 ", " .25 ",
      // LINE on layer a
      " 0 ", "LINE", " 8 ", "a", " 62 ", " 0 ", " 10 ", " 10 ", " 20 ", " 20 ", " 30 ", " 0 ", " 11 ",
      " 30.5 ", " 21 ", "-40 ", " 31 ", " 0 ",
      // TEXT: the text between the height and the rotation
      " 0 ", "TEXT", " 8 ", "0", " 62 ", " 0 ", " 10 ", " 100 ", " 20 ", " 200 ", " 30 ", " 0 ", " 40 ",
      " 3 ", " 1 ", "1010", " 50 ", " 270 ",
      // circle and arc in small letters
      " 0 ", "circle", " 8 ", "0", " 62 ", " 2 ", " 10 ", " 5 ", " 20 ", " 6 ", " 30 ", " 0 ", " 40 ",
      " 12.5 ",  //
      " 0 ", "arc", " 8 ", "0", " 62 ", "-1 ", " 10 ", " 5 ", " 20 ", " 6 ", " 30 ", " 0 ", " 40 ", " 12.5 ",
      " 50 ", " 30 ", " 51 ", " 180 "};
  EXPECT_EQ(DxfEntityLines(path), expected);
}

TEST_F(FdxfTest, RealLinesInTheGeneralNumberFormat) {
  struct Case {
    double value;
    const char* line;
  };
  // A real number gets a space where its sign would be, drops the zero before the point, keeps 15
  // significant digits and ends with a space; below 0.0001 or from 1e15 up it takes an E form with
  // a sign and at least two exponent digits, and -0.0 is written as " 0 ".
  const Case cases[] = {
      {2.5, " 2.5 "},
      {300, " 300 "},
      {-12.5, "-12.5 "},
      {0.5, " .5 "},
      {-0.5, "-.5 "},
      {0, " 0 "},
      {-0.0, " 0 "},
      {-1, "-1 "},
      {1.0 / 3, " .333333333333333 "},
      {2.0 / 3, " .666666666666667 "},
      {0.0001, " .0001 "},
      {0.00001, " 1E-05 "},
      {-0.000012345, "-1.2345E-05 "},
      {3456789.1234, " 3456789.1234 "},
      {999999999999999, " 999999999999999 "},
      {1e15, " 1E+15 "},
      {1.5e15, " 1.5E+15 "},
      {1e100, " 1E+100 "},
      {0.1 + 0.2, " .3 "},
  };
  const auto path = PathOf("numbers.dxf");
  Fdxf dxf;
  ASSERT_EQ(dxf.Begin_Dxf(path), 0);
  for (const auto& c : cases) dxf.Pline_Continue(c.value, 0);
  dxf.End_Dxf();
  const auto lines = DxfEntityLines(path);
  ASSERT_EQ(lines.size(), std::size(cases) * 8);
  for (std::size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(lines[i * 8 + 5], cases[i].line) << "value " << cases[i].value;
}

TEST_F(FdxfTest, IntegerLinesKeepTheirSign) {
  const auto path = PathOf("integers.dxf");
  Fdxf dxf;
  ASSERT_EQ(dxf.Begin_Dxf(path), 0);
  // No Pline_End follows, so only the 12 POLYLINE lines appear: the colour at index 5 and the two
  // widths at 9 and 11, with the extremes of int32 written unchanged.
  dxf.Pline_Start(-2147483647 - 1, 2147483647);
  dxf.End_Dxf();
  const auto lines = DxfEntityLines(path);
  ASSERT_EQ(lines.size(), 12u);
  EXPECT_EQ(lines[5], " 2147483647 ");
  EXPECT_EQ(lines[9], "-2147483648 ");
  EXPECT_EQ(lines[11], "-2147483648 ");
}

TEST_F(FdxfTest, TextIsWrittenInGbkOnOneLine) {
  const auto path = PathOf("text.dxf");
  Fdxf dxf;
  ASSERT_EQ(dxf.Begin_Dxf(path), 0);
  dxf.DrawText(0, 0, 0, 3, 0, "桩号K1+000", 0);
  dxf.DrawText(0, 0, 0, 3, 0, "a\r\nb\nc", 0);  // a break would end the value early
  dxf.DrawText(0, 0, 0, 3, 0, "", 0);
  dxf.End_Dxf();
  const auto lines = DxfEntityLines(path);
  // A TEXT entity takes 18 lines: the text value is at index 15 and the rotation at 17.
  ASSERT_EQ(lines.size(), 3 * 18u);
  EXPECT_EQ(lines[15], "\xD7\xAE\xBA\xC5K1+000");
  // Every CR and every LF becomes a space, so CR LF becomes two spaces and the value stays on a
  // single line.
  EXPECT_EQ(lines[18 + 15], "a  b c");
  // Empty text gives an empty value line, and the rotation is still written after it.
  EXPECT_EQ(lines[36 + 15], "");
  EXPECT_EQ(lines[36 + 17], " 0 ");
}

TEST_F(FdxfTest, BeginFailsWithoutLeavingAFile) {
  const auto missing = PathOf("no-such-folder/route.dxf");
  Fdxf dxf;
  EXPECT_EQ(dxf.Begin_Dxf(missing), 1);
  EXPECT_FALSE(dxf.IsOpen());
  EXPECT_FALSE(fs::exists(missing));
  EXPECT_EQ(dxf.Begin_Dxf(""), 1);
  // Opening a path that names a folder fails, and the folder and its contents are left in place.
  EXPECT_EQ(dxf.Begin_Dxf(folder_.Path().string()), 1);  // a folder, not a file
  EXPECT_TRUE(fs::is_directory(folder_.Path()));
  // The callers skip the rest; End_Dxf on a closed writer changes nothing.
  EXPECT_EQ(dxf.End_Dxf(), 0);
}

TEST_F(FdxfTest, BeginReplacesAnExistingFile) {
  const auto path = PathOf("old.dxf");
  // 100000 bytes of old content that must not survive: the result must be exactly the empty
  // drawing.
  std::ofstream(path) << std::string(100000, 'x');
  Fdxf dxf;
  ASSERT_EQ(dxf.Begin_Dxf(path), 0);
  dxf.End_Dxf();
  EXPECT_EQ(DxfLines(path), HeaderAndEnd());
}

TEST_F(FdxfTest, SecondBeginWhileADrawingIsOpenFailsAndSparesIt) {
  const auto first = PathOf("first.dxf");
  const auto second = PathOf("second.dxf");
  Fdxf dxf;
  ASSERT_EQ(dxf.Begin_Dxf(first), 0);
  dxf.Pline_Start(1, 1);
  // A Begin_Dxf on the file that is already open also fails, and it neither truncates nor reopens
  // that file.
  EXPECT_EQ(dxf.Begin_Dxf(second), 1);
  EXPECT_EQ(dxf.Begin_Dxf(first), 1);
  EXPECT_FALSE(fs::exists(second));
  dxf.Pline_End();
  dxf.End_Dxf();
  // The first drawing is whole: 12 POLYLINE lines and 4 SEQEND lines.
  EXPECT_EQ(DxfEntityLines(first).size(), 16u);
}

TEST_F(FdxfTest, AbandonAndDestructorRemoveAnUnfinishedFile) {
  const auto path = PathOf("unfinished.dxf");
  {
    Fdxf dxf;
    ASSERT_EQ(dxf.Begin_Dxf(path), 0);
    dxf.Pline_Start(1, 1);
    dxf.Abandon();
    EXPECT_FALSE(dxf.IsOpen());
    EXPECT_FALSE(fs::exists(path));
    dxf.Abandon();  // nothing open: nothing happens
    // The writer is usable again after an abandoned drawing.
    ASSERT_EQ(dxf.Begin_Dxf(path), 0);
    dxf.Pline_Start(1, 1);
  }
  // The writer went out of scope with the second drawing still open, so its destructor deleted the
  // file.
  EXPECT_FALSE(fs::exists(path));
}

TEST_F(FdxfTest, EntitiesNeedAnOpenFile) {
  Fdxf dxf;
  EXPECT_THROW(dxf.Pline_Start(1, 1), Failure);
  EXPECT_THROW(dxf.DrawText(0, 0, 0, 3, 0, "1", 0), Failure);
}

TEST_F(FdxfTest, ANonFiniteNumberFailsAndNeverReachesTheFile) {
  const auto path = PathOf("nan.dxf");
  Fdxf dxf;
  ASSERT_EQ(dxf.Begin_Dxf(path), 0);
  EXPECT_THROW(dxf.Pline_Continue(std::numeric_limits<double>::quiet_NaN(), 0), Failure);
  EXPECT_THROW(dxf.Drawline(0, 0, 0, std::numeric_limits<double>::infinity(), 0, 0, 0), Failure);
  dxf.Abandon();
  // After the throws the drawing is still open, and Abandon deletes it.
  EXPECT_FALSE(fs::exists(path));
}

// A device that is always full: every write that reaches it fails.
TEST_F(FdxfTest, AFailedWriteIsAFailureNeverASuccess) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  {
    Fdxf dxf;
    ASSERT_EQ(dxf.Begin_Dxf("/dev/full"), 0);  // the header still fits in the stream's buffer
    // The buffered header is only written when End_Dxf flushes; that write fails and throws, and
    // the writer is closed anyway.
    EXPECT_THROW(dxf.End_Dxf(), Failure);
    EXPECT_FALSE(dxf.IsOpen());
  }
  {
    Fdxf dxf;
    ASSERT_EQ(dxf.Begin_Dxf("/dev/full"), 0);
    // 100000 vertices are far more than the buffer holds, so a write fails in the middle of the
    // drawing and the entity call throws.
    EXPECT_THROW(for (int i = 0; i < 100000; ++i) dxf.Pline_Continue(i, i), Failure);
    EXPECT_FALSE(dxf.IsOpen());
  }
  EXPECT_TRUE(fs::exists("/dev/full"));  // never removed: not a regular file
}

TEST_F(FdxfTest, ALargeDrawingArrivesWhole) {
  const auto path = PathOf("large.dxf");
  constexpr int kVertices = 60000;  // several pieces of buffered output
  Fdxf dxf;
  ASSERT_EQ(dxf.Begin_Dxf(path), 0);
  dxf.Pline_Start(1, 1);
  for (int i = 0; i < kVertices; ++i) dxf.Pline_Continue(i + 0.5, -i);
  dxf.Pline_End();
  dxf.End_Dxf();
  const auto lines = DxfEntityLines(path);
  // 12 POLYLINE lines, 8 per vertex and 4 for SEQEND; vertex i has x at 12 + 8i + 5 and y at 12 +
  // 8i + 7, so for i = 12345 they are 12345.5 and -12345.
  ASSERT_EQ(lines.size(), 12u + 8u * kVertices + 4u);
  EXPECT_EQ(lines[12 + 8 * 12345 + 5], " 12345.5 ");
  EXPECT_EQ(lines[12 + 8 * 12345 + 7], "-12345 ");
  EXPECT_EQ(lines[12 + 8 * (kVertices - 1) + 5], " 59999.5 ");
}

}  // namespace
}  // namespace vialtrak::drawing
