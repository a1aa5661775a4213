#include "engine/inverse.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/angles.hpp"
#include "engine/geometry.hpp"

namespace vialtrak {
namespace {

Alignment OneStraight(double azimuth, double length) {
  Alignment a;
  Element e;
  e.StartAzimuth = azimuth;
  e.Length = length;
  e.EndStation = length;
  e.EndPoint = PointAtStation(a, e, length, -1, 0);
  a.Elements.push_back(e);
  return a;
}

TEST(InverseProject, StraightHeadingNorth) {
  const Alignment a = OneStraight(0, 1000);
  const struct {
    double x, y, station, offset;
  } cases[] = {
      {300, 4, 300, 4},
      {300, -4, 300, -4},
      {500, 0, 500, 0},  // a first correction of exactly 0 is a success
      {0, 5, 0, 5},      // the foot exactly on the start station is inside
      {1000, -2, 1000, -2},
      {-10, 0, -1, -1},  // foot before the start: stall
      {1010, 0, -1, -1},  // foot after the end: stall
  };
  for (const auto& c : cases) {
    const StationOffset r = InverseProject(a, {c.x, c.y, 0}, -1, 0);
    EXPECT_NEAR(r.station, c.station, 1e-9) << c.x << "," << c.y;
    EXPECT_NEAR(r.offset, c.offset, 1e-9) << c.x << "," << c.y;
  }
}

TEST(InverseProject, PointNorthOfARoadHeadingEastLiesLeft) {
  const Alignment a = OneStraight(90, 1000);
  const StationOffset r = InverseProject(a, {4, 300, 0}, -1, 0);
  EXPECT_NEAR(r.station, 300, 1e-9);
  EXPECT_NEAR(r.offset, -4, 1e-9);
}

TEST(InverseProject, ChainBreakGivesUserStations) {
  Alignment a = OneStraight(0, 2000);
  a.ChainBreakStation = 1000;
  a.ChainBreakLength = 20;
  StationOffset r = InverseProject(a, {1100, 3, 0}, 1000, 20);
  EXPECT_NEAR(r.station, 1080, 1e-9);
  EXPECT_NEAR(r.offset, 3, 1e-9);
  r = InverseProject(a, {500, -3, 0}, 1000, 20);
  EXPECT_NEAR(r.station, 500, 1e-9);
  // A foot in the stretch no user station reaches has no projection.
  r = InverseProject(a, {1010, 3, 0}, 1000, 20);
  EXPECT_EQ(r.station, -1);
  EXPECT_EQ(r.offset, -1);
}

TEST(InverseProject, NoElementsOrBadPointGiveNoProjection) {
  const Alignment empty;
  StationOffset r = InverseProject(empty, {1, 1, 0}, -1, 0);
  EXPECT_EQ(r.station, -1);
  EXPECT_EQ(r.offset, -1);
  const Alignment a = OneStraight(0, 1000);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  r = InverseProject(a, {nan, 1, 0}, -1, 0);
  EXPECT_EQ(r.station, -1);
  EXPECT_EQ(r.offset, -1);
  r = InverseProject(a, {1e308, -1e308, 0}, -1, 0);
  EXPECT_EQ(r.station, -1);
  EXPECT_EQ(r.offset, -1);
}

TEST(InverseProject, ZeroLengthElementFailsInsideAndGivesNoProjection) {
  Alignment a = OneStraight(0, 0);
  const StationOffset r = InverseProject(a, {0, 1, 0}, -1, 0);
  EXPECT_EQ(r.station, -1);
  EXPECT_EQ(r.offset, -1);
}

}  // namespace
}  // namespace vialtrak
