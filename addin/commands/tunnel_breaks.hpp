#pragma once
// Over- and under-break of one surveyed section: the measured line against
// the design excavation line, their areas, and the pieces that fill them.
// Section coordinates as in tunnel_section.hpp (x across, y up), always of
// the right-hand bore: a left-bore point enters mirrored. Pure geometry.
//
// The measured line runs from the design excavation line's left foot on the
// grade through the measured points, in the order of their angle about the
// arch centre, to its right foot. Both lines, closed along the grade, bound
// regions that are seen whole from the arch centre: every ray from it leaves
// each region once. So the area between them is the integral over the angle
// of the difference of the two regions' sectors, taken exactly: between two
// rays the measured line is a straight segment (its sector a triangle) and
// the design line an arc (a triangle and a circular segment
// R^2 (theta - sin theta) / 2). The rays are taken at every measured point,
// every joint of two arcs and every crossing of the two lines, so that one
// line lies outside the other all the way between them; the difference is
// over-break where the measured line is outside, under-break where inside.
#include <optional>
#include <span>
#include <vector>

#include "commands/tunnel_section.hpp"

namespace vialtrak::tunnel {

struct SectionPoint {
  double x = 0;
  double y = 0;
};

// The design excavation line: every circle of the contour grown by `extra`
// (lining and allowance; the joints stay where the circles touch), the walls
// running down to y = gradeY again. A contour that describes none stays
// empty (its arcs cleared, the fault kept).
Contour ExcavationLine(const Contour& contour, double extra, double gradeY);

// The angle of `p` about `centre`, clockwise from straight down, in
// [0, 2 pi): the left wall comes first, the crown at pi, the right wall last.
double AngleFromBelow(SectionPoint centre, SectionPoint p);

// One piece of a break region between two rays from the arch centre: the
// measured line from measured[0] to measured[1], the design line from
// design[1] back to design[0]. The design corners are moved along their rays
// so that the quadrilateral's area is exactly the region's, the arc between
// them included: a fill of these pieces covers the stated area.
struct BreakPiece {
  SectionPoint measured[2];
  SectionPoint design[2];
  double area = 0;  // > 0 over-break, < 0 under-break (m^2)
};

struct SectionBreaks {
  std::vector<SectionPoint> line;  // left foot, the points on it in angle order, right foot
  std::vector<int> order;          // the index of each point of the line among the points given (-1: a foot)
  std::vector<BreakPiece> pieces;
  double overArea = 0;   // m^2
  double underArea = 0;  // m^2
};

// Why no areas can be measured.
enum class BreaksFault {
  NoContour,       // the excavation line has no arcs
  CentreOutside,   // the arch centre does not see the whole excavation line from inside it
  TooSparse,       // two neighbours on the measured line lie half a turn or more apart about the
                   // arch centre: their segment passes on its far side (the line is given)
};

struct BreaksResult {
  SectionBreaks breaks;
  std::optional<BreaksFault> fault;
};

// The measured line through `points` and its over- and under-break against
// `excavation`. A line whose neighbours lie half a turn apart bounds no region
// seen from the arch centre: too few points for an area. A point whose angle about `centre` lies outside the feet's
// (below the rays to the feet, on the floor) is left out of the line.
// Pieces turn through at most `maxStep` radians on the design arcs.
BreaksResult MeasureBreaks(const Contour& excavation, SectionPoint centre, std::span<const SectionPoint> points,
                           double maxStep);

}  // namespace vialtrak::tunnel
