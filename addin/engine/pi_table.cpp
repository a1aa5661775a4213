#include "engine/pi_table.hpp"

#include <cmath>
#include <string>

#include "engine/angles.hpp"
#include "engine/arithmetic.hpp"
#include "engine/number_format.hpp"
#include "engine/plane_point.hpp"

namespace vialtrak::pi_table {
namespace {

using arithmetic::Finite;

// Lengths are written to this resolution: an arc or a straight shorter than it
// is the rounding of none (transitions that meet, curves that touch).
constexpr double kLengthRounding = 1e-9;

std::string RowName(const PiRow& row) { return "第" + std::to_string(row.row) + "行"; }

[[noreturn]] void Refuse(const std::string& why) { throw Failure("交点法: " + why); }

std::string Metres(double value) { return FormatGeneral(RoundHalfAway(value, 4)) + " m"; }

struct Leg {
  double dx = 0;
  double dy = 0;
  double length = 0;
};

Leg LegBetween(const PiRow& from, const PiRow& to) {
  Leg leg{Finite(to.x - from.x, "交点坐标差过大"), Finite(to.y - from.y, "交点坐标差过大"), 0};
  leg.length = Finite(std::hypot(leg.dx, leg.dy), "交点间距过大");
  if (leg.length == 0)
    Refuse(RowName(from) + "和" + RowName(to) + "的坐标相同, 无法确定两点间直线的方向");
  return leg;
}

// `end` names the start or the end point; empty for a PI.
void CheckRow(const PiRow& row, const char* end) {
  if (!std::isfinite(row.x) || !std::isfinite(row.y)) Refuse(RowName(row) + "的坐标不是有限数");
  if (*end != 0) {
    // A radius here is most likely a PI whose end point row was forgotten.
    if (row.radius != 0 || row.transitionIn != 0 || row.transitionOut != 0)
      Refuse(RowName(row) + "是" + end + ", 只填X和Y; 它的半径和缓和曲线长应为空 (是否漏填了终点?)");
    return;
  }
  if (!(row.radius > 0) || !std::isfinite(row.radius)) Refuse(RowName(row) + "的半径R必须大于0");
  if (!(row.transitionIn >= 0) || !(row.transitionOut >= 0) || !std::isfinite(row.transitionIn) ||
      !std::isfinite(row.transitionOut))
    Refuse(RowName(row) + "的缓和曲线长不能为负数");
}

// The turn from the leg before a PI to the leg after it, radians in
// (-pi, pi], positive to the right (clockwise, X north and Y east).
double Deflection(const Leg& in, const Leg& out) {
  const double cross = in.dx * out.dy - in.dy * out.dx;
  const double dot = in.dx * out.dx + in.dy * out.dy;
  return std::atan2(cross, dot);
}

// The geometry of one curve, stations aside.
PiCurve CurveAt(const PiRow& pi, double deflection) {
  const double turn = std::fabs(deflection);
  if (turn == 0) Refuse(RowName(pi) + "的转角为0: 前后两条直线在一条直线上, 这里没有交点");
  if (!(turn < M_PI)) Refuse(RowName(pi) + "的转角为180度: 路线在这里折返");
  const double r = pi.radius;
  const TransitionShift in = ShiftOf(pi.transitionIn, r);
  const TransitionShift out = ShiftOf(pi.transitionOut, r);
  PiCurve c;
  c.deflection = deflection * 180 / kPi;
  c.arcLength = r * (turn - in.beta - out.beta);
  if (c.arcLength < kLengthRounding) {
    if (c.arcLength < -kLengthRounding)
      Refuse(RowName(pi) + "缓和曲线过长: 两段缓和曲线的切线角之和 " +
             FormatGeneral(RoundHalfAway((in.beta + out.beta) * 180 / kPi, 6)) + "度 超过转角 " +
             FormatGeneral(RoundHalfAway(turn * 180 / kPi, 6)) + "度");
    c.arcLength = 0;
  }
  // T1 = q1 + (R + p2 - (R + p1) cos a) / sin a, written without the
  // cancellation of R - R cos a at small turns:
  // (R + p1) tan(a / 2) + (p2 - p1) / sin a.
  const double tanHalf = std::tan(turn / 2);
  const double sinTurn = std::sin(turn);
  c.tangentIn = in.q + (r + in.p) * tanHalf + (out.p - in.p) / sinTurn;
  c.tangentOut = out.q + (r + out.p) * tanHalf + (in.p - out.p) / sinTurn;
  c.curveLength = pi.transitionIn + c.arcLength + pi.transitionOut;
  // The centre lies R + p1 off the incoming tangent, T1 - q1 before the PI.
  c.external = std::hypot(c.tangentIn - in.q, r + in.p) - r;
  Finite(c.tangentIn + c.tangentOut + c.external + c.curveLength, "交点曲线要素过大");
  return c;
}

}  // namespace

TransitionShift ShiftOf(double transitionLength, double radius) {
  TransitionShift s;
  if (transitionLength == 0) return s;
  Element clothoid;
  clothoid.Length = transitionLength;
  clothoid.EndCurvature = 1 / radius;  // to the right: y grows towards the curve
  const Point3 end = PlanePointAtStation(clothoid, transitionLength);
  s.beta = transitionLength / (2 * radius);
  s.x = end.X;
  s.y = end.Y;
  const double halfBeta = std::sin(s.beta / 2);
  s.p = s.y - 2 * radius * halfBeta * halfBeta;  // R (1 - cos beta) = 2 R sin^2(beta / 2)
  s.q = s.x - radius * std::sin(s.beta);
  return s;
}

PiConversion ConvertPiTable(const std::vector<PiRow>& rows, double startStation) {
  if (rows.size() < 3) Refuse("从第3行起至少要有三行: 起点、一个交点和终点");
  if (!std::isfinite(startStation)) Refuse("起点桩号不是有限数");
  for (std::size_t i = 0; i < rows.size(); ++i) CheckRow(rows[i], i == 0 ? "起点" : i + 1 == rows.size() ? "终点" : "");

  std::vector<Leg> legs;
  legs.reserve(rows.size() - 1);
  for (std::size_t i = 0; i + 1 < rows.size(); ++i) legs.push_back(LegBetween(rows[i], rows[i + 1]));

  PiConversion result;
  result.startAzimuth = std::atan2(legs[0].dy, legs[0].dx) * 180 / kPi;
  if (result.startAzimuth < 0) result.startAzimuth += 360;
  if (result.startAzimuth >= 360) result.startAzimuth = 0;

  // The straight between two tangent points; a few tenths of a millimetre
  // below zero is a drawing's rounding of curves that touch.
  const auto straight = [&](std::size_t leg, double tangentBefore, double tangentAfter) {
    const double length = legs[leg].length - tangentBefore - tangentAfter;
    if (length >= kLengthRounding) return length;
    if (length >= -kTouchTolerance) return 0.0;
    Refuse(RowName(rows[leg]) + "和" + RowName(rows[leg + 1]) + "的曲线重叠: 两者之间的直线长为 " +
           Metres(length) + " (切线长之和超过两点间距)");
  };

  result.curves.reserve(rows.size() - 2);
  double station = startStation;
  double tangentBefore = 0;
  for (std::size_t i = 1; i + 1 < rows.size(); ++i) {
    PiCurve c = CurveAt(rows[i], Deflection(legs[i - 1], legs[i]));
    c.straightBefore = straight(i - 1, tangentBefore, c.tangentIn);
    c.zh = station + c.straightBefore;
    c.hy = c.zh + rows[i].transitionIn;
    c.yh = c.hy + c.arcLength;
    c.hz = c.yh + rows[i].transitionOut;
    c.qz = c.zh + c.curveLength / 2;
    c.piStation = c.zh + c.tangentIn;
    station = c.hz;
    tangentBefore = c.tangentOut;
    result.curves.push_back(c);
  }
  result.lastStraight = straight(legs.size() - 1, tangentBefore, 0);
  result.endStation = Finite(station + result.lastStraight, "交点桩号过大");

  result.elements.reserve(4 * result.curves.size() + 1);
  const auto add = [&](double length, double k1, double k2) {
    if (length > 0) result.elements.push_back({length, k1, k2});
  };
  for (std::size_t i = 0; i < result.curves.size(); ++i) {
    const PiCurve& c = result.curves[i];
    const PiRow& pi = rows[i + 1];
    const double k = (c.deflection > 0 ? 1.0 : -1.0) / pi.radius;
    add(c.straightBefore, 0, 0);
    add(pi.transitionIn, 0, k);
    add(c.arcLength, k, k);
    add(pi.transitionOut, k, 0);
  }
  add(result.lastStraight, 0, 0);
  return result;
}

}  // namespace vialtrak::pi_table
