#include "engine/inverse.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <array>
#include <initializer_list>
#include <limits>
#include <random>

#include "engine/angles.hpp"
#include "engine/geometry.hpp"
#include "engine/profile.hpp"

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

// Elements (length, k1, k2) chained as the loader chains them, from station
// 1000 at (5000, 2000) heading 30 degrees.
Alignment Chain(std::initializer_list<std::array<double, 3>> rows) {
  Alignment a;
  for (const auto& [length, k1, k2] : rows) {
    Element e;
    e.Length = length;
    e.StartCurvature = k1;
    e.EndCurvature = k2;
    if (a.Elements.empty()) {
      e.StartAzimuth = 30;
      e.StartPoint = {5000, 2000, 0};
      e.StartStation = 1000;
    } else {
      const Element& b = a.Elements.back();
      e.StartAzimuth = ElementEndAzimuth(b.StartAzimuth, b.Length, b.StartCurvature, b.EndCurvature);
      e.StartPoint = b.EndPoint;
      e.StartStation = b.EndStation;
    }
    e.EndStation = e.Length + e.StartStation;
    e.EndPoint = PointAtStation(a, e, e.EndStation, -1, 0);
    a.Elements.push_back(e);
  }
  return a;
}

// A road bending right through a clothoid, an arc and a clothoid, then left
// through a tighter bend whose clothoids run between two arcs.
Alignment Bends() {
  const double k = 1.0 / 500;
  const double tight = -1.0 / 150;
  return Chain({{200, 0, 0},
                {180, 0, k},
                {250, k, k},
                {180, k, 0},
                {100, 0, 0},
                {90, 0, tight / 2},
                {60, tight / 2, tight},
                {120, tight, tight},
                {150, tight, 0},
                {300, 0, 0}});
}

struct Foot {
  Point3 point;
  double azimuth;
};

Foot FootAt(const Alignment& a, double userStation) {
  double s = userStation;
  const int32_t i = FindElement(a, s);
  EXPECT_NE(i, -1) << userStation;
  const Element& e = a.Elements[i];
  return {PointAtStation(a, e, s, -1, 0),
          AzimuthAtStation(e.StartAzimuth, e.Length, e.StartStation, s, e.StartCurvature, e.EndCurvature)};
}

// The measured point lies on the normal through the foot the projection
// returns, at the returned offset; and it is the point it was made from.
TEST(InverseProject, FootLiesOnTheNormalOnStraightsArcsAndClothoids) {
  Alignment a = Bends();
  a.ChainBreakStation = 1500;  // inside the first arc
  a.ChainBreakLength = 35;
  IndexForSearch(a);
  const double last = a.Elements.back().EndStation - a.ChainBreakLength;
  for (double user = 1001; user < last; user += 7.3) {
    for (const double offset : {-20.0, -3.5, 0.0, 0.25, 12.0, 20.0}) {
      const Foot made = FootAt(a, user);
      const Point3 m = OffsetPoint(made.azimuth, 90, made.point, offset, 0, 0);
      const StationOffset r = InverseProject(a, m, a.ChainBreakStation, a.ChainBreakLength);
      ASSERT_NE(r.station, -1) << user << " " << offset;
      const Foot foot = FootAt(a, r.station);
      const double t = foot.azimuth * M_PI / 180;
      const double along = (m.X - foot.point.X) * std::cos(t) + (m.Y - foot.point.Y) * std::sin(t);
      const double across = (m.Y - foot.point.Y) * std::cos(t) - (m.X - foot.point.X) * std::sin(t);
      EXPECT_NEAR(along, 0, 1e-6) << user << " " << offset;
      EXPECT_NEAR(across, r.offset, 1e-9) << user << " " << offset;
      EXPECT_NEAR(r.offset, offset, 1e-6) << user << " " << offset;
      EXPECT_NEAR(r.station, user, 1e-6) << user << " " << offset;
    }
  }
}

// Without the index the search scans; the answers are the same to the bit.
TEST(InverseProject, SameAnswersWithAndWithoutTheIndex) {
  Alignment indexed = Bends();
  IndexForSearch(indexed);
  const Alignment scanned = indexed;  // a copy has no index
  std::mt19937_64 random(5);
  std::uniform_real_distribution<double> x(4800, 6200), y(1900, 3100);
  for (int i = 0; i < 500; ++i) {
    const Point3 m{x(random), y(random), 0};
    const StationOffset a = InverseProject(indexed, m, -1, 0);
    const StationOffset b = InverseProject(scanned, m, -1, 0);
    EXPECT_EQ(a.station, b.station);
    EXPECT_EQ(a.offset, b.offset);
  }
}

// Far outside tight bends the tangent steps may wander without settling or
// repeating; the search still ends, with a true foot or with (-1, -1).
TEST(InverseProject, EndsFarOutsideTightBends) {
  const Alignment a = Chain({{45, 0.1, 0.1}, {30, 0.1, -0.05}, {60, -0.05, -0.05}});
  std::mt19937_64 random(9);
  std::uniform_real_distribution<double> around(-300, 300);
  int none = 0;
  for (int i = 0; i < 2000; ++i) {
    const Point3 m{5000 + around(random), 2000 + around(random), 0};
    const StationOffset r = InverseProject(a, m, -1, 0);
    if (r.station == -1) {
      EXPECT_EQ(r.offset, -1);
      ++none;
      continue;
    }
    const Foot foot = FootAt(a, r.station);
    const double t = foot.azimuth * M_PI / 180;
    EXPECT_NEAR((m.X - foot.point.X) * std::cos(t) + (m.Y - foot.point.Y) * std::sin(t), 0, 1e-6);
  }
  EXPECT_GT(none, 0);
}

}  // namespace
}  // namespace vialtrak
