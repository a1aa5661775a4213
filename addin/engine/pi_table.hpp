#pragma once
// The road given as a table of intersection points (交点法), as road design
// drawings give it: a start point, for every PI its coordinates, circular
// radius and the lengths of the transition clothoids before and after the
// arc, and an end point. This turns it into the textbook curve values of
// every PI and into the line elements of the curve-element sheet.
#include <cstdint>
#include <vector>

namespace vialtrak::pi_table {

// One row of the table: the start point, a PI, or the end point. Radius and
// transitions belong to PIs; the start and the end point leave them 0.
struct PiRow {
  int32_t row = 0;  // the sheet row it stands in, named when it is refused
  double x = 0;     // north
  double y = 0;     // east
  double radius = 0;
  double transitionIn = 0;   // Ls1, before the arc
  double transitionOut = 0;  // Ls2, after it
};

// What a clothoid of length Ls from curvature 0 to 1/R does to the arc it
// leads into: beta = Ls / (2R) is its tangent angle (radians), (x, y) its end
// point in its own frame (origin at curvature 0, x along the tangent, y
// towards the curve), p = y - R (1 - cos beta) how far the arc moves off the
// tangent and q = x - R sin beta where the arc's centre lies along it.
struct TransitionShift {
  double beta = 0;
  double x = 0;
  double y = 0;
  double p = 0;
  double q = 0;
};

// The clothoid's end point is the engine's own, exact to the last bits: the
// truncated series of the handbooks for p and q are not used.
TransitionShift ShiftOf(double transitionLength, double radius);

// The curve at one PI. Lengths in metres; stations continue from the start
// station along the road.
struct PiCurve {
  double deflection = 0;  // degrees, positive to the right
  double tangentIn = 0;   // T1, from ZH to the PI
  double tangentOut = 0;  // T2, from the PI to HZ
  double arcLength = 0;   // Lc
  double curveLength = 0; // L = Ls1 + Lc + Ls2
  double external = 0;    // E, from the PI to the arc
  double piStation = 0;   // ZH + T1
  double zh = 0, hy = 0, qz = 0, yh = 0, hz = 0;
  double straightBefore = 0;  // from the previous HZ (or the start) to ZH
};

struct LineElement {
  double length = 0;
  double startCurvature = 0;
  double endCurvature = 0;
};

struct PiConversion {
  double startAzimuth = 0;      // degrees clockwise from north, [0, 360)
  std::vector<PiCurve> curves;  // one per PI, in order
  double lastStraight = 0;      // from the last HZ to the end point
  double endStation = 0;
  // Straight, transition, arc, transition, ..., last straight; elements of
  // zero length are left out. Curvatures are exactly +-1/R.
  std::vector<LineElement> elements;
};

// A straight that comes out shorter than this below zero is taken as 0: the
// curves touch, and coordinates read off a drawing made it negative.
inline constexpr double kTouchTolerance = 0.001;

// Checks the whole table and converts it: rows[0] is the start point, the
// last row the end point, every row between a PI. Throws Failure naming the
// row (or the two rows) and the reason: fewer than three rows, two equal
// consecutive points, a radius that is not positive, a negative transition,
// a PI without a turn or turning back, transitions longer than the turn
// allows ("缓和曲线过长"), curves that overlap ("曲线重叠").
PiConversion ConvertPiTable(const std::vector<PiRow>& rows, double startStation);

}  // namespace vialtrak::pi_table
