#include "exchange/landxml_reader.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string_view>

#include "engine/angles.hpp"
#include "engine/geometry.hpp"
#include "engine/number_format.hpp"

namespace vialtrak::exchange {
namespace {

constexpr double kMillimetre = 0.001;
constexpr double kArcSecond = kPi / 180 / 3600;  // radians
constexpr double kTwoPi = 2 * kPi;

// Azimuths inside the reader are radians clockwise from north, with the
// engine's pi, so that degrees = radians * 180 / kPi reach the engine as
// the same direction.
double AzimuthOf(double dX, double dY) {
  const double a = std::atan2(dY, dX);
  return a < 0 ? a + kTwoPi : a;
}
double Azimuth(const Point3& from, const Point3& to) { return AzimuthOf(to.X - from.X, to.Y - from.Y); }
// The turn from a to b in (-pi, pi]; positive to the right.
double Turn(double a, double b) {
  double d = std::fmod(b - a, kTwoPi);
  if (d > kPi) d -= kTwoPi;
  if (d <= -kPi) d += kTwoPi;
  return d;
}
double Distance(const Point3& a, const Point3& b) { return std::hypot(b.X - a.X, b.Y - a.Y); }
double ToDegrees(double radians) { return NormalizeAzimuth(radians * 180 / kPi); }

std::string Seconds(double radians) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f″", radians / kArcSecond);
  return text;
}

std::optional<double> ParseDouble(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\n' || text.front() == '\r'))
    text.remove_prefix(1);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || !std::isfinite(value)) return std::nullopt;
  for (const char* c = end; c < text.data() + text.size(); ++c)
    if (*c != ' ' && *c != '\t' && *c != '\n' && *c != '\r') return std::nullopt;
  return value;
}

// Whitespace- or comma-separated numbers.
std::vector<double> ParseNumbers(std::string_view text, const std::string& what) {
  std::vector<double> numbers;
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t begin = text.find_first_not_of(" \t\r\n,", i);
    if (begin == std::string_view::npos) break;
    std::size_t end = text.find_first_of(" \t\r\n,", begin);
    if (end == std::string_view::npos) end = text.size();
    const auto value = ParseDouble(text.substr(begin, end - begin));
    if (!value) throw Failure(what + " 中有不是数的内容: \"" + std::string(text.substr(begin, end - begin)) + "\"");
    numbers.push_back(*value);
    i = end;
  }
  return numbers;
}

// The numbers of a text, or none when any word is not a number.
std::vector<double> ParseNumbersOr(std::string_view text) {
  try {
    return ParseNumbers(text, {});
  } catch (const Failure&) {
    return {};
  }
}

class ElementReader {
 public:
  ElementReader(const LandXmlDocument& document, pugi::xml_node node, std::string label, double tolerance)
      : document_(document), node_(node), label_(std::move(label)), tolerance_(tolerance) {}

  const std::string& Label() const { return label_; }
  // How far, in metres, the file's own numbers may disagree with each other.
  double Tolerance() const { return tolerance_; }
  [[noreturn]] void Refuse(const std::string& why) const { throw Failure(label_ + ": " + why); }

  // A point child ("Start", "Center", ...) as northing easting, in metres.
  std::optional<Point3> PointChild(std::string_view name) const {
    const pugi::xml_node child = Child(node_, name);
    if (!child) return std::nullopt;
    std::string text = child.child_value();
    if (const auto ref = Attribute(child, "pntRef"); ref && ParseNumbers(text, label_).empty()) {
      text = document_.PointText(ref.value());
      if (text.empty()) Refuse(std::string(name) + " 引用的点 \"" + ref.value() + "\" 在文件中没有");
    }
    const std::vector<double> numbers = ParseNumbers(text, label_ + " 的 " + std::string(name));
    if (numbers.size() < 2) Refuse(std::string(name) + " 需要北坐标和东坐标两个数");
    const double unit = document_.Units().metresPerUnit;
    return Point3{numbers[0] * unit, numbers[1] * unit, 0};
  }
  Point3 RequiredPoint(std::string_view name) const {
    if (auto p = PointChild(name)) return *p;
    Refuse("缺少 " + std::string(name) + " 点");
  }

  std::optional<double> Number(std::string_view name) const {
    const pugi::xml_attribute attribute = Attribute(node_, name);
    if (!attribute) return std::nullopt;
    const auto value = ParseDouble(attribute.value());
    if (!value) Refuse("属性 " + std::string(name) + "=\"" + attribute.value() + "\" 不是数");
    return value;
  }
  std::optional<double> Length(std::string_view name) const {
    const auto value = Number(name);
    if (!value) return std::nullopt;
    return *value * document_.Units().metresPerUnit;
  }
  // A radius in metres; INF (or none given, or 0) is a straight end: curvature 0.
  double Curvature(std::string_view name) const {
    const pugi::xml_attribute attribute = Attribute(node_, name);
    const std::string_view text = attribute.value();
    if (!attribute || text.empty() || text == "INF" || text == "inf" || text == "Inf" || text == "INFINITY") return 0;
    const auto radius = Length(name);
    if (*radius == 0 || std::isinf(*radius)) return 0;
    return 1 / std::fabs(*radius);
  }
  // +1 for "cw", -1 for "ccw", 0 when not given or anything else.
  int Rotation() const {
    const std::string_view rot = Attribute(node_, "rot").value();
    if (rot == "cw") return 1;
    if (rot == "ccw") return -1;
    return 0;  // the points decide the turn; rot only breaks a tie
  }
  // A direction attribute as an azimuth in radians, north clockwise.
  std::optional<double> Direction(std::string_view name) const {
    const auto value = Number(name);
    if (!value) return std::nullopt;
    const DesignUnits& units = document_.Units();
    if (!units.directions)
      Refuse("方向只能取自属性 " + std::string(name) + ", 而文件的方向单位 directionUnit=\"" + units.directionUnit +
             "\" 无法识别");
    return AngleInDegrees(*value, *units.directions) * kPi / 180;
  }

 private:
  const LandXmlDocument& document_;
  pugi::xml_node node_;
  std::string label_;
  double tolerance_;
};

// One way an element may run: its start direction, curvatures and length.
struct Candidate {
  double direction = 0;
  double k1 = 0;
  double k2 = 0;
  double length = 0;
  int sense = 0;  // +1 right, -1 left
};

// Where the engine puts the element's end, and its end direction.
struct EngineEnd {
  Point3 point;
  double direction = 0;
};

EngineEnd RunWithEngine(const Point3& start, const Candidate& c) {
  Element e;
  e.StartAzimuth = ToDegrees(c.direction);
  e.Length = c.length;
  e.StartCurvature = c.k1;
  e.EndCurvature = c.k2;
  e.StartPoint = start;
  e.StartStation = 0;
  e.EndStation = c.length;
  const Alignment noProfile;
  EngineEnd end;
  end.point = PointAtStation(noProfile, e, c.length, -1, 0);
  end.direction = ElementEndAzimuth(e.StartAzimuth, c.length, c.k1, c.k2) * kPi / 180;
  return end;
}

// A horizontal element settled: its design points and directions, and what
// the sheet takes.
struct Settled {
  std::string label;
  Point3 start;
  Point3 end;
  double startDirection = 0;
  double endDirection = 0;  // the design's where its points give it, else the engine's
  Candidate way;
};

struct Previous {
  bool present = false;
  double endDirection = 0;
};

// Of the ways an element may run, the one whose end lands on the design's
// End within the tolerance; when several do, the one that leaves the previous
// element without a kink, then the one `rot` names.
Settled Settle(const ElementReader& reader, const Point3& start, const Point3& end, std::vector<Candidate> candidates,
               std::optional<double> designEndDirection, int rot, const Previous& previous) {
  const Candidate* best = nullptr;
  double bestGap = 0;
  double bestScore = 0;
  for (const Candidate& c : candidates) {
    if (!(c.length > 0) || !std::isfinite(c.length)) continue;
    const double gap = Distance(RunWithEngine(start, c).point, end);
    double score = !(gap <= reader.Tolerance()) ? 1e6 + gap : 0;  // NaN is no fit either
    if (previous.present) score += std::fabs(Turn(previous.endDirection, c.direction));
    if (rot != 0 && c.sense != rot) score += 1e-9;
    if (best == nullptr || score < bestScore) {
      best = &c;
      bestScore = score;
      bestGap = gap;
    }
  }
  if (best == nullptr) reader.Refuse("长度无法确定或不是正数");
  if (!(bestGap <= reader.Tolerance()))
    reader.Refuse("半径、长度与端点不符: 按其半径和长度算出的终点与文件的 End 点相差 " + Millimetres(bestGap));
  Settled s;
  s.label = reader.Label();
  s.start = start;
  s.end = end;
  s.way = *best;
  s.startDirection = best->direction;
  const double engineEnd = RunWithEngine(start, *best).direction;
  s.endDirection = designEndDirection.value_or(engineEnd);
  if (std::fabs(Turn(engineEnd, s.endDirection)) > std::max(kArcSecond, reader.Tolerance() / best->length))
    reader.Refuse("终点切线方向与其半径和长度不符, 相差 " + Seconds(std::fabs(Turn(engineEnd, s.endDirection))));
  return s;
}

// The start direction of an element whose points do not give one: the end of
// the element before it, or for the first element its own direction attribute.
double FallbackDirection(const ElementReader& reader, const Previous& previous, std::string_view attribute) {
  if (previous.present) return previous.endDirection;
  if (const auto dir = reader.Direction(attribute)) return *dir;
  reader.Refuse("没有 PI 或 Center 点, 也没有 " + std::string(attribute) + " 属性, 无法确定起点方向");
}

Settled ReadLine(const ElementReader& r, const Previous& previous) {
  const Point3 start = r.RequiredPoint("Start"), end = r.RequiredPoint("End");
  const double chord = Distance(start, end);
  const double length = r.Length("length").value_or(chord);
  if (std::fabs(length - chord) > r.Tolerance())
    r.Refuse("长度 " + FormatGeneral(length) + " 与起终点距离 " + FormatGeneral(chord) + " 相差 " +
             Millimetres(std::fabs(length - chord)));
  Settled s;
  s.label = r.Label();
  s.start = start;
  s.end = end;
  s.startDirection = s.endDirection = chord > 0 ? Azimuth(start, end) : previous.endDirection;
  s.way = Candidate{s.startDirection, 0, 0, length, 0};
  return s;
}

Settled ReadCurve(const ElementReader& r, const Previous& previous) {
  const Point3 start = r.RequiredPoint("Start"), end = r.RequiredPoint("End");
  const auto center = r.PointChild("Center");
  const auto pi = r.PointChild("PI");
  double radius = 0;
  if (const auto given = r.Length("radius"))
    radius = std::fabs(*given);
  else if (center)
    radius = Distance(*center, start);
  else if (pi)
    radius = Distance(start, *pi) / std::tan(std::fabs(Turn(Azimuth(start, *pi), Azimuth(*pi, end))) / 2);
  if (!(radius > 0) || !std::isfinite(radius)) r.Refuse("半径无法确定或为零");
  if (center) {
    const double gap = std::max(std::fabs(Distance(*center, start) - radius), std::fabs(Distance(*center, end) - radius));
    if (gap > r.Tolerance()) r.Refuse("半径与 Center 到起终点的距离不符, 相差 " + Millimetres(gap));
  }
  const auto length = r.Length("length");
  std::vector<Candidate> candidates;
  std::optional<double> endDirection;
  for (int sense : {1, -1}) {
    Candidate c;
    c.sense = sense;
    c.k1 = c.k2 = sense / radius;
    double sweep = 0;  // radians turned, from the points
    if (pi) {
      c.direction = Azimuth(start, *pi);
      sweep = Turn(c.direction, Azimuth(*pi, end)) * sense;
      if (sweep < 0) continue;  // the PI shows the other sense
    } else if (center) {
      c.direction = std::fmod(Azimuth(*center, start) + sense * kPi / 2 + kTwoPi, kTwoPi);
      sweep = std::fmod((Azimuth(*center, end) - Azimuth(*center, start)) * sense + 2 * kTwoPi, kTwoPi);
    } else {
      c.direction = FallbackDirection(r, previous, "dirStart");
      sweep = 2 * std::asin(std::min(1.0, Distance(start, end) / 2 / radius));
    }
    c.length = length.value_or(radius * sweep);
    candidates.push_back(c);
  }
  Settled s = Settle(r, start, end, candidates, std::nullopt, r.Rotation(), previous);
  if (pi)
    endDirection = Azimuth(*pi, end);
  else if (center)
    endDirection = std::fmod(Azimuth(*center, end) + s.way.sense * kPi / 2 + kTwoPi, kTwoPi);
  if (endDirection) {
    const double kink = std::fabs(Turn(s.endDirection, *endDirection));
    if (kink > std::max(kArcSecond, r.Tolerance() / s.way.length))
      r.Refuse("终点切线方向与其半径和长度不符, 相差 " + Seconds(kink));
    s.endDirection = *endDirection;
  }
  return s;
}

Settled ReadSpiral(const ElementReader& r, const Previous& previous, pugi::xml_node node) {
  const std::string_view type = Attribute(node, "spiType").value();
  if (!type.empty() && type != "clothoid")
    r.Refuse("缓和曲线类型 spiType=\"" + std::string(type) + "\" 不是回旋线 (clothoid), 不能按回旋线近似");
  const Point3 start = r.RequiredPoint("Start"), end = r.RequiredPoint("End");
  const auto pi = r.PointChild("PI");
  const double k1 = r.Curvature("radiusStart"), k2 = r.Curvature("radiusEnd");
  if (k1 == 0 && k2 == 0) r.Refuse("缓和曲线两端的半径都是无穷大");
  if (k1 == k2) r.Refuse("缓和曲线两端的半径相同, 应为圆曲线 (Curve)");
  const auto length = r.Length("length");
  std::vector<Candidate> candidates;
  for (int sense : {1, -1}) {
    Candidate c;
    c.sense = sense;
    c.k1 = sense * k1;
    c.k2 = sense * k2;
    if (pi) {
      c.direction = Azimuth(start, *pi);
      const double turn = Turn(c.direction, Azimuth(*pi, end)) * sense;
      if (turn < 0) continue;
      c.length = length.value_or(2 * turn / (k1 + k2));
    } else {
      c.direction = FallbackDirection(r, previous, "dirStart");
      if (!length) r.Refuse("没有 length 属性, 也没有 PI 点, 无法确定长度");
      c.length = *length;
    }
    candidates.push_back(c);
  }
  std::optional<double> endDirection;
  if (pi) endDirection = Azimuth(*pi, end);
  return Settle(r, start, end, candidates, endDirection, r.Rotation(), previous);
}

std::string ElementLabel(pugi::xml_node node, std::size_t index) {
  std::string label = "第 " + std::to_string(index) + " 个平面线元 " + std::string(LocalName(node));
  if (const auto name = Attribute(node, "name")) label += " name=\"" + std::string(name.value()) + "\"";
  return label;
}

// An element shorter than 1 mm: a stub that some programs write between two
// elements, or an arc of length 0 that only carries a radius. Its length is
// the one the file gives, or for lack of it the distance of its ends.
bool IsStub(const ElementReader& reader) {
  if (const auto length = reader.Length("length")) return std::fabs(*length) < kMillimetre;
  const auto start = reader.PointChild("Start"), end = reader.PointChild("End");
  return start && end && Distance(*start, *end) < kMillimetre;
}

struct CoordGeom {
  std::vector<Settled> elements;
  std::size_t stubs = 0;  // elements shorter than 1 mm, left out
};

CoordGeom ReadCoordGeom(const LandXmlDocument& document, pugi::xml_node alignment, double tolerance) {
  const pugi::xml_node geometry = Child(alignment, "CoordGeom");
  if (!geometry) throw Failure("线形没有平面线元 (CoordGeom)");
  CoordGeom read;
  std::vector<Settled>& settled = read.elements;
  std::size_t index = 0;
  for (pugi::xml_node node : geometry.children()) {
    if (node.type() != pugi::node_element) continue;
    const std::string_view kind = LocalName(node);
    if (kind == "Feature") continue;  // extra data of the writing program
    ++index;
    const ElementReader reader(document, node, ElementLabel(node, index), tolerance);
    if ((kind == "Line" || kind == "Curve" || kind == "Spiral") && IsStub(reader)) {
      ++read.stubs;
      continue;
    }
    Previous previous;
    if (!settled.empty()) previous = {true, settled.back().endDirection};
    if (kind == "Line")
      settled.push_back(ReadLine(reader, previous));
    else if (kind == "Curve")
      settled.push_back(ReadCurve(reader, previous));
    else if (kind == "Spiral")
      settled.push_back(ReadSpiral(reader, previous, node));
    else if (kind == "Chain" || kind == "IrregularLine")
      reader.Refuse("这类线元 (" + std::string(kind) + ") 不是直线、圆曲线或回旋线, 曲线要素表无法表示");
    else
      reader.Refuse("未知的线元类型");
  }
  if (settled.empty()) throw Failure("线形的 CoordGeom 中没有线元");
  return read;
}

// Each element starts where the one before it ended, within the tolerance.
// A kink at the joint the sheet cannot hold: the road rebuilt from the sheet
// runs on in the direction of the element before, and the check of the whole
// road against the file's coordinates decides whether that is close enough.
void CheckChaining(const std::vector<Settled>& elements, double tolerance) {
  for (std::size_t i = 1; i < elements.size(); ++i) {
    const double gap = Distance(elements[i - 1].end, elements[i].start);
    if (!(gap <= tolerance))
      throw Failure(elements[i].label + " 的起点与前一线元的终点不相接, 相差 " + Millimetres(gap) + ", 超过容许的 " +
                    Millimetres(tolerance));
  }
}

// One row of the sheet per element of the file: two spirals that meet at
// curvature zero stay two rows, so that the inflection point keeps its key
// station in the station table.
void FillElements(const std::vector<Settled>& settled, DesignAlignment& design) {
  for (const Settled& s : settled) {
    design.pieces.push_back(DesignPiece{s.label, s.start, s.end, design.table.elements.size(), s.way.length});
    design.table.elements.push_back(LineElement{s.way.length, s.way.k1, s.way.k2});
  }
}

// One station equation is the sheet's chain break: from the equation on, the
// user's stations (staAhead) run ChainBreakLength short of the continuous
// ones, which are the file's internal stations (staInternal, or staBack where
// no earlier equation makes them differ).
void ReadStationEquation(const LandXmlDocument& document, pugi::xml_node alignment, CurveTable& table,
                         double tolerance) {
  const std::vector<pugi::xml_node> equations = Children(alignment, "StaEquation");
  if (equations.empty()) return;
  if (equations.size() > 1)
    throw Failure("线形有 " + std::to_string(equations.size()) + " 个断链 (StaEquation), 曲线要素表只能表示一个");
  const ElementReader r(document, equations.front(), "断链 StaEquation", tolerance);
  const auto ahead = r.Length("staAhead");
  auto internal = r.Length("staInternal");
  if (!internal) internal = r.Length("staBack");
  if (!ahead || !internal) r.Refuse("需要 staAhead 和 staInternal (或 staBack) 属性");
  if (*ahead == 0) r.Refuse("staAhead 为 0, 曲线要素表中 0 表示没有断链");
  table.chainBreakStation = *ahead;
  table.chainBreakLength = *internal - *ahead;
}

struct ProfilePoint {
  double station = 0;
  double elevation = 0;
  std::string kind;  // PVI, ParaCurve, CircCurve
  double curveLength = 0;
  std::optional<double> radius;
};

std::vector<ProfilePoint> ReadProfilePoints(const LandXmlDocument& document, pugi::xml_node profile,
                                            double tolerance) {
  std::vector<ProfilePoint> points;
  const double unit = document.Units().metresPerUnit;
  std::size_t index = 0;
  for (pugi::xml_node node : profile.children()) {
    if (node.type() != pugi::node_element) continue;
    const std::string kind(LocalName(node));
    if (kind == "Feature") continue;
    ++index;
    const ElementReader r(document, node, "纵断面第 " + std::to_string(index) + " 行 " + kind, tolerance);
    if (kind != "PVI" && kind != "ParaCurve" && kind != "CircCurve")
      r.Refuse("这类竖曲线不能按曲线要素表的竖曲线半径表示");
    const std::vector<double> numbers = ParseNumbers(node.child_value(), r.Label());
    if (numbers.size() < 2) r.Refuse("需要桩号和高程两个数");
    ProfilePoint p{numbers[0] * unit, numbers[1] * unit, kind, 0, std::nullopt};
    if (kind != "PVI") p.curveLength = r.Length("length").value_or(0);
    if (kind == "CircCurve")
      if (const auto radius = r.Length("radius")) p.radius = std::fabs(*radius);
    if (p.curveLength < 0) r.Refuse("竖曲线长度为负");
    points.push_back(p);
  }
  return points;
}

// The file gives profile stations in its internal stationing, which runs on
// through a station equation; the sheet's profile is in the user's
// stationing. A station in the stretch that a long chain repeats has no
// user station of its own.
double ProfileStation(const CurveTable& table, const ProfilePoint& p, std::size_t row) {
  if (table.chainBreakStation == 0) return p.station;
  const double equation = table.chainBreakStation + table.chainBreakLength;  // internal
  if (p.station >= table.chainBreakStation && p.station < equation)
    throw Failure("纵断面第 " + std::to_string(row) + " 行 (内部桩号 " + FormatGeneral(p.station) +
                  ") 位于长链重复的一段内, 曲线要素表的纵断面无法表示");
  Alignment chain;
  chain.ChainBreakStation = table.chainBreakStation;
  chain.ChainBreakLength = table.chainBreakLength;
  return UserStation(chain, p.station);
}

// The sheet takes a grade over the user's stations. A grade that runs across
// the station equation then differs from the file's, which runs over the
// internal stations: at the equation (user station staAhead) the sheet's
// elevation lies this far from the file's. Nothing for a level grade.
double ElevationOffAtEquation(const CurveTable& table, const ProfilePoint& a, const ProfilePoint& b, double userA,
                              double userB) {
  const double equation = table.chainBreakStation + table.chainBreakLength;  // internal
  if (table.chainBreakStation == 0 || !(a.station < equation && equation < b.station)) return 0;
  const double file = a.elevation + (b.elevation - a.elevation) * (equation - a.station) / (b.station - a.station);
  const double sheet = a.elevation + (b.elevation - a.elevation) * (table.chainBreakStation - userA) / (userB - userA);
  return std::fabs(sheet - file);
}

// PVI rows; a parabola of length L at a PVI becomes the radius
// R = L / |g2 - g1|, a circular curve keeps its radius, taken as positive.
// Without a profile the table's profile stays empty: the sheet keeps the one
// it has. Answers what the message should say about the profile, if anything.
std::string ReadProfile(const LandXmlDocument& document, pugi::xml_node alignment, CurveTable& table,
                        double tolerance) {
  pugi::xml_node profAlign;
  for (pugi::xml_node profile : Children(alignment, "Profile"))
    if ((profAlign = Child(profile, "ProfAlign"))) break;
  if (!profAlign) return {};
  std::vector<ProfilePoint> points = ReadProfilePoints(document, profAlign, tolerance);
  if (points.size() < 2) throw Failure("纵断面 (ProfAlign) 少于两个变坡点");
  for (std::size_t i = 0; i < points.size(); ++i) {
    const bool end = i == 0 || i + 1 == points.size();
    const bool curved = points[i].curveLength > 0 || points[i].radius.value_or(0) > 0;
    if (end && curved)
      throw Failure("纵断面" + std::string(i == 0 ? "第一" : "最后一") + "行 (桩号 " +
                    FormatGeneral(points[i].station) + ") 带竖曲线, 曲线要素表的首末行不能有竖曲线");
    if (i > 0 && !(points[i].station > points[i - 1].station))
      throw Failure("纵断面桩号不递增: 第 " + std::to_string(i + 1) + " 行桩号 " + FormatGeneral(points[i].station));
  }
  std::vector<double> stations;
  for (std::size_t i = 0; i < points.size(); ++i) stations.push_back(ProfileStation(table, points[i], i + 1));
  std::string note;
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    const double off = ElevationOffAtEquation(table, points[i], points[i + 1], stations[i], stations[i + 1]);
    if (off > 0.0005)
      note += "纵断面第 " + std::to_string(i + 1) + "–" + std::to_string(i + 2) +
              " 行的坡段跨过断链: 曲线要素表按用户桩号计坡, 在断链处的设计高程与文件相差 " + Millimetres(off) +
              "。";
  }
  for (std::size_t i = 0; i < points.size(); ++i) {
    const ProfilePoint& p = points[i];
    ProfileRow row{stations[i], p.elevation, 0};
    if (i > 0 && i + 1 < points.size()) {
      // The grades as the loader will take them, over the user's stations:
      // the curve then keeps the file's length.
      const double g1 = (p.elevation - points[i - 1].elevation) / (stations[i] - stations[i - 1]);
      const double g2 = (points[i + 1].elevation - p.elevation) / (stations[i + 1] - stations[i]);
      const double change = std::fabs(g2 - g1);
      if (p.radius)
        row.radius = *p.radius;
      else if (p.curveLength > 0 && change > 0)
        row.radius = p.curveLength / change;
    }
    table.profile.push_back(row);
  }
  // The sheet needs three rows; a single grade gets its midpoint as a third
  // row without a curve, which changes no elevation.
  if (table.profile.size() == 2) {
    const ProfileRow a = table.profile[0], b = table.profile[1];
    table.profile.insert(table.profile.begin() + 1,
                         ProfileRow{(a.station + b.station) / 2, (a.elevation + b.elevation) / 2, 0});
  }
  return note;
}

std::vector<pugi::xml_node> AlignmentNodes(const LandXmlDocument& document) {
  std::vector<pugi::xml_node> nodes;
  for (pugi::xml_node group : Children(document.Root(), "Alignments"))
    for (pugi::xml_node alignment : Children(group, "Alignment")) nodes.push_back(alignment);
  return nodes;
}

// The length of an alignment for the list to choose from: its own length
// attribute, or the sum of its elements' lengths (of the distance of their
// ends where a length is missing). Anything unreadable counts as nothing.
double ListedLength(const LandXmlDocument& document, pugi::xml_node alignment, std::size_t& elements) {
  const double unit = document.Units().metresPerUnit;
  const auto number = [](pugi::xml_attribute a) { return a ? ParseDouble(a.value()) : std::nullopt; };
  double total = 0;
  elements = 0;
  for (pugi::xml_node node : Child(alignment, "CoordGeom").children()) {
    if (node.type() != pugi::node_element || LocalName(node) == "Feature") continue;
    ++elements;
    if (const auto length = number(Attribute(node, "length"))) {
      total += std::fabs(*length) * unit;
      continue;
    }
    const std::vector<double> a = ParseNumbersOr(Child(node, "Start").child_value());
    const std::vector<double> b = ParseNumbersOr(Child(node, "End").child_value());
    if (a.size() >= 2 && b.size() >= 2) total += std::hypot(b[0] - a[0], b[1] - a[1]) * unit;
  }
  if (const auto length = number(Attribute(alignment, "length"))) return std::fabs(*length) * unit;
  return total;
}

std::string AlignmentList(const std::vector<AlignmentEntry>& entries) {
  std::string list;
  for (std::size_t i = 0; i < entries.size(); ++i) list += "\n  " + AlignmentLine(entries[i], i);
  return list;
}

}  // namespace

std::string Millimetres(double metres, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f mm", decimals, metres * 1000);
  return text;
}

std::vector<AlignmentEntry> ListAlignments(const LandXmlDocument& document) {
  std::vector<AlignmentEntry> entries;
  for (pugi::xml_node node : AlignmentNodes(document)) {
    AlignmentEntry entry;
    entry.name = Attribute(node, "name").value();
    entry.length = ListedLength(document, node, entry.elements);
    entries.push_back(entry);
  }
  return entries;
}

std::string AlignmentLine(const AlignmentEntry& entry, std::size_t index) {
  char length[64];
  std::snprintf(length, sizeof length, "%.3f", entry.length);
  return "#" + std::to_string(index + 1) + " \"" + entry.name + "\" " + std::to_string(entry.elements) +
         " 个平面线元, 长 " + length + " m";
}

std::size_t ChooseAlignment(const LandXmlDocument& document, const std::optional<std::string>& choice) {
  const std::vector<AlignmentEntry> entries = ListAlignments(document);
  if (entries.empty()) throw Failure("文件中没有线形 (Alignments/Alignment)");
  const std::string list = AlignmentList(entries);
  if (!choice) {
    if (entries.size() == 1) return 0;
    throw SeveralAlignments("文件中有 " + std::to_string(entries.size()) + " 个线形, 请指定其一 (名称或 #序号):" + list);
  }
  const std::string& text = *choice;
  if (text.size() > 1 && text[0] == '#' && text.find_first_not_of("0123456789", 1) == std::string::npos) {
    std::size_t n = 0;
    const auto [end, error] = std::from_chars(text.data() + 1, text.data() + text.size(), n);
    if (error == std::errc() && end == text.data() + text.size() && n >= 1 && n <= entries.size()) return n - 1;
    throw SeveralAlignments("文件中没有第 " + text.substr(1) + " 个线形, 有:" + list);
  }
  std::vector<std::size_t> named;
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (entries[i].name == text) named.push_back(i);
  if (named.size() == 1) return named.front();
  if (named.empty()) throw SeveralAlignments("文件中没有名为 \"" + text + "\" 的线形, 有:" + list);
  throw SeveralAlignments("文件中有 " + std::to_string(named.size()) + " 个名为 \"" + text +
                          "\" 的线形, 请用 #序号 指定其一:" + list);
}

DesignAlignment ReadDesign(const LandXmlDocument& document, std::size_t index, double tolerance) {
  const std::vector<pugi::xml_node> nodes = AlignmentNodes(document);
  if (index >= nodes.size()) throw Failure("文件中没有第 " + std::to_string(index + 1) + " 个线形");
  const pugi::xml_node alignment = nodes[index];
  DesignAlignment design;
  CurveTable& table = design.table;
  table.name = Attribute(alignment, "name").value();
  const CoordGeom geometry = ReadCoordGeom(document, alignment, tolerance);
  const std::vector<Settled>& settled = geometry.elements;
  CheckChaining(settled, tolerance);
  design.stubs = geometry.stubs;
  table.startX = settled.front().start.X;
  table.startY = settled.front().start.Y;
  table.startAzimuth = ToDegrees(settled.front().startDirection);
  const ElementReader head(document, alignment, "线形 " + table.name, tolerance);
  table.startStation = head.Length("staStart").value_or(0);
  FillElements(settled, design);
  ReadStationEquation(document, alignment, table, tolerance);
  design.profileNote = ReadProfile(document, alignment, table, tolerance);
  return design;
}

}  // namespace vialtrak::exchange
