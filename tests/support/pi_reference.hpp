#pragma once
// A road given by intersection points, computed here on its own for the
// tests of the PI table: the clothoid by Gauss-Legendre integration of its
// direction (full-precision pi), the curve values by the textbook formulas,
// the PIs placed from a start point, straights and curves, and a walk along
// line elements. X north, Y east, azimuths in radians clockwise from north.
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/pi_table.hpp"

namespace vialtrak::testing::pi_reference {

using pi_table::LineElement;
using pi_table::PiRow;

inline constexpr double kDeg = M_PI / 180;

struct Xy {
  double x, y;
};

inline Xy Along(Xy p, double azimuth, double distance) {
  return {p.x + distance * std::cos(azimuth), p.y + distance * std::sin(azimuth)};
}

// The integral of (cos, sin) of the heading a0 + k1 t + (k2 - k1) t^2 / (2 L)
// over t in [0, s], five-point Gauss-Legendre on pieces that turn by at most
// a hundredth of a radian.
inline Xy Integrate(Xy from, double a0, double length, double k1, double k2, double s) {
  static const double node[] = {-0.9061798459386640, -0.5384693101056831, 0, 0.5384693101056831,
                                0.9061798459386640};
  static const double weight[] = {0.2369268850561891, 0.4786286704993665, 0.5688888888888889,
                                  0.4786286704993665, 0.2369268850561891};
  const double turn = std::max(std::fabs(k1), std::fabs(k2)) * s;
  const int pieces = std::max(20, static_cast<int>(turn * 100));
  const double h = s / pieces;
  double dx = 0, dy = 0;
  for (int i = 0; i < pieces; ++i)
    for (int j = 0; j < 5; ++j) {
      const double t = (i + 0.5) * h + node[j] * h / 2;
      const double a = a0 + k1 * t + (k2 - k1) * t * t / (2 * length);
      dx += weight[j] * h / 2 * std::cos(a);
      dy += weight[j] * h / 2 * std::sin(a);
    }
  return {from.x + dx, from.y + dy};
}

// One curve of a test road, with its values by the textbook.
struct Design {
  double deflectionDeg, radius, ls1, ls2;
};

struct Expected {
  double t1, t2, arc, length, external;
};

// p and q of a transition into radius r from the integrated clothoid end.
inline void Shift(double ls, double r, double& p, double& q, double& beta) {
  beta = ls / (2 * r);
  if (ls == 0) {
    p = q = 0;
    return;
  }
  const Xy end = Integrate({0, 0}, 0, ls, 0, 1 / r, ls);
  p = end.y - r * (1 - std::cos(beta));
  q = end.x - r * std::sin(beta);
}

inline Expected Textbook(const Design& d) {
  double p1, q1, b1, p2, q2, b2;
  Shift(d.ls1, d.radius, p1, q1, b1);
  Shift(d.ls2, d.radius, p2, q2, b2);
  const double a = std::fabs(d.deflectionDeg) * kDeg;
  const double r = d.radius;
  Expected e;
  e.t1 = q1 + (r + p2 - (r + p1) * std::cos(a)) / std::sin(a);
  e.t2 = q2 + (r + p1 - (r + p2) * std::cos(a)) / std::sin(a);
  e.arc = r * (a - b1 - b2);
  e.length = d.ls1 + e.arc + d.ls2;
  // The centre seen from the outgoing tangent: T2 - q2 beyond the PI, R + p2 to the inside.
  e.external = std::hypot(e.t2 - q2, r + p2) - r;
  return e;
}

// A road from its start point and azimuth, the straights between the
// curves (one more than curves) and the curves: the PI table it makes, and
// the tangent points and stations every PI must give.
struct Road {
  std::vector<PiRow> rows;
  std::vector<Expected> expected;
  std::vector<Xy> zh, hz;
  std::vector<double> zhStation;
  std::vector<double> deflectionDeg;
  Xy end{};
  double endStation = 0, startAzimuth = 0;
};

inline Road MakeRoad(Xy start, double azimuthDeg, double station, const std::vector<double>& straights,
              const std::vector<Design>& curves) {
  Road road;
  road.startAzimuth = azimuthDeg * kDeg;
  double a = road.startAzimuth;
  road.rows.push_back({3, start.x, start.y, 0, 0, 0});
  Xy tangentPoint = start;
  for (std::size_t i = 0; i < curves.size(); ++i) {
    const Design& d = curves[i];
    const Expected e = Textbook(d);
    station += straights[i];
    road.zhStation.push_back(station);
    road.zh.push_back(Along(tangentPoint, a, straights[i]));
    const Xy pi = Along(road.zh.back(), a, e.t1);
    road.rows.push_back({static_cast<int32_t>(4 + i), pi.x, pi.y, d.radius, d.ls1, d.ls2});
    road.deflectionDeg.push_back(d.deflectionDeg);
    a += d.deflectionDeg * kDeg;
    tangentPoint = Along(pi, a, e.t2);
    road.hz.push_back(tangentPoint);
    road.expected.push_back(e);
    station += e.length;
  }
  road.end = Along(tangentPoint, a, straights.back());
  road.endStation = station + straights.back();
  road.rows.push_back({static_cast<int32_t>(4 + curves.size()), road.end.x, road.end.y, 0, 0, 0});
  return road;
}

// The point at `distance` along the elements from the start.
inline Xy Walk(const std::vector<LineElement>& elements, Xy start, double azimuth, double distance) {
  for (const LineElement& e : elements) {
    const bool last = &e == &elements.back();  // a rounding beyond its end stays on it
    const double s = last ? distance : std::min(distance, e.length);
    start = Integrate(start, azimuth, e.length, e.startCurvature, e.endCurvature, s);
    if (last || distance <= e.length) return start;
    azimuth += (e.startCurvature + e.endCurvature) / 2 * e.length;
    distance -= e.length;
  }
  return start;
}

inline double Distance(Xy a, Xy b) { return std::hypot(a.x - b.x, a.y - b.y); }

}  // namespace vialtrak::testing::pi_reference
