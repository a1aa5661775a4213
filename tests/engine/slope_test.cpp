// The slope line of one cross-section side against the same line drawn
// here as a chain of vertices (run, height above the roadbed edge): the
// catch point is the first crossing of the ground's level walking outward,
// and the line's elevation is read off the chain by linear interpolation.
#include "engine/slope.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vialtrak::slope {
namespace {

struct Vertex {
  double run, height;
};

// Stages of `stages` alternating with berms, rising by `sign` (+1 cut, -1
// fill) from `start`. An unlimited stage is drawn 1000 m high.
std::vector<Vertex> StageChain(Vertex start, const StagedSlope& s, double sign, int stages = 8) {
  std::vector<Vertex> chain{start};
  const bool unlimited = s.stageHeight == 0;
  const double t = unlimited ? 1000 : s.stageHeight;
  for (int i = 0; i < (unlimited ? 1 : stages); ++i) {
    const Vertex last = chain.back();
    const double m = i == 0 ? s.firstRatio : s.laterRatio;
    chain.push_back({last.run + m * t, last.height + sign * t});
    chain.push_back({chain.back().run + s.bermWidth, chain.back().height});
  }
  return chain;
}

std::vector<Vertex> FillChain(const SideSlopes& s) { return StageChain({0, 0}, s.fill, -1); }

std::vector<Vertex> CutChain(const SideSlopes& s) {
  std::vector<Vertex> chain{{0, 0}};
  if (s.ditch.depth > 0) {
    const double a = s.ditch.sideRatio * s.ditch.depth;
    chain.push_back({a, -s.ditch.depth});
    chain.push_back({a + s.ditch.bottomWidth, -s.ditch.depth});
    chain.push_back({2 * a + s.ditch.bottomWidth, 0});
  }
  const std::vector<Vertex> stages = StageChain(chain.back(), s.cut, +1);
  chain.insert(chain.end(), stages.begin() + 1, stages.end());
  return chain;
}

// The first run at which the chain reaches `level` on a segment that
// climbs (cut) or falls (fill) to it, after the ditch.
double FirstCrossing(const std::vector<Vertex>& chain, double level, double fromRun) {
  for (std::size_t i = 1; i < chain.size(); ++i) {
    const Vertex a = chain[i - 1], b = chain[i];
    if (b.run < fromRun || a.height == b.height) continue;
    const double lo = std::min(a.height, b.height), hi = std::max(a.height, b.height);
    if (level >= lo && level <= hi) return a.run + (level - a.height) / (b.height - a.height) * (b.run - a.run);
  }
  ADD_FAILURE() << "the chain never reaches " << level;
  return 0;
}

double HeightOnChain(const std::vector<Vertex>& chain, double run) {
  for (std::size_t i = 1; i < chain.size(); ++i) {
    const Vertex a = chain[i - 1], b = chain[i];
    if (run < a.run || run > b.run) continue;
    return b.run == a.run ? b.height : a.height + (run - a.run) / (b.run - a.run) * (b.height - a.height);
  }
  ADD_FAILURE() << "run " << run << " beyond the chain";
  return 0;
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
  const std::vector<Vertex> fill = FillChain(s);
  const std::vector<Vertex> cut = CutChain(s);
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
