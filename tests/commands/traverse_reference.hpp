#pragma once
// An independent traverse computation for the tests: observations made from
// true coordinates with given errors, the textbook hand computation of the
// approximate adjustment, and a dense least-squares adjustment with a
// numerical Jacobian, a Gauss–Jordan inverse and error ellipses found by a
// search over directions.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "support/dense_inverse.hpp"

namespace vialtrak::testing::reference {

constexpr double kPi = 3.141592653589793;
constexpr double kDeg = kPi / 180;

struct Point {
  double x, y;
};

inline double Azimuth(Point from, Point to) {
  double a = std::atan2(to.y - from.y, to.x - from.x) / kDeg;
  return a < 0 ? a + 360 : a;
}
inline double Length(Point a, Point b) { return std::hypot(b.x - a.x, b.y - a.y); }
inline double Wrap180(double d) {
  d = std::fmod(d, 360.0);
  if (d > 180) d -= 360;
  if (d <= -180) d += 360;
  return d;
}

// A traverse as typed into the sheet: stations with the left angle in whole
// tenths of seconds and distances in tenths of millimetres, as field books
// hold them.
struct Field {
  std::vector<std::string> names;
  std::vector<Point> truth;
  std::vector<bool> known;
  std::vector<double> angleDeg;     // observed, 0 where not observed
  std::vector<double> distance;     // observed, 0 where not observed
  std::vector<bool> hasAngle, hasDistance;
};

// Angles at stations 1 .. n−2, distances from station 1 to station lastLeg.
inline Field Observe(const std::vector<std::string>& names, const std::vector<Point>& truth,
                     const std::vector<bool>& known, std::size_t lastLeg, const std::vector<double>& angleErrorsSec,
                     const std::vector<double>& distanceErrorsMm) {
  Field f{names, truth, known, {}, {}, {}, {}};
  const std::size_t n = truth.size();
  f.angleDeg.assign(n, 0), f.distance.assign(n, 0), f.hasAngle.assign(n, false), f.hasDistance.assign(n, false);
  std::size_t a = 0, d = 0;
  for (std::size_t i = 1; i + 1 < n; ++i) {
    double beta = Azimuth(truth[i], truth[i + 1]) - Azimuth(truth[i], truth[i - 1]);
    if (beta < 0) beta += 360;
    const double tenths = std::round((beta * 3600 + angleErrorsSec[a++ % angleErrorsSec.size()]) * 10);
    f.angleDeg[i] = tenths / 36000;
    f.hasAngle[i] = true;
  }
  for (std::size_t i = 1; i <= lastLeg; ++i) {
    const double mm = Length(truth[i], truth[i + 1]) * 1000 + distanceErrorsMm[d++ % distanceErrorsMm.size()];
    f.distance[i] = std::round(mm * 10) / 10000;
    f.hasDistance[i] = true;
  }
  return f;
}

// DD.MMSS of an angle held in whole tenths of seconds.
inline double Dms(double degrees) {
  const long long tenths = std::llround(degrees * 36000);
  const long long d = tenths / 36000, m = tenths / 600 % 60, s10 = tenths % 600;
  char text[64];
  std::snprintf(text, sizeof text, "%lld.%02lld%03lld", d, m, s10);
  return std::stod(text);
}

struct HandResult {
  double fBetaSec = 0, fxMm = 0, fyMm = 0, sumLength = 0;
  std::vector<Point> xy;
  std::vector<double> azimuth;  // leg i → i+1, degrees
};

// The field-book computation: corrected angles, azimuths, increments,
// closures, increments corrected in proportion to length.
inline HandResult HandComputation(const Field& f, bool angleCheck, bool coordinateCheck) {
  const std::size_t n = f.truth.size();
  HandResult r;
  std::size_t angles = 0;
  double carried = Azimuth(f.truth[0], f.truth[1]);
  for (std::size_t i = 1; i + 1 < n; ++i)
    if (f.hasAngle[i]) carried += f.angleDeg[i] - 180, ++angles;
  if (angleCheck) r.fBetaSec = Wrap180(carried - Azimuth(f.truth[n - 2], f.truth[n - 1])) * 3600;
  const double v = angleCheck ? -r.fBetaSec / 3600 / angles : 0;
  r.azimuth.assign(n - 1, 0);
  r.azimuth[0] = Azimuth(f.truth[0], f.truth[1]);
  for (std::size_t i = 1; i + 1 < n; ++i) r.azimuth[i] = std::fmod(r.azimuth[i - 1] + f.angleDeg[i] + v - 180 + 720, 360);
  std::vector<double> dx(n, 0), dy(n, 0);
  std::size_t last = 0;
  for (std::size_t i = 1; i < n; ++i)
    if (f.hasDistance[i]) {
      dx[i] = f.distance[i] * std::cos(r.azimuth[i] * kDeg);
      dy[i] = f.distance[i] * std::sin(r.azimuth[i] * kDeg);
      r.sumLength += f.distance[i];
      last = i;
    }
  double sx = 0, sy = 0;
  for (std::size_t i = 1; i <= last; ++i) sx += dx[i], sy += dy[i];
  if (coordinateCheck) {
    r.fxMm = (sx - (f.truth[last + 1].x - f.truth[1].x)) * 1000;
    r.fyMm = (sy - (f.truth[last + 1].y - f.truth[1].y)) * 1000;
  }
  r.xy = {f.truth[0], f.truth[1]};
  for (std::size_t i = 1; i <= last; ++i)
    r.xy.push_back({r.xy[i].x + dx[i] - r.fxMm / 1000 * f.distance[i] / r.sumLength,
                    r.xy[i].y + dy[i] - r.fyMm / 1000 * f.distance[i] / r.sumLength});
  while (r.xy.size() < n) r.xy.push_back(f.truth[r.xy.size()]);
  return r;
}

struct Ellipse {
  double point, major, minor, azimuth;  // mm, degrees
};

struct LeastSquares {
  std::vector<Point> xy;
  std::vector<Ellipse> ellipse;  // per station, zero for known
  double sigma0 = 0;
};

// Dense Gauss–Newton: observations (angles in seconds, distances in mm),
// unknowns the new points in mm, derivatives by central differences.
inline LeastSquares DenseAdjustment(const Field& f, const std::vector<Point>& start, double sigmaAngle,
                                    double fixedMm, double ppm) {
  const std::size_t n = f.truth.size();
  std::vector<std::size_t> unknown;
  for (std::size_t i = 0; i < n; ++i)
    if (!f.known[i]) unknown.push_back(i);
  std::vector<Point> xy = start;
  auto observations = [&](const std::vector<Point>& p) {
    std::vector<double> o;
    for (std::size_t i = 0; i < n; ++i) {
      if (f.hasAngle[i]) o.push_back(Wrap180(Azimuth(p[i], p[i + 1]) - Azimuth(p[i], p[i - 1]) - f.angleDeg[i]) * 3600);
      if (f.hasDistance[i]) o.push_back((Length(p[i], p[i + 1]) - f.distance[i]) * 1000);
    }
    return o;  // computed − observed
  };
  std::vector<double> weight;
  for (std::size_t i = 0; i < n; ++i) {
    if (f.hasAngle[i]) weight.push_back(1);
    if (f.hasDistance[i]) {
      const double s = fixedMm + ppm * f.distance[i] / 1000;
      weight.push_back(sigmaAngle * sigmaAngle / (s * s));
    }
  }
  const std::size_t u = 2 * unknown.size(), m = weight.size();
  std::vector<std::vector<double>> q;
  for (int iteration = 0; iteration < 10; ++iteration) {
    const std::vector<double> w = observations(xy);
    std::vector<std::vector<double>> a(m, std::vector<double>(u, 0));
    const double h = 1e-3;  // metres
    for (std::size_t k = 0; k < u; ++k) {
      auto plus = xy, minus = xy;
      double& cp = k % 2 ? plus[unknown[k / 2]].y : plus[unknown[k / 2]].x;
      double& cm = k % 2 ? minus[unknown[k / 2]].y : minus[unknown[k / 2]].x;
      cp += h, cm -= h;
      const auto op = observations(plus), om = observations(minus);
      for (std::size_t r = 0; r < m; ++r) a[r][k] = (op[r] - om[r]) / (2 * h * 1000);  // per mm
    }
    std::vector<std::vector<double>> normal(u, std::vector<double>(u, 0));
    std::vector<double> rhs(u, 0);
    for (std::size_t r = 0; r < m; ++r)
      for (std::size_t i = 0; i < u; ++i) {
        rhs[i] -= weight[r] * a[r][i] * w[r];
        for (std::size_t j = 0; j < u; ++j) normal[i][j] += weight[r] * a[r][i] * a[r][j];
      }
    q = DenseInverse(normal);
    for (std::size_t i = 0; i < u; ++i) {
      double dx = 0;
      for (std::size_t j = 0; j < u; ++j) dx += q[i][j] * rhs[j];
      (i % 2 ? xy[unknown[i / 2]].y : xy[unknown[i / 2]].x) += dx / 1000;
    }
  }
  LeastSquares out;
  out.xy = xy;
  const auto v = observations(xy);
  double vpv = 0;
  for (std::size_t r = 0; r < m; ++r) vpv += weight[r] * v[r] * v[r];
  out.sigma0 = std::sqrt(vpv / static_cast<double>(m - u));
  out.ellipse.assign(n, Ellipse{0, 0, 0, 0});
  for (std::size_t k = 0; k < unknown.size(); ++k) {
    const double qxx = q[2 * k][2 * k], qxy = q[2 * k][2 * k + 1], qyy = q[2 * k + 1][2 * k + 1];
    // The variance in direction φ (from north toward east), searched over
    // half a turn in steps of a thousandth of a degree.
    double best = -1, worst = 1e300, bestPhi = 0;
    for (int step = 0; step < 180000; ++step) {
      const double phi = step * 0.001 * kDeg, c = std::cos(phi), s = std::sin(phi);
      const double var = qxx * c * c + 2 * qxy * s * c + qyy * s * s;
      if (var > best) best = var, bestPhi = step * 0.001;
      worst = std::min(worst, var);
    }
    out.ellipse[unknown[k]] = {out.sigma0 * std::sqrt(qxx + qyy), out.sigma0 * std::sqrt(best),
                               out.sigma0 * std::sqrt(worst), bestPhi};
  }
  return out;
}

}  // namespace vialtrak::testing::reference
