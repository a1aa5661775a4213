#include "engine/geometry.hpp"

#include <array>
#include <cmath>
#include <limits>

#include "engine/angles.hpp"
#include "engine/arithmetic.hpp"
#include "engine/station_search.hpp"
#include "engine/plane_point.hpp"
#include "engine/prepared_elements.hpp"
#include "engine/profile.hpp"

namespace vialtrak {

using arithmetic::Divide;
using arithmetic::Finite;

int32_t FindElement(const Alignment& alignment, double& station) {
  station = station_search::ContinuousStation(alignment, station);
  return station_search::FirstHoldingIn(alignment, station);
}

double UserStation(const Alignment& alignment, double continuous) {
  const double breakStation = alignment.ChainBreakStation;
  if (breakStation == -1) return continuous;
  if (continuous >= breakStation + alignment.ChainBreakLength) return continuous - alignment.ChainBreakLength;
  if (!(continuous >= breakStation)) return continuous;
  return breakStation;
}

namespace {

struct PlaneOffset {
  double dX;
  double dY;
};

// A clothoid turns the tangent by theta(t) = a0 + k1 t + c t^2 radians at the
// distance t from the element's start, c = (k2 - k1) / (2 L), and its chord is
// the integral of (cos theta, sin theta). The chord of a piece of it is taken
// about the piece's midpoint, where theta = theta_m + kappa u + c u^2 with u
// the distance from the midpoint and kappa the curvature there: with the half
// length h, alpha = kappa h and beta = c h^2, the chord is
//   2 h e^(i theta_m) * sum over even n of a_n / (n + 1),
// a_n the Taylor coefficients of e^(i (alpha v + beta v^2)):
//   a_0 = 1, a_1 = i alpha, (n + 1) a_(n+1) = i (alpha a_n + 2 beta a_(n-1)).
// The pieces are short enough that |alpha| <= pi and |beta| <= pi / 2: the
// series then converges to the last bit with no cancellation to speak of,
// however far the piece lies from the clothoid's origin. An element that
// turns by up to 2 pi is one piece; a station far beyond it takes more.
constexpr int kSeriesTerms = 64;  // alpha = pi, beta = pi / 2 needs about 45
constexpr double kSeriesTolerance = 0x1p-54;  // the next terms add below the last bit

// 1 / n, so that the series multiplies instead of dividing.
constexpr std::array<double, kSeriesTerms + 2> kReciprocal = [] {
  std::array<double, kSeriesTerms + 2> r{};
  for (int n = 1; n < kSeriesTerms + 2; ++n) r[n] = 1.0 / n;
  return r;
}();

// The integral of e^(i (alpha v + beta v^2)) over v in [-1, 1], halved: its
// real part in dX, its imaginary part in dY.
PlaneOffset HalfChordSeries(double alpha, double beta) {
  const double beta2 = 2 * beta;
  // From this index on each coefficient is at most half the larger of the
  // two before it, so two small ones in a row end the series.
  const double falling = 2 * (std::fabs(alpha) + std::fabs(beta2));
  double previousRe = 0, previousIm = 0;  // a_(n-1)
  double re = 1, im = 0;                  // a_n, n even
  double sumRe = 1, sumIm = 0;
  for (int n = 0; n < kSeriesTerms; n += 2) {
    // a_(n+1), odd: adds nothing to the integral over a symmetric interval.
    const double oddRe = -(alpha * im + beta2 * previousIm) * kReciprocal[n + 1];
    const double oddIm = (alpha * re + beta2 * previousRe) * kReciprocal[n + 1];
    // a_(n+2), even.
    const double evenRe = -(alpha * oddIm + beta2 * im) * kReciprocal[n + 2];
    const double evenIm = (alpha * oddRe + beta2 * re) * kReciprocal[n + 2];
    sumRe += evenRe * kReciprocal[n + 3];
    sumIm += evenIm * kReciprocal[n + 3];
    previousRe = oddRe;
    previousIm = oddIm;
    re = evenRe;
    im = evenIm;
    if (n + 2 >= falling &&
        std::fabs(oddRe) + std::fabs(oddIm) + std::fabs(evenRe) + std::fabs(evenIm) < kSeriesTolerance)
      break;
  }
  return {sumRe, sumIm};
}

PlaneOffset ClothoidOffset(double a0, double length, double k1, double k2, double s) {
  const double c = Divide(k2 - k1, 2 * length, "缓和曲线线元的长度为零，无法计算坐标");
  const double start = a0 * kPi / 180;
  // The largest |curvature| between the start and s lies at one of the two.
  const double turn = std::fmax(std::fabs(k1), std::fabs(k1 + 2 * c * s)) * std::fabs(s);
  constexpr double kMaxPieces = 1 << 20;
  if (!(turn <= 2 * kPi * kMaxPieces)) {  // NaN, or a station absurdly far along
    const double nan = std::numeric_limits<double>::quiet_NaN();
    return {nan, nan};  // fails as a result that is not finite
  }
  const int pieces = turn <= 2 * kPi ? 1 : static_cast<int>(std::ceil(turn / (2 * kPi)));
  const double piece = s / pieces;
  const double h = piece / 2;
  const double beta = c * h * h;
  PlaneOffset d{0, 0};
  for (int i = 0; i < pieces; ++i) {
    const double t = (i + 0.5) * piece;  // the piece's midpoint
    const double theta = start + k1 * t + c * t * t;
    const PlaneOffset half = HalfChordSeries((k1 + 2 * c * t) * h, beta);
    const double cosTheta = std::cos(theta);
    const double sinTheta = std::sin(theta);
    d.dX += 2 * h * (cosTheta * half.dX - sinTheta * half.dY);
    d.dY += 2 * h * (sinTheta * half.dX + cosTheta * half.dY);
  }
  return d;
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
  return MovedFromStart(element, d.dX, d.dY);
}

Point3 PointAtStation(const Alignment& alignment, const Element& element, double station, double elevationStation,
                      double heightOffset) {
  // The elevation first: its curve search and the trigonometry of the plane
  // point do not depend on each other and overlap in the processor.
  const double z = DesignElevation(alignment, elevationStation, heightOffset);
  const PreparedElement* prepared = prepared::For(alignment, element);
  PlaneOffset d;
  Point3 p;
  if (prepared != nullptr && prepared::Chord(*prepared, station - element.StartStation, d.dX, d.dY))
    p = MovedFromStart(element, d.dX, d.dY);
  else
    p = PlanePointAtStation(element, station);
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
