/*
 * Exercises the profile functions on hand-built alignments. MakeVerticalCurve derives grades and
 * tangent points from three rows and a radius, and DesignElevation and FindVerticalCurve read
 * along a chain of curves. CrossSlopeAt and FindCrossSlopeRow interpolate the cross-slope table
 * per side, and LinearInterpolate and SlopeRise are checked alone. Division by zero or overflow
 * throws ArithmeticFailure, and stations past the last profile row give -1.
 */
#include "engine/profile.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "engine/failure.hpp"

namespace vialtrak {
namespace {

Alignment CrestProfile() {
  Alignment a;
  a.VerticalCurves.push_back(MakeVerticalCurve(0, 0, 100, 2, 200, 0, 1000));
  return a;
}

Alignment CrestThenSag() {
  Alignment a;
  a.VerticalCurves.push_back(MakeVerticalCurve(0, 0, 100, 2, 200, 0, 1000));
  a.VerticalCurves.push_back(MakeVerticalCurve(100, 2, 200, 0, 300, 3, 2000));
  return a;
}

TEST(MakeVerticalCurve, DerivesGradesAndTangentPoints) {
  const VerticalCurve c = MakeVerticalCurve(0, 0, 100, 2, 200, 0, 1000);
  EXPECT_DOUBLE_EQ(c.GradeIn, 0.02);
  EXPECT_DOUBLE_EQ(c.GradeOut, -0.02);
  EXPECT_DOUBLE_EQ(c.GradeChange, -0.04);
  // The tangent is R × grade change / 2 = 1000 × 0.04 / 2 = 20, so the curve runs from 80 to 120
  // and begins 20 × 0.02 below the PI's 2.
  EXPECT_DOUBLE_EQ(c.BeginStation, 80);
  EXPECT_DOUBLE_EQ(c.EndStation, 120);
  EXPECT_DOUBLE_EQ(c.BeginElevation, 1.6);
  EXPECT_EQ(c.Radius, 1000);
  EXPECT_EQ(c.Station1, 0);
  EXPECT_EQ(c.Elevation2, 2);
  EXPECT_EQ(c.Station3, 200);
}

TEST(MakeVerticalCurve, EqualStationsDivideByZero) {
  EXPECT_THROW(MakeVerticalCurve(100, 1, 100, 1, 200, 0, 1000), ArithmeticFailure);  // even 0 / 0
  EXPECT_THROW(MakeVerticalCurve(0, 0, 100, 2, 100, 0, 1000), ArithmeticFailure);
  EXPECT_THROW(MakeVerticalCurve(0, 0, 1e-300, 1e300, 200, 0, 1000), ArithmeticFailure);  // overflow
}

TEST(DesignElevation, CrestWithGradeLinesExtended) {
  const Alignment a = CrestProfile();
  const struct {
    double station, elevation;
  } cases[] = {{100, 1.8}, {50, 1.0}, {150, 1.0}, {200, 0}, {-10, -0.2}, {-1, -0.02},
               {80, 1.6},  {120, 1.6}, {90, 1.75}};
  // At 100 the curve lies 20² / 2000 = 0.2 below the grade point, giving 1.8. At 90 it is 1.6 +
  // 0.2 − 0.05 = 1.75, and before station 0 the first grade line extends.
  for (const auto& c : cases) EXPECT_NEAR(DesignElevation(a, c.station, 0), c.elevation, 1e-12) << c.station;
  EXPECT_EQ(DesignElevation(a, 200.0001, 0), -1);
  EXPECT_EQ(DesignElevation(a, 1e9, 5), -1);
  // The third argument is added to the design elevation: 1.8 + 0.5.
  EXPECT_NEAR(DesignElevation(a, 100, 0.5), 2.3, 1e-12);
}

TEST(DesignElevation, CrestThenSag) {
  const Alignment a = CrestThenSag();
  // Grades of −0.02 then +0.03 with radius 2000 give a tangent of 50 either side of 200. At 200
  // the curve lies 50² / 4000 = 0.625 above the grade point.
  EXPECT_DOUBLE_EQ(a.VerticalCurves[1].BeginStation, 150);
  EXPECT_DOUBLE_EQ(a.VerticalCurves[1].EndStation, 250);
  const struct {
    double station, elevation;
  } cases[] = {{170, 0.7}, {250, 1.5}, {300, 3.0}, {100, 1.8}, {130, 1.4}, {200, 0.625}};
  for (const auto& c : cases) EXPECT_NEAR(DesignElevation(a, c.station, 0), c.elevation, 1e-12) << c.station;
  EXPECT_EQ(FindVerticalCurve(a, 260), 2);  // after the last curve, before the last row
  EXPECT_EQ(FindVerticalCurve(a, 300.5), -1);
}

TEST(DesignElevation, ZeroRadiusMeetsAtTheIntersectionPoint) {
  Alignment a;
  a.VerticalCurves.push_back(MakeVerticalCurve(0, 10, 100, 12, 200, 11, 0));
  // Radius 0 means no curve length, so the grade lines meet at the PI: 12 − 0.02 at 99 and 12 −
  // 0.01 at 101.
  EXPECT_EQ(DesignElevation(a, 100, 0), 12);
  EXPECT_NEAR(DesignElevation(a, 99, 0), 11.98, 1e-12);
  EXPECT_NEAR(DesignElevation(a, 101, 0), 11.99, 1e-12);
  // No change of grade: also a curve of zero length.
  a.VerticalCurves[0] = MakeVerticalCurve(0, 10, 100, 12, 200, 14, 5000);
  EXPECT_EQ(DesignElevation(a, 100, 0), 12);
  EXPECT_NEAR(DesignElevation(a, 150, 0), 13, 1e-12);
}

TEST(DesignElevation, NegativeRadiusReversesTheCurveTerm) {
  Alignment a;
  a.VerticalCurves.push_back(MakeVerticalCurve(0, 0, 100, 2, 200, 0, -1000));
  // The crest's 0.2 curve term is added instead of subtracted.
  EXPECT_NEAR(DesignElevation(a, 100, 0), 2.2, 1e-12);
}

TEST(DesignElevation, NoProfileGivesNoElevation) {
  const Alignment empty;
  EXPECT_EQ(FindVerticalCurve(empty, 0), -1);
  EXPECT_EQ(DesignElevation(empty, 0, 0), -1);
}

Alignment TwoCrossSlopeRows() {
  Alignment a;
  a.CrossSlopes = {{0, -2, -2}, {100, -2, 2}};
  return a;
}

TEST(CrossSlopeAt, InterpolatesPerSide) {
  const Alignment a = TwoCrossSlopeRows();
  const struct {
    double station, offset, slope;
  } cases[] = {
      {50, 5, 0},    {50, -5, -2}, {50, 0, -2},    // offset 0 takes the left side
      {-20, 5, -2},  {-20, -5, -2}, {0, 5, -2},    // at or before the first row: its values
      {100, 5, 2},   {25, 5, -1},
      {150, 5, 2},   {150, -5, -2},                // after the last row: the last row's values
  };
  // Positive offsets take the right slope. On the right side at 25 the slope is −2 + 4 × 25/100 =
  // −1.
  for (const auto& c : cases)
    EXPECT_NEAR(CrossSlopeAt(a, c.station, c.offset), c.slope, 1e-12) << c.station << " " << c.offset;
}

TEST(CrossSlopeAt, EqualStationsMakeAStep) {
  Alignment a;
  a.CrossSlopes = {{0, 2, 2}, {100, 2, 2}, {100, 4, 4}, {200, 6, 6}};
  // At the repeated station 100 the earlier row gives 2. Past it, interpolation runs from the
  // later row's 4 to 6, giving 5 at 150.
  EXPECT_DOUBLE_EQ(CrossSlopeAt(a, 100, 1), 2);
  EXPECT_DOUBLE_EQ(CrossSlopeAt(a, 150, 1), 5);
  EXPECT_EQ(FindCrossSlopeRow(a, 100), 1);
  EXPECT_EQ(FindCrossSlopeRow(a, 100.5), 3);
}

TEST(CrossSlopeAt, EmptyTableFails) {
  const Alignment a;
  // FindCrossSlopeRow answers 0 on an empty table, but CrossSlopeAt throws.
  EXPECT_EQ(FindCrossSlopeRow(a, 0), 0);
  EXPECT_THROW(CrossSlopeAt(a, 0, 1), Failure);
}

TEST(LinearInterpolate, LineThroughTwoPoints) {
  // The arguments are x and then points (x1, y1) and (x2, y2): 1 + 2 × 5/10 = 2. Beyond the points
  // it extrapolates, and equal x values throw.
  EXPECT_DOUBLE_EQ(LinearInterpolate(5, 0, 1, 10, 3), 2);
  EXPECT_DOUBLE_EQ(LinearInterpolate(20, 0, 1, 10, 3), 5);
  EXPECT_THROW(LinearInterpolate(5, 1, 1, 1, 1), ArithmeticFailure);
}

TEST(SlopeRise, LevelMedianThenSlope) {
  const struct {
    double offset, slope, halfWidth, rise;
  } cases[] = {{-3.5, -0.02, 0.5, -0.06}, {0.4, -0.02, 0.5, 0}, {3.5, -0.02, -0.5, -0.06},
               {0.5, 0.02, 0.5, 0},       {10.5, 0.03, 0.5, 0.3}};
  // The rise is 0 within the half-width and slope × distance beyond it on either side: (3.5 − 0.5)
  // × −0.02 = −0.06. A negative half-width acts as its magnitude.
  for (const auto& c : cases) EXPECT_NEAR(SlopeRise(c.offset, c.slope, c.halfWidth), c.rise, 1e-15);
}

}  // namespace
}  // namespace vialtrak
