#pragma once
// Station and offset of a measured point: the foot of the perpendicular on
// the centre line, found by a fixed-point iteration along the tangent.
#include "alignment.hpp"

namespace vialtrak {

struct StationOffset {
  double station = -1;  // user stationing; -1: no projection
  double offset = -1;   // positive to the right of the forward direction
};

StationOffset InverseProject(const Alignment& alignment, const Point3& point, double chainBreakStation,
                             double chainBreakLength);

}  // namespace vialtrak
