#include "engine/slope.hpp"

#include <algorithm>
#include <cmath>

#include "engine/arithmetic.hpp"

namespace vialtrak::slope {
namespace {

// A height within this share of a stage from a stage's top counts as that
// top, so that ground level with a berm meets the berm's inner end whatever
// the rounding of the elevations it was computed from.
constexpr double kStageTolerance = 1e-9;

}  // namespace

// With n = ceil(h / T) the stage that reaches h, the run is
// m1 min(h, T) + m2 max(h - T, 0) + (n - 1) berms.
double RunToHeight(const StagedSlope& slope, double height) {
  const double t = slope.stageHeight;
  if (t <= 0 || height <= t) return arithmetic::Finite(slope.firstRatio * height, "计算边坡平距时数值过大");
  const double berms = std::ceil(height / t - kStageTolerance) - 1;
  return arithmetic::Finite(slope.firstRatio * t + slope.laterRatio * (height - t) + berms * slope.bermWidth,
                            "计算边坡平距时数值过大");
}

// Past the first stage the line repeats a berm and a stage, P = b + m2 T of
// run for each T of height.
double HeightAtRun(const StagedSlope& slope, double run) {
  const double t = slope.stageHeight;
  const double firstRun = slope.firstRatio * t;
  if (t <= 0 || run <= firstRun) return arithmetic::Divide(run, slope.firstRatio, "边坡坡比为零");
  const double beyond = run - firstRun;
  const double period = slope.bermWidth + slope.laterRatio * t;
  const double periods = std::floor(arithmetic::Divide(beyond, period, "边坡坡比为零"));
  const double onStage = std::max(beyond - periods * period - slope.bermWidth, 0.0);
  return arithmetic::Finite(t * (1 + periods) + arithmetic::Divide(onStage, slope.laterRatio, "边坡坡比为零"),
                            "计算边坡高度时数值过大");
}

double DitchWidth(const Ditch& ditch) {
  return ditch.depth > 0 ? 2 * ditch.sideRatio * ditch.depth + ditch.bottomWidth : 0;
}

// Side run a = m d: down over [0, a], the bottom over [a, a + w], up over
// [a + w, 2a + w].
double DitchDepthAt(const Ditch& ditch, double run) {
  if (!(ditch.depth > 0)) return 0;
  const double side = ditch.sideRatio * ditch.depth;
  const double width = DitchWidth(ditch);
  if (run >= width) return 0;
  if (run > side && run < side + ditch.bottomWidth) return ditch.depth;
  // On a side: the depth grows with the run from the nearer top. Upright
  // sides leave only the edge itself here.
  const double fromTop = std::min(run, width - run);
  return side > 0 ? ditch.depth * std::min(fromTop / side, 1.0) : 0;
}

Kind KindOf(double edgeElevation, double ground) { return ground < edgeElevation ? Kind::Fill : Kind::Cut; }

double CatchRun(const SideSlopes& slopes, double edgeElevation, double ground) {
  if (KindOf(edgeElevation, ground) == Kind::Fill) return RunToHeight(slopes.fill, edgeElevation - ground);
  return DitchWidth(slopes.ditch) + RunToHeight(slopes.cut, ground - edgeElevation);
}

double LineElevation(const SideSlopes& slopes, Kind kind, double edgeElevation, double run) {
  if (kind == Kind::Fill) return edgeElevation - HeightAtRun(slopes.fill, run);
  const double ditch = DitchWidth(slopes.ditch);
  if (run <= ditch) return edgeElevation - DitchDepthAt(slopes.ditch, run);
  return edgeElevation + HeightAtRun(slopes.cut, run - ditch);
}

}  // namespace vialtrak::slope
