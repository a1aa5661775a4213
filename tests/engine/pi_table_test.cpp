// The PI table against a computation of its own (support/pi_reference.hpp):
// the curve values by the textbook formulas on the integrated clothoid, and
// the written elements walked from the start point, which must pass through
// every tangent point the PIs define.
#include "engine/pi_table.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/failure.hpp"
#include "support/pi_reference.hpp"

namespace vialtrak::pi_table {
namespace {

using namespace testing::pi_reference;

// Converts the road's PI rows and checks each curve against the values MakeRoad computed. It then
// walks the written elements from the first row's point to each tangent point and to the end,
// within tolerance.
void ExpectRoad(const Road& road, double startStation, double tolerance) {
  const PiConversion c = ConvertPiTable(road.rows, startStation);
  ASSERT_EQ(c.curves.size(), road.expected.size());
  // The conversion gives its start azimuth in degrees, and multiplied by kDeg it must equal the
  // road's azimuth in radians.
  EXPECT_NEAR(c.startAzimuth * kDeg, road.startAzimuth, 1e-12);
  for (std::size_t i = 0; i < c.curves.size(); ++i) {
    SCOPED_TRACE("PI " + std::to_string(i + 1));
    const PiCurve& got = c.curves[i];
    const Expected& e = road.expected[i];
    // Row 0 is the start point, so curve i belongs to PI row i + 1.
    const PiRow& pi = road.rows[i + 1];
    EXPECT_NEAR(got.deflection, road.deflectionDeg[i], 1e-10);
    EXPECT_NEAR(got.tangentIn, e.t1, 1e-7);
    EXPECT_NEAR(got.tangentOut, e.t2, 1e-7);
    EXPECT_NEAR(got.arcLength, e.arc, 1e-7);
    EXPECT_NEAR(got.curveLength, e.length, 1e-7);
    EXPECT_NEAR(got.external, e.external, 1e-7);
    EXPECT_NEAR(got.zh, road.zhStation[i], 1e-7);
    // ZH, HY, YH and HZ follow in order, spaced by the in-transition, the arc and the
    // out-transition. QZ is the middle of the whole curve, and the PI station lies t1 past ZH.
    EXPECT_NEAR(got.hy - got.zh, pi.transitionIn, 1e-9);
    EXPECT_NEAR(got.yh - got.hy, e.arc, 1e-7);
    EXPECT_NEAR(got.hz - got.yh, pi.transitionOut, 1e-9);
    EXPECT_NEAR(got.qz, got.zh + e.length / 2, 1e-7);
    EXPECT_NEAR(got.piStation, got.zh + e.t1, 1e-7);
    // The written road passes through both tangent points.
    EXPECT_LT(Distance(Walk(c.elements, {road.rows[0].x, road.rows[0].y}, road.startAzimuth, got.zh - startStation),
                       road.zh[i]),
              tolerance);
    // Walk measures from the start point, so each station is taken less the start station.
    EXPECT_LT(Distance(Walk(c.elements, {road.rows[0].x, road.rows[0].y}, road.startAzimuth, got.hz - startStation),
                       road.hz[i]),
              tolerance);
  }
  EXPECT_NEAR(c.endStation, road.endStation, 1e-7);
  EXPECT_LT(Distance(Walk(c.elements, {road.rows[0].x, road.rows[0].y}, road.startAzimuth, c.endStation - startStation),
                     road.end),
            tolerance);
  // Each written element has positive length, and each curvature is exactly 0 or plus or minus 1/R
  // of some row.
  for (const LineElement& e : c.elements) {
    EXPECT_GT(e.length, 0);
    for (double k : {e.startCurvature, e.endCurvature}) {
      bool exact = k == 0;
      for (const PiRow& row : road.rows) exact = exact || k == 1 / row.radius || k == -1 / row.radius;
      EXPECT_TRUE(exact) << k;
    }
  }
}

TEST(PiTable, GivesTheTextbookCurvesAndARoadThroughEveryTangentPoint) {
  const struct {
    const char* what;
    double azimuthDeg;
    std::vector<double> straights;
    std::vector<Design> curves;
  } roads[] = {
      {"symmetric, right and left", 45.5, {120, 80, 200}, {{30, 500, 100, 100}, {-45, 400, 80, 80}}},
      {"unequal transitions", 300.25, {50, 60, 70}, {{60, 300, 120, 60}, {-20, 1000, 0, 150}}},
      {"no transitions, 1 and 170 degrees", 0, {10, 300, 40}, {{1, 10000, 0, 0}, {-170, 30, 0, 0}}},
      {"sharp turns with transitions", 359.9, {25, 500, 30, 90},
       {{170, 30, 20, 35}, {-1, 10000, 50, 80}, {90, 10000, 800, 800}}},
      {"reverse curves touching", 200, {100, 0, 100}, {{-25, 250, 70, 70}, {25, 250, 70, 70}}},
  };
  for (const auto& r : roads) {
    SCOPED_TRACE(r.what);
    // Each design gives the signed deflection in degrees, the radius and the two transition
    // lengths. straights lists the straight before each curve and after the last.
    ExpectRoad(MakeRoad({3000000, 500000}, r.azimuthDeg, 1000, r.straights, r.curves), 1000, 1e-6);
  }
}

TEST(PiTable, LeavesOutElementsOfZeroLengthAndSignsTheCurvatureByTheTurn) {
  // Straight, transition, arc, transition; then an arc alone; no last straight.
  const Road road = MakeRoad({0, 0}, 90, 0, {100, 0, 0}, {{40, 200, 50, 50}, {-30, 100, 0, 0}});
  // The 100 m straight, then the right turn's in-transition, arc and out-transition, then the left
  // turn's bare arc; zero-length straights are left out.
  const PiConversion c = ConvertPiTable(road.rows, 0);
  ASSERT_EQ(c.elements.size(), 5u);
  EXPECT_EQ(c.elements[0].startCurvature, 0);
  EXPECT_NEAR(c.elements[0].length, 100, 1e-9);
  // A positive deflection gives positive curvature, ramping from 0 to 1/200 and back to 0 after
  // the arc.
  EXPECT_EQ(c.elements[1].endCurvature, 1.0 / 200);
  EXPECT_EQ(c.elements[2].startCurvature, 1.0 / 200);
  EXPECT_EQ(c.elements[3].startCurvature, 1.0 / 200);
  EXPECT_EQ(c.elements[3].endCurvature, 0);
  EXPECT_EQ(c.elements[4].startCurvature, -1.0 / 100);
  EXPECT_EQ(c.elements[4].endCurvature, -1.0 / 100);
  // A bare arc of radius 100 turning 30 degrees is 100 × 30 × kDeg ≈ 52.36 m long.
  EXPECT_NEAR(c.elements[4].length, 100 * 30 * kDeg, 1e-9);
}

TEST(PiTable, TakesAStraightOfLessThanAMillimetreBelowZeroAsCurvesThatTouch) {
  Road road = MakeRoad({500, 500}, 10, 0, {100, 0, 100}, {{30, 300, 60, 60}, {-30, 300, 60, 60}});
  // The second PI read off a drawing 0.6 mm closer to the first.
  const double a = (10 + 30) * kDeg;
  // Moves the second PI 0.6 mm back along azimuth 10 + 30 degrees, the tangent between the curves,
  // so the straight between them comes out near -0.6 mm.
  road.rows[2].x -= 0.0006 * std::cos(a);
  road.rows[2].y -= 0.0006 * std::sin(a);
  const PiConversion c = ConvertPiTable(road.rows, 0);
  // That straight becomes exactly 0. This leaves the first straight, three elements per curve and
  // the last straight: eight in all.
  EXPECT_EQ(c.curves[1].straightBefore, 0);
  EXPECT_EQ(c.elements.size(), 8u);  // no straight between the curves
  EXPECT_NEAR(c.curves[1].zh, c.curves[0].hz, 1e-12);
  // The reference tangent point becomes the first curve's HZ, which the walk must reach within 1
  // mm.
  road.zh[1] = road.hz[0];
  EXPECT_LT(Distance(Walk(c.elements, {500, 500}, road.startAzimuth, c.curves[1].zh), road.zh[1]), 0.001);
}

TEST(PiTable, RefusesATableThatIsNoRoadNamingTheRowAndTheReason) {
  const Road good = MakeRoad({0, 0}, 30, 0, {100, 50, 100}, {{40, 200, 50, 50}, {-60, 150, 40, 30}});
  // Copies the good rows and applies one edit, so each case differs from a valid table in one
  // respect.
  const auto changed = [&](auto change) {
    std::vector<PiRow> rows = good.rows;
    change(rows);
    return rows;
  };
  // Every listed fragment must appear in the message. Rows are numbered from 3, so r[1] is named
  // as row 4.
  const struct {
    const char* what;
    std::vector<PiRow> rows;
    std::vector<std::string> texts;
  } cases[] = {
      {"two rows", {good.rows[0], good.rows[3]}, {"至少要有三行"}},
      {"equal points", changed([](auto& r) { r[2].x = r[1].x, r[2].y = r[1].y; }), {"第4行和第5行", "坐标相同"}},
      {"no radius", changed([](auto& r) { r[1].radius = 0; }), {"第4行", "半径R必须大于0"}},
      {"negative transition", changed([](auto& r) { r[2].transitionOut = -1; }), {"第5行", "不能为负数"}},
      {"radius on the end point", changed([](auto& r) { r[3].radius = 300; }), {"第6行是终点", "漏填了终点"}},
      {"no turn", {{3, 0, 0}, {4, 100, 0, 50}, {5, 200, 0, 50}, {6, 300, 100}}, {"第4行", "转角为0"}},
      {"turning back", {{3, 0, 0}, {4, 100, 0, 50}, {5, 50, 0}}, {"第4行", "180度"}},
      {"transitions too long", changed([](auto& r) { r[1].transitionIn = 200, r[1].transitionOut = 200; }),
       {"第4行", "缓和曲线过长"}},
      {"curves overlap", changed([](auto& r) { r[2].radius = 400; }), {"第4行和第5行", "曲线重叠"}},
      {"overlap with the start", changed([](auto& r) { r[1].radius = 800; }), {"第3行和第4行", "曲线重叠"}},
  };
  // For the overlap with the start, radius 800 turning 40 degrees needs a tangent of at least 800
  // × tan 20° ≈ 291 m. The start point is only about 198 m from that PI.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      ConvertPiTable(c.rows, 0);
      // Reaching here means no Failure was thrown.
      ADD_FAILURE() << "not refused";
    } catch (const Failure& failure) {
      for (const std::string& text : c.texts) EXPECT_NE(std::string(failure.what()).find(text), std::string::npos) << failure.what();
    }
  }
}

}  // namespace
}  // namespace vialtrak::pi_table
