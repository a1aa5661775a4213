#pragma once
// The design contour of a tunnel cross-section: a chain of circular arcs from
// the left wall over the arch to the right wall, each arc meeting the next
// where their circles touch, the walls running down to the design grade.
// Section coordinates: x across the tunnel from its centre, positive to the
// right looking forward; y up from the section origin. Pure geometry.
#include <optional>
#include <span>
#include <vector>

namespace vialtrak::tunnel {

struct Circle {
  double x = 0;  // centre
  double y = 0;
  double radius = 0;
};

// Part of a circle, run clockwise from the angle `start` (radians,
// counter-clockwise from +x) through `sweep` >= 0. The contour runs
// clockwise: up the left wall, over the arch, down the right wall.
struct Arc {
  Circle circle;
  double start = 0;
  double sweep = 0;
};

// Why circles describe no contour.
enum class Fault {
  NonPositiveRadius,  // circle `first`
  NotTangent,         // circles `first` and `first` + 1 do not touch from inside
  WallMissesGrade,    // the wall `first` does not run down to the grade from its joint
  SweepDisagrees,     // arc `first` does not turn through the angle it must
};

struct ContourFault {
  Fault fault;
  int first;
  double found = 0;     // NotTangent: distance of the centres; SweepDisagrees: the sweep in degrees
  double expected = 0;  // NotTangent: difference of the radii; SweepDisagrees: the angle asked for
};

// An arc whose sweep is given as well: its end, reached by turning `degrees`
// clockwise from its start, must lie within kSweepTolerance of its joint with
// the next arc.
struct GivenSweep {
  int arc;
  double degrees;
};

// Two circles touch when their distance differs from the difference of their
// radii by no more than this (metres).
inline constexpr double kTouchTolerance = 0.001;
// Arc length by which a given sweep may miss the joint (metres): an angle
// typed to a hundredth of a degree still agrees on arcs of tens of metres.
inline constexpr double kSweepTolerance = 0.01;

struct Contour {
  std::vector<Arc> arcs;  // left to right
  std::optional<ContourFault> fault;
};

// The contour through `circles` (left wall, the arch's circles from left to
// right, right wall: at least three), each touching the next from inside. The
// joint of two touching circles lies on the line through both centres; two
// circles that coincide meet at the height of their centre. The walls end
// where they first meet y = gradeY going down from their joints.
Contour BuildContour(std::span<const Circle> circles, double gradeY, std::optional<GivenSweep> given = {});

struct NearestArc {
  int arc = -1;
  double distanceFromCentre = 0;  // from the arc's centre to the point
};

// The arc whose nearest point to (x, y) is nearest; a tie goes to the
// earlier arc.
NearestArc FindNearestArc(std::span<const Arc> arcs, double x, double y);

}  // namespace vialtrak::tunnel
