// The design contour of a tunnel section: the chain of tangent arcs, its
// faults, and the governing arc of a point, against plane geometry worked out
// here: a two-lane highway section with the arch R1 5.5 about (0, 1.5) and
// walls R2 8.0 about (+-2, 0), 2.5 = 8.0 - 5.5 from the arch centre, so that
// they touch it from inside at (+-4.4, 4.8) (the centre plus 8 * (0.8, 0.6)).
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "commands/tunnel_section.hpp"

namespace vialtrak::tunnel {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kGrade = -1.5;  // H = 1.5

const std::vector<Circle> kTwoLane = {{2, 0, 8}, {0, 1.5, 5.5}, {-2, 0, 8}};

struct PlanePoint {
  double x, y;
};

PlanePoint At(const Circle& c, double angle) {
  return {c.x + c.radius * std::cos(angle), c.y + c.radius * std::sin(angle)};
}
PlanePoint StartOf(const Arc& a) { return At(a.circle, a.start); }
PlanePoint EndOf(const Arc& a) { return At(a.circle, a.start - a.sweep); }

void ExpectPoint(PlanePoint actual, double x, double y) {
  EXPECT_NEAR(actual.x, x, 1e-9);
  EXPECT_NEAR(actual.y, y, 1e-9);
}

TEST(TunnelContour, TwoLaneSectionRunsFromGradeToGradeOverTheJoints) {
  const Contour contour = BuildContour(kTwoLane, kGrade);
  ASSERT_FALSE(contour.fault);
  ASSERT_EQ(contour.arcs.size(), 3u);
  // The walls meet y = -1.5 where (x -+ 2)^2 + 1.5^2 = 64.
  const double wallFoot = std::sqrt(64 - 2.25) - 2;
  ExpectPoint(StartOf(contour.arcs[0]), -wallFoot, kGrade);
  ExpectPoint(EndOf(contour.arcs[0]), -4.4, 4.8);
  ExpectPoint(StartOf(contour.arcs[1]), -4.4, 4.8);
  ExpectPoint(EndOf(contour.arcs[1]), 4.4, 4.8);
  ExpectPoint(StartOf(contour.arcs[2]), 4.4, 4.8);
  ExpectPoint(EndOf(contour.arcs[2]), wallFoot, kGrade);
  // The arch turns through 180 - 2 * atan(0.6 / 0.8) degrees over the crown.
  EXPECT_NEAR(contour.arcs[1].sweep, kPi - 2 * std::atan2(0.6, 0.8), 1e-12);
  EXPECT_NEAR(contour.arcs[1].start - contour.arcs[1].sweep / 2, kPi / 2, 1e-12);
}

TEST(TunnelContour, CoincidentCirclesMeetAtTheHeightOfTheirCentre) {
  // A circular section: walls on the arch's own circle.
  const std::vector<Circle> circle = {{0, 1, 5}, {0, 1, 5}, {0, 1, 5}};
  const Contour contour = BuildContour(circle, -2);
  ASSERT_FALSE(contour.fault);
  ExpectPoint(EndOf(contour.arcs[0]), -5, 1);
  ExpectPoint(EndOf(contour.arcs[1]), 5, 1);
  ExpectPoint(EndOf(contour.arcs[2]), 4, -2);  // 3-4-5
}

TEST(TunnelContour, GivenSweepMustReachTheNextJoint) {
  // Widened: left wall, the arch R1 up to the crown, R3 7.0 about (0, 0)
  // touching it at (0, 7), then a right wall 8.0 about (-1, 0) touching R3
  // at (7, 0): R3 turns through 90 degrees.
  const std::vector<Circle> widened = {{2, 0, 8}, {0, 1.5, 5.5}, {0, 0, 7}, {-1, 0, 8}};
  Contour contour = BuildContour(widened, kGrade, GivenSweep{2, 90});
  ASSERT_FALSE(contour.fault);
  ExpectPoint(EndOf(contour.arcs[1]), 0, 7);
  ExpectPoint(EndOf(contour.arcs[2]), 7, 0);
  ExpectPoint(EndOf(contour.arcs[3]), std::sqrt(64 - 2.25) - 1, kGrade);
  // 1 cm on a 7 m arc is 0.0819 degrees.
  EXPECT_FALSE(BuildContour(widened, kGrade, GivenSweep{2, 90.08}).fault);
  contour = BuildContour(widened, kGrade, GivenSweep{2, 90.09});
  ASSERT_TRUE(contour.fault);
  EXPECT_EQ(contour.fault->fault, Fault::SweepDisagrees);
  EXPECT_EQ(contour.fault->first, 2);
  EXPECT_NEAR(contour.fault->found, 90, 1e-9);
  EXPECT_TRUE(contour.arcs.empty());
}

struct FaultCase {
  const char* name;
  std::vector<Circle> circles;
  double grade;
  Fault fault;
  int first;
};

class TunnelContourFault : public ::testing::TestWithParam<FaultCase> {};

TEST_P(TunnelContourFault, IsNamed) {
  const auto& c = GetParam();
  const Contour contour = BuildContour(c.circles, c.grade);
  ASSERT_TRUE(contour.fault);
  EXPECT_EQ(contour.fault->fault, c.fault);
  EXPECT_EQ(contour.fault->first, c.first);
  EXPECT_TRUE(contour.arcs.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TunnelContourFault,
    ::testing::Values(
        FaultCase{"ZeroArchRadius", {{2, 0, 8}, {0, 1.5, 0}, {-2, 0, 8}}, kGrade, Fault::NonPositiveRadius, 1},
        FaultCase{"NegativeWallRadius", {{2, 0, 8}, {0, 1.5, 5.5}, {-2, 0, -8}}, kGrade, Fault::NonPositiveRadius, 2},
        // Radii 1.1 mm further apart than the centres, and circles that
        // touch from outside.
        FaultCase{"LeftWallApart", {{2, 0, 8.0011}, {0, 1.5, 5.5}, {-2, 0, 8}}, kGrade, Fault::NotTangent, 0},
        FaultCase{"RightWallOutside", {{2, 0, 8}, {0, 1.5, 5.5}, {13.5, 1.5, 8}}, kGrade, Fault::NotTangent, 1},
        // The grade below the walls' lowest point (0 - 8).
        FaultCase{"GradeBelowTheWalls", {{2, 0, 8}, {0, 1.5, 5.5}, {-2, 0, 8}}, -8.01, Fault::WallMissesGrade, 0},
        // The grade above the joints at 4.8.
        FaultCase{"GradeAboveTheJoints", {{2, 0, 8}, {0, 1.5, 5.5}, {-2, 0, 8}}, 5, Fault::WallMissesGrade, 0},
        // A right wall whose centre lies right of the arch's: it leaves its
        // joint upwards.
        FaultCase{"RightWallTurnsUp", {{2, 0, 8}, {0, 1.5, 5.5}, {2, 3, 8}}, kGrade, Fault::WallMissesGrade, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TunnelContour, OneMillimetreApartStillTouches) {
  EXPECT_FALSE(BuildContour(std::vector<Circle>{{2, 0, 8.0009}, {0, 1.5, 5.5}, {-2, 0, 8}}, kGrade).fault);
}

// The governing arc against a dense sampling of the contour: the sample
// nearest to the point lies on the governing arc.
TEST(TunnelNearestArc, AgreesWithTheNearestSampleOfTheContour) {
  const Contour contour = BuildContour(kTwoLane, kGrade);
  ASSERT_FALSE(contour.fault);
  struct Sample {
    PlanePoint p;
    int arc;
  };
  std::vector<Sample> samples;
  for (int i = 0; i < 3; ++i) {
    const Arc& arc = contour.arcs[static_cast<std::size_t>(i)];
    const int steps = 200000;
    for (int k = 0; k <= steps; ++k) samples.push_back({At(arc.circle, arc.start - arc.sweep * k / steps), i});
  }
  const PlanePoint points[] = {{0, 7.3},   {0, 6.6},    {-4.6, 5.1}, {-4.2, 4.5}, {4.6, 5.1},  {4.2, 4.5},
                               {6.5, 0},   {5.5, 0},    {-6.5, 0},   {-5.5, 0},   {6.2, -1.4}, {3.9, 5.6},
                               {-3.1, 5.9}, {0.1, -1.4}, {6.6, 3.3},  {-6.6, 3.3}, {-2, -1},  {0.3, 3.0}};
  for (const PlanePoint& p : points) {
    SCOPED_TRACE(::testing::Message() << p.x << ", " << p.y);
    const Sample* best = nullptr;
    double bestDistance = 0;
    for (const Sample& s : samples) {
      const double d = std::hypot(s.p.x - p.x, s.p.y - p.y);
      if (!best || d < bestDistance) best = &s, bestDistance = d;
    }
    const NearestArc nearest = FindNearestArc(contour.arcs, p.x, p.y);
    EXPECT_EQ(nearest.arc, best->arc);
    const Circle& c = kTwoLane[static_cast<std::size_t>(best->arc)];
    EXPECT_NEAR(nearest.distanceFromCentre, std::hypot(p.x - c.x, p.y - c.y), 1e-12);
  }
}

}  // namespace
}  // namespace vialtrak::tunnel
