/*
 * Table-driven checks of the angle and rounding helpers: half-away rounding, conversion between
 * decimal degrees and the packed D.MMSS form (degrees plus minutes/100 plus seconds/10000), the
 * check that minutes and seconds are below 60, plane azimuth and distance, and folding azimuths
 * into 0..360. Overflowing or non-finite input must throw ArithmeticFailure.
 */
#include "engine/angles.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/failure.hpp"

namespace vialtrak {
namespace {

// A negative count of decimals rounds to tens, hundreds and so on.
struct RoundCase {
  double value;
  int16_t decimals;
  double expected;
};

TEST(RoundHalfAway, HalvesGoAwayFromZero) {
  // With -1 decimals, 1234.5 becomes 123.45 + 0.5, truncated to 123, giving 1230; 1235 becomes
  // 123.5 + 0.5 = 124, giving 1240.
  const RoundCase cases[] = {
      {2.5, 0, 3},       {-2.5, 0, -3},        {0.125, 2, 0.13},    {-0.125, 2, -0.13}, {0, 3, 0},
      {1.2344, 3, 1.234}, {1.2345, 3, 1.235},  {-1.0005, 3, -1.001}, {1234.5, -1, 1230}, {1235, -1, 1240},
      {0.4999, 0, 0},    {7, 6, 7},
  };
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(RoundHalfAway(c.value, c.decimals), c.expected) << c.value << " to " << c.decimals;
}

// Bit for bit the formula with 10^n from pow, for every count of decimals.
TEST(RoundHalfAway, AgreesExactlyWithPowersFromPow) {
  const double values[] = {3500123.4567895, -0.0005, 2.675, 1.0 / 3.0, -123456.78901234, 0.1, 9.5e-7};
  for (int16_t decimals = -3; decimals <= 25; ++decimals) {
    for (double value : values) {
      const double scale = std::pow(10.0, decimals);
      // The reference is trunc(value × 10^n ± 0.5) / 10^n, with the half taking the value's sign;
      // EXPECT_EQ demands the same double, not a near one.
      const double expected = std::trunc(value * scale + (value < 0 ? -0.5 : 0.5)) / scale;
      EXPECT_EQ(RoundHalfAway(value, decimals), expected) << value << " to " << decimals;
    }
  }
}

TEST(RoundHalfAway, OverflowFails) {
  // 1e306 × 10^6 is beyond the double range, so the scaled value overflows.
  EXPECT_THROW(RoundHalfAway(1e306, 6), ArithmeticFailure);
  EXPECT_THROW(RoundHalfAway(std::numeric_limits<double>::quiet_NaN(), 3), ArithmeticFailure);
}

TEST(DegToDms, ConvertsWithCarries) {
  const struct {
    double degrees;
    double dms;
  } cases[] = {
      {10.5, 10.3},
      {-12.5, -12.3},
      {0, 0},
      {90, 90},
      {12 + 30.0 / 60 + 45.1 / 3600, 12.30451},
      {0.25, 0.15},
      // A hair below 13 degrees: the seconds carry into 60 minutes, those into the degrees.
      {13 - 0.05 / 3600, 13.0},
      {31 - 1e-9, 31.0},
      {360 - 1e-9, 360.0},
      // 45 deg 59 min 59.9 s stays: the seconds lie just below 59.9 after the arithmetic.
      {(45 * 3600 + 59 * 60 + 59.9) / 3600, 45.59599},
      // The next double up has its seconds part a hair above 59.9: it carries.
      {45.999972222222226, 46.0},
      {1.0 / 3600, 0.0001},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(DegToDms(c.degrees), c.dms) << c.degrees;
}

TEST(DmsToDeg, ReadsMinutesAndSecondsFromSixDecimals) {
  const struct {
    double dms;
    double degrees;
  } cases[] = {
      {90.3, 90.5},
      {-10.3, -10.5},
      {-0.3, -0.5},  // the sign survives an integer part of zero
      {10.6, 11.0},  // 60 minutes are not rejected
      {0.0001, 1.0 / 3600},
      {12.30451, 12 + 30.0 / 60 + 45.1 / 3600},
      {0, 0},
      {359.5959, 359 + 59.0 / 60 + 59.0 / 3600},
      {1e20, 1e20},
      {12.3059999999, 12 + 31.0 / 60},  // the six-decimal text rounds up to "12.306000"
  };
  for (const auto& c : cases) EXPECT_NEAR(DmsToDeg(c.dms), c.degrees, 1e-12 * std::fmax(1, std::fabs(c.degrees))) << c.dms;
}

TEST(DmsToDeg, RoundTripsWholeSecondsThroughDegToDms) {
  // Every 997th whole second over the full circle must come back within 1e-9 degrees.
  for (int seconds = 0; seconds < 360 * 3600; seconds += 997) {
    const double degrees = seconds / 3600.0;
    EXPECT_NEAR(DmsToDeg(DegToDms(degrees)), degrees, 1e-9) << seconds;
  }
}

TEST(DmsToDeg, NonFiniteFails) {
  EXPECT_THROW(DmsToDeg(std::numeric_limits<double>::infinity()), ArithmeticFailure);
  EXPECT_THROW(DmsToDeg(std::numeric_limits<double>::quiet_NaN()), ArithmeticFailure);
}

TEST(DmsFieldsBelowSixty, RefusesSixtyMinutesOrSeconds) {
  const struct {
    double dms;
    bool valid;
  } cases[] = {
      {359.5959, true}, {0, true},          {-12.3045, true}, {120.59599, true},  // 59.99 seconds
      {10.6, false},    {10.0060, false},   {-12.6, false},   {12.3059999999, false},  // rounds to 60 seconds
      {std::numeric_limits<double>::quiet_NaN(), false},
  };
  for (const auto& c : cases) EXPECT_EQ(DmsFieldsBelowSixty(c.dms), c.valid) << c.dms;
}

TEST(AzimuthBetween, QuadrantsAndCoincidentPoints) {
  const struct {
    double x1, y1, x2, y2, azimuth;
  } cases[] = {
      {0, 0, 1, -1, 315}, {0, 0, 0, 0, 90},  {0, 0, -1, 0, 180}, {0, 0, 1, 0, 0},
      {0, 0, 0, 1, 90},   {0, 0, 0, -1, 270}, {0, 0, 1, 1, 45},  {0, 0, -1, 1, 135},
      {0, 0, -1, -1, 225}, {10, 10, 10.0004, 10, 90},  // rounded to millimetres first: coincident
  };
  for (const auto& c : cases) {
    Point3 from{c.x1, c.y1, 0}, to{c.x2, c.y2, 0};
    EXPECT_NEAR(AzimuthBetween(from, to), c.azimuth, 1e-12) << c.x2 << "," << c.y2;
  }
}

TEST(AzimuthBetween, StoresRoundedCoordinates) {
  Point3 from{1.23456, -7.8915, 5.55555};
  Point3 to{100.0005, 200.00049, 1};
  // The points are passed by reference: X and Y are rounded in place, half away from zero to three
  // decimals (100.0005 becomes 100.001), and Z is left as it was.
  AzimuthBetween(from, to);
  EXPECT_DOUBLE_EQ(from.X, 1.235);
  EXPECT_DOUBLE_EQ(from.Y, -7.892);
  EXPECT_DOUBLE_EQ(from.Z, 5.55555);
  EXPECT_DOUBLE_EQ(to.X, 100.001);
  EXPECT_DOUBLE_EQ(to.Y, 200.0);
}

TEST(PointDistance, IsEuclideanWithoutRounding) {
  // Z is ignored, so (3, 4, 99) is at distance 5. The tiny 0.0001 distance shows that no
  // millimetre rounding is applied, and a difference of 2e200 overflows when squared.
  EXPECT_DOUBLE_EQ(PointDistance({0, 0, 0}, {3, 4, 99}), 5);
  EXPECT_DOUBLE_EQ(PointDistance({1.0001, 0, 0}, {1.0001, 0, 0}), 0);
  EXPECT_NEAR(PointDistance({0.0001, 0, 0}, {0.0002, 0, 0}), 0.0001, 1e-18);
  EXPECT_THROW(PointDistance({-1e200, 0, 0}, {1e200, 0, 0}), ArithmeticFailure);
}

TEST(DegToDmsNearest, RoundsToTheHundredthOfASecondWithoutLosingTheMinute) {
  const struct {
    double degrees, dms;
  } cases[] = {{45.5, 45.3},
               {45 + 29.0 / 60 + 59.95 / 3600, 45.295995},
               {359 + 59.0 / 60 + 59.996 / 3600, 360.0},
               {0.1 / 3600, 0.000010},
               {-(12 + 30.0 / 60 + 45.1 / 3600), -12.304510}};
  for (const auto& c : cases) EXPECT_NEAR(DegToDmsNearest(c.degrees), c.dms, 1e-12) << c.degrees;
}


TEST(NormalizeAzimuth, FoldsIntoZeroTo360) {
  const struct {
    double in, out;
  } cases[] = {{0, 0}, {360, 360}, {720, 360}, {361, 1}, {-1, 359}, {-360, 0}, {-720, 0},
               {725.5, 5.5}, {-0.5, 359.5}, {1e17 + 40, std::fmod(1e17 + 40, 360.0)}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(NormalizeAzimuth(c.in), c.out) << c.in;
}

TEST(NormalizeAzimuth, MatchesRepeatedAdditionAndSubtraction) {
  // The loop adds 360 while the value is negative and subtracts 360 while it is above 360; the
  // result must match bit for bit.
  for (double a = -2000.123456789; a < 2000; a += 3.3333333) {
    double loop = a;
    while (loop < 0) loop += 360;
    while (loop > 360) loop -= 360;
    EXPECT_EQ(NormalizeAzimuth(a), loop) << a;
  }
}

}  // namespace
}  // namespace vialtrak
