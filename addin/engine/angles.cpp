#include "engine/angles.hpp"

#include <charconv>
#include <cmath>

#include "engine/arithmetic.hpp"

namespace vialtrak {

using arithmetic::Finite;
using arithmetic::Sign;

// Fix(v * 10^n + Sgn(v) * 0.5) / 10^n: halves go away from zero.
// The powers of ten up to 10^22 are exact doubles, as pow gives them.
double RoundHalfAway(double value, int16_t decimals) {
  static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                       1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  const double scale = decimals >= 0 && decimals <= 22 ? kPowers[decimals] : std::pow(10.0, decimals);
  const double scaled = Finite(value * scale, "按小数位数舍入时数值过大");
  return Finite(std::trunc(scaled + Sign(value) * 0.5) / scale, "按小数位数舍入时数值过大");
}

// Whole degrees, whole minutes, then seconds with fraction; seconds above
// 59.9 carry into the minutes and 60 minutes into the degrees.
double DegToDms(double degrees) {
  Finite(degrees, "角度不是有限数，无法换算为度分秒");
  const double sign = Sign(degrees);
  const double a = std::fabs(degrees);
  double d = std::floor(a);
  double m = std::floor((a - d) * 60);
  double s = ((a - d) - m / 60) * 3600;
  if (s + 0.1 > 60) {
    m = m + 1;
    s = 0;
  }
  if (m == 60) {
    d = d + 1;
    m = 0;
  }
  return sign * RoundHalfAway(m / 100 + d + s / 10000, 6);
}

// Hundredths of a second, counted whole: d, m and s cannot drift apart.
double DegToDmsNearest(double degrees) {
  Finite(degrees, "角度不是有限数，无法换算为度分秒");
  const double sign = degrees < 0 ? -1 : 1;
  const auto hundredths = static_cast<long long>(std::llround(std::fabs(degrees) * 360000));
  const long long d = hundredths / 360000;
  const long long m = hundredths / 6000 % 60;
  const long long s = hundredths % 6000;
  return sign * static_cast<double>(d * 1000000 + m * 10000 + s) / 1e6;
}

namespace {

// Minutes and seconds of a DD.MMSS value: they come from its text with exactly
// six decimals, "DD.MMSSss". std::to_chars writes that text as
// printf("%.6f") does in the C locale, with "." whatever the user's locale.
struct DmsFields {
  int minutes;
  int hundredthSeconds;  // the last four characters, "SSss"
};

DmsFields ReadDmsFields(double dms) {
  char text[400];  // room for the 309 integer digits of the largest double
  const auto written = std::to_chars(text, text + sizeof text, dms, std::chars_format::fixed, 6);
  const char* end = written.ptr;
  const char* point = end - 7;  // six decimals follow the point
  DmsFields fields{(point[1] - '0') * 10 + (point[2] - '0'), 0};
  for (const char* c = end - 4; c < end; ++c) fields.hundredthSeconds = fields.hundredthSeconds * 10 + (*c - '0');
  return fields;
}

}  // namespace

// The degrees come from the number itself, minutes and seconds from its text.
double DmsToDeg(double dms) {
  Finite(dms, "度分秒角度不是有限数");
  const DmsFields fields = ReadDmsFields(dms);
  const double seconds = fields.hundredthSeconds / 6000.0;  // in minutes
  return (std::fabs(std::trunc(dms)) + (fields.minutes + seconds) / 60) * Sign(dms);
}

bool DmsFieldsBelowSixty(double dms) {
  if (!std::isfinite(dms)) return false;
  const DmsFields fields = ReadDmsFields(dms);
  return fields.minutes < 60 && fields.hundredthSeconds < 6000;
}

// Coordinates are rounded to millimetres first, as the sheets hold them.
double AzimuthBetween(Point3& from, Point3& to) {
  from.X = RoundHalfAway(from.X, 3);
  from.Y = RoundHalfAway(from.Y, 3);
  to.X = RoundHalfAway(to.X, 3);
  to.Y = RoundHalfAway(to.Y, 3);
  const double dX = Finite(to.X - from.X, "计算两点方位角时坐标差过大");
  const double dY = Finite(to.Y - from.Y, "计算两点方位角时坐标差过大");
  if (dY != 0) return (180 - 90 * Sign(dY)) - std::atan(dX / dY) * 180 / kPi;
  return 90 - 90 * Sign(dX);
}

// ((dX)^2 + (dY)^2)^0.5, without rounding.
double PointDistance(const Point3& from, const Point3& to) {
  const double dX = to.X - from.X;
  const double dY = to.Y - from.Y;
  return Finite(std::pow(dX * dX + dY * dY, 0.5), "计算两点距离时数值过大");
}

// Equal to adding or subtracting 360 until the value lies in [0, 360]: each
// such step is exact, so the remainder gives the same result at any size.
double NormalizeAzimuth(double degrees) {
  if (degrees > 360) {
    const double rest = std::fmod(degrees, 360.0);
    return rest == 0 ? 360.0 : rest;
  }
  if (degrees < 0) {
    const double rest = std::fmod(degrees, 360.0);
    return rest < 0 ? rest + 360 : 0.0;
  }
  return degrees;
}

}  // namespace vialtrak
