#include "engine/inverse.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <array>
#include <initializer_list>
#include <limits>
#include <random>
#include <string>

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

// Without the index the search scans and evaluates every element from
// scratch; the answers agree to a nanometre.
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
    EXPECT_NEAR(a.station, b.station, 1e-9);
    EXPECT_NEAR(a.offset, b.offset, 1e-9);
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

// The smallest distance from M to points of the alignment taken every
// centimetre: no foot can be nearer than the true nearest point.
double SampledDistance(const Alignment& a, const Point3& m) {
  double nearest = std::numeric_limits<double>::infinity();
  for (const Element& e : a.Elements)
    for (double s = e.StartStation; s <= e.EndStation; s += 0.01) {
      const Point3 p = PointAtStation(a, e, s, -1, 0);
      nearest = std::min(nearest, std::hypot(m.X - p.X, m.Y - p.Y));
    }
  return nearest;
}

// A hairpin of radius R to the right between two straights, for R = 40 and
// R = 15. Measured points lie on rays from the arc's centre, outside the arc
// up to six radii away and inside it down to half a metre from the centre:
// the foot is where the ray meets the arc, at the station R times the angle
// turned from the arc's start, and the offset is R minus the distance from
// the centre. The centre comes from the start point and azimuth alone. With
// a chain break inside the arc, feet in the stretch it skips have none.
TEST(InverseProject, PointsOnRaysFromTheCentreOfATightArc) {
  for (const double radius : {40.0, 15.0}) {
    Alignment a = Chain({{100, 0, 0}, {M_PI * radius, 1 / radius, 1 / radius}, {100, 0, 0}});
    const double start = 30 * M_PI / 180;  // the alignment starts at (5000, 2000) heading 30 degrees
    const double arcX = 5000 + 100 * std::cos(start), arcY = 2000 + 100 * std::sin(start);
    const double centreX = arcX + radius * std::cos(start + M_PI / 2);
    const double centreY = arcY + radius * std::sin(start + M_PI / 2);
    const double arcStation = 1100;
    for (const bool chainBreak : {false, true}) {
      const double breakStation = chainBreak ? arcStation + radius : -1;
      const double breakLength = chainBreak ? 10 : 0;
      a.ChainBreakStation = breakStation;
      a.ChainBreakLength = breakLength;
      for (double turned = 0.02; turned < M_PI; turned += 0.13) {
        for (const double outside : {1.0, 35.0, 39.0, 40.0, 41.0, 60.0, 100.0, 240.0, -10.0, -14.5, -30.0, -39.5}) {
          if (radius + outside < 0.5) continue;
          const double ray = start - M_PI / 2 + turned;
          const Point3 m{centreX + (radius + outside) * std::cos(ray), centreY + (radius + outside) * std::sin(ray), 0};
          const double continuous = arcStation + radius * turned;
          double station = continuous;
          if (chainBreak && continuous >= breakStation) station = continuous - breakLength;
          const bool skipped = chainBreak && continuous >= breakStation && continuous < breakStation + breakLength;
          const StationOffset r = InverseProject(a, m, breakStation, breakLength);
          const std::string where = "R " + std::to_string(radius) + " turned " + std::to_string(turned) +
                                    " outside " + std::to_string(outside) + (chainBreak ? " chain break" : "");
          if (skipped) {
            EXPECT_EQ(r.station, -1) << where;
            EXPECT_EQ(r.offset, -1) << where;
            continue;
          }
          // Inside the arc the tangent steps settle slowly: the last one,
          // below 1e-6 m, leaves the station up to R / (distance from the
          // centre) times as far from the foot.
          const double tolerance = 1e-6 * (1 + radius / (radius + outside));
          EXPECT_NEAR(r.station, station, tolerance) << where;
          EXPECT_NEAR(r.offset, -outside, 1e-6) << where;
        }
      }
    }
  }
}

// Points outside a tight clothoid between a straight and an arc of radius
// 20, and at and around the joints of a tight arc with a straight and with a
// clothoid, by as much as three radii: each gets the foot that is nearest to
// it, where M lies on the normal.
TEST(InverseProject, NearestFootOutsideTightClothoidsAndAtJoints) {
  const struct {
    Alignment alignment;
    double from, to, step;  // user stations of the feet
    double outside;         // the side outside the curves: -1 left, 1 right
    double radius;          // the tightest radius near the feet
  } roads[] = {
      {Chain({{80, 0, 0}, {40, 0, 1.0 / 20}, {30, 1.0 / 20, 1.0 / 20}, {80, 0, 0}}), 1085, 1150, 5, -1, 20},
      {Chain({{80, 0, 0}, {20, 1.0 / 25, 1.0 / 20}, {20, 1.0 / 20, 1.0 / 20}, {60, 0, 0}}), 1080, 1120, 4, -1, 20},
      {Chain({{80, 0, 0}, {60, -1.0 / 40, -1.0 / 40}, {80, 0, 0}}), 1138, 1142, 0.5, 1, 40},  // arc to straight
      {Chain({{80, 0, 0}, {60, -1.0 / 40, -1.0 / 40}, {30, -1.0 / 40, -1.0 / 90}, {80, 0, 0}}), 1138, 1142, 0.5, 1,
       40},
  };
  for (const auto& road : roads) {
    const Alignment& a = road.alignment;
    for (double user = road.from; user <= road.to; user += road.step) {
      for (const double across : {1.2, 2.0, 3.0}) {
        const Foot made = FootAt(a, user);
        const Point3 m = OffsetPoint(made.azimuth, 90, made.point, road.outside * across * road.radius, 0, 0);
        const StationOffset r = InverseProject(a, m, -1, 0);
        ASSERT_NE(r.station, -1) << user << " " << across;
        const Foot foot = FootAt(a, r.station);
        const double t = foot.azimuth * M_PI / 180;
        const double along = (m.X - foot.point.X) * std::cos(t) + (m.Y - foot.point.Y) * std::sin(t);
        EXPECT_NEAR(along, 0, 1e-6) << user << " " << across;
        EXPECT_NEAR(std::fabs(r.offset), std::hypot(m.X - foot.point.X, m.Y - foot.point.Y), 1e-9);
        EXPECT_LE(std::fabs(r.offset), SampledDistance(a, m) + 1e-9) << user << " " << across;
        EXPECT_NEAR(r.station, user, 1e-6) << user << " " << across;
      }
    }
  }
}

// A road ending in a tight arc, with a chain break: a point on the normal
// through either end has its foot there, at any distance on either side; a
// point a little beyond an end has none.
TEST(InverseProject, FeetOnTheEndsOfARoadEndingInATightArc) {
  Alignment a = Chain({{100, 0, 0}, {20 * M_PI, 1.0 / 40, 1.0 / 40}});
  a.ChainBreakStation = 1050;
  a.ChainBreakLength = 10;
  const double lastUser = a.Elements.back().EndStation - a.ChainBreakLength;
  for (const double across : {-100.0, -60.0, -20.0, 0.0, 0.5, 20.0, 30.0}) {
    const struct {
      double user, beyond, station;  // the foot's station, how far beyond it M lies, the answer
    } cases[] = {{1000, 0, 1000}, {1000, -0.01, -1}, {lastUser, 0, lastUser}, {lastUser, 0.01, -1}};
    for (const auto& c : cases) {
      const Foot end = FootAt(a, c.user);
      const Point3 ahead = OffsetPoint(end.azimuth, 0, end.point, c.beyond, 0, 0);
      const Point3 m = OffsetPoint(end.azimuth, 90, ahead, across, 0, 0);
      const StationOffset r = InverseProject(a, m, a.ChainBreakStation, a.ChainBreakLength);
      // Inside the arc the tangent steps settle slowly: the last one, below
      // 1e-6 m, leaves the station up to R / (distance from the centre) times
      // as far from the foot.
      EXPECT_NEAR(r.station, c.station, 1e-6 * (1 + 40 / (40 - across))) << c.user << " " << c.beyond << " " << across;
      EXPECT_NEAR(r.offset, c.station == -1 ? -1 : across, 1e-6) << c.user << " " << c.beyond << " " << across;
    }
  }
}

}  // namespace
}  // namespace vialtrak
