// The slope line of one cross-section side against the same line drawn as a
// chain of vertices (support/slope_chain.hpp).
#include "engine/slope.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/slope_chain.hpp"

namespace vialtrak::slope {
namespace {

using testing::ChainSlope;
using testing::ChainVertex;
using testing::FirstCrossing;
using testing::HeightOnChain;

ChainSlope ChainOf(const StagedSlope& s) { return {s.firstRatio, s.laterRatio, s.stageHeight, s.bermWidth}; }
std::vector<ChainVertex> FillChain(const SideSlopes& s) { return testing::FillChain(ChainOf(s.fill)); }
std::vector<ChainVertex> CutChain(const SideSlopes& s) {
  return testing::CutChain(ChainOf(s.cut), s.ditch.bottomWidth, s.ditch.depth, s.ditch.sideRatio);
}

// A highway embankment of 8 m stages at 1:1.5 then 1:1.75 with 2 m berms; a
// cut of 10 m stages at 1:0.75 then 1:1 with 1.5 m berms behind a ditch
// 0.6 m deep, 0.4 m wide at the bottom, sides 1:1.
SideSlopes Highway() {
  SideSlopes s;
  s.fill = {1.5, 1.75, 8, 2};
  s.cut = {0.75, 1.0, 10, 1.5};
  s.ditch = {0.4, 0.6, 1.0};
  return s;
}

struct Case {
  const char* name;
  SideSlopes slopes;
  double depth;  // ground below (+) or above (-) the edge
};

std::vector<Case> Cases() {
  std::vector<Case> cases;
  SideSlopes oneStage;
  oneStage.fill = {1.5, 1.5, 0, 0};
  oneStage.cut = {1.0, 1.0, 0, 0};
  SideSlopes rectangularDitch = Highway();
  rectangularDitch.ditch = {0.6, 0.8, 0};
  SideSlopes noBerm = Highway();
  noBerm.fill.bermWidth = 0;
  for (double depth : {0.37, 3.2, 41.0}) cases.push_back({"one fill stage", oneStage, depth});
  for (double depth : {-0.37, -3.2}) cases.push_back({"one cut stage, no ditch", oneStage, depth});
  for (double depth : {0.5, 7.999, 8.001, 11.0, 15.9, 16.0, 16.2, 30.3})
    cases.push_back({"fill stages and berms", Highway(), depth});
  for (double depth : {-0.2, -9.5, -10.0, -12.5, -31.0})
    cases.push_back({"cut behind a ditch, stages and berms", Highway(), depth});
  for (double depth : {-0.25, -14.0}) cases.push_back({"cut behind an upright ditch", rectangularDitch, depth});
  for (double depth : {8.0, 12.0}) cases.push_back({"fill stages without berms", noBerm, depth});
  return cases;
}

TEST(SlopeLine, CatchRunIsTheChainsFirstCrossing) {
  const double edge = 100.5;
  for (const Case& c : Cases()) {
    SCOPED_TRACE(std::string(c.name) + ", depth " + std::to_string(c.depth));
    const double ground = edge - c.depth;
    const bool fill = c.depth > 0;
    EXPECT_EQ(KindOf(edge, ground), fill ? Kind::Fill : Kind::Cut);
    const double ditch = fill || c.slopes.ditch.depth == 0
                             ? 0
                             : 2 * c.slopes.ditch.sideRatio * c.slopes.ditch.depth + c.slopes.ditch.bottomWidth;
    const double expected =
        fill ? FirstCrossing(FillChain(c.slopes), -c.depth, 0) : FirstCrossing(CutChain(c.slopes), -c.depth, ditch);
    EXPECT_NEAR(CatchRun(c.slopes, edge, ground), expected, 1e-9);
    // The line passes through the catch point.
    EXPECT_NEAR(LineElevation(c.slopes, KindOf(edge, ground), edge, expected), ground, 1e-9);
  }
}

TEST(SlopeLine, ElevationFollowsTheChainAcrossDitchStagesAndBerms) {
  const double edge = 100.5;
  const SideSlopes s = Highway();
  const std::vector<ChainVertex> fill = FillChain(s);
  const std::vector<ChainVertex> cut = CutChain(s);
  for (double run = 0; run <= 60; run += 0.05) {
    SCOPED_TRACE("run " + std::to_string(run));
    EXPECT_NEAR(LineElevation(s, Kind::Fill, edge, run), edge + HeightOnChain(fill, run), 1e-9);
    EXPECT_NEAR(LineElevation(s, Kind::Cut, edge, run), edge + HeightOnChain(cut, run), 1e-9);
  }
}

// Level with the edge: a fill ends at the edge, a cut at the ditch's far
// top; level with a berm: the berm's inner end.
TEST(SlopeLine, GroundLevelWithTheEdgeOrABerm) {
  const SideSlopes s = Highway();
  EXPECT_EQ(CatchRun(s, 50, 50), 1.6);
  SideSlopes noDitch = s;
  noDitch.ditch.depth = 0;
  EXPECT_EQ(CatchRun(noDitch, 50, 50), 0);
  EXPECT_NEAR(CatchRun(s, 50, 50 - 1e-12), 1.5e-12, 1e-14);
  // Elevations whose difference is a stage height only to within rounding.
  const double fillEdge = 100 + 821 * 0.01, cutEdge = 100 + 802 * 0.01;
  ASSERT_GT(fillEdge - 92.21, 16.0);
  EXPECT_NEAR(CatchRun(s, fillEdge, 92.21), 1.5 * 8 + 2 + 1.75 * 8, 1e-9);
  ASSERT_GT(128.02 - cutEdge, 20.0);
  EXPECT_NEAR(CatchRun(s, cutEdge, 128.02), 1.6 + 0.75 * 10 + 1.5 + 1.0 * 10, 1e-9);
}

}  // namespace
}  // namespace vialtrak::slope
