#pragma once
// Points and azimuths on the alignment: element search with the chain break,
// straights, arcs and clothoids in closed form, offset points.
#include <cstdint>

#include "alignment.hpp"

namespace vialtrak {

// Converts `station` (user stationing) to the continuous station in place and
// answers the index of the first element holding it, or -1.
int32_t FindElement(const Alignment& alignment, double& station);
// The user station of a continuous station, the reverse of FindElement's
// conversion. The chain break lies at the continuous station
// ChainBreakStation + ChainBreakLength: stations from there on are named
// ahead of it, those before it back of it. The stretch a long chain repeats
// (continuous stations from ChainBreakStation up to the break) has no user
// station of its own, as FindElement names that stretch ahead; the
// chain-break station, the first user station after it, is given instead.
double UserStation(const Alignment& alignment, double continuous);
// Checks whether the element and vertical-curve stations ascend and, where
// they do, records a grid over them in alignment.Search, so that FindElement
// and FindVerticalCurve find rows without scanning; their answers stay those
// of a scan from the first row. It also prepares the elements for
// PointAtStation and the inverse projection. LoadAlignment calls it.
void IndexForSearch(Alignment& alignment);
Point3 PointAtStation(const Alignment& alignment, const Element& element, double station,
                      double elevationStation, double heightOffset);
double ElementEndAzimuth(double startAzimuth, double length, double k1, double k2);
double AzimuthAtStation(double startAzimuth, double length, double startStation, double station, double k1,
                        double k2);
Point3 OffsetPoint(double azimuth, double skew, const Point3& centre, double offset, double crossSlope,
                   double halfWidth);

}  // namespace vialtrak
