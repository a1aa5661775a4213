// The structure set-out command: the nine corner and axis points of a
// structure that crosses the road at a station under a skew angle, on the
// sheet "结构物计算". Everything is computed before the first cell is
// written, so a failing run changes nothing.
#include <array>
#include <cmath>
#include <string>

#include "commands/commands.hpp"
#include "commands/run_support.hpp"
#include "engine/angles.hpp"
#include "engine/geometry.hpp"
#include "engine/number_format.hpp"
#include "shell/template_layout.hpp"

namespace vialtrak::commands {
namespace {

struct SetoutInput {
  double station = 0;
  double alpha = 0;  // tangent to axis, degrees clockwise
  double beta = 0;   // axis to side lines, degrees
  double d1 = 0, d2 = 0, d3 = 0, d4 = 0;
};

struct PlanePoint {
  double X = 0, Y = 0;
};

// The point `distance` metres from `from` in the direction `azimuth` (degrees).
PlanePoint Along(const PlanePoint& from, double azimuth, double distance) {
  const double radians = azimuth * kPi / 180;
  return {from.X + distance * std::cos(radians), from.Y + distance * std::sin(radians)};
}

PlanePoint Rounded(const PlanePoint& p) { return {Finite(RoundHalfAway(p.X, 3)), Finite(RoundHalfAway(p.Y, 3))}; }

// The sine of β − 180 below which the side lines run parallel to the axis
// (β = 0, 180 or 360 computed with the truncated π) and no point exists.
constexpr double kParallelSine = 1e-9;

void WritePair(host::Worksheet& sheet, const char* xCell, const char* yCell, const PlanePoint& p) {
  sheet.Range(xCell).SetValue(p.X);
  sheet.Range(yCell).SetValue(p.Y);
}

}  // namespace

Outcome StructureSetout(host::Host& host, const Alignment& alignment) {
  try {
    host::Worksheet& sheet = host.Worksheets(kStructureSheet);
    SetoutInput in;
    in.station = sheet.Range("B2").Number();
    in.alpha = sheet.Range("D2").Number();
    in.beta = sheet.Range("F2").Number();
    in.d1 = sheet.Range("B3").Number();
    in.d2 = sheet.Range("D3").Number();
    in.d3 = sheet.Range("F3").Number();
    in.d4 = sheet.Range("H3").Number();

    double station = in.station;
    const int32_t index = FindElement(alignment, station);
    if (index < 0) throw StationOutsideAlignment(in.station);
    const Element& element = alignment.Elements[static_cast<std::size_t>(index)];
    const Point3 centre = PointAtStation(alignment, element, station, -1, 0);
    const double tangent = AzimuthAtStation(element.StartAzimuth, element.Length, element.StartStation, station,
                                            element.StartCurvature, element.EndCurvature);

    // The axis through O in the direction θ + α; the side lines through A, O
    // and B in the direction w = θ + α + β′, β′ = β − 180. Dividing by
    // k = sin β′ makes d3 and d4 the perpendicular distances from the axis.
    const double axis = tangent + in.alpha;
    const double sideTurn = in.beta - 180;
    const double k = std::sin(sideTurn * kPi / 180);
    if (std::fabs(k) < kParallelSine) {
      throw ArithmeticFailure("除数为零: 夹角β为 " + FormatGeneral(in.beta) + " 度, 边线与轴线平行, 无法计算");
    }
    const double side = axis + sideTurn;
    const PlanePoint o{centre.X, centre.Y};
    const PlanePoint a = Along(o, axis, in.d1);
    const PlanePoint b = Along(o, axis, in.d2);
    const double ahead = -in.d3 / k;
    const double behind = in.d4 / k;
    const std::array<PlanePoint, 9> points{
        Rounded(a), Rounded(o), Rounded(b),                                                  // row 7
        Rounded(Along(a, side, ahead)), Rounded(Along(o, side, ahead)), Rounded(Along(b, side, ahead)),     // row 6
        Rounded(Along(a, side, behind)), Rounded(Along(o, side, behind)), Rounded(Along(b, side, behind))};  // row 8
    const double stationUsed = Finite(station);

    sheet.Range("A5").SetValue(stationUsed);
    sheet.Range("B7").SetValue(std::string());
    sheet.Range("B6").SetValue("D3=" + FormatGeneral(in.d3));
    sheet.Range("B8").SetValue("D4=" + FormatGeneral(in.d4));
    sheet.Range("C5").SetValue("D1=" + FormatGeneral(in.d1) + "(X/Y)");
    sheet.Range("G5").SetValue("D2=" + FormatGeneral(in.d2) + "(X/Y)");
    WritePair(sheet, "C7", "D7", points[0]);
    WritePair(sheet, "E7", "F7", points[1]);
    WritePair(sheet, "G7", "H7", points[2]);
    WritePair(sheet, "C6", "D6", points[3]);
    WritePair(sheet, "E6", "F6", points[4]);
    WritePair(sheet, "G6", "H6", points[5]);
    WritePair(sheet, "C8", "D8", points[6]);
    WritePair(sheet, "E8", "F8", points[7]);
    WritePair(sheet, "G8", "H8", points[8]);
  } catch (const Failure& failure) {
    return Refuse(host, failure.what());
  }
  return Outcome::Completed();
}

}  // namespace vialtrak::commands
