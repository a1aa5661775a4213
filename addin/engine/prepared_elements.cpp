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
    piece.chordX = middle.X;
    piece.chordY = middle.Y;
    const double t = piece.middle;
    const double theta = start + e.StartCurvature * t + c * t * t;
    const double kappa = e.StartCurvature + 2 * c * t;
    const double cosTheta = std::cos(theta);
    const double sinTheta = std::sin(theta);
    double previousRe = 0, previousIm = 0;  // a_(n-1)
    double re = 1, im = 0;                  // a_n
    for (int n = 0; n <= kPieceDegree; ++n) {
      // e^(i theta) a_n / (n + 1)
      piece.re[n] = (cosTheta * re - sinTheta * im) / (n + 1);
      piece.im[n] = (sinTheta * re + cosTheta * im) / (n + 1);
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

bool Holds(const PreparedElement& p, const Element& e) {
  return p.startAzimuth == e.StartAzimuth && p.length == e.Length && p.k1 == e.StartCurvature &&
         p.k2 == e.EndCurvature;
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
    if (p.kind == PreparedElement::Kind::Curve) p.firstPiece = table.pieces.data() + firstPieces[next++];
  return table;
}

const PreparedTable* TableFor(const Alignment& alignment) {
  const SearchTables* tables = alignment.Search.tables.get();
  if (tables == nullptr) return nullptr;
  const PreparedTable& table = tables->prepared;
  if (table.rows != alignment.Elements.data() || table.count != alignment.Elements.size()) return nullptr;
  return &table;
}

const PreparedElement* Row(const PreparedTable& table, std::span<const Element> elements, std::size_t index) {
  if (index >= table.count) return nullptr;
  const PreparedElement& p = table.elements[index];
  if (p.kind == PreparedElement::Kind::Scratch || !Holds(p, elements[index])) return nullptr;
  return &p;
}

const PreparedElement* ForRow(const Alignment& alignment, std::size_t index) {
  const PreparedTable* table = TableFor(alignment);
  return table != nullptr ? Row(*table, alignment.Elements, index) : nullptr;
}

const PreparedElement* For(const Alignment& alignment, const Element& element) {
  // Addresses as numbers: the element may belong to no table at all.
  const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(&element);
  const std::uintptr_t rows = reinterpret_cast<std::uintptr_t>(alignment.Elements.data());
  const std::size_t index = (at - rows) / sizeof(Element);
  if (at < rows || index >= alignment.Elements.size() || (at - rows) % sizeof(Element) != 0) return nullptr;
  return ForRow(alignment, index);
}

namespace {

const CurvePiece* PieceHolding(const PreparedElement& p, double s) {
  if (!(s >= 0 && s <= p.length)) return nullptr;
  const auto j = std::min(static_cast<uint32_t>(s * p.piecesPerMetre), p.pieces - 1);
  return p.firstPiece + j;
}

// c[0] + c[1] u + ... + c[9] u^9 in Estrin's order: the powers of u and the
// pairs are independent, so the processor overlaps them, where Horner's rule
// waits for each step in turn.
static_assert(kPieceDegree == 9, "the evaluation is written out for degree 9");
double Polynomial(const double (&c)[kPieceDegree + 1], double u) {
  const double u2 = u * u;
  const double u4 = u2 * u2;
  const double low = (c[0] + c[1] * u) + (c[2] + c[3] * u) * u2;
  const double middle = (c[4] + c[5] * u) + (c[6] + c[7] * u) * u2;
  const double high = c[8] + c[9] * u;
  return low + (middle + high * u4) * u4;
}

// The chord from the piece's middle to the distance u from it, added to the
// chord to the middle.
void PieceChord(const CurvePiece& piece, double u, double& dX, double& dY) {
  dX = piece.chordX + u * Polynomial(piece.re, u);
  dY = piece.chordY + u * Polynomial(piece.im, u);
}

}  // namespace

bool Chord(const PreparedElement& p, double s, double& dX, double& dY) {
  switch (p.kind) {
    case PreparedElement::Kind::Straight:
      dX = p.cosStart * s;
      dY = p.sinStart * s;
      return true;
    case PreparedElement::Kind::Curve: {
      const CurvePiece* piece = PieceHolding(p, s);
      if (piece == nullptr) return false;
      PieceChord(*piece, s - piece->middle, dX, dY);
      return true;
    }
    case PreparedElement::Kind::Scratch:
      break;
  }
  return false;
}

bool Step(const PreparedElement& p, double s, PreparedStep& step) {
  switch (p.kind) {
    case PreparedElement::Kind::Straight:
      step.dX = p.cosStart * s;
      step.dY = p.sinStart * s;
      step.cosNormal = p.cosNormal;
      step.sinNormal = p.sinNormal;
      step.cosTangent = p.cosTangent;
      step.sinTangent = p.sinTangent;
      return true;
    case PreparedElement::Kind::Curve: {
      const CurvePiece* piece = PieceHolding(p, s);
      if (piece == nullptr) return false;
      const double u = s - piece->middle;
      PieceChord(*piece, u, step.dX, step.dY);
      // The tangent is the chord's derivative.
      double re[kPieceDegree + 1];
      double im[kPieceDegree + 1];
      for (int n = 0; n <= kPieceDegree; ++n) {
        re[n] = (n + 1) * piece->re[n];
        im[n] = (n + 1) * piece->im[n];
      }
      step.cosTangent = Polynomial(re, u);
      step.sinTangent = Polynomial(im, u);
      break;
    }
    case PreparedElement::Kind::Scratch:
      return false;
  }
  // The normal is the tangent turned back by 90 degrees.
  step.cosNormal = step.sinTangent;
  step.sinNormal = -step.cosTangent;
  return true;
}

}  // namespace prepared
}  // namespace vialtrak
