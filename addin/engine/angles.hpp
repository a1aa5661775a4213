#pragma once
// Angle and rounding helpers. X points north, Y east; azimuths are decimal
// degrees clockwise from north; sheets show angles as DD.MMSS.
#include <cstdint>

#include "alignment.hpp"

namespace vialtrak {

// The value of pi used throughout: fifteen significant digits, on purpose not
// the full double, so that results agree with the sheets users already have.
inline constexpr double kPi = 3.14159265358979;

double RoundHalfAway(double value, int16_t decimals);
double DegToDms(double degrees);
double DmsToDeg(double dms);
// DD.MMSS to the nearest hundredth of a second, counted whole so that 59.95″
// rounds up into the next minute instead of being cut off by DegToDms's carry.
// What a computed angle written to a sheet should be.
double DegToDmsNearest(double degrees);
// Whether the minutes and the whole seconds of a DD.MMSS value, read as
// DmsToDeg reads them, both lie below 60.
bool DmsFieldsBelowSixty(double dms);
// Rounds X and Y of both points to three decimals in place, then answers the
// azimuth from `from` to `to` in [0, 360).
double AzimuthBetween(Point3& from, Point3& to);
double PointDistance(const Point3& from, const Point3& to);
// While below 0 add 360, while above 360 subtract 360; 0 and 360 stay.
double NormalizeAzimuth(double degrees);

}  // namespace vialtrak
