#pragma once
// The design line of one side of an earthwork section drawn as a chain of
// vertices (run outward from the roadbed edge, height above the edge), the
// way one would draw it on paper: the catch point is the first crossing of
// the ground's level walking outward, the line's height at a run is read off
// the chain by linear interpolation. Tests check the slope geometry against
// it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace vialtrak::testing {

struct ChainVertex {
  double run, height;
};

// A slope of stages 1:m of height t with a berm after each; m1 for the
// first, m2 for the others. t = 0: one stage, drawn 1000 m high.
struct ChainSlope {
  double m1, m2, t, berm;
};

// Stages rising by `sign` (+1 cut, -1 fill) from `start`.
inline std::vector<ChainVertex> StageChain(ChainVertex start, const ChainSlope& s, double sign, int stages = 8) {
  std::vector<ChainVertex> chain{start};
  const bool unlimited = s.t == 0;
  const double t = unlimited ? 1000 : s.t;
  for (int i = 0; i < (unlimited ? 1 : stages); ++i) {
    const ChainVertex last = chain.back();
    const double m = i == 0 ? s.m1 : s.m2;
    chain.push_back({last.run + m * t, last.height + sign * t});
    chain.push_back({chain.back().run + s.berm, chain.back().height});
  }
  return chain;
}

inline std::vector<ChainVertex> FillChain(const ChainSlope& fill) { return StageChain({0, 0}, fill, -1); }

// A ditch of `depth` (0: none), bottom `width`, sides 1:`sideRatio`, then the cut.
inline std::vector<ChainVertex> CutChain(const ChainSlope& cut, double width, double depth, double sideRatio) {
  std::vector<ChainVertex> chain{{0, 0}};
  if (depth > 0) {
    const double a = sideRatio * depth;
    chain.push_back({a, -depth});
    chain.push_back({a + width, -depth});
    chain.push_back({2 * a + width, 0});
  }
  const std::vector<ChainVertex> stages = StageChain(chain.back(), cut, +1);
  chain.insert(chain.end(), stages.begin() + 1, stages.end());
  return chain;
}

// The first run from `fromRun` on at which the chain reaches `level`. A
// level within a nanometre of a vertex's counts as that vertex's: ground
// level with a berm meets the berm's inner end.
inline double FirstCrossing(const std::vector<ChainVertex>& chain, double level, double fromRun = 0) {
  constexpr double kSnap = 1e-9;
  for (std::size_t i = 1; i < chain.size(); ++i) {
    const ChainVertex a = chain[i - 1], b = chain[i];
    if (b.run < fromRun || a.height == b.height) continue;
    if (std::fabs(level - b.height) <= kSnap) return b.run;
    const double lo = std::min(a.height, b.height), hi = std::max(a.height, b.height);
    if (level >= lo && level <= hi) return a.run + (level - a.height) / (b.height - a.height) * (b.run - a.run);
  }
  ADD_FAILURE() << "the chain never reaches " << level;
  return 0;
}

inline double HeightOnChain(const std::vector<ChainVertex>& chain, double run) {
  for (std::size_t i = 1; i < chain.size(); ++i) {
    const ChainVertex a = chain[i - 1], b = chain[i];
    if (run < a.run || run > b.run) continue;
    return b.run == a.run ? b.height : a.height + (run - a.run) / (b.run - a.run) * (b.height - a.height);
  }
  ADD_FAILURE() << "run " << run << " beyond the chain";
  return 0;
}

}  // namespace vialtrak::testing
