#pragma once
// The design line of one side of an earthwork cross-section, from the
// roadbed edge outward: a fill slope falling in stages with berms between
// them, or a ditch and then a cut slope rising in stages. Where that line
// meets level ground is the catch point: the toe of a fill, the top of a cut.
// Runs are horizontal distances counted outward from the roadbed edge,
// heights are counted from the edge's elevation; both are metres.

namespace vialtrak::slope {

// Stages of equal height with a berm after each. A ratio 1:m is m metres of
// run per metre of height, and is positive.
struct StagedSlope {
  double firstRatio = 1;   // the stage next to the roadbed
  double laterRatio = 1;   // every further stage
  double stageHeight = 0;  // 0: one stage without limit
  double bermWidth = 0;
};

// The ditch in front of a cut: down its side, along its bottom, up its other
// side to the edge's elevation again.
struct Ditch {
  double bottomWidth = 0;
  double depth = 0;      // 0: no ditch
  double sideRatio = 1;  // 0: upright sides
};

struct SideSlopes {
  StagedSlope fill;
  StagedSlope cut;
  Ditch ditch;
};

enum class Kind : unsigned char { Fill, Cut };

// The run after which the slope has gained `height` (>= 0). Where the height
// is that of a berm, the run to the berm's inner end.
double RunToHeight(const StagedSlope& slope, double height);
// The height the slope has gained after `run` (>= 0).
double HeightAtRun(const StagedSlope& slope, double run);
// The run across the whole ditch; 0 without one.
double DitchWidth(const Ditch& ditch);
// How far the ditch lies below the edge `run` (>= 0) from it; 0 beyond it.
double DitchDepthAt(const Ditch& ditch, double run);

// Ground below the roadbed edge is fill; from the edge's elevation up, cut.
Kind KindOf(double edgeElevation, double ground);
// The run from the roadbed edge to where the line of the ground's kind
// reaches the level ground: in a cut, across the ditch and up the slope.
double CatchRun(const SideSlopes& slopes, double edgeElevation, double ground);
// The elevation of the line of `kind` at `run` (>= 0) from the edge.
double LineElevation(const SideSlopes& slopes, Kind kind, double edgeElevation, double run);

}  // namespace vialtrak::slope
