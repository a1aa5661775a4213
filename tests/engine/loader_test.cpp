/*
 * Drives LoadAlignment over an in-memory cell source and checks the model it builds: profile rows
 * in I–K, cross slopes in L–N, elements in F–H, and single values in B3–B9. FakeSheet answers
 * emptiness through IsEmpty and values through Number, which also records each cell it is asked
 * for, so a test can prove a cell was never read. ExampleSheet returns a new copy for each test,
 * which then edits cells before loading. The tests cover how element stations, points and azimuths
 * chain, how a gap ends a table, and replacement on reload. They also check that a failed load
 * returns -1 and leaves the earlier model in place.
 */
#include "engine/loader.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <utility>

#include "engine/angles.hpp"
#include "engine/failure.hpp"
#include "engine/geometry.hpp"
#include "engine/station_search.hpp"

namespace vialtrak {
namespace {

// A sheet of cells by column letter and row; texts that are not numbers fail
// as the host's conversion does.
class FakeSheet : public CellSource {
 public:
  // Cell texts keyed by (column letter, row); a missing key and an empty text both count as empty.
  std::map<std::pair<char, int32_t>, std::string> cells;
  int reads = 0;

  // The address's first character is the column and the rest the row, so "F4" is stored under
  // ('F', 4).
  void Set(const std::string& address, const std::string& text) {
    cells[{address[0], std::stoi(address.substr(1))}] = text;
  }
  // True once Number has been asked for the cell, even if the conversion then threw.
  bool Read(char column, int32_t row) const { return readCells_.count({column, row}) > 0; }

  bool IsEmpty(char column, int32_t row) override {
    const auto it = cells.find({column, row});
    return it == cells.end() || it->second.empty();
  }
  double Number(char column, int32_t row) override {
    ++reads;
    readCells_.insert({{column, row}, true});
    const auto it = cells.find({column, row});
    // A blank cell read as a number gives 0 instead of failing.
    if (it == cells.end() || it->second.empty()) return 0;
    size_t used = 0;
    double value = 0;
    try {
      value = std::stod(it->second, &used);
    } catch (const std::exception&) {
      used = 0;
    }
    // Only text used up to its end is a number: "abc" leaves used at 0, "12x" stops after 2 of 3
    // characters, and both throw.
    if (used != it->second.size()) throw Failure("类型不匹配");
    return value;
  }

 private:
  std::map<std::pair<char, int32_t>, bool> readCells_;
};

// Three profile rows, two cross-slope rows, three elements (straight,
// clothoid, arc), start values and a chain break.
FakeSheet ExampleSheet() {
  // B3 and B4 are the start X and Y, B5 the start station, B6 the start azimuth, B7 and B8 the
  // chain break station and length, and B9 the median half-width, as the first test reads them
  // back.
  FakeSheet sheet;
  for (const auto& [address, text] : std::initializer_list<std::pair<const char*, const char*>>{
           {"I3", "0"},    {"J3", "100"},  {"K3", "999"},  {"I4", "500"},   {"J4", "110"}, {"K4", "8000"},
           {"I5", "1200"}, {"J5", "103"},  {"K5", "999"},  {"L3", "0"},     {"M3", "-2"},  {"N3", "-2"},
           {"L4", "800"},  {"M4", "-2"},   {"N4", "3"},    {"F3", "200"},   {"G3", "0"},   {"H3", "0"},
           {"F4", "100"},  {"G4", "0"},    {"H4", "0.002"}, {"F5", "300"},  {"G5", "0.002"}, {"H5", "0.002"},
           {"B3", "3000"}, {"B4", "5000"}, {"B5", "100"},  {"B6", "90.3"},  {"B7", "400"}, {"B8", "12.5"},
           {"B9", "0.75"}})
    sheet.Set(address, text);
  return sheet;
}

TEST(LoadAlignment, BuildsTheChainOfElements) {
  FakeSheet sheet = ExampleSheet();
  Alignment a;
  std::string why;
  ASSERT_EQ(LoadAlignment(a, sheet, &why), 0) << why;

  // Three profile rows give one vertical curve, and only the inner row's radius is used.
  ASSERT_EQ(a.VerticalCurves.size(), 1u);
  EXPECT_EQ(a.VerticalCurves[0].Radius, 8000);  // K4; K3 and K5 are not read
  EXPECT_FALSE(sheet.Read('K', 3));
  EXPECT_FALSE(sheet.Read('K', 5));
  ASSERT_EQ(a.CrossSlopes.size(), 2u);
  EXPECT_EQ(a.CrossSlopes[1].RightSlope, 3);

  ASSERT_EQ(a.Elements.size(), 3u);
  const Element& first = a.Elements[0];
  // B6 holds 90.3 but the element starts at 90.5, so the loader converts the sheet's angle before
  // storing it.
  EXPECT_EQ(first.StartAzimuth, 90.5);
  EXPECT_EQ(first.StartStation, 100);
  EXPECT_EQ(first.StartPoint.X, 3000);
  EXPECT_EQ(first.StartPoint.Y, 5000);
  EXPECT_EQ(first.StartPoint.Z, 0);
  EXPECT_EQ(first.EndStation, 300);
  for (size_t i = 0; i < a.Elements.size(); ++i) {
    const Element& e = a.Elements[i];
    // Compared exactly, so each stored end station is this very sum.
    EXPECT_EQ(e.EndStation, e.Length + e.StartStation);
    // Each stored end point must equal, bit for bit, what PointAtStation gives at the element's
    // end with -1 and 0.
    const Point3 end = PointAtStation(a, e, e.EndStation, -1, 0);
    EXPECT_EQ(e.EndPoint.X, end.X);
    EXPECT_EQ(e.EndPoint.Y, end.Y);
    EXPECT_EQ(e.EndPoint.Z, end.Z);
    if (i == 0) continue;
    const Element& before = a.Elements[i - 1];
    EXPECT_EQ(e.StartStation, before.EndStation);
    EXPECT_EQ(e.StartPoint.X, before.EndPoint.X);
    EXPECT_EQ(e.StartPoint.Y, before.EndPoint.Y);
    EXPECT_EQ(e.StartPoint.Z, before.EndPoint.Z);
    // Each start azimuth is exactly the previous element's end azimuth, computed from its start
    // azimuth, length and two curvatures.
    EXPECT_EQ(e.StartAzimuth,
              ElementEndAzimuth(before.StartAzimuth, before.Length, before.StartCurvature, before.EndCurvature));
  }
  EXPECT_EQ(a.Elements[1].StartStation, 300);  // B5 + F3
  EXPECT_NEAR(a.Elements[0].EndPoint.Z, 100 + 0.02 * -1, 1e-12);  // elevation at station -1

  EXPECT_EQ(a.ChainBreakStation, 400);
  EXPECT_EQ(a.ChainBreakLength, 12.5);
  EXPECT_EQ(a.MedianHalfWidth, 0.75);
  EXPECT_NE(station_search::ElementGrid(a), nullptr);  // searches of a loaded alignment bisect
}

TEST(LoadAlignment, ChainBreakZeroOrEmptyMeansNone) {
  // An empty cell and any text that converts to zero all mean no chain break, which is stored as
  // -1.
  for (const char* text : {"", "0", "0.0"}) {
    FakeSheet sheet = ExampleSheet();
    sheet.Set("B7", text);
    Alignment a;
    ASSERT_EQ(LoadAlignment(a, sheet), 0);
    EXPECT_EQ(a.ChainBreakStation, -1) << '"' << text << '"';
  }
}

TEST(LoadAlignment, AGapEndsATable) {
  FakeSheet sheet = ExampleSheet();
  // Emptying F5 ends the element table after two rows even though F6 still holds 50; emptying L3
  // leaves no cross-slope rows.
  sheet.Set("F5", "");
  sheet.Set("F6", "50");
  sheet.Set("L3", "");
  Alignment a;
  ASSERT_EQ(LoadAlignment(a, sheet), 0);
  EXPECT_EQ(a.Elements.size(), 2u);
  EXPECT_TRUE(a.CrossSlopes.empty());
  EXPECT_FALSE(sheet.Read('F', 6));
}

TEST(LoadAlignment, EmptyElementColumnGivesAnEmptyTable) {
  FakeSheet sheet = ExampleSheet();
  sheet.Set("F3", "");
  Alignment a;
  ASSERT_EQ(LoadAlignment(a, sheet), 0);
  EXPECT_TRUE(a.Elements.empty());
  // FindElement takes the station by reference and answers -1 on an empty table.
  double station = 150;
  EXPECT_EQ(FindElement(a, station), -1);
}

TEST(LoadAlignment, TablesAreReplacedByExactlyTheRowsFound) {
  FakeSheet sheet = ExampleSheet();
  Alignment a;
  ASSERT_EQ(LoadAlignment(a, sheet), 0);
  sheet.Set("L3", "");
  sheet.Set("F4", "");
  // A fourth profile row makes row 5 an inner row. Its K5 radius, now 3000, is read, and rows 3–6
  // give two curves.
  sheet.Set("I6", "1500");
  sheet.Set("J6", "100");
  sheet.Set("K5", "3000");
  // Reloading into the same model replaces each table with exactly what the sheet now holds.
  ASSERT_EQ(LoadAlignment(a, sheet), 0);
  EXPECT_TRUE(a.CrossSlopes.empty());
  EXPECT_EQ(a.Elements.size(), 1u);
  ASSERT_EQ(a.VerticalCurves.size(), 2u);
  EXPECT_EQ(a.VerticalCurves[1].Radius, 3000);
}

TEST(LoadAlignment, FailuresReturnMinusOneWithADescription) {
  // Each case edits one cell of the example sheet. The default empty says is found in any
  // description.
  const struct {
    const char* address;
    const char* text;
    const char* reason;
    const char* says = "";  // part of the description, where it is fixed
  } cases[] = {
      {"I5", "", "only two profile rows"},
      {"J4", "abc", "a profile elevation that is not a number"},
      {"I4", "0", "two profile rows with the same station"},
      {"F4", "0", "a clothoid of length 0"},
      {"F4", "-80", "a negative element length", "F4 的线元长度不能为负数"},
      {"F3", "-1e-9", "a straight of negative length", "F3 的线元长度不能为负数"},
      {"B6", "north", "a start azimuth that is not a number"},
      {"N4", "#N/A", "a cross slope that is not a number"},
      {"B5", "1e308", "an end station that overflows"},
      {"B9", "?", "a median half-width that is not a number"},
  };
  for (const auto& c : cases) {
    FakeSheet sheet = ExampleSheet();
    sheet.Set(c.address, c.text);
    // 1e308 alone is finite, but with F3 also 1e308 the first end station, 1e308 + 1e308,
    // overflows to infinity.
    if (std::string(c.address) == "B5") sheet.Set("F3", "1e308");
    Alignment a;
    std::string why;
    EXPECT_EQ(LoadAlignment(a, sheet, &why), -1) << c.reason;
    EXPECT_FALSE(why.empty()) << c.reason;
    EXPECT_NE(why.find(c.says), std::string::npos) << c.reason << ": " << why;
    // The description pointer is optional; the result is -1 either way.
    EXPECT_EQ(LoadAlignment(a, sheet), -1) << c.reason;  // without a place for the description
  }
}

TEST(LoadAlignment, AFailedLoadKeepsTheLastGoodModel) {
  FakeSheet sheet = ExampleSheet();
  Alignment a;
  ASSERT_EQ(LoadAlignment(a, sheet), 0);
  const size_t elements = a.Elements.size();
  const double endX = a.Elements.back().EndPoint.X;
  // The empty L3 alone would clear the cross slopes. After the failure at H5 the model still has
  // both rows, so a failed load leaves the tables as they were.
  sheet.Set("L3", "");
  sheet.Set("H5", "x");
  ASSERT_EQ(LoadAlignment(a, sheet), -1);
  EXPECT_EQ(a.Elements.size(), elements);
  EXPECT_EQ(a.Elements.back().EndPoint.X, endX);
  EXPECT_EQ(a.CrossSlopes.size(), 2u);
}

}  // namespace
}  // namespace vialtrak
