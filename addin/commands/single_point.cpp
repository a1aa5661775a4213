// The single-point command: one point given by station, offset and skew
// angle on the curve-element sheet, its X, Y and the tangent azimuth written
// back beside the input.
#include <string>

#include "commands/commands.hpp"
#include "commands/run_support.hpp"
#include "engine/angles.hpp"
#include "engine/geometry.hpp"
#include "shell/template_layout.hpp"

namespace vialtrak::commands {

Point3 CalcOnePoint(host::Host& host, Alignment& alignment) {
  host::Worksheet& sheet = host.Worksheets(kCurveSheet);
  const double stationAsTyped = sheet.Range("A13").Number();
  const double offset = sheet.Range("A15").Number();
  const double skew = DmsToDeg(sheet.Range("A17").Number());

  // The dispatcher has just loaded the same sheet; a load that fails now
  // would leave a partly replaced alignment, so it ends the command.
  std::string why;
  if (LoadAlignment(host, alignment, &why) != 0) {
    throw Failure(why.empty() ? std::string("曲线要素表的数据有误, 线路无法读入") : why);
  }

  double station = stationAsTyped;
  const int32_t index = FindElement(alignment, station);
  if (index < 0) throw StationOutsideAlignment(stationAsTyped);
  const Element& element = alignment.Elements[static_cast<std::size_t>(index)];

  Point3 centre = PointAtStation(alignment, element, station, -1, 0);
  centre.Z = -1;  // no elevation here
  const double azimuth = AzimuthAtStation(element.StartAzimuth, element.Length, element.StartStation, station,
                                          element.StartCurvature, element.EndCurvature);
  const Point3 point = OffsetPoint(azimuth, skew, centre, offset, 0, 0);

  const double x = Finite(point.X);
  const double y = Finite(point.Y);
  const double w = Finite(DegToDms(azimuth));
  sheet.Range("B13").SetValue(x);
  sheet.Range("B15").SetValue(y);
  sheet.Range("B17").SetValue(w);
  return point;
}

}  // namespace vialtrak::commands
