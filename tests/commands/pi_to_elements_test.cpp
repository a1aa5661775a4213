// "交点法转线元": the PI table on the sheet "交点法" against the reference road
// of support/pi_reference.hpp, checked back through the loader and the
// single-point command as a surveyor would stake it out.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "road_sheet.hpp"
#include "support/pi_reference.hpp"

namespace vialtrak::testing {
namespace {

namespace ref = pi_reference;

constexpr const char* kPiSheet = "交点法";
// Prefix that RecordingHost puts before the text of each message box; events are compared with it
// as whole strings.
constexpr const char* kApp = "msgbox[澄垣线控(砾川弧衡)]: ";

// Builds a reference from one column letter and a row number, e.g. Cell('H', 4) gives "H4"; a
// column past Z cannot be named this way.
std::string Cell(char column, std::size_t row) { return column + std::to_string(row); }

// The PI table typed into the sheet, with a profile, a chain break, the
// median and cross slopes on the curve-element sheet that must survive.
void PutPiTable(RecordingHost& host, const ref::Road& road, double startStation) {
  host.Put(kPiSheet, "U2", startStation);
  for (const pi_table::PiRow& row : road.rows) {
    const auto r = static_cast<std::size_t>(row.row);
    // Row 3 is the start point "QD" and each later row is "JD" with its count, so row 4 gives
    // "JD1"; the temporary string lives until Put returns.
    host.Put(kPiSheet, Cell('A', r), row.row == 3 ? "QD" : ("JD" + std::to_string(row.row - 3)).c_str());
    host.Put(kPiSheet, Cell('B', r), row.x);
    host.Put(kPiSheet, Cell('C', r), row.y);
    // Radius and transitions are written only when positive, so the start and end rows and any PI
    // without a curve leave D to F empty.
    if (row.radius > 0) host.Put(kPiSheet, Cell('D', r), row.radius);
    if (row.transitionIn > 0) host.Put(kPiSheet, Cell('E', r), row.transitionIn);
    if (row.transitionOut > 0) host.Put(kPiSheet, Cell('F', r), row.transitionOut);
  }
  // Only the first two columns of each row reach the sheet, I3:J5, with stations far beyond the
  // road on both sides.
  const double profile[3][3] = {{-1e6, 0, 0}, {0, 10, 1000}, {1e6, 0, 0}};
  for (int i = 0; i < 3; ++i) {
    host.Put(kCurveSheet, Cell('I', 3 + i), profile[i][0]);
    host.Put(kCurveSheet, Cell('J', 3 + i), profile[i][1]);
  }
  host.Put(kCurveSheet, "K4", 1000.0);
  // Values on the curve-element sheet that the conversion must leave alone; B9, B10, K4 and M3 are
  // checked again after it.
  for (auto [cell, value] : {std::pair{"B7", 0.0}, {"B8", 0.0}, {"B9", 0.75}, {"B10", 20.0}, {"L3", 0.0}, {"M3", -2.0}})
    host.Put(kCurveSheet, cell, value);
}

double DmsToDegrees(double dms) {
  const double a = std::fabs(dms);
  // The value is packed as degrees.minutesseconds; 45.3000 gives d = 45 and m = 30, so 45.5
  // degrees, and the 1e-9 keeps 29.99999 from flooring to 29.
  const double d = std::floor(a), m = std::floor((a - d) * 100 + 1e-9);
  // copysign restores the sign, so a left deflection such as -45 stays negative.
  return std::copysign(d + m / 60 + ((a - d) * 100 - m) * 100 / 3600, dms);
}

// The point that the loaded sheet gives at a station, on the centre line.
ref::Xy StakeOut(RecordingHost& host, double station) {
  // The same three cells are overwritten on each call, so stake-outs can follow one another on one
  // host.
  host.Put(kCurveSheet, "A13", station);
  host.Put(kCurveSheet, "A15", 0.0);
  host.Put(kCurveSheet, "A17", 0.0);
  Alignment alignment;
  const Point3 p = commands::CalcOnePoint(host, alignment);
  return {p.X, p.Y};
}

TEST(PiToElements, WritesExactElementsAndTheRoadPassesEveryTangentPoint) {
  const struct {
    const char* what;
    ref::Xy start;
    double azimuthDeg, station;
    std::vector<double> straights;
    std::vector<ref::Design> curves;
  } roads[] = {
      {"symmetric and unequal, right and left", {3000000, 500000}, 45.5, 1000, {120, 80, 60, 200},
       {{30, 500, 100, 100}, {-45, 400, 120, 60}, {70, 250, 0, 0}}},
      {"1 to 170 degrees, radii 30 m to 10 km", {2000, 1000}, 181, 0, {30, 200, 400, 50},
       {{170, 30, 20, 35}, {-1, 10000, 50, 80}, {90, 10000, 800, 800}}},
  };
  for (const auto& r : roads) {
    SCOPED_TRACE(r.what);
    // There is one straight more than curves, before each curve and after the last, as the
    // expected elements below assume.
    const ref::Road road = ref::MakeRoad(r.start, r.azimuthDeg, r.station, r.straights, r.curves);
    RecordingHost host;
    PutPiTable(host, road, r.station);
    commands::PiToElements(host);

    // B3 to B6, then the elements: lengths to 1e-9 m, curvatures exactly 1/R.
    EXPECT_EQ(NumberAt(host, kCurveSheet, "B3"), r.start.x);
    EXPECT_EQ(NumberAt(host, kCurveSheet, "B4"), r.start.y);
    EXPECT_EQ(NumberAt(host, kCurveSheet, "B5"), r.station);
    // 0.005 / 3600 degrees is 0.005 arcseconds; the 1e-12 absorbs floating-point error at that
    // bound.
    EXPECT_NEAR(DmsToDegrees(NumberAt(host, kCurveSheet, "B6")), r.azimuthDeg, 0.005 / 3600 + 1e-12);
    std::vector<std::array<double, 3>> expected;
    for (std::size_t i = 0; i < r.curves.size(); ++i) {
      const ref::Design& d = r.curves[i];
      // The curvature takes the deflection's sign: -45 degrees with R 400 gives -0.0025.
      const double k = std::copysign(1.0, d.deflectionDeg) / d.radius;
      expected.push_back({r.straights[i], 0, 0});
      // A transition element exists only for a positive length, so the PI {70, 250, 0, 0} gives
      // just its arc; the first road has 4 + 3 + 3 + 1 = 11 elements and the second 4 + 3 + 3 + 3
      // = 13.
      if (d.ls1 > 0) expected.push_back({d.ls1, 0, k});
      expected.push_back({road.expected[i].arc, k, k});
      if (d.ls2 > 0) expected.push_back({d.ls2, k, 0});
    }
    expected.push_back({r.straights.back(), 0, 0});
    ASSERT_EQ(host.events.back(), std::string(kApp) + "交点法转线元完成: " + std::to_string(r.curves.size()) +
                                      " 个交点, " + std::to_string(expected.size()) + " 个线元已写入曲线要素表");
    for (std::size_t i = 0; i < expected.size(); ++i) {
      SCOPED_TRACE("element " + std::to_string(i));
      EXPECT_NEAR(NumberAt(host, kCurveSheet, Cell('F', 3 + i)), expected[i][0], 1e-9);
      // G and H use EXPECT_EQ, not a tolerance: curvatures must be exactly 1/R or 0.
      EXPECT_EQ(NumberAt(host, kCurveSheet, Cell('G', 3 + i)), expected[i][1]);
      EXPECT_EQ(NumberAt(host, kCurveSheet, Cell('H', 3 + i)), expected[i][2]);
    }
    // The row below the last element must be empty, since an empty cell ends the table for the
    // loader.
    EXPECT_EQ(host.At(kCurveSheet, Cell('F', 3 + expected.size())), host::CellValue::Empty());
    for (auto [cell, value] : {std::pair{"B9", 0.75}, {"B10", 20.0}, {"K4", 1000.0}, {"M3", -2.0}})
      EXPECT_EQ(NumberAt(host, kCurveSheet, cell), value) << cell;

    // The curve values of every PI, to the millimetre the sheet shows.
    double previousHz = r.station;
    for (std::size_t i = 0; i < r.curves.size(); ++i) {
      SCOPED_TRACE("PI " + std::to_string(i + 1));
      const std::size_t row = 4 + i;
      const ref::Expected& e = road.expected[i];
      const double zh = road.zhStation[i];
      EXPECT_NEAR(DmsToDegrees(NumberAt(host, kPiSheet, Cell('G', row))), r.curves[i].deflectionDeg, 0.005 / 3600);
      // Eleven values fill H to R: PI station, both tangents, length, external, then the stations
      // ZH, end of the first transition, mid-curve, start of the second, HZ, and the straight
      // since the previous HZ.
      const double values[] = {zh + e.t1, e.t1, e.t2, e.length, e.external, zh, zh + r.curves[i].ls1,
                               zh + e.length / 2, zh + e.length - r.curves[i].ls2, zh + e.length, zh - previousHz};
      for (std::size_t v = 0; v < std::size(values); ++v)
        EXPECT_NEAR(NumberAt(host, kPiSheet, Cell(static_cast<char>('H' + v), row)), values[v], 0.0005) << v;
      // The first PI's straight is measured from the start station.
      previousHz = zh + e.length;
    }
    // The row after the last PI holds the end station in H and the last straight in R.
    const std::size_t endRow = 4 + r.curves.size();
    EXPECT_NEAR(NumberAt(host, kPiSheet, Cell('H', endRow)), road.endStation, 0.0005);
    EXPECT_NEAR(NumberAt(host, kPiSheet, Cell('R', endRow)), r.straights.back(), 0.0005);
    EXPECT_EQ(NumberAt(host, kPiSheet, "H3"), r.station);

    // Staked out from the sheet: ZH, HZ and the end point within 1 mm.
    for (std::size_t i = 0; i < r.curves.size(); ++i) {
      EXPECT_LT(ref::Distance(StakeOut(host, road.zhStation[i]), road.zh[i]), 0.001) << "ZH " << i + 1;
      EXPECT_LT(ref::Distance(StakeOut(host, road.zhStation[i] + road.expected[i].length), road.hz[i]), 0.001)
          << "HZ " << i + 1;
    }
    // The end is staked 1e-6 m short of the end station; the 1 mm bound absorbs that.
    EXPECT_LT(ref::Distance(StakeOut(host, road.endStation - 1e-6), road.end), 0.001) << "end";
  }
}

TEST(PiToElements, ARefusedTableLeavesBothSheetsAsTheyWere) {
  const ref::Road road = ref::MakeRoad({500, 500}, 30, 0, {100, 50, 100}, {{40, 200, 50, 50}, {-60, 150, 40, 30}});
  const struct {
    const char* what;
    const char* cell;
    const char* text;  // the cell's new content: a text, or nullptr for `number`, or "" to clear it
    double number;
    std::string message;
  } cases[] = {
      {"text for a number", "D4", "R200", 0, "单元格 D4 中的\"R200\"不是数字"},
      {"a missing coordinate", "C5", "", 0, "交点法: 第5行缺少坐标Y (C5)"},
      {"too few rows", "A5", "", 0, "交点法: 从第3行起至少要有三行"},
      {"overlapping curves", "D5", nullptr, 400, "交点法: 第4行和第5行的曲线重叠"},
      {"a text start station", "U2", "K1+000", 0, "单元格 U2 中的\"K1+000\"不是数字"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RecordingHost host;
    PutPiTable(host, road, 0);
    // A first run fills both sheets, so the snapshots hold results that a refused run must keep.
    commands::PiToElements(host);  // a first run fills both sheets
    // nullptr writes the number, an empty text clears the cell, and any other text is written as
    // it stands; clearing A5 leaves only rows 3 and 4, fewer than the three needed.
    if (!c.text)
      host.Put(kPiSheet, c.cell, c.number);
    else if (*c.text == 0)
      host.Sheet(kPiSheet).Range(c.cell).ClearContents();
    else
      host.Put(kPiSheet, c.cell, c.text);
    const auto curveBefore = Snapshot(host, kCurveSheet);
    const auto piBefore = Snapshot(host, kPiSheet);
    // Clearing the events leaves the refused run's message as the only event, with no completion
    // message beside it.
    host.events.clear();
    commands::PiToElements(host);
    ASSERT_EQ(host.events.size(), 1u);
    EXPECT_NE(host.events[0].find(c.message), std::string::npos) << host.events[0];
    EXPECT_EQ(Snapshot(host, kCurveSheet), curveBefore);
    EXPECT_EQ(Snapshot(host, kPiSheet), piBefore);
  }
}

TEST(PiToElements, AShorterTableClearsTheRowsOfTheLongerOneBelowIt) {
  RecordingHost host;
  // Two PIs with both transitions give 3 + 3 + 3 = 9 elements, F3 to F11.
  PutPiTable(host, ref::MakeRoad({0, 0}, 10, 0, {100, 50, 100}, {{40, 200, 50, 50}, {-60, 150, 40, 30}}), 0);
  commands::PiToElements(host);
  EXPECT_NE(host.At(kCurveSheet, "F11"), host::CellValue::Empty());
  // One PI less: the end point moves up a row.
  host.Sheet(kPiSheet).Range("A6:F6").ClearContents();
  host.Sheet(kPiSheet).Range("D5:F5").ClearContents();
  host.Put(kPiSheet, "A5", "ZD");
  commands::PiToElements(host);
  EXPECT_EQ(host.events.back(), std::string(kApp) + "交点法转线元完成: 1 个交点, 5 个线元已写入曲线要素表");
  EXPECT_NE(host.At(kCurveSheet, "F7"), host::CellValue::Empty());
  for (const char* cell : {"F8", "G8", "H8", "F11", "H11"})
    EXPECT_EQ(host.At(kCurveSheet, cell), host::CellValue::Empty()) << cell;
  // Row 6 on the PI sheet, no longer part of the table, loses the results of the longer run, while
  // row 5 gets the end row's values.
  for (const char* cell : {"G6", "H6", "R6", "M6"}) EXPECT_EQ(host.At(kPiSheet, cell), host::CellValue::Empty()) << cell;
  EXPECT_NE(host.At(kPiSheet, "H5"), host::CellValue::Empty());
  // The PI rows that remain keep their labels.
  EXPECT_EQ(TextAt(host, kPiSheet, "A4"), "JD1");
}

}  // namespace
}  // namespace vialtrak::testing
