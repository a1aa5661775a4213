// Over- and under-break areas of a section against areas known in closed
// form (a circle of radius R + d or R - d against one of radius R, a
// rectangle against a half-circle arch) and, for a measured line that
// crosses the design line again and again, against a numerical integration
// over the angle about the arch centre of a finely divided design line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "commands/tunnel_breaks.hpp"

namespace vialtrak::tunnel {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kStep = kPi / 180;

// Shoelace area of a polygon, either orientation.
double PolygonArea(const std::vector<SectionPoint>& polygon) {
  double twice = 0;
  for (std::size_t i = 0; i < polygon.size(); ++i) {
    const SectionPoint& a = polygon[i];
    const SectionPoint& b = polygon[(i + 1) % polygon.size()];
    twice += a.x * b.y - b.x * a.y;
  }
  return std::fabs(twice) / 2;
}

// The area of the disc of radius R above the chord y = -g (|g| < R):
// pi R^2 less the segment below, R^2 acos(g / R) - g sqrt(R^2 - g^2).
double DiscAboveChord(double r, double g) { return kPi * r * r - (r * r * std::acos(g / r) - g * std::sqrt(r * r - g * g)); }

// A circle as a contour: three coincident circles, walls down to the grade.
Contour CircleContour(double r, double gradeY) {
  const Circle c{0, 0, r};
  const std::vector<Circle> circles{c, c, c};
  return BuildContour(circles, gradeY);
}

double Angle(SectionPoint p) { return std::atan2(-p.x, -p.y) < 0 ? std::atan2(-p.x, -p.y) + 2 * kPi : std::atan2(-p.x, -p.y); }

TEST(TunnelBreaks, ACircleOfRadiusRPlusOrMinusDAgainstOneOfRadiusR) {
  struct Case {
    double designRadius, extra, grade, measuredRadius;
    int points;
  };
  const Case cases[] = {
      {5.0, 0.5, -3.0, 5.65, 72},  // 15 cm over-break all round
      {5.0, 0.5, -3.0, 5.38, 90},  // 12 cm under-break all round
      {6.0, 0.0, -1.0, 6.02, 24},  // a few points far apart, chords dipping 2 cm into the 2 cm
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.measuredRadius);
    const double r = c.designRadius + c.extra;
    const Contour line = ExcavationLine(CircleContour(c.designRadius, c.grade), c.extra, c.grade);
    ASSERT_FALSE(line.arcs.empty());
    // Points on the rays through both feet and evenly between them.
    const double foot = std::asin(-c.grade / r);  // the feet's angle below the centre's height
    const double first = kPi / 2 - foot;
    const double last = 3 * kPi / 2 + foot;
    std::vector<SectionPoint> points;
    for (int i = 0; i < c.points; ++i) {
      const double phi = first + (last - first) * i / (c.points - 1);
      points.push_back({-c.measuredRadius * std::sin(phi), -c.measuredRadius * std::cos(phi)});
    }
    std::reverse(points.begin(), points.end());  // the order given does not matter
    const BreaksResult result = MeasureBreaks(line, {0, 0}, points, kStep);
    ASSERT_FALSE(result.fault);
    const SectionBreaks& breaks = result.breaks;
    ASSERT_EQ(breaks.line.size(), points.size() + 2);
    EXPECT_NEAR(breaks.line.front().x, -std::sqrt(r * r - c.grade * c.grade), 1e-9);
    EXPECT_NEAR(breaks.line.front().y, c.grade, 1e-9);
    EXPECT_EQ(breaks.order[1], c.points - 1);

    // The measured polygon closed along the grade, against the disc above it.
    const double difference = PolygonArea(breaks.line) - DiscAboveChord(r, -c.grade);
    if (c.measuredRadius > r) {
      EXPECT_NEAR(breaks.overArea, difference, 1e-9);
      EXPECT_NEAR(breaks.underArea, 0, 1e-12);
    } else {
      EXPECT_NEAR(breaks.underArea, -difference, 1e-9);
      EXPECT_NEAR(breaks.overArea, 0, 1e-12);
    }
  }
}

// The half-circle arch of radius 4.5 on the grade through its centre, and a
// rectangle 6 m wide and 4 m high standing on the grade: its top corners
// stick out of the arch, the arch bulges over its sides and top. The area
// they share is the integral of min(4, sqrt(R^2 - x^2)) over x from -3 to 3,
// with F(x) = (x sqrt(R^2 - x^2) + R^2 asin(x / R)) / 2.
TEST(TunnelBreaks, ARectangleAgainstAHalfCircleArch) {
  constexpr double r = 4.5;
  const auto f = [&](double x) { return 0.5 * (x * std::sqrt(r * r - x * x) + r * r * std::asin(x / r)); };
  const double corner = std::sqrt(r * r - 16);  // where the arch meets the rectangle's top
  const double shared = 2 * (4 * corner + f(3) - f(corner));
  const Contour arch = CircleContour(r, 0);
  ASSERT_FALSE(arch.fault);
  const std::vector<SectionPoint> rectangle{{3, 0}, {3, 4}, {-3, 4}, {-3, 0}};
  const BreaksResult result = MeasureBreaks(arch, {0, 0}, rectangle, kStep);
  ASSERT_FALSE(result.fault);
  EXPECT_NEAR(result.breaks.overArea, 24 - shared, 1e-9);
  EXPECT_NEAR(result.breaks.underArea, kPi * r * r / 2 - shared, 1e-9);
}

// The distance from the centre to a polygon whose vertices ascend in angle
// about it, along the ray at `phi`.
double RayDistance(const std::vector<SectionPoint>& polygon, const std::vector<double>& angles, double phi) {
  const std::size_t i = static_cast<std::size_t>(
      std::clamp<std::ptrdiff_t>(std::upper_bound(angles.begin(), angles.end(), phi) - angles.begin() - 1, 0,
                                 static_cast<std::ptrdiff_t>(polygon.size()) - 2));
  const SectionPoint p = polygon[i];
  const SectionPoint q = polygon[i + 1];
  const double ux = -std::sin(phi);
  const double uy = -std::cos(phi);
  // p + s (q - p) = t u
  const double dx = q.x - p.x;
  const double dy = q.y - p.y;
  return (p.x * dy - p.y * dx) / (ux * dy - uy * dx);
}

// The two-lane section (arch 5.5 about (0, 1.5), walls 8.0 about (+-2, 0),
// H = 1.5) with 0.55 m of lining and allowance, and points that alternate
// 15 cm outside and 10 cm inside the excavation line: the areas against
// the integral over the angle of (r_measured^2 - r_design^2) / 2, split by
// its sign, with the design line divided into 0.01-degree chords.
TEST(TunnelBreaks, AMeasuredLineCrossingTheDesignLineAgainstANumericalIntegral) {
  const std::vector<Circle> circles{{2, 0, 8}, {0, 1.5, 5.5}, {-2, 0, 8}};
  const Contour line = ExcavationLine(BuildContour(circles, -1.5), 0.55, -1.5);
  ASSERT_EQ(line.arcs.size(), 3u);
  const SectionPoint centre{0, 1.5};

  // The design line in fine chords, and the measured points about it.
  std::vector<SectionPoint> design;
  std::vector<SectionPoint> points;
  int made = 0;
  for (const Arc& arc : line.arcs) {
    const int chords = std::max(1, static_cast<int>(arc.sweep / (kPi / 18000)));
    for (int i = 0; i <= chords; ++i) {
      const double a = arc.start - arc.sweep * i / chords;
      design.push_back({arc.circle.x + arc.circle.radius * std::cos(a), arc.circle.y + arc.circle.radius * std::sin(a)});
    }
    for (int i = 1; i < 6; ++i, ++made) {
      const double a = arc.start - arc.sweep * i / 6;
      const double radius = arc.circle.radius + (made % 2 == 0 ? 0.15 : -0.10);
      points.push_back({arc.circle.x + radius * std::cos(a), arc.circle.y + radius * std::sin(a)});
    }
  }
  const BreaksResult result = MeasureBreaks(line, centre, points, kStep);
  ASSERT_FALSE(result.fault);
  const SectionBreaks& breaks = result.breaks;
  ASSERT_EQ(breaks.line.size(), points.size() + 2);

  const auto relative = [&](const std::vector<SectionPoint>& polygon, std::vector<double>& angles) {
    std::vector<SectionPoint> moved;
    for (const SectionPoint& p : polygon) {
      moved.push_back({p.x - centre.x, p.y - centre.y});
      angles.push_back(Angle(moved.back()));
    }
    return moved;
  };
  std::vector<double> designAngles;
  std::vector<double> measuredAngles;
  const std::vector<SectionPoint> designRelative = relative(design, designAngles);
  const std::vector<SectionPoint> measuredRelative = relative(breaks.line, measuredAngles);
  double over = 0;
  double under = 0;
  constexpr int kSlices = 400000;
  const double from = designAngles.front();
  const double width = (designAngles.back() - from) / kSlices;
  for (int i = 0; i < kSlices; ++i) {
    const double phi = from + (i + 0.5) * width;
    const double rm = RayDistance(measuredRelative, measuredAngles, phi);
    const double rd = RayDistance(designRelative, designAngles, phi);
    const double slice = (rm * rm - rd * rd) / 2 * width;
    (slice > 0 ? over : under) += std::fabs(slice);
  }
  EXPECT_GT(breaks.overArea, 0.5);
  EXPECT_GT(breaks.underArea, 0.3);
  EXPECT_NEAR(breaks.overArea, over, 2e-5);
  EXPECT_NEAR(breaks.underArea, under, 2e-5);

  // The fill: every piece's quadrilateral covers the piece's area, in sum
  // the areas stated.
  double filledOver = 0;
  double filledUnder = 0;
  for (const BreakPiece& piece : breaks.pieces) {
    const double quad =
        PolygonArea({piece.measured[0], piece.measured[1], piece.design[1], piece.design[0]});
    EXPECT_NEAR(quad, std::fabs(piece.area), 1e-12);
    (piece.area > 0 ? filledOver : filledUnder) += quad;
  }
  EXPECT_NEAR(filledOver, breaks.overArea, 1e-9);
  EXPECT_NEAR(filledUnder, breaks.underArea, 1e-9);
}

TEST(TunnelBreaks, PointsOnTheFloorAndACentreThatCannotSeeTheLine) {
  const Contour line = CircleContour(5, -3);
  // (0, -2.9) lies below the rays to the feet (4, -3) and (-4, -3).
  const std::vector<SectionPoint> points{{-5.1, 0}, {0, 5.1}, {0, -2.9}, {5.1, 0}};
  const BreaksResult result = MeasureBreaks(line, {0, 0}, points, kStep);
  ASSERT_FALSE(result.fault);
  EXPECT_EQ(result.breaks.order, (std::vector<int>{-1, 0, 1, 3, -1}));

  EXPECT_EQ(MeasureBreaks(line, {9, 0}, points, kStep).fault, BreaksFault::CentreOutside);
  // One point on the left wall: its segment to the right foot passes below the centre.
  const std::vector<SectionPoint> one{{-5.1, 0}};
  const BreaksResult sparse = MeasureBreaks(line, {0, 0}, one, kStep);
  EXPECT_EQ(sparse.fault, BreaksFault::TooSparse);
  EXPECT_EQ(sparse.breaks.line.size(), 3u);
  EXPECT_EQ(MeasureBreaks(Contour{}, {0, 0}, points, kStep).fault, BreaksFault::NoContour);
}

}  // namespace
}  // namespace vialtrak::tunnel
