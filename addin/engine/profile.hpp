#pragma once
// Vertical curves of the profile and the cross slope of both sides. Both
// tables are in user stationing (before the chain break is applied).
#include <cstdint>

#include "alignment.hpp"

namespace vialtrak {

VerticalCurve MakeVerticalCurve(double sta1, double z1, double sta2, double z2, double sta3, double z3,
                                double radius);
int32_t FindVerticalCurve(const Alignment& alignment, double station);
double CurveElevation(double station, const VerticalCurve& curve);
// Elevation plus heightOffset, or -1 beyond the last profile row.
double DesignElevation(const Alignment& alignment, double station, double heightOffset);
int32_t FindCrossSlopeRow(const Alignment& alignment, double station);
double LinearInterpolate(double x, double x1, double y1, double x2, double y2);
// Percent; the right side for offset > 0, the left otherwise.
double CrossSlopeAt(const Alignment& alignment, double station, double offset);
double SlopeRise(double offset, double slope, double halfWidth);

}  // namespace vialtrak
