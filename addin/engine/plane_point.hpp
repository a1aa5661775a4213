#pragma once
// The plane coordinates of a centre-line point, without its elevation.
// Internal to the engine: PointAtStation adds the elevation, the inverse
// projection needs none.
#include <cmath>

#include "engine/alignment.hpp"
#include "engine/arithmetic.hpp"

namespace vialtrak {

// X and Y of the element's curve at the continuous station, computed from
// scratch; Z is 0.
Point3 PlanePointAtStation(const Element& element, double station);
// The element's start point moved by (dX, dY); fails when that is not finite.
inline Point3 MovedFromStart(const Element& element, double dX, double dY) {
  Point3 p;
  p.X = element.StartPoint.X + dX;
  p.Y = element.StartPoint.Y + dY;
  if (!std::isfinite(p.X) || !std::isfinite(p.Y)) [[unlikely]]
    arithmetic::ThrowOverflow("计算线元上的中桩坐标时结果不是有限数");
  return p;
}

}  // namespace vialtrak
