#include "engine/geometry.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "engine/angles.hpp"
#include "engine/failure.hpp"
#include "engine/profile.hpp"

namespace vialtrak {
namespace {

Element MakeElement(double a0, double length, double k1, double k2, double x0 = 0, double y0 = 0,
                    double station0 = 0) {
  Element e;
  e.StartAzimuth = a0;
  e.Length = length;
  e.StartCurvature = k1;
  e.EndCurvature = k2;
  e.StartPoint = {x0, y0, 0};
  e.StartStation = station0;
  e.EndStation = station0 + length;
  return e;
}

// Plane point at distance s along the element by Gauss-Legendre integration of
// the unit tangent (cos a, sin a), a(s) = a0 + k1 s + (k2 - k1) s^2 / (2 L),
// computed here independently of the engine with the full-precision pi.
struct Plane {
  double x, y;
};
Plane IntegrateAlong(const Element& e, double s) {
  static const double node[] = {-0.9061798459386640, -0.5384693101056831, 0, 0.5384693101056831,
                                0.9061798459386640};
  static const double weight[] = {0.2369268850561891, 0.4786286704993665, 0.5688888888888889,
                                  0.4786286704993665, 0.2369268850561891};
  const double a0 = e.StartAzimuth * M_PI / 180;
  const auto angle = [&](double t) {
    return a0 + e.StartCurvature * t + (e.EndCurvature - e.StartCurvature) * t * t / (2 * e.Length);
  };
  // Pieces over which the direction turns by at most a thousandth of a radian;
  // the largest |curvature| between 0 and s lies at one of the two.
  const double curvatureAtS = e.StartCurvature + (e.EndCurvature - e.StartCurvature) * s / e.Length;
  const double turn = std::max(std::fabs(e.StartCurvature), std::fabs(curvatureAtS)) * std::fabs(s);
  const int pieces = std::max(2000, static_cast<int>(turn * 1000));
  const double h = s / pieces;
  double x = e.StartPoint.X, y = e.StartPoint.Y;
  for (int i = 0; i < pieces; ++i) {
    const double mid = (i + 0.5) * h;
    for (int j = 0; j < 5; ++j) {
      const double t = mid + node[j] * h / 2;
      x += weight[j] * h / 2 * std::cos(angle(t));
      y += weight[j] * h / 2 * std::sin(angle(t));
    }
  }
  return {x, y};
}

TEST(FindElement, BoundariesAndChainBreak) {
  Alignment a;
  a.Elements = {MakeElement(0, 500, 0, 0, 0, 0, 0), MakeElement(0, 800, 0, 0, 500, 0, 500),
                MakeElement(0, 700, 0, 0, 1300, 0, 1300)};
  const struct {
    double chainBreakStation, chainBreakLength, station, converted;
    int32_t element;
  } cases[] = {
      {-1, 0, 500, 500, 0},  // the end of element 0 belongs to element 0
      {-1, 0, 500.0000001, 500.0000001, 1},
      {-1, 0, 0, 0, 0},
      {-1, 0, 2000, 2000, 2},
      {-1, 0, -0.001, -0.001, -1},
      {-1, 0, 2000.001, 2000.001, -1},
      {-1, 20, 1000, 1000, 1},  // no chain break: nothing changes
      {1000, 20, 1000, 1020, 1},
      {1000, 20, 999.999, 999.999, 1},
      {1000, 20, 1290, 1310, 2},
      {1000, 20, 1990, 2010, -1},  // shifted past the end
      {10, 20, -1, -1, -1},         // a station of -1 is never shifted
  };
  for (const auto& c : cases) {
    a.ChainBreakStation = c.chainBreakStation;
    a.ChainBreakLength = c.chainBreakLength;
    double station = c.station;
    EXPECT_EQ(FindElement(a, station), c.element) << c.station;
    EXPECT_EQ(station, c.converted) << c.station;
  }
  const Alignment empty;
  double station = 0;
  EXPECT_EQ(FindElement(empty, station), -1);
}

// The user station of a continuous one: continuous stations from the chain
// break (continuous ChainBreakStation + ChainBreakLength) on are the user's
// plus the chain length.
TEST(UserStation, ReversesTheChainBreak) {
  Alignment a;
  const struct {
    double chainBreakStation, chainBreakLength, continuous, user;
  } cases[] = {
      {-1, 20, 1500, 1500},      // no chain break
      {1000, 20, 999.5, 999.5},  // before the break
      {1000, 20, 1020, 1000},    // the break itself
      {1000, 20, 1500, 1480},
      {1000, 20, 1010, 1000},  // repeated by a long chain: the break, the first user station after it
      {1000, -5, 994, 994},    // a short chain: before the break at continuous 995
      {1000, -5, 997, 1002},   // and after it, named ahead
  };
  for (const auto& c : cases) {
    a.ChainBreakStation = c.chainBreakStation;
    a.ChainBreakLength = c.chainBreakLength;
    EXPECT_EQ(UserStation(a, c.continuous), c.user) << c.chainBreakLength << " " << c.continuous;
  }
}

TEST(PointAtStation, StraightAndArcClosedForms) {
  const Alignment a;
  const struct {
    Element element;
    double station, x, y, azimuth;
  } cases[] = {
      {MakeElement(90, 200, 0, 0), 100, 0, 100, 90},
      {MakeElement(0, 200, 0, 0, 10, 20, 1000), 1100, 110, 20, 0},
      {MakeElement(0, 200, 0.01, 0.01), 50 * M_PI, 100, 100, 90},        // arc to the right
      {MakeElement(0, 200, -0.01, -0.01), 50 * M_PI, 100, -100, 270},    // arc to the left
      {MakeElement(180, 100, 0, 0), -10, 10, 0, 180},                    // before the start: extended
  };
  for (const auto& c : cases) {
    const Point3 p = PointAtStation(a, c.element, c.station, -1, 0);
    EXPECT_NEAR(p.X, c.x, 1e-9);
    EXPECT_NEAR(p.Y, c.y, 1e-9);
    const Element& e = c.element;
    EXPECT_NEAR(AzimuthAtStation(e.StartAzimuth, e.Length, e.StartStation, c.station, e.StartCurvature,
                                 e.EndCurvature),
                c.azimuth, 1e-9);
  }
}

TEST(PointAtStation, ElevationFromTheProfile) {
  Alignment a;
  a.VerticalCurves.push_back(MakeVerticalCurve(0, 0, 100, 2, 200, 0, 1000));
  const Element e = MakeElement(0, 300, 0, 0);
  EXPECT_NEAR(PointAtStation(a, e, 100, 100, 0).Z, 1.8, 1e-12);
  EXPECT_NEAR(PointAtStation(a, e, 100, 100, 1).Z, 2.8, 1e-12);
  EXPECT_NEAR(PointAtStation(a, e, 100, -1, 0).Z, -0.02, 1e-12);  // the profile extended back to -1
  EXPECT_EQ(PointAtStation(a, e, 250, 250, 0).Z, -1);            // beyond the profile
}

// Clothoid points lie within a micrometre of the integrated direction at
// every station, for ordinary transitions and for pieces far from the
// clothoid's origin: between arcs of close radii, tight egg shapes, curvature
// through zero, a turn of a whole circle, ten kilometres of length, and
// stations before and beyond the element (its curve extended).
TEST(PointAtStation, ClothoidMatchesIntegratedDirection) {
  const double a2 = 300.0 * 300.0;  // A = 300
  const double circle = 2 * M_PI;
  const struct {
    Element element;
    double from, to;  // stations checked, as fractions of the length
  } cases[] = {
      {MakeElement(30, 100, 0, 1.0 / 500), 0, 1},                         // the worked example
      {MakeElement(30, a2 / 500, 0, 1.0 / 500, 1000, 2000, 5000), 0, 1},  // A = 300 into R = 500
      {MakeElement(200, a2 / 500, 1.0 / 500, 0, -30, 70, 10), 0, 1},      // out of R = 500: curvature falls
      {MakeElement(300, a2 / 500, 0, -1.0 / 500), 0, 1},                  // into a left curve
      {MakeElement(10, a2 / 500, -1.0 / 500, 0), 0, 1},                   // out of a left curve
      {MakeElement(90, 150, 0, 1.0 / 150), 0, 1},                         // A = R = 150, the steepest usual design
      {MakeElement(45.5, 80, 0, 1.0 / 500, 3000000, 500000, 1250), 0, 1},
      {MakeElement(359, 120, 1.0 / 800, 1.0 / 400), 0, 1},  // egg shapes between two arcs
      {MakeElement(17, 30, 1.0 / 60, 1.0 / 40), 0, 1},
      {MakeElement(123, 35, -1.0 / 90, -1.0 / 80), 0, 1},
      {MakeElement(250, 40, 1.0 / 25, 1.0 / 20, 3000000, 500000, 900), 0, 1},
      {MakeElement(0, 10, 1.0 / 100, 1.0 / 99), 0, 1},
      {MakeElement(80, 200, -1.0 / 1000, -1.0 / 1000.001), 0, 1},  // all but an arc
      {MakeElement(45, 150, -1.0 / 600, 1.0 / 600), 0, 1},          // curvature through zero (S-curve)
      {MakeElement(300, 60, 1.0 / 20, -1.0 / 30), 0, 1},            // tight, through zero
      {MakeElement(5, 100, 0, 2 * circle / 100), 0, 1},             // turns a whole circle
      {MakeElement(175, 100, circle / 100, -circle / 100), 0, 1},   // |k| L = 2 pi at both ends
      {MakeElement(60, 100, circle / 100, 0.99 * circle / 100), 0, 1},
      {MakeElement(270, 10000, 0, circle / 10000, 3000000, 500000), 0, 1},  // ten kilometres
      {MakeElement(20, 10000, -circle / 10000, circle / 20000), 0, 1},
      {MakeElement(30, 100, 0, 1.0 / 50), -1, 4},  // extended: four turns beyond the end
  };
  const Alignment a;
  for (const auto& c : cases) {
    const Element& e = c.element;
    for (int step = 0; step <= 20; ++step) {
      const double s = e.Length * (c.from + (c.to - c.from) * step / 20);
      const Point3 p = PointAtStation(a, e, e.StartStation + s, -1, 0);
      const Plane q = IntegrateAlong(e, s);
      EXPECT_NEAR(p.X, q.x, 1e-6) << "a0=" << e.StartAzimuth << " k1=" << e.StartCurvature << " s=" << s;
      EXPECT_NEAR(p.Y, q.y, 1e-6) << "a0=" << e.StartAzimuth << " k1=" << e.StartCurvature << " s=" << s;
      // The tangent azimuth is the direction in which the points move.
      const double h = 1e-2;
      const Point3 back = PointAtStation(a, e, e.StartStation + s - h, -1, 0);
      const Point3 ahead = PointAtStation(a, e, e.StartStation + s + h, -1, 0);
      const double moving = std::atan2(ahead.Y - back.Y, ahead.X - back.X) * 180 / M_PI;
      const double azimuth = AzimuthAtStation(e.StartAzimuth, e.Length, e.StartStation, e.StartStation + s,
                                              e.StartCurvature, e.EndCurvature);
      EXPECT_NEAR(std::remainder(moving - azimuth, 360), 0, 1e-5) << "a0=" << e.StartAzimuth << " s=" << s;
    }
  }
}

// The chord from distance `from` to distance `to` along the element by the
// same Gauss-Legendre rule in extended precision, over pieces that turn by at
// most a hundredth of a radian (the rule's error is of the order of that
// turn to the tenth power): good to far below a nanometre even over ten
// kilometres.
struct PreciseChord {
  long double x = 0, y = 0;
};
PreciseChord IntegratePrecisely(const Element& e, double from, double to) {
  static const long double node[] = {-0.906179845938663992797626878299392965L, -0.538469310105683091036314420700208805L,
                                     0, 0.538469310105683091036314420700208805L,
                                     0.906179845938663992797626878299392965L};
  static const long double weight[] = {0.236926885056189087514264040719917363L, 0.478628670499366468041291514835638192L,
                                       0.568888888888888888888888888888888889L, 0.478628670499366468041291514835638192L,
                                       0.236926885056189087514264040719917363L};
  const long double pi = 3.141592653589793238462643383279502884L;
  const long double a0 = e.StartAzimuth * pi / 180;
  const long double k1 = e.StartCurvature;
  const long double c = (static_cast<long double>(e.EndCurvature) - k1) / (2 * static_cast<long double>(e.Length));
  const double turn = std::max(std::fabs(e.StartCurvature), std::fabs(e.EndCurvature)) * (to - from);
  const int pieces = std::max(20, static_cast<int>(turn * 100));
  const long double h = (static_cast<long double>(to) - from) / pieces;
  PreciseChord chord;
  for (int i = 0; i < pieces; ++i) {
    for (int j = 0; j < 5; ++j) {
      const long double t = from + (i + 0.5L) * h + node[j] * h / 2;
      const long double angle = a0 + k1 * t + c * t * t;
      chord.x += weight[j] * h / 2 * cosl(angle);
      chord.y += weight[j] * h / 2 * sinl(angle);
    }
  }
  return chord;
}

// An indexed alignment evaluates arcs and clothoids from coefficients it
// prepared per element; its points stay within a nanometre of the exact
// curve along the whole element: ordinary transitions far from the origin,
// tight egg shapes, curvature through zero, a turn of a whole circle, ten
// kilometres, and arcs wide, tight and longer than their circle.
TEST(PointAtStation, PreparedCurvesWithinANanometre) {
  const double circle = 2 * M_PI;
  const Element cases[] = {
      MakeElement(45.5, 180, 0, 1.0 / 500, 3000000, 500000, 1250),
      MakeElement(200, 180, 1.0 / 500, 0, 3000000, 500000, 10),
      MakeElement(300, 180, 0, -1.0 / 500, 2999000, 501000),
      MakeElement(359, 120, 1.0 / 800, 1.0 / 400, 3000000, 500000),
      MakeElement(250, 40, 1.0 / 25, 1.0 / 20, 3000000, 500000, 900),
      MakeElement(45, 150, -1.0 / 600, 1.0 / 600, 3000000, 500000),  // S-curve
      MakeElement(300, 60, 1.0 / 20, -1.0 / 30, 3000000, 500000),    // tight, through zero
      MakeElement(5, 100, 0, 2 * circle / 100, 3000000, 500000),     // turns a whole circle
      MakeElement(270, 10000, 0, circle / 10000, 3000000, 500000),   // ten kilometres
      MakeElement(20, 10000, -circle / 10000, circle / 20000, 3000000, 500000),
      MakeElement(45.5, 300, 1.0 / 600, 1.0 / 600, 3000000, 500000, 1250),
      MakeElement(100, 100, -1.0 / 15, -1.0 / 15, 3000000, 500000),  // a hairpin, past a whole circle
      MakeElement(330, 20000, 1.0 / 5000, 1.0 / 5000, 3000000, 500000),
      MakeElement(10, 1000, 1, 1, 3000000, 500000),  // a thousand radians: evaluated from scratch
  };
  for (const Element& element : cases) {
    Alignment a;
    a.Elements.push_back(element);
    IndexForSearch(a);
    const Element& e = a.Elements.front();
    std::mt19937_64 random(3);
    std::uniform_real_distribution<double> along(0, e.Length);
    std::vector<double> distances = {0, e.Length};
    for (int i = 0; i < 40; ++i) distances.push_back(along(random));
    std::sort(distances.begin(), distances.end());
    // From one distance to the next, the chords summed from the start.
    long double x = e.StartPoint.X, y = e.StartPoint.Y;
    double previous = 0;
    for (const double s : distances) {
      const PreciseChord step = IntegratePrecisely(e, previous, s);
      x += step.x;
      y += step.y;
      previous = s;
      const Point3 p = PointAtStation(a, e, e.StartStation + s, -1, 0);
      EXPECT_NEAR(p.X, static_cast<double>(x), 1e-9) << "a0=" << e.StartAzimuth << " k1=" << e.StartCurvature << " s=" << s;
      EXPECT_NEAR(p.Y, static_cast<double>(y), 1e-9) << "a0=" << e.StartAzimuth << " k1=" << e.StartCurvature << " s=" << s;
    }
  }
}

// An indexed straight gives the closed form's point bit for bit, the sign of
// a zero included: along it, before it, far beyond it, heading along an
// axis or not, from an origin of either sign.
TEST(PointAtStation, PreparedStraightsAreTheClosedFormBitForBit) {
  const auto bits = [](double v) { return std::bit_cast<uint64_t>(v); };
  for (const double a0 : {0.0, -0.0, 90.0, 180.0, 270.0, 45.5, 359.999, 1e-300})
    for (const double origin : {0.0, -0.0, 3000000.0})
      for (const double s : {0.0, 1e-9, 40.0, 120.0, -50.0, 1e6, -1e45, 1e80}) {
        Alignment a;
        a.Elements.push_back(MakeElement(a0, 120, 0, 0, origin, -origin, 1000));
        IndexForSearch(a);
        const double station = 1000 + s;
        const Point3 p = PointAtStation(a, a.Elements.front(), station, -1, 0);
        const double r0 = a0 * kPi / 180;
        const double along = station - 1000;
        EXPECT_EQ(bits(p.X), bits(origin + std::cos(r0) * along)) << "a0=" << a0 << " origin=" << origin << " s=" << s;
        EXPECT_EQ(bits(p.Y), bits(-origin + std::sin(r0) * along)) << "a0=" << a0 << " origin=" << origin << " s=" << s;
      }
}

TEST(ElementEndAzimuth, TurnOfTheElement) {
  EXPECT_NEAR(ElementEndAzimuth(30, 100, 0, 1.0 / 500), 30 + 0.1 * 180 / kPi, 1e-12);
  EXPECT_NEAR(ElementEndAzimuth(350, 100, 0.01, 0.01), 350 + 180 / kPi - 360, 1e-12);
  EXPECT_NEAR(ElementEndAzimuth(10, 100, -0.01, -0.01), 10 - 180 / kPi + 360, 1e-12);
  EXPECT_EQ(ElementEndAzimuth(123, 100, 0, 0), 123);
  EXPECT_EQ(ElementEndAzimuth(123, 0, 0.01, 0.02), 0);  // not a positive length: north
  EXPECT_EQ(ElementEndAzimuth(123, -5, 0, 0), 0);
}

TEST(AzimuthAtStation, AgreesWithTheEndAzimuthAndFailsOnZeroLength) {
  const double ks[][2] = {{0, 0}, {0.01, 0.01}, {0, 1.0 / 500}, {1.0 / 300, -1.0 / 700}};
  for (const auto& k : ks)
    EXPECT_NEAR(AzimuthAtStation(17, 140, 1000, 1140, k[0], k[1]), ElementEndAzimuth(17, 140, k[0], k[1]), 1e-11);
  EXPECT_THROW(AzimuthAtStation(17, 0, 1000, 1000, 0, 0), ArithmeticFailure);  // even 0 / 0
}

TEST(PointAtStation, ArithmeticFailures) {
  const Alignment a;
  try {
    PointAtStation(a, MakeElement(0, 0, 0, 0.01), 0, -1, 0);  // a clothoid of length 0
    ADD_FAILURE() << "no failure";
  } catch (const ArithmeticFailure& failure) {
    EXPECT_EQ(std::string(failure.what()).rfind("除数为零", 0), 0u) << failure.what();
  }
  EXPECT_THROW(PointAtStation(a, MakeElement(0, 100, 0, 0, 1e308, 0), 1e308, -1, 0), ArithmeticFailure);
  EXPECT_NO_THROW(PointAtStation(a, MakeElement(0, 0, 0, 0), 0, -1, 0));       // a straight of length 0 is a point
  EXPECT_NO_THROW(PointAtStation(a, MakeElement(0, 0, 0.01, 0.01), 0, -1, 0));  // so is an arc
}

TEST(OffsetPoint, SidesSkewAndMissingValues) {
  const struct {
    double azimuth, skew;
    Point3 centre;
    double offset, slope, halfWidth;
    Point3 expected;
  } cases[] = {
      {0, 90, {0, 0, 10}, -3.5, -0.02, 0.5, {0, -3.5, 9.94}},
      {0, 90, {0, 0, 10}, 3.5, -0.02, 0.5, {0, 3.5, 9.94}},
      {90, 90, {5, 5, 1}, 2, 0.01, 0, {3, 5, 1.02}},  // road heading east: right is south
      {0, 0, {5, 5, 1}, 2, 0.01, 0, {7, 5, 1.02}},    // skew 0: ahead on the tangent
      {0, 90, {0, 0, 10}, 0.3, -0.02, 0.5, {0, 0.3, 10}},
      {0, 90, {-1, -1, -1}, 5, 0.02, 0, {-1, -1, -1}},
      {0, 90, {-1, 7, 3}, 5, 0.02, 0, {-1, -1, 3.1}},
      {0, 90, {2, 7, -1}, 5, 0.02, 0, {2, 12, -1}},
  };
  for (const auto& c : cases) {
    const Point3 p = OffsetPoint(c.azimuth, c.skew, c.centre, c.offset, c.slope, c.halfWidth);
    EXPECT_NEAR(p.X, c.expected.X, 1e-12);
    EXPECT_NEAR(p.Y, c.expected.Y, 1e-12);
    EXPECT_NEAR(p.Z, c.expected.Z, 1e-12);
  }
}

}  // namespace
}  // namespace vialtrak
