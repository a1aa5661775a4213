#pragma once
// What a design file gives the curve-element sheet: the route name, the
// start values, the chain break, the line elements and the profile, in the
// units and conventions of the sheet (metres, X north, Y east, azimuth in
// decimal degrees clockwise from north, curvature positive to the right).
#include <string>
#include <vector>

namespace vialtrak::exchange {

struct LineElement {
  double length = 0;
  double startCurvature = 0;
  double endCurvature = 0;
};

struct ProfileRow {
  double station = 0;  // as the user writes it
  double elevation = 0;
  double radius = 0;  // vertical-curve radius; 0: no curve
};

struct CurveTable {
  std::string name;
  double startX = 0;
  double startY = 0;
  double startStation = 0;
  double startAzimuth = 0;
  double chainBreakStation = 0;  // 0: no chain break, as the sheet says it
  double chainBreakLength = 0;
  std::vector<LineElement> elements;
  std::vector<ProfileRow> profile;
};

}  // namespace vialtrak::exchange
