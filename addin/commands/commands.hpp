#pragma once
// The survey commands. Each reads and writes its sheet through the host and
// computes with the engine on the alignment the dispatcher has just loaded.
#include <vector>

#include "drawing/fdxf.hpp"
#include "engine/alignment.hpp"
#include "host/host.hpp"
#include "host/outcome.hpp"

namespace vialtrak::commands {

// The lists of the station-table command, kept between runs; the plan
// drawing reuses the point lists as scratch space.
struct RouteLists {
  std::vector<double> stations;
  std::vector<double> continuousStations;
  std::vector<double> leftOffsets;
  std::vector<double> rightOffsets;
  std::vector<Point3> centrePoints;
  std::vector<double> azimuths;
  std::vector<Point3> tickPoints;
  std::vector<Point3> leftPoints;
  std::vector<Point3> rightPoints;
};

struct BatchPointRow {
  double stationAsTyped = 0;
  double continuousStation = 0;
  double offset = 0;
  double skew = 0;
  Point3 centre;
  Point3 point;
  double azimuth = 0;
  double crossSlope = 0;
  double setupDistance = -1;
  double setupAzimuth = -1;
};

// The rows of one batch XYZ run, from the computation step to the output step.
struct BatchPointTable {
  std::vector<BatchPointRow> rows;
  Point3 setupPoint{-1, -1, 0};
  double heightOffset = 0;
};

// Rebuilds `alignment` from the sheet "曲线要素表": 0 on success, -1 on failure.
int32_t LoadAlignment(host::Host& host, Alignment& alignment, std::string* why = nullptr);
// The same from a curve-element sheet at hand (an import checks its table
// on a scratch sheet before it writes the real one).
int32_t LoadAlignmentFrom(host::Worksheet& sheet, Alignment& alignment, std::string* why = nullptr);

Outcome AutoCalcZh(host::Host& host, const Alignment& alignment, RouteLists& lists, drawing::Fdxf& dxf);
Outcome AutoDrawPlan(host::Host& host, RouteLists& lists, drawing::Fdxf& dxf);
Outcome ComputeBatchPoints(host::Host& host, const Alignment& alignment, BatchPointTable& table);
Outcome WriteBatchPoints(host::Host& host, const BatchPointTable& table);
Outcome BatchInverse(host::Host& host, const Alignment& alignment);
Outcome StructureSetout(host::Host& host, const Alignment& alignment);
// The traverse of the sheet "导线计算": closures and the approximate
// adjustment, or the least-squares adjustment with error ellipses.
Outcome GuideLine(host::Host& host);
Outcome PATB(host::Host& host);
// The traverse and the computed batch points as a drawing the user saves.
Outcome DrawConnectPoint(host::Host& host, drawing::Fdxf& dxf);
// Which bore of a tunnel the design section on the sheet "隧道断面计算" is
// laid into: the section as given on the right, its mirror image on the
// left, or, for a twin-arch tunnel, the bore on the side of each point.
enum class TunnelBore { Left, Right, TwinArch };
// Over- and under-break of the points measured in a tunnel.
Outcome TunnelSection(host::Host& host, const Alignment& alignment, TunnelBore bore);
// Where the fill or cut slope of the section templates on the sheet
// "边坡放样" meets the ground at every measured point, and how far away.
Outcome SlopeStake(host::Host& host, const Alignment& alignment);
// The road typed as intersection points on the sheet "交点法" written as the
// line elements of "曲线要素表", with the curve values of every PI beside it.
Outcome PiToElements(host::Host& host);
// The over- and under-break section drawing of every surveyed section into
// a DXF file the user chooses, with each section's areas on the sheet.
Outcome TunnelDrawing(host::Host& host, const Alignment& alignment, TunnelBore bore, drawing::Fdxf& dxf);
// Loads the alignment again itself, as the single-point command does.
Point3 CalcOnePoint(host::Host& host, Alignment& alignment);

}  // namespace vialtrak::commands
