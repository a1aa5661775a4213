#include "engine/geometry.hpp"

#include <cmath>

#include "engine/angles.hpp"
#include "engine/arithmetic.hpp"
#include "engine/station_search.hpp"
#include "engine/plane_point.hpp"
#include "engine/profile.hpp"

namespace vialtrak {

using arithmetic::Divide;
using arithmetic::Finite;
using arithmetic::Sign;

int32_t FindElement(const Alignment& alignment, double& station) {
  station = station_search::ContinuousStation(alignment, station);
  return station_search::FirstHoldingIn(alignment, station);
}

namespace {

struct PlaneOffset {
  double dX;
  double dY;
};

// Odd powers l, l^3, ..., l^15 of a distance along the clothoid.
struct OddPowers {
  double p[8];
  explicit OddPowers(double l) {
    const double square = l * l;
    p[0] = l;
    for (int i = 1; i < 8; ++i) p[i] = p[i - 1] * square;
  }
  double operator()(int n) const { return p[n / 2]; }
};

// Curvature k = l / A^2 grows linearly with the distance l from the
// clothoid's origin. With l0 and l1 the distances of the element's start and
// of the station from the origin, the point along and across the origin
// tangent is the series truncated after four terms:
//   x = (l1 - l0) - (l1^5 - l0^5)/40/A^4 + (l1^9 - l0^9)/3456/A^8 - (l1^13 - l0^13)/599040/A^12
//   y = (l1^3 - l0^3)/6/A^2 - (l1^7 - l0^7)/336/A^6 + (l1^11 - l0^11)/42240/A^10
//       - (l1^15 - l0^15)/9676800/A^14
// turned by the origin tangent's direction t0.
PlaneOffset ClothoidOffset(double a0, double length, double k1, double k2, double s) {
  const double a2 = std::fabs(length / (k2 - k1));  // A^2; k1 != k2 here
  if (a2 == 0) arithmetic::ThrowDivisionByZero("缓和曲线线元的长度为零，无法计算坐标");
  const double l0 = a2 * k1;
  const double m = Sign(k2 - k1);  // +1: curvature grows along the element
  const double l1 = m * s + l0;
  const double t0 = (a0 - l0 * l0 * (m * 90) / a2 / kPi) * kPi / 180;

  const OddPowers p1(l1);
  const OddPowers p0(l0);
  const double a4 = a2 * a2;
  const double a6 = a4 * a2;
  const double a8 = a6 * a2;
  const double a10 = a8 * a2;
  const double a12 = a10 * a2;
  const double a14 = a12 * a2;
  const double x = (p1(1) - p0(1)) - (p1(5) - p0(5)) / 40 / a4 + (p1(9) - p0(9)) / 3456 / a8 -
                   (p1(13) - p0(13)) / 599040 / a12;
  const double y = (p1(3) - p0(3)) / 6 / a2 - (p1(7) - p0(7)) / 336 / a6 + (p1(11) - p0(11)) / 42240 / a10 -
                   (p1(15) - p0(15)) / 9676800 / a14;
  const double cosT0 = std::cos(t0);
  const double sinT0 = std::sin(t0);
  return {m * x * cosT0 - y * sinT0, m * x * sinT0 + y * cosT0};
}

// Azimuth a1 = s * 180 * k / pi + a0 at the station; the chord from the start
// is ((sin a1 - sin a0) / k, -(cos a1 - cos a0) / k).
PlaneOffset ArcOffset(double a0, double k, double s) {
  const double a1 = s * 180 * k / kPi + a0;
  const double r1 = a1 * kPi / 180;
  const double r0 = a0 * kPi / 180;
  return {(std::sin(r1) - std::sin(r0)) / k, -(std::cos(r1) - std::cos(r0)) / k};
}

PlaneOffset StraightOffset(double a0, double s) {
  const double r0 = a0 * kPi / 180;
  return {std::cos(r0) * s, std::sin(r0) * s};
}

}  // namespace

Point3 PlanePointAtStation(const Element& element, double station) {
  const double k1 = element.StartCurvature;
  const double k2 = element.EndCurvature;
  const double s = station - element.StartStation;
  PlaneOffset d;
  if (k1 != k2)
    d = ClothoidOffset(element.StartAzimuth, element.Length, k1, k2, s);
  else if (k1 * k2 != 0)
    d = ArcOffset(element.StartAzimuth, k1, s);
  else
    d = StraightOffset(element.StartAzimuth, s);
  Point3 p;
  p.X = element.StartPoint.X + d.dX;
  p.Y = element.StartPoint.Y + d.dY;
  if (!std::isfinite(p.X) || !std::isfinite(p.Y)) [[unlikely]]
    arithmetic::ThrowOverflow("计算线元上的中桩坐标时结果不是有限数");
  return p;
}

Point3 PointAtStation(const Alignment& alignment, const Element& element, double station, double elevationStation,
                      double heightOffset) {
  // The elevation first: its curve search and the trigonometry of the plane
  // point do not depend on each other and overlap in the processor.
  const double z = DesignElevation(alignment, elevationStation, heightOffset);
  Point3 p = PlanePointAtStation(element, station);
  p.Z = z;
  return p;
}

// The azimuth turns by k1 * L + (k2 - k1) * L / 2 radians over the element.
double ElementEndAzimuth(double startAzimuth, double length, double k1, double k2) {
  if (length <= 0) return 0;
  const double g = (k2 - k1) / 2 / length;
  const double end = (length * (length * g) + length * k1 + startAzimuth * kPi / 180) * 180 / kPi;
  return NormalizeAzimuth(Finite(end, "计算线元终点方位角时结果不是有限数"));
}

// a0 plus k1 * s + (k2 - k1) * s^2 / (2 L) radians, in degrees.
double AzimuthAtStation(double startAzimuth, double length, double startStation, double station, double k1,
                        double k2) {
  const double s = station - startStation;
  const double turn = Divide(s * 90 * s * (k2 - k1), length, "线元长度为零，无法计算方位角") / kPi;
  const double azimuth = turn + startAzimuth + k1 * 180 * s / kPi;
  return NormalizeAzimuth(Finite(azimuth, "计算切线方位角时结果不是有限数"));
}

// A point at the signed offset in the direction azimuth + skew; -1 in the
// centre's X or Z passes on as -1.
Point3 OffsetPoint(double azimuth, double skew, const Point3& centre, double offset, double crossSlope,
                   double halfWidth) {
  Point3 p;
  if (centre.X == -1) {
    p.X = -1;
    p.Y = -1;
  } else {
    const double d = (azimuth + skew) * kPi / 180;
    p.X = Finite(centre.X + std::cos(d) * offset, "计算边桩坐标时结果不是有限数");
    p.Y = Finite(centre.Y + std::sin(d) * offset, "计算边桩坐标时结果不是有限数");
  }
  if (centre.Z == -1)
    p.Z = -1;
  else
    p.Z = Finite(centre.Z + SlopeRise(offset, crossSlope, halfWidth), "计算边桩高程时结果不是有限数");
  return p;
}

}  // namespace vialtrak
