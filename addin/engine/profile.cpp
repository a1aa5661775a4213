#include "engine/profile.hpp"

#include <cmath>

#include "engine/arithmetic.hpp"
#include "engine/failure.hpp"
#include "engine/station_search.hpp"

namespace vialtrak {

using arithmetic::Divide;
using arithmetic::Finite;

// A symmetric parabola about the intersection point (sta2, z2), tangent length
// T = |radius * 0.5 * (gradeOut - gradeIn)|.
VerticalCurve MakeVerticalCurve(double sta1, double z1, double sta2, double z2, double sta3, double z3,
                                double radius) {
  const char* kSameStation = "纵断面相邻两行的桩号相同，无法计算纵坡";
  const char* kTooLarge = "计算竖曲线要素时数值过大";
  VerticalCurve c;
  c.Station1 = sta1;
  c.Elevation1 = z1;
  c.Station2 = sta2;
  c.Elevation2 = z2;
  c.Station3 = sta3;
  c.Elevation3 = z3;
  c.Radius = radius;
  c.GradeIn = Finite(Divide(z2 - z1, sta2 - sta1, kSameStation), kTooLarge);
  c.GradeOut = Finite(Divide(z3 - z2, sta3 - sta2, kSameStation), kTooLarge);
  c.GradeChange = Finite(c.GradeOut - c.GradeIn, kTooLarge);
  const double tangent = Finite(std::fabs(radius * 0.5 * c.GradeChange), kTooLarge);
  c.BeginStation = Finite(sta2 - tangent, kTooLarge);
  c.EndStation = Finite(tangent + tangent + c.BeginStation, kTooLarge);
  c.BeginElevation = Finite(z2 - c.GradeIn * tangent, kTooLarge);
  return c;
}

namespace {

// FindVerticalCurve, here inline for DesignElevation, which every point calls.
inline int32_t CurveHolding(const Alignment& alignment, double station) {
  const auto& curves = alignment.VerticalCurves;
  // Without any profile there is no elevation anywhere.
  if (curves.empty() || station > curves.back().Station3) return -1;
  return station_search::FirstEndingAtOrAfter(alignment, station);
}

}  // namespace

int32_t FindVerticalCurve(const Alignment& alignment, double station) { return CurveHolding(alignment, station); }

namespace {

// Before the curve the incoming grade line, after it the outgoing one, on it
// the incoming line plus d^2 / (2 * radius), signed by the change of grade.
double CurveElevationUnchecked(double station, const VerticalCurve& curve) {
  const double d = station - curve.BeginStation;
  if (d < 0) return curve.BeginElevation + curve.GradeIn * d;
  if (station > curve.EndStation) return curve.Elevation2 + curve.GradeOut * (station - curve.Station2);
  // At the curve's begin the curve term is 0, also for a curve of zero length
  // whose radius or change of grade is 0.
  if (d == 0) return curve.BeginElevation;
  const char* kZero = "竖曲线半径或坡差为零，无法计算竖曲线高程";
  const double rise = Divide(Divide(d * curve.GradeChange * d, curve.Radius, kZero) * 0.5,
                             std::fabs(curve.GradeChange), kZero);
  return curve.BeginElevation + curve.GradeIn * d + rise;
}

}  // namespace

double CurveElevation(double station, const VerticalCurve& curve) {
  return Finite(CurveElevationUnchecked(station, curve), "计算竖曲线高程时数值过大");
}

double DesignElevation(const Alignment& alignment, double station, double heightOffset) {
  int32_t i = CurveHolding(alignment, station);
  if (i == -1) return -1;
  if (i == static_cast<int32_t>(alignment.VerticalCurves.size())) --i;
  return Finite(CurveElevationUnchecked(station, alignment.VerticalCurves[i]) + heightOffset, "计算设计高程时数值过大");
}

int32_t FindCrossSlopeRow(const Alignment& alignment, double station) {
  const auto& rows = alignment.CrossSlopes;
  const auto count = static_cast<int32_t>(rows.size());
  for (int32_t i = 0; i < count; ++i)
    if (station <= rows[i].Station) return i;
  return count;
}

// y1 + (x - x1) * (y2 - y1) / (x2 - x1)
double LinearInterpolate(double x, double x1, double y1, double x2, double y2) {
  return Finite(y1 + Divide((x - x1) * (y2 - y1), x2 - x1, "线性内插的两点横坐标相同"), "线性内插时数值过大");
}

// Up to the first row its value, between rows interpolated, after the last
// row the last row's value.
double CrossSlopeAt(const Alignment& alignment, double station, double offset) {
  const auto& rows = alignment.CrossSlopes;
  if (rows.empty()) throw Failure("横坡数据表为空，无法计算横坡");
  const bool right = offset > 0;
  const auto side = [right](const CrossSlopeRow& row) { return right ? row.RightSlope : row.LeftSlope; };
  const int32_t r = FindCrossSlopeRow(alignment, station);
  if (r == 0) return side(rows.front());
  if (r == static_cast<int32_t>(rows.size())) return side(rows.back());
  return LinearInterpolate(station, rows[r - 1].Station, side(rows[r - 1]), rows[r].Station, side(rows[r]));
}

// The median of half-width b stays level; the slope acts beyond its edge.
double SlopeRise(double offset, double slope, double halfWidth) {
  const double beyond = std::fabs(offset) - std::fabs(halfWidth);
  return beyond > 0 ? Finite(beyond * slope, "计算横坡高差时数值过大") : 0;
}

}  // namespace vialtrak
