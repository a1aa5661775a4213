/*
 * Writes one engine alignment as a LandXML 1.2 file. WriteAlignment checks the elements and builds
 * the root with StartLandXml. Each element becomes Line, Curve or Spiral entries, and one whose
 * curvature changes sign is split in two. A station equation and a profile rebuilt from the
 * vertical curves follow, then SaveLandXml writes the text. Every number passes through
 * ExactNumber. InternalStations keeps state from row to row, so profile rows must be converted in
 * the order they are written.
 */
#include "exchange/landxml_writer.hpp"

#include <charconv>
#include <cmath>
#include <ctime>
#include <sstream>

#include "engine/angles.hpp"
#include "engine/failure.hpp"
#include "engine/geometry.hpp"
#include "host/atomic_file.hpp"

namespace vialtrak::exchange {
namespace {

struct Direction {
  double dX;  // north
  double dY;  // east
};

// The engine's azimuth in degrees as a unit vector, with the engine's pi.
Direction Unit(double azimuthDegrees) {
  // Azimuth runs clockwise from north, so cos gives the north part and sin the east part: 90°
  // gives (0, 1), due east.
  const double a = azimuthDegrees * kPi / 180;
  return {std::cos(a), std::sin(a)};
}

void SetPoint(pugi::xml_node parent, const char* name, const Point3& p) {
  // Only X and Y are written, X first, as "X Y"; the point's third coordinate is not.
  parent.append_child(name).text().set((ExactNumber(p.X) + " " + ExactNumber(p.Y)).c_str());
}

void SetNumber(pugi::xml_node node, const char* name, double value) {
  node.append_attribute(name).set_value(ExactNumber(value).c_str());
}

// Zero curvature is a straight end and is written "INF"; otherwise the sign is dropped, so
// curvature -0.002 gives "500".
std::string Radius(double curvature) { return curvature == 0 ? "INF" : ExactNumber(1 / std::fabs(curvature)); }

// Where the tangents at both ends meet, when they do in front of the start
// and behind the end (a turn of less than 180°).
bool TangentIntersection(const Point3& start, double startAzimuth, const Point3& end, double endAzimuth, Point3& pi) {
  const Direction u = Unit(startAzimuth), w = Unit(endAzimuth);
  const double cross = u.dX * w.dY - u.dY * w.dX;
  // Parallel or opposite tangents, as on a straight piece or at a 180° turn, have no usable
  // crossing, and the caller then writes no PI.
  if (std::fabs(cross) < 1e-12) return false;
  const double ex = end.X - start.X, ey = end.Y - start.Y;
  // Solves start + t·u = end − s·w by Cramer's rule. With start (0,0) heading 0°, end (10,10)
  // heading 90°: cross = 1, t = 10, s = 10, PI = (10, 0).
  const double t = (ex * w.dY - ey * w.dX) / cross;  // along the start tangent
  const double s = -(ex * u.dY - ey * u.dX) / cross;  // along the end tangent, to the end
  // Written as negations so a NaN from a degenerate input also returns false.
  if (!(t > 0) || !(s > 0)) return false;
  pi = {start.X + t * u.dX, start.Y + t * u.dY, 0};
  return true;
}

// One piece of an element with constant sign of curvature.
struct Piece {
  Point3 start;
  Point3 end;
  double startAzimuth;
  double endAzimuth;
  double length;
  // Start and end curvature. A positive value is written as a clockwise turn, and AddElement makes
  // sure both have the same sign or one is zero.
  double k1;
  double k2;
};

// Directions as azimuths, north clockwise, in decimal degrees: for readers
// that want them; the points say the same.
void SetDirections(pugi::xml_node node, const Piece& p) {
  SetNumber(node, "dirStart", p.startAzimuth);
  SetNumber(node, "dirEnd", p.endAzimuth);
}

void AddLine(pugi::xml_node geometry, const Piece& p) {
  pugi::xml_node line = geometry.append_child("Line");
  SetNumber(line, "length", p.length);
  // A line keeps one direction, so its start azimuth is its dir.
  SetNumber(line, "dir", p.startAzimuth);
  SetPoint(line, "Start", p.start);
  SetPoint(line, "End", p.end);
}

void AddCurve(pugi::xml_node geometry, const Piece& p) {
  const double radius = 1 / std::fabs(p.k1);
  const double sense = p.k1 > 0 ? 1 : -1;
  pugi::xml_node curve = geometry.append_child("Curve");
  curve.append_attribute("rot").set_value(sense > 0 ? "cw" : "ccw");
  curve.append_attribute("crvType").set_value("arc");
  SetNumber(curve, "radius", radius);
  SetNumber(curve, "length", p.length);
  SetDirections(curve, p);
  // The centre lies a quarter turn toward the inside of the curve: heading 0° and turning
  // clockwise, it is `radius` due east of the start.
  const Direction toCentre = Unit(p.startAzimuth + sense * 90);
  SetPoint(curve, "Start", p.start);
  SetPoint(curve, "Center", {p.start.X + radius * toCentre.dX, p.start.Y + radius * toCentre.dY, 0});
  SetPoint(curve, "End", p.end);
  Point3 pi;
  // A curve of 180° or more has no PI in front of both ends, so none is written.
  if (TangentIntersection(p.start, p.startAzimuth, p.end, p.endAzimuth, pi)) SetPoint(curve, "PI", pi);
}

void AddSpiral(pugi::xml_node geometry, const Piece& p) {
  // One end may be zero, and the sum takes the sign of the other end; for example 0 and -0.004
  // give ccw.
  const double sense = (p.k1 + p.k2) > 0 ? 1 : -1;
  pugi::xml_node spiral = geometry.append_child("Spiral");
  SetNumber(spiral, "length", p.length);
  // A spiral that starts or ends on a tangent gets "INF" at that end.
  spiral.append_attribute("radiusStart").set_value(Radius(p.k1).c_str());
  spiral.append_attribute("radiusEnd").set_value(Radius(p.k2).c_str());
  spiral.append_attribute("rot").set_value(sense > 0 ? "cw" : "ccw");
  spiral.append_attribute("spiType").set_value("clothoid");
  SetDirections(spiral, p);
  SetPoint(spiral, "Start", p.start);
  Point3 pi;
  if (TangentIntersection(p.start, p.startAzimuth, p.end, p.endAzimuth, pi)) SetPoint(spiral, "PI", pi);
  SetPoint(spiral, "End", p.end);
}

void AddPiece(pugi::xml_node geometry, const Piece& p) {
  // Exact comparisons: both curvatures zero gives a line, equal ones an arc, anything else a
  // spiral.
  if (p.k1 == 0 && p.k2 == 0)
    AddLine(geometry, p);
  else if (p.k1 == p.k2)
    AddCurve(geometry, p);
  else
    AddSpiral(geometry, p);
}

// An element whose curvature passes through zero becomes two spirals split
// where it is zero: s0 = L * k1 / (k1 - k2).
void AddElement(pugi::xml_node geometry, const Alignment& alignment, const Element& e) {
  const double endAzimuth = ElementEndAzimuth(e.StartAzimuth, e.Length, e.StartCurvature, e.EndCurvature);
  // A product of zero or more means the sign never changes (one end may be zero), so the element
  // is written whole.
  if (e.StartCurvature * e.EndCurvature >= 0) {
    AddPiece(geometry, {e.StartPoint, e.EndPoint, e.StartAzimuth, endAzimuth, e.Length, e.StartCurvature,
                        e.EndCurvature});
    return;
  }
  // L = 100, k1 = 0.002, k2 = -0.003 gives s0 = 100 · 0.002 / 0.005 = 40, where the curvature is
  // zero.
  const double s0 = e.Length * e.StartCurvature / (e.StartCurvature - e.EndCurvature);
  const double station = e.StartStation + s0;
  // Point and azimuth at the split are computed once and shared by both halves, so the second
  // piece starts exactly where the first ends.
  const Point3 middle = PointAtStation(alignment, e, station, -1, 0);
  const double azimuth =
      AzimuthAtStation(e.StartAzimuth, e.Length, e.StartStation, station, e.StartCurvature, e.EndCurvature);
  AddPiece(geometry, {e.StartPoint, middle, e.StartAzimuth, azimuth, s0, e.StartCurvature, 0});
  AddPiece(geometry, {middle, e.EndPoint, azimuth, endAzimuth, e.Length - s0, 0, e.EndCurvature});
}

void AddStationEquation(pugi::xml_node node, const Alignment& alignment) {
  // -1 means the alignment has no chain break.
  if (alignment.ChainBreakStation == -1) return;
  // Stations from staAhead on are ChainBreakLength short of the continuous ones.
  pugi::xml_node equation = node.append_child("StaEquation");
  // A break at 1000 with length 20 writes staAhead 1000, staBack 1020 and staInternal 1020.
  const double back = alignment.ChainBreakStation + alignment.ChainBreakLength;
  SetNumber(equation, "staAhead", alignment.ChainBreakStation);
  SetNumber(equation, "staBack", back);
  SetNumber(equation, "staInternal", back);
}

void AddRow(pugi::xml_node profile, const char* kind, double station, double elevation) {
  profile.append_child(kind).text().set((ExactNumber(station) + " " + ExactNumber(elevation)).c_str());
}

// LandXML gives profile stations in the internal stationing, which runs on
// through the station equation: the user's profile station as FindElement
// converts it. A short chain names the stretch after the break twice; rows
// that use both names cannot be put in one order.
class InternalStations {
 public:
  explicit InternalStations(const Alignment& alignment) : alignment_(alignment) {}

  double operator()(double user) {
    double internal = user;
    // FindElement turns `internal` from the user's station into the continuous one.
    FindElement(alignment_, internal);
    // Each row after the first must lie strictly after the one before it, so a repeated internal
    // station is refused as well.
    if (!first_ && !(internal > last_)) {
      std::ostringstream why;
      why << "纵断面桩号 " << user << " 换算为连续桩号后 (" << internal
          << ") 不在前一行之后: 断链前后重复的桩号不能同时用于纵断面, LandXML 无法表示";
      throw Failure(why.str());
    }
    first_ = false;
    last_ = internal;
    return internal;
  }

 private:
  const Alignment& alignment_;
  bool first_ = true;
  double last_ = 0;
};

// The profile rows again from the vertical curves: the first row, every
// intersection point with its curve (length L = R * |g2 - g1|), the last row.
void AddProfile(pugi::xml_node node, const Alignment& alignment, const std::string& name) {
  const auto& curves = alignment.VerticalCurves;
  // Without vertical curves no Profile element is written at all.
  if (curves.empty()) return;
  pugi::xml_node profile = node.append_child("Profile");
  profile.append_attribute("name").set_value(name.c_str());
  pugi::xml_node prof = profile.append_child("ProfAlign");
  prof.append_attribute("name").set_value(name.c_str());
  InternalStations internal(alignment);
  // The opening row is the first curve's first point. Each curve then adds its intersection point,
  // and the last curve's third point closes the list.
  AddRow(prof, "PVI", internal(curves.front().Station1), curves.front().Elevation1);
  for (const VerticalCurve& c : curves) {
    if (c.Radius < 0) {
      std::ostringstream why;
      why << "纵断面桩号 " << c.Station2 << " 的竖曲线半径为负 (" << c.Radius << "), LandXML 无法表示";
      throw Failure(why.str());
    }
    // R = 10000 and a grade change of 0.03 give a 300 m curve. A zero radius or grade change gives
    // a plain PVI with no curve.
    const double length = c.Radius * std::fabs(c.GradeChange);
    if (length > 0) {
      AddRow(prof, "ParaCurve", internal(c.Station2), c.Elevation2);
      SetNumber(prof.last_child(), "length", length);
    } else {
      AddRow(prof, "PVI", internal(c.Station2), c.Elevation2);
    }
  }
  AddRow(prof, "PVI", internal(curves.back().Station3), curves.back().Elevation3);
}

std::string Today(const char* format) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // localtime_r is the POSIX form, filling the caller's `local` rather than shared storage.
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, format, &local);
  return text;
}

}  // namespace

std::string ExactNumber(double value) {
  char text[400];  // room for the 309 integer digits of the largest double
  // Fixed notation never writes an exponent, and to_chars gives the shortest text that reads back
  // as the same double: 0.1 is written "0.1".
  const auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
  return std::string(text, written.ptr);
}

pugi::xml_node StartLandXml(pugi::xml_document& document) {
  pugi::xml_node declaration = document.append_child(pugi::node_declaration);
  declaration.append_attribute("version").set_value("1.0");
  declaration.append_attribute("encoding").set_value("UTF-8");
  pugi::xml_node root = document.append_child("LandXML");
  root.append_attribute("xmlns").set_value("http://www.landxml.org/schema/LandXML-1.2");
  root.append_attribute("version").set_value("1.2");
  root.append_attribute("date").set_value(Today("%Y-%m-%d").c_str());
  root.append_attribute("time").set_value(Today("%H:%M:%S").c_str());
  pugi::xml_node metric = root.append_child("Units").append_child("Metric");
  metric.append_attribute("linearUnit").set_value("meter");
  metric.append_attribute("areaUnit").set_value("squareMeter");
  metric.append_attribute("volumeUnit").set_value("cubicMeter");
  metric.append_attribute("angularUnit").set_value("decimal degrees");
  metric.append_attribute("directionUnit").set_value("decimal degrees");
  root.append_child("Application").append_attribute("name").set_value("Vialtrak");
  return root;
}

void SaveLandXml(const pugi::xml_document& document, const std::string& path) {
  std::ostringstream text;
  // Two-space indentation, UTF-8 to match the declaration StartLandXml writes.
  document.save(text, "  ", pugi::format_default, pugi::encoding_utf8);
  host::AtomicFile file(path);
  file.Write(text.str());
  // Commit is called only after the whole text has been written.
  file.Commit();
}

void WriteAlignment(const Alignment& alignment, const std::string& name, const std::string& path) {
  // Nothing is written when there are no elements. Checking here, before any file work, leaves no
  // partial output.
  if (alignment.Elements.empty()) throw Failure("曲线要素表中没有平面线元 (F3 起), 无法导出");
  pugi::xml_document document;
  pugi::xml_node root = StartLandXml(document);
  pugi::xml_node node = root.append_child("Alignments").append_child("Alignment");
  node.append_attribute("name").set_value(name.c_str());
  double length = 0;
  // The alignment length is the sum of the element lengths, and staStart is the first element's
  // start station.
  for (const Element& e : alignment.Elements) length += e.Length;
  SetNumber(node, "length", length);
  SetNumber(node, "staStart", alignment.Elements.front().StartStation);
  pugi::xml_node geometry = node.append_child("CoordGeom");
  for (const Element& e : alignment.Elements) {
    // The negated test also refuses NaN. An element refused here stops the export before
    // SaveLandXml, so no file is written.
    if (!(e.Length > 0)) throw Failure("曲线要素表中有长度不是正数的线元, 无法导出");
    AddElement(geometry, alignment, e);
  }
  AddStationEquation(node, alignment);
  AddProfile(node, alignment, name);
  SaveLandXml(document, path);
}

}  // namespace vialtrak::exchange
