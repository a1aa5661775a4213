#include "commands/tunnel_section.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vialtrak::tunnel {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2 * kPi;

// The angle brought into [0, 2 pi).
double Wrap(double angle) {
  const double wrapped = std::fmod(angle, kTwoPi);
  return wrapped < 0 ? wrapped + kTwoPi : wrapped;
}

double AngleOf(const Circle& circle, double x, double y) { return std::atan2(y - circle.y, x - circle.x); }

struct Joint {
  double x = 0;
  double y = 0;
};

// The point where two circles touch from inside (distance of the centres
// equal to the difference of the radii): on the line through both centres,
// beyond the smaller circle's centre, T = C_big + R_big * (C_small - C_big) / d.
// Coincident circles meet at the height of their centre, on the side given.
Joint TouchingPoint(const Circle& a, const Circle& b, double distance, bool leftSide) {
  if (distance <= kTouchTolerance) {
    const double side = leftSide ? -1 : 1;
    return {a.x + side * a.radius, a.y};
  }
  const Circle& big = a.radius >= b.radius ? a : b;
  const Circle& small = a.radius >= b.radius ? b : a;
  const double ux = (small.x - big.x) / distance;
  const double uy = (small.y - big.y) / distance;
  return {big.x + big.radius * ux, big.y + big.radius * uy};
}

// Clockwise turn from angle `from` to angle `to`, in [0, 2 pi).
double ClockwiseTurn(double from, double to) { return Wrap(from - to); }

// The angle on a wall circle where the wall, leaving its joint at angle
// `joint` downwards, meets y = gradeY; nothing when it cannot. The right
// wall runs clockwise from its joint, the left wall counter-clockwise
// (walked backwards along the contour). A wall leaving downwards descends
// until the bottom of its circle, where y = centre - radius.
std::optional<double> GradeAngle(const Circle& wall, double joint, double gradeY, bool leftWall) {
  const double jointY = wall.y + wall.radius * std::sin(joint);
  // Clockwise at angle a the height changes by -R cos a, counter-clockwise by +R cos a.
  const bool descends = leftWall ? std::cos(joint) <= 0 : std::cos(joint) >= 0;
  if (!descends || jointY < gradeY - kTouchTolerance || gradeY < wall.y - wall.radius) return std::nullopt;
  const double s = std::clamp((gradeY - wall.y) / wall.radius, -1.0, 1.0);
  const double rightHalf = std::asin(s);  // [-pi/2, pi/2]
  return leftWall ? kPi - rightHalf : rightHalf;
}

}  // namespace

Contour BuildContour(std::span<const Circle> circles, double gradeY, std::optional<GivenSweep> given) {
  Contour contour;
  const int count = static_cast<int>(circles.size());
  for (int i = 0; i < count; ++i) {
    if (!(circles[i].radius > 0)) {
      contour.fault = ContourFault{Fault::NonPositiveRadius, i};
      return contour;
    }
  }

  // Joint i lies between circle i and circle i + 1.
  std::vector<Joint> joints;
  for (int i = 0; i + 1 < count; ++i) {
    const Circle& a = circles[i];
    const Circle& b = circles[i + 1];
    const double distance = std::hypot(b.x - a.x, b.y - a.y);
    const double radii = std::fabs(a.radius - b.radius);
    if (!(std::fabs(distance - radii) <= kTouchTolerance)) {
      contour.fault = ContourFault{Fault::NotTangent, i, distance, radii};
      return contour;
    }
    joints.push_back(TouchingPoint(a, b, distance, i == 0));
  }

  // The walls: from the grade up to the first joint, from the last joint down.
  const Circle& leftWall = circles.front();
  const Circle& rightWall = circles.back();
  const double leftJoint = AngleOf(leftWall, joints.front().x, joints.front().y);
  const double rightJoint = AngleOf(rightWall, joints.back().x, joints.back().y);
  const std::optional<double> leftGrade = GradeAngle(leftWall, leftJoint, gradeY, true);
  if (!leftGrade) {
    contour.fault = ContourFault{Fault::WallMissesGrade, 0};
    return contour;
  }
  const std::optional<double> rightGrade = GradeAngle(rightWall, rightJoint, gradeY, false);
  if (!rightGrade) {
    contour.fault = ContourFault{Fault::WallMissesGrade, count - 1};
    return contour;
  }
  // A joint a hair below the grade leaves a wall of no length.
  const auto wallTurn = [](double from, double to) {
    const double turn = ClockwiseTurn(from, to);
    return turn > kPi ? 0.0 : turn;
  };
  contour.arcs.push_back({leftWall, *leftGrade, wallTurn(*leftGrade, leftJoint)});
  for (int i = 1; i + 1 < count; ++i) {
    const Circle& circle = circles[i];
    const double start = AngleOf(circle, joints[i - 1].x, joints[i - 1].y);
    const double end = AngleOf(circle, joints[i].x, joints[i].y);
    contour.arcs.push_back({circle, start, ClockwiseTurn(start, end)});
  }
  contour.arcs.push_back({rightWall, rightJoint, wallTurn(rightJoint, *rightGrade)});

  if (given) {
    const Arc& arc = contour.arcs[static_cast<std::size_t>(given->arc)];
    const double asked = given->degrees * kPi / 180;
    if (!(std::fabs(asked - arc.sweep) * arc.circle.radius <= kSweepTolerance)) {
      contour.fault = ContourFault{Fault::SweepDisagrees, given->arc, arc.sweep * 180 / kPi, given->degrees};
      contour.arcs.clear();
    }
  }
  return contour;
}

NearestArc FindNearestArc(std::span<const Arc> arcs, double x, double y) {
  NearestArc nearest;
  double best = 0;
  for (int i = 0; i < static_cast<int>(arcs.size()); ++i) {
    const Arc& arc = arcs[static_cast<std::size_t>(i)];
    const Circle& c = arc.circle;
    const double rho = std::hypot(x - c.x, y - c.y);
    double distance = 0;
    if (ClockwiseTurn(arc.start, AngleOf(c, x, y)) <= arc.sweep) {
      // The foot of the radius through the point lies on the arc.
      distance = std::fabs(rho - c.radius);
    } else {
      const double end = arc.start - arc.sweep;
      distance = std::min(std::hypot(x - c.x - c.radius * std::cos(arc.start), y - c.y - c.radius * std::sin(arc.start)),
                          std::hypot(x - c.x - c.radius * std::cos(end), y - c.y - c.radius * std::sin(end)));
    }
    if (nearest.arc == -1 || distance < best) {
      nearest = {i, rho};
      best = distance;
    }
  }
  return nearest;
}

}  // namespace vialtrak::tunnel
