#include "engine/prepared_elements.hpp"

#include <algorithm>
#include <cmath>

#include "engine/angles.hpp"
#include "engine/plane_point.hpp"
#include "engine/station_search.hpp"

namespace vialtrak {
namespace prepared {
namespace {

// On an arc or a clothoid the tangent turns by theta(t) = a0 + k1 t + c t^2 at the distance
// t from the start, c = (k2 - k1) / (2 L). About the middle m of a piece,
// with kappa = k1 + 2 c m the curvature there and u = t - m,
//   e^(i theta(t)) = e^(i theta(m)) * sum of a_n u^n,
//   a_0 = 1, a_1 = i kappa, (n + 1) a_(n+1) = i (kappa a_n + 2 c a_(n-1)),
// and the chord from the middle is the integral, e^(i theta(m)) times the sum
// of a_n u^(n+1) / (n + 1). The polynomials stop at degree kPieceDegree.
//
// On a piece of half length h the terms dropped are bounded by those of
// e^(x t + y t^2) at t = 1, x = max |kappa| h, y = |c| h^2: with
// B_0 = 1, B_1 = x, (n + 1) B_(n+1) = x B_n + 2 y B_(n-1), the tangent's
// relative error is at most the sum of B_n beyond the degree, the chord's
// at most h times that sum over the degree plus two. The element is cut into
// as many equal pieces as make that sum negligible.
constexpr double kTailTolerance = 0x1p-56;
// An element needing more pieces is evaluated from scratch (a curve that
// turns by some hundred radians, likely a typing error), and so are the
// elements beyond a budget for the table: memory stays in proportion to the
// road. Ordinary elements need one to a few pieces.
constexpr uint32_t kMaxPieces = 4096;
constexpr std::size_t kPieceBudgetPerElement = 64;
constexpr int kTailTerms = 40;             // far enough for x, y below 1
// A straight's polynomial holds u^4 finite, and so its chord exact, up to
// some 1e77 m; beyond this the closed form answers.
constexpr double kStraightReach = 1e50;

double TangentTail(double x, double y) {
  double previous = 1;  // B_(n-1)
  double current = x;   // B_n
  double tail = 0;
  for (int n = 1; n < kPieceDegree + kTailTerms; ++n) {
    const double next = (x * current + 2 * y * previous) / (n + 1);
    previous = current;
    current = next;
    if (n + 1 > kPieceDegree) tail += next;
  }
  return tail;
}

uint32_t PiecesNeeded(double length, double k1, double k2) {
  const double kappa = std::max(std::fabs(k1), std::fabs(k2));
  const double c = std::fabs((k2 - k1) / (2 * length));
  for (uint32_t pieces = 1; pieces <= kMaxPieces; pieces = std::max(pieces + 1, pieces + pieces / 4)) {
    const double h = length / (2.0 * pieces);
    if (TangentTail(kappa * h, c * h * h) <= kTailTolerance) return pieces;
  }
  return 0;
}

// The piece polynomials of an arc or clothoid element; the chords to the
// middles come from the closed form or the exact series.
void PrepareCurve(const Element& e, uint32_t pieces, std::vector<CurvePiece>& out) {
  Element fromOrigin = e;  // the chord from the start is the point of the element moved to (0, 0)
  fromOrigin.StartPoint = {};
  fromOrigin.StartStation = 0;
  const double c = (e.EndCurvature - e.StartCurvature) / (2 * e.Length);
  const double start = e.StartAzimuth * kPi / 180;
  for (uint32_t j = 0; j < pieces; ++j) {
    CurvePiece piece{};
    piece.middle = e.Length * (j + 0.5) / pieces;
    const Point3 middle = PlanePointAtStation(fromOrigin, piece.middle);
    piece.chord = PlanePair{middle.X, middle.Y};
    const double t = piece.middle;
    const double theta = start + e.StartCurvature * t + c * t * t;
    const double kappa = e.StartCurvature + 2 * c * t;
    const double cosTheta = std::cos(theta);
    const double sinTheta = std::sin(theta);
    double previousRe = 0, previousIm = 0;  // a_(n-1)
    double re = 1, im = 0;                  // a_n
    for (int n = 0; n <= kPieceDegree; ++n) {
      // e^(i theta) a_n / (n + 1), and its derivative's term
      piece.chordTerms[n] = PlanePair{cosTheta * re - sinTheta * im, sinTheta * re + cosTheta * im} / (n + 1.0);
      piece.tangentTerms[n] = (n + 1.0) * piece.chordTerms[n];
      const double nextRe = -(kappa * im + 2 * c * previousIm) / (n + 1);
      const double nextIm = (kappa * re + 2 * c * previousRe) / (n + 1);
      previousRe = re;
      previousIm = im;
      re = nextRe;
      im = nextIm;
    }
    out.push_back(piece);
  }
}

}  // namespace

PreparedTable Prepare(std::span<const Element> elements) {
  PreparedTable table;
  table.rows = elements.data();
  table.count = elements.size();
  table.elements.reserve(elements.size());
  std::vector<std::size_t> firstPieces;  // pointers are set once the list has stopped growing
  const std::size_t budget = kPieceBudgetPerElement * elements.size() + kMaxPieces;
  for (const Element& e : elements) {
    PreparedElement p;
    p.startAzimuth = e.StartAzimuth;
    p.length = e.Length;
    p.k1 = e.StartCurvature;
    p.k2 = e.EndCurvature;
    const bool finite = std::isfinite(e.StartAzimuth) && std::isfinite(e.StartCurvature) &&
                        std::isfinite(e.EndCurvature) && std::isfinite(e.Length);
    // A length that is not positive fails or is meant to fail from scratch.
    if (finite && e.Length > 0) {
      if (p.k1 != p.k2 || p.k1 * p.k2 != 0) {
        const uint32_t pieces = PiecesNeeded(e.Length, p.k1, p.k2);
        if (pieces != 0 && table.pieces.size() + pieces <= budget) {
          p.kind = PreparedElement::Kind::Curve;
          p.pieces = pieces;
          p.piecesPerMetre = p.pieces / e.Length;
          p.pieceFrom = 0;
          p.pieceTo = e.Length;
          firstPieces.push_back(table.pieces.size());
          PrepareCurve(e, p.pieces, table.pieces);
        }
      } else {
        p.kind = PreparedElement::Kind::Straight;
        // As the closed form computes them, so that the points come out the
        // same; the azimuth of a straight is its start azimuth at every station.
        const double r0 = e.StartAzimuth * kPi / 180;
        p.cosStart = std::cos(r0);
        p.sinStart = std::sin(r0);
        if (p.cosStart != 0 && p.sinStart != 0 && table.pieces.size() < budget) {
          p.pieces = 1;
          p.pieceFrom = -kStraightReach;
          p.pieceTo = kStraightReach;
          firstPieces.push_back(table.pieces.size());
          CurvePiece piece{};
          piece.chord = PlanePair{-0.0, -0.0};
          piece.chordTerms[0] = PlanePair{p.cosStart, p.sinStart};
          table.pieces.push_back(piece);
        }
        const double azimuth = NormalizeAzimuth(e.StartAzimuth);
        const double normal = (azimuth - 90) * kPi / 180;
        const double tangent = azimuth * kPi / 180;
        p.cosNormal = std::cos(normal);
        p.sinNormal = std::sin(normal);
        p.cosTangent = std::cos(tangent);
        p.sinTangent = std::sin(tangent);
      }
    }
    table.elements.push_back(p);
  }
  std::size_t next = 0;
  for (PreparedElement& p : table.elements)
    if (p.pieces != 0) p.firstPiece = table.pieces.data() + firstPieces[next++];
  return table;
}

}  // namespace prepared
}  // namespace vialtrak
