#include "commands/tunnel_breaks.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vialtrak::tunnel {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2 * kPi;
// Rays closer than this (radians) bound no piece.
constexpr double kNoWidth = 1e-12;
// A point this close in angle (radians) to the ray through a foot lies on it.
constexpr double kOnFootRay = 1e-9;

double Cross(double ax, double ay, double bx, double by) { return ax * by - ay * bx; }

SectionPoint OnCircle(const Circle& c, double angle) {
  return {c.x + c.radius * std::cos(angle), c.y + c.radius * std::sin(angle)};
}

// The unit direction of the ray at angle `phi` clockwise from straight down.
SectionPoint Direction(double phi) { return {-std::sin(phi), -std::cos(phi)}; }

// Where the ray from `o` at `phi` leaves the circle: o + t u with
// |o + t u - c| = R, the larger root t = -u.w + sqrt((u.w)^2 - |w|^2 + R^2),
// w = o - c. Nothing when the ray misses the circle.
std::optional<SectionPoint> LeavingCircle(const Circle& c, SectionPoint o, double phi) {
  const SectionPoint u = Direction(phi);
  const double wx = o.x - c.x;
  const double wy = o.y - c.y;
  const double uw = u.x * wx + u.y * wy;
  const double discriminant = uw * uw - (wx * wx + wy * wy) + c.radius * c.radius;
  if (discriminant < 0) return std::nullopt;
  const double t = -uw + std::sqrt(discriminant);
  if (t < 0) return std::nullopt;
  return SectionPoint{o.x + t * u.x, o.y + t * u.y};
}

// Where the ray from `o` at `phi` meets the line through p and q:
// t = cross(p - o, q - p) / cross(u, q - p).
SectionPoint OnSegment(SectionPoint o, double phi, SectionPoint p, SectionPoint q) {
  const SectionPoint u = Direction(phi);
  const double dx = q.x - p.x;
  const double dy = q.y - p.y;
  const double denominator = Cross(u.x, u.y, dx, dy);
  if (denominator == 0) return p;  // a segment along the ray: no width to measure
  const double t = Cross(p.x - o.x, p.y - o.y, dx, dy) / denominator;
  return {o.x + t * u.x, o.y + t * u.y};
}

// Clockwise turn from angle `from` to angle `to` about a circle's centre, in [0, 2 pi).
double ClockwiseTurn(double from, double to) {
  const double turn = std::fmod(from - to, kTwoPi);
  return turn < 0 ? turn + kTwoPi : turn;
}

// The area of the sector of a region seen from `o` between two rays, its
// boundary there the arc of `c` from d1 clockwise to d2: the triangle
// o d1 d2 and the circular segment beyond the chord, R^2 (theta - sin theta) / 2.
double ArcSector(SectionPoint o, const Circle& c, SectionPoint d1, SectionPoint d2) {
  const double theta = ClockwiseTurn(std::atan2(d1.y - c.y, d1.x - c.x), std::atan2(d2.y - c.y, d2.x - c.x));
  // A turn of almost a full circle is a hair's turn backwards.
  const double turn = theta > kPi ? theta - kTwoPi : theta;
  return -0.5 * Cross(d1.x - o.x, d1.y - o.y, d2.x - o.x, d2.y - o.y) +
         0.5 * c.radius * c.radius * (turn - std::sin(turn));
}

double TriangleSector(SectionPoint o, SectionPoint s1, SectionPoint s2) {
  return -0.5 * Cross(s1.x - o.x, s1.y - o.y, s2.x - o.x, s2.y - o.y);
}

// The angles, seen from the centre, of both feet and of every joint:
// arc i spans [bounds[i], bounds[i + 1]].
std::vector<double> ArcBounds(const Contour& line, SectionPoint o) {
  std::vector<double> bounds;
  const Arc& first = line.arcs.front();
  bounds.push_back(AngleFromBelow(o, OnCircle(first.circle, first.start)));
  for (const Arc& arc : line.arcs) bounds.push_back(AngleFromBelow(o, OnCircle(arc.circle, arc.start - arc.sweep)));
  return bounds;
}

// Whether every arc is seen from `o` once, in order from the left foot to
// the right: its angles ascend and the ray through its middle leaves its
// circle on the arc.
bool SeesWholeLine(const Contour& line, SectionPoint o, const std::vector<double>& bounds) {
  for (std::size_t i = 0; i < line.arcs.size(); ++i) {
    if (!(bounds[i] <= bounds[i + 1])) return false;
    const Arc& arc = line.arcs[i];
    if (bounds[i + 1] - bounds[i] < kNoWidth) continue;
    const std::optional<SectionPoint> hit = LeavingCircle(arc.circle, o, 0.5 * (bounds[i] + bounds[i + 1]));
    if (!hit) return false;
    const double angle = std::atan2(hit->y - arc.circle.y, hit->x - arc.circle.x);
    const double along = ClockwiseTurn(arc.start, angle);
    if (along > arc.sweep + 1e-9 && along < kTwoPi - 1e-9) return false;
  }
  return bounds.front() > 0 && bounds.back() < kTwoPi;
}

// The angles within (from, to) where the segment p q crosses arc `arc`:
// the roots s in [0, 1] of |p + s d - c| = R whose ray meets the arc there.
void Crossings(const Arc& arc, SectionPoint o, SectionPoint p, SectionPoint q, double from, double to,
               std::vector<double>& angles) {
  const Circle& c = arc.circle;
  const double dx = q.x - p.x;
  const double dy = q.y - p.y;
  const double fx = p.x - c.x;
  const double fy = p.y - c.y;
  const double a = dx * dx + dy * dy;
  if (a == 0) return;
  const double b = fx * dx + fy * dy;
  const double discriminant = b * b - a * (fx * fx + fy * fy - c.radius * c.radius);
  if (discriminant < 0) return;
  const double root = std::sqrt(discriminant);
  for (const double s : {(-b - root) / a, (-b + root) / a}) {
    if (s < 0 || s > 1) continue;
    const SectionPoint x{p.x + s * dx, p.y + s * dy};
    const double phi = AngleFromBelow(o, x);
    if (!(phi > from && phi < to)) continue;
    // The circle's other crossing of that ray lies inside the region.
    const std::optional<SectionPoint> leaving = LeavingCircle(c, o, phi);
    if (!leaving || std::hypot(leaving->x - x.x, leaving->y - x.y) > 1e-9 * (1 + c.radius)) continue;
    angles.push_back(phi);
  }
}

}  // namespace

Contour ExcavationLine(const Contour& contour, double extra, double gradeY) {
  if (contour.arcs.empty()) return contour;
  std::vector<Circle> circles;
  for (const Arc& arc : contour.arcs) circles.push_back({arc.circle.x, arc.circle.y, arc.circle.radius + extra});
  Contour line = BuildContour(circles, gradeY);
  if (line.fault) line.arcs.clear();
  return line;
}

double AngleFromBelow(SectionPoint centre, SectionPoint p) {
  const double angle = std::atan2(-(p.x - centre.x), -(p.y - centre.y));
  return angle < 0 ? angle + kTwoPi : angle;
}

BreaksResult MeasureBreaks(const Contour& excavation, SectionPoint centre, std::span<const SectionPoint> points,
                           double maxStep) {
  BreaksResult result;
  if (excavation.arcs.empty()) {
    result.fault = BreaksFault::NoContour;
    return result;
  }
  const std::vector<double> bounds = ArcBounds(excavation, centre);
  if (!SeesWholeLine(excavation, centre, bounds)) {
    result.fault = BreaksFault::CentreOutside;
    return result;
  }
  const Arc& first = excavation.arcs.front();
  const Arc& last = excavation.arcs.back();
  const SectionPoint leftFoot = OnCircle(first.circle, first.start);
  const SectionPoint rightFoot = OnCircle(last.circle, last.start - last.sweep);

  // The line: the feet and the points between their angles, by angle.
  // A point on the ray through a foot, but for the rounding of its angle,
  // belongs to the line.
  std::vector<double> angles(points.size());
  std::vector<int> order;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const double angle = AngleFromBelow(centre, points[i]);
    if (angle < bounds.front() - kOnFootRay || angle > bounds.back() + kOnFootRay) continue;
    angles[i] = std::clamp(angle, bounds.front(), bounds.back());
    order.push_back(static_cast<int>(i));
  }
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    return angles[static_cast<std::size_t>(a)] < angles[static_cast<std::size_t>(b)];
  });
  SectionBreaks& breaks = result.breaks;
  breaks.line.push_back(leftFoot);
  breaks.order.push_back(-1);
  for (const int i : order) {
    breaks.line.push_back(points[static_cast<std::size_t>(i)]);
    breaks.order.push_back(i);
  }
  breaks.line.push_back(rightFoot);
  breaks.order.push_back(-1);

  std::vector<double> lineAngles;
  lineAngles.push_back(bounds.front());
  for (const int i : order) lineAngles.push_back(angles[static_cast<std::size_t>(i)]);
  lineAngles.push_back(bounds.back());

  for (std::size_t k = 0; k + 1 < lineAngles.size(); ++k) {
    if (lineAngles[k + 1] - lineAngles[k] >= kPi) {
      result.fault = BreaksFault::TooSparse;
      return result;
    }
  }

  std::vector<double> rays;
  for (std::size_t k = 0; k + 1 < breaks.line.size(); ++k) {
    const double from = lineAngles[k];
    const double to = lineAngles[k + 1];
    if (to - from < kNoWidth) continue;  // a segment along one ray
    const SectionPoint p = breaks.line[k];
    const SectionPoint q = breaks.line[k + 1];
    rays.assign({from, to});
    for (std::size_t i = 0; i < excavation.arcs.size(); ++i) {
      if (bounds[i + 1] < from || bounds[i] > to) continue;
      if (bounds[i] > from && bounds[i] < to) rays.push_back(bounds[i]);
      Crossings(excavation.arcs[i], centre, p, q, std::max(from, bounds[i]), std::min(to, bounds[i + 1]), rays);
    }
    std::sort(rays.begin(), rays.end());
    for (std::size_t r = 0; r + 1 < rays.size(); ++r) {
      const double a = rays[r];
      const double b = rays[r + 1];
      if (b - a < kNoWidth) continue;
      // The arc of this stretch, and steps of at most maxStep on it.
      const double middle = 0.5 * (a + b);
      const std::size_t arcIndex = static_cast<std::size_t>(
          std::clamp<std::ptrdiff_t>(std::upper_bound(bounds.begin(), bounds.end(), middle) - bounds.begin() - 1, 0,
                                     static_cast<std::ptrdiff_t>(excavation.arcs.size()) - 1));
      const Circle& circle = excavation.arcs[arcIndex].circle;
      const std::optional<SectionPoint> da = LeavingCircle(circle, centre, a);
      const std::optional<SectionPoint> db = LeavingCircle(circle, centre, b);
      if (!da || !db) continue;  // seen whole, so never
      const double turn = std::fabs(std::atan2(Cross(da->x - circle.x, da->y - circle.y, db->x - circle.x,
                                                     db->y - circle.y),
                                               (da->x - circle.x) * (db->x - circle.x) +
                                                   (da->y - circle.y) * (db->y - circle.y)));
      const int steps = std::max(1, static_cast<int>(std::ceil(turn / maxStep)));
      SectionPoint s1 = OnSegment(centre, a, p, q);
      SectionPoint d1 = *da;
      for (int step = 1; step <= steps; ++step) {
        const double phi = step == steps ? b : a + (b - a) * step / steps;
        const SectionPoint s2 = step == steps ? OnSegment(centre, b, p, q) : OnSegment(centre, phi, p, q);
        const SectionPoint d2 = step == steps ? *db : LeavingCircle(circle, centre, phi).value_or(*db);
        const double measured = TriangleSector(centre, s1, s2);
        const double design = ArcSector(centre, circle, d1, d2);
        const double triangle = TriangleSector(centre, d1, d2);
        // The design corners moved along their rays by sqrt(design / triangle).
        const double scale = triangle > 0 ? std::sqrt(design / triangle) : 1.0;
        const auto moved = [&](SectionPoint d) {
          return SectionPoint{centre.x + scale * (d.x - centre.x), centre.y + scale * (d.y - centre.y)};
        };
        BreakPiece piece{{s1, s2}, {moved(d1), moved(d2)}, measured - design};
        if (piece.area > 0)
          breaks.overArea += piece.area;
        else
          breaks.underArea -= piece.area;
        breaks.pieces.push_back(piece);
        s1 = s2;
        d1 = d2;
      }
    }
  }
  return result;
}

}  // namespace vialtrak::tunnel
