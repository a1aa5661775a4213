#pragma once
// The plane coordinates of a centre-line point, without its elevation.
// Internal to the engine: PointAtStation adds the elevation, the inverse
// projection needs none.
#include "engine/alignment.hpp"

namespace vialtrak {

// X and Y of the element's curve at the continuous station; Z is 0.
Point3 PlanePointAtStation(const Element& element, double station);

}  // namespace vialtrak
