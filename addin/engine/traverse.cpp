/*
 * Computes a traverse from its observations in three stages: azimuths carried with the left
 * angles, and the angle and coordinate closures they leave against the known end; the classical
 * adjustment that spreads those closures; and an iterated least-squares adjustment. The
 * least-squares stage starts a Network from the approximate coordinates and linearises every used
 * angle and distance. It builds banded normal equations, solves them by Cholesky and moves the
 * unknown stations. It repeats until no correction reaches 0.1 µm, then takes σ0 and the error
 * ellipses from the inverse of the last normal matrix. Corrections are in millimetres, angle
 * misclosures in seconds.
 */
#include "engine/traverse.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/angles.hpp"
#include "engine/banded_cholesky.hpp"
#include "engine/failure.hpp"

namespace vialtrak::traverse {
namespace {

constexpr double kRadian = 180 / kPi;                // degrees per radian
constexpr double kRhoSeconds = kRadian * 3600;       // seconds per radian
constexpr int kMaxIterations = 20;
constexpr double kConvergedMm = 1e-4;  // largest coordinate change that ends the iteration: 0.1 µm
// Unknowns are numbered point by point, two per point, and an angle ties
// three neighbouring points: no normal-equation entry lies further than five
// places from the diagonal.
constexpr std::size_t kHalfBandwidth = 5;

// An angle difference brought into (−180, 180].
double Wrapped(double degrees) {
  // std::fmod keeps the sign of its argument, so d lies in (−360, 360) and one step at most brings
  // it into range: −190 stays −190, then becomes 170.
  double d = std::fmod(degrees, 360.0);
  if (d > 180) d -= 360;
  if (d <= -180) d += 360;
  return d;
}

double Radians(double degrees) { return degrees * kPi / 180; }

// A connecting traverse's last station is only the orientation point, so its coordinate legs stop
// one station earlier. With six stations, legs 1..3 end at station 4 (Connecting), otherwise legs
// 1..4 end at station 5. count must be large enough that the unsigned subtraction does not wrap.
std::size_t LastLeg(Kind kind, std::size_t count) { return kind == Kind::Connecting ? count - 3 : count - 2; }

// Azimuths of the legs 0 .. count − 2: the first from the two start points,
// each next one α + β − 180 with every angle corrected by `correction`.
std::vector<double> CarriedAzimuths(const Traverse& traverse, double correction) {
  const auto& s = traverse.stations;
  // One azimuth per leg, so the traverse needs at least two stations.
  std::vector<double> azimuth(s.size() - 1);
  azimuth[0] = DirectionAzimuth(s[1].x - s[0].x, s[1].y - s[0].y);
  for (std::size_t i = 1; i + 1 < s.size(); ++i) {
    // 30° + 200° − 180° gives 50°; 10° + 90° − 180° gives −80°, which the next line turns into
    // 280°.
    double next = std::fmod(azimuth[i - 1] + s[i].leftAngle + correction - 180, 360.0);
    if (next < 0) next += 360;
    azimuth[i] = next;
  }
  return azimuth;
}

double AngleCorrection(const Closures& closures) {
  if (!closures.hasAngleClosure || closures.angleCount == 0) return 0;
  // An angle closure of +20″ over 4 angles gives −20 / 3600 / 4 degrees, that is −5″ added to each
  // angle.
  return -closures.angleSeconds / 3600 / static_cast<double>(closures.angleCount);
}

struct Sums {
  double dx = 0, dy = 0, length = 0;
};

// The coordinate increments of the legs 1 .. LastLeg, summed.
Sums LegSums(const Traverse& traverse, const std::vector<double>& azimuth) {
  Sums sums;
  // Leg 0, back-sight to start, joins two given points, so its distance is never used.
  for (std::size_t i = 1; i <= LastLeg(traverse.kind, traverse.stations.size()); ++i) {
    const double d = traverse.stations[i].distance;
    sums.dx += d * std::cos(Radians(azimuth[i]));
    sums.dy += d * std::sin(Radians(azimuth[i]));
    sums.length += d;
  }
  return sums;
}

// ---- least squares

struct Term {
  std::ptrdiff_t unknown;  // −1: a fixed coordinate
  double coefficient;
};

// One linearised observation: coefficients, observed − computed, weight.
struct Equation {
  // At most six terms: an angle touches three stations with two coordinates each, and AddTerm
  // merges the station's two entries.
  std::array<Term, 6> terms{};
  std::size_t termCount = 0;
  double misclosure = 0;
  double weight = 0;
  // An angle names its own station twice, once per direction: the two
  // coefficients add up.
  void AddTerm(std::ptrdiff_t unknown, double coefficient) {
    for (std::size_t t = 0; t < termCount; ++t)
      if (terms[t].unknown == unknown) {
        terms[t].coefficient += coefficient;
        return;
      }
    terms[termCount++] = {unknown, coefficient};
  }
};

class Network {
 public:
  // Each unknown station gets an even index for x and the next one for y. With stations known,
  // known, new, new, known, unknown_ is −1, −1, 0, 2, −1 and there are 4 unknowns.
  Network(const Traverse& traverse, const Precision& precision, const Coordinates& start)
      : traverse_(traverse), precision_(precision), x_(start.x), y_(start.y), unknown_(traverse.stations.size(), -1) {
    std::ptrdiff_t next = 0;
    for (std::size_t i = 0; i < unknown_.size(); ++i)
      if (!traverse.stations[i].known) unknown_[i] = 2 * next++;
    unknownCount_ = static_cast<std::size_t>(2 * next);
  }

  std::size_t UnknownCount() const { return unknownCount_; }
  bool IsUnknown(std::size_t station) const { return unknown_[station] >= 0; }
  std::ptrdiff_t UnknownOf(std::size_t station) const { return unknown_[station]; }

  // Every observation linearised at the present coordinates.
  std::vector<Equation> Equations() const {
    std::vector<Equation> equations;
    const std::size_t count = traverse_.stations.size();
    for (std::size_t i = 0; i < count; ++i) {
      if (UsesAngle(traverse_.kind, i, count)) equations.push_back(AngleEquation(i));
      if (UsesDistance(traverse_.kind, i, count)) equations.push_back(DistanceEquation(i));
    }
    return equations;
  }

  void Move(const std::vector<double>& correctionMm) {
    for (std::size_t i = 0; i < unknown_.size(); ++i) {
      if (unknown_[i] < 0) continue;
      // Corrections come in millimetres, coordinates are in metres.
      x_[i] += correctionMm[static_cast<std::size_t>(unknown_[i])] / 1000;
      y_[i] += correctionMm[static_cast<std::size_t>(unknown_[i]) + 1] / 1000;
    }
  }

  const std::vector<double>& X() const { return x_; }
  const std::vector<double>& Y() const { return y_; }

 private:
  // Azimuth from station j to k and its derivatives, seconds per millimetre:
  // α = atan2(Δy, Δx), ∂α/∂xk = −Δy/D², ∂α/∂yk = Δx/D², the opposite at j.
  void AddDirection(Equation& e, std::size_t j, std::size_t k, double sign) const {
    const double dx = x_[k] - x_[j], dy = y_[k] - y_[j];
    const double d2 = dx * dx + dy * dy;
    if (d2 == 0) throw Failure("导线中相邻两点坐标相同, 无法平差");
    // ρ″ / 1000 turns radians per metre into seconds per millimetre; sign −1 subtracts the
    // backward direction.
    const double scale = sign * kRhoSeconds / 1000 / d2;
    if (unknown_[j] >= 0) {
      e.AddTerm(unknown_[j], scale * dy);
      e.AddTerm(unknown_[j] + 1, -scale * dx);
    }
    if (unknown_[k] >= 0) {
      e.AddTerm(unknown_[k], -scale * dy);
      e.AddTerm(unknown_[k] + 1, scale * dx);
    }
  }

  // β = α(i → i+1) − α(i → i−1).
  Equation AngleEquation(std::size_t i) const {
    Equation e;
    AddDirection(e, i, i + 1, 1);
    AddDirection(e, i, i - 1, -1);
    const double computed = DirectionAzimuth(x_[i + 1] - x_[i], y_[i + 1] - y_[i]) -
                            DirectionAzimuth(x_[i - 1] - x_[i], y_[i - 1] - y_[i]);
    // Wrapping makes an observed 359.99° against a computed −0.01° a zero misclosure, not 360°.
    e.misclosure = Wrapped(traverse_.stations[i].leftAngle - computed) * 3600;
    // Angles carry weight 1, so the unit weight is the variance of one angle.
    e.weight = 1;
    return e;
  }

  // D = √(Δx² + Δy²), ∂D/∂xk = Δx/D, ∂D/∂yk = Δy/D, the opposite at j.
  Equation DistanceEquation(std::size_t i) const {
    Equation e;
    const double dx = x_[i + 1] - x_[i], dy = y_[i + 1] - y_[i];
    const double d = std::hypot(dx, dy);
    if (d == 0) throw Failure("导线中相邻两点坐标相同, 无法平差");
    if (unknown_[i] >= 0) {
      e.AddTerm(unknown_[i], -dx / d);
      e.AddTerm(unknown_[i] + 1, -dy / d);
    }
    if (unknown_[i + 1] >= 0) {
      e.AddTerm(unknown_[i + 1], dx / d);
      e.AddTerm(unknown_[i + 1] + 1, dy / d);
    }
    const double observed = traverse_.stations[i].distance;
    e.misclosure = (observed - d) * 1000;
    // ppm times metres times 1e-3 gives millimetres: 2 mm + 2 ppm × 500 m gives 3 mm, and with σβ
    // = 5″ the weight is 25 / 9 ≈ 2.78 s²/mm².
    const double sigmaMm = precision_.distanceFixedMm + precision_.distancePpm * observed * 1e-3;
    e.weight = precision_.angleSeconds * precision_.angleSeconds / (sigmaMm * sigmaMm);
    return e;
  }

  // References: the traverse and precision must outlive the Network.
  const Traverse& traverse_;
  const Precision& precision_;
  std::vector<double> x_, y_;
  std::vector<std::ptrdiff_t> unknown_;
  std::size_t unknownCount_ = 0;
};

// AᵀPA and AᵀPl of the equations.
BandedCholesky NormalEquations(const std::vector<Equation>& equations, std::size_t unknowns,
                               std::vector<double>& rhs) {
  BandedCholesky normal(unknowns, kHalfBandwidth);
  rhs.assign(unknowns, 0.0);
  for (const Equation& e : equations) {
    for (std::size_t a = 0; a < e.termCount; ++a) {
      const Term& ta = e.terms[a];
      // Each pair of terms is added once, with b ≤ a. Misclosures in seconds or millimetres match
      // coefficients per millimetre.
      rhs[static_cast<std::size_t>(ta.unknown)] += e.weight * ta.coefficient * e.misclosure;
      for (std::size_t b = 0; b <= a; ++b) {
        const Term& tb = e.terms[b];
        normal.Add(static_cast<std::size_t>(ta.unknown), static_cast<std::size_t>(tb.unknown),
                   e.weight * ta.coefficient * tb.coefficient);
      }
    }
  }
  return normal;
}

// Semi-axes from the eigenvalues of the 2 × 2 cofactor block:
// E², F² = σ0² (qxx + qyy ± √((qxx − qyy)² + 4qxy²)) / 2, tan 2φ = 2qxy / (qxx − qyy).
ErrorEllipse EllipseOf(double sigma0, double qxx, double qxy, double qyy) {
  // hypot(qxx − qyy, 2qxy) is the square root in the eigenvalue formula. For qxx = 4, qyy = 1, qxy
  // = 0 and σ0 = 1, root is 3, the semi-axes are 2 and 1, pointMm is √5 and φ is 0°.
  const double root = std::hypot(qxx - qyy, 2 * qxy);
  ErrorEllipse ellipse;
  // max(0, …) keeps rounding from producing the root of a tiny negative number.
  ellipse.pointMm = sigma0 * std::sqrt(std::max(0.0, qxx + qyy));
  ellipse.majorMm = sigma0 * std::sqrt(std::max(0.0, (qxx + qyy + root) / 2));
  ellipse.minorMm = sigma0 * std::sqrt(std::max(0.0, (qxx + qyy - root) / 2));
  double phi = std::atan2(2 * qxy, qxx - qyy) / 2 * kRadian;
  // atan2 / 2 lies in (−90°, 90°]; an axis direction is brought into [0°, 180°).
  if (phi < 0) phi += 180;
  if (phi >= 180) phi -= 180;
  ellipse.majorAzimuth = phi;
  return ellipse;
}

}  // namespace

double DirectionAzimuth(double dx, double dy) {
  // X is north, so (dx, dy) = (0, 1) points east and gives 90°.
  double azimuth = std::atan2(dy, dx) * kRadian;
  if (azimuth < 0) azimuth += 360;
  // A tiny negative angle plus 360 can round to exactly 360, which becomes 0.
  if (azimuth >= 360) azimuth -= 360;
  return azimuth;
}

// Only stations 1 .. count − 2 have a neighbour on both sides; the kind plays no part.
bool UsesAngle(Kind, std::size_t i, std::size_t count) { return i >= 1 && i + 2 <= count; }

bool UsesDistance(Kind kind, std::size_t i, std::size_t count) {
  return i >= 1 && count >= 3 && i <= LastLeg(kind, count);
}

double Closures::RelativeK() const {
  if (fMm == 0) return 0;
  // 1200 m of legs with f = 60 mm gives 1 200 000 / 60, so K is 20000.
  return std::floor(totalLength * 1000 / fMm);
}

Closures ComputeClosures(const Traverse& traverse, const Precision& precision) {
  const auto& s = traverse.stations;
  const std::size_t count = s.size();
  Closures c;
  c.angleCount = count - 2;
  if (traverse.kind == Kind::Connecting) {
    // The carried azimuth of the last leg, toward the orientation point, against the one the two
    // known end points give.
    const double carried = CarriedAzimuths(traverse, 0)[count - 2];
    const double known = DirectionAzimuth(s[count - 1].x - s[count - 2].x, s[count - 1].y - s[count - 2].y);
    c.hasAngleClosure = true;
    c.angleSeconds = Wrapped(carried - known) * 3600;
    // With 4 angles and factor 10 the limit is 10 · √4, that is 20″.
    c.angleLimitSeconds = precision.angleLimitFactor * std::sqrt(static_cast<double>(c.angleCount));
    c.angleWithinLimit = std::fabs(c.angleSeconds) <= c.angleLimitSeconds;
  }
  // Coordinate closures use the angle-corrected azimuths; without an angle closure the correction
  // is 0.
  const Sums sums = LegSums(traverse, CarriedAzimuths(traverse, AngleCorrection(c)));
  c.totalLength = sums.length;
  if (traverse.kind != Kind::Open) {
    const std::size_t end = traverse.kind == Kind::Connecting ? count - 2 : count - 1;
    c.hasCoordinateClosure = true;
    c.fxMm = (sums.dx - (s[end].x - s[1].x)) * 1000;
    c.fyMm = (sums.dy - (s[end].y - s[1].y)) * 1000;
    c.fMm = std::hypot(c.fxMm, c.fyMm);
    // A zero closure passes outright, since RelativeK answers 0 for it.
    c.relativeWithinLimit = c.fMm == 0 || c.RelativeK() >= precision.relativeLimitK;
  }
  return c;
}

// vx = −fx · D / ΣD on every leg; each angle gets −fβ / n.
Coordinates ApproximateAdjustment(const Traverse& traverse, const Closures& closures) {
  const auto& s = traverse.stations;
  const std::size_t count = s.size();
  Coordinates out;
  out.azimuth = CarriedAzimuths(traverse, AngleCorrection(closures));
  out.x.assign(count, 0.0);
  out.y.assign(count, 0.0);
  out.x[0] = s[0].x, out.y[0] = s[0].y;
  out.x[1] = s[1].x, out.y[1] = s[1].y;
  // Without a coordinate closure spread is 0 and the legs are computed as observed. With fx = 30
  // mm and ΣD = 600 m, a 200 m leg moves x by −0.01 m.
  const double spread = closures.hasCoordinateClosure && closures.totalLength > 0 ? 1 / closures.totalLength : 0;
  for (std::size_t i = 1; i <= LastLeg(traverse.kind, count); ++i) {
    const double d = s[i].distance;
    // Each point builds on its corrected predecessor, so the corrections accumulate and the end
    // point takes off the whole fx.
    out.x[i + 1] = out.x[i] + d * std::cos(Radians(out.azimuth[i])) - closures.fxMm / 1000 * d * spread;
    out.y[i + 1] = out.y[i] + d * std::sin(Radians(out.azimuth[i])) - closures.fyMm / 1000 * d * spread;
  }
  // Given coordinates win. The orientation point of a connecting traverse, which no leg reaches,
  // gets its coordinates only here.
  for (std::size_t i = 0; i < count; ++i)
    if (s[i].known) out.x[i] = s[i].x, out.y[i] = s[i].y;
  return out;
}

Adjustment LeastSquaresAdjustment(const Traverse& traverse, const Precision& precision,
                                  const Coordinates& approximate) {
  if (traverse.kind == Kind::Open) throw Failure("支导线没有多余观测, 不能平差");
  if (!(precision.angleSeconds > 0)) throw Failure("测角中误差必须大于0");
  if (!(precision.distanceFixedMm >= 0 && precision.distancePpm >= 0 &&
        precision.distanceFixedMm + precision.distancePpm > 0))
    throw Failure("测距误差不能为负, 且不能全为0");

  Network network(traverse, precision, approximate);
  const std::size_t unknowns = network.UnknownCount();
  std::vector<Equation> equations = network.Equations();
  // Redundancy is the count of equations beyond the unknowns; without any the adjustment is
  // undetermined.
  if (equations.size() <= unknowns) throw Failure("导线没有多余观测, 不能平差");

  Adjustment result;
  result.redundancy = equations.size() - unknowns;
  std::vector<double> rhs;
  // Kept outside the loop so that its last factorization is still there for the inverse.
  BandedCholesky normal(0, kHalfBandwidth);
  for (;;) {
    normal = NormalEquations(equations, unknowns, rhs);
    normal.Factorize();
    // rhs now holds the corrections in millimetres that Move applies.
    normal.Solve(rhs);
    network.Move(rhs);
    // Re-linearised at the moved coordinates; after the last pass these equations give the
    // residuals.
    equations = network.Equations();
    ++result.iterations;
    double largest = 0;
    for (double change : rhs) largest = std::max(largest, std::fabs(change));
    if (largest < kConvergedMm) break;
    if (result.iterations == kMaxIterations) throw Failure("平差迭代不收敛, 请检查观测值和已知点");
  }

  // With the coordinates converged, the residuals are computed − observed.
  double vpv = 0;
  for (const Equation& e : equations) vpv += e.weight * e.misclosure * e.misclosure;
  result.sigma0 = std::sqrt(vpv / static_cast<double>(result.redundancy));

  // N⁻¹ is the cofactor matrix; each station's x and y sit at u and u + 1, inside the band.
  normal.InvertWithinBand();
  const std::size_t count = traverse.stations.size();
  result.ellipses.assign(count, ErrorEllipse{});
  result.adjusted.assign(count, false);
  for (std::size_t i = 0; i < count; ++i) {
    if (!network.IsUnknown(i)) continue;
    const auto u = static_cast<std::size_t>(network.UnknownOf(i));
    result.adjusted[i] = true;
    result.ellipses[i] = EllipseOf(result.sigma0, normal.InverseEntry(u, u), normal.InverseEntry(u, u + 1),
                                   normal.InverseEntry(u + 1, u + 1));
  }

  Coordinates& out = result.coordinates;
  out.x = network.X();
  out.y = network.Y();
  // Recomputed from the adjusted coordinates, leg 0 between the given points included.
  out.azimuth.resize(count - 1);
  for (std::size_t i = 0; i + 1 < count; ++i)
    out.azimuth[i] = DirectionAzimuth(out.x[i + 1] - out.x[i], out.y[i + 1] - out.y[i]);
  return result;
}

}  // namespace vialtrak::traverse
