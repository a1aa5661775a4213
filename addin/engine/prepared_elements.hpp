#pragma once
// What the point operations need of an element that does not depend on the
// station, worked out once when the alignment is indexed: for straights the
// sine and cosine of the start azimuth, so that their points come out bit
// for bit as from scratch; for arcs and clothoids the chord and the tangent
// as short polynomials in the distance along pieces of the element, which
// agree with the closed form and the exact series far below a nanometre and
// cost no sine or cosine. Internal to the engine.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/alignment.hpp"

namespace vialtrak {

// The chord from an element's start to a station on it, and the unit
// tangent there as cos and sin of the normal (azimuth - 90 degrees) and of
// the tangent azimuth itself.
struct PreparedStep {
  double dX;
  double dY;
  double cosNormal;
  double sinNormal;
  double cosTangent;
  double sinTangent;
};

// Degree of the piece polynomials of the tangent; the chord's is one more.
inline constexpr int kPieceDegree = 9;

// Two doubles worked on together, X and Y of a chord or a tangent: the
// processor evaluates both polynomials of a piece in one pass, each lane
// with the same operations in the same order as alone.
typedef double PlanePair __attribute__((vector_size(16)));

struct alignas(64) CurvePiece {
  PlanePair chord;  // chord from the element's start to the middle
  double middle;    // distance of the piece's middle from the element's start
  // The chord from the middle to the distance middle + u is
  // u * sum of (re[n] + i im[n]) u^n, and the unit tangent there the sum of
  // (n + 1) (re[n] + i im[n]) u^n: X real, Y imaginary, in the lanes of
  // chordTerms[n] and tangentTerms[n]. The chord's part comes first, so
  // that a point without its tangent reads the fewest cache lines.
  PlanePair chordTerms[kPieceDegree + 1];
  PlanePair tangentTerms[kPieceDegree + 1];
};

// A straight has one piece too, the chord's polynomial of degree 0 in u,
// (cos, sin) of the start azimuth, and the chord to its middle -0 (the
// additive identity): u * (cos, sin) + -0 is the straight's chord bit for bit,
// so that a point takes the same steps on every element and the processor
// need not guess which kind it is on. (A start azimuth whose sine is zero
// would lose the sign of a zero; its straight keeps only the closed form.)
struct PreparedElement {
  enum class Kind : uint8_t { Scratch, Straight, Curve };
  Kind kind = Kind::Scratch;  // Scratch: evaluated from scratch
  uint32_t pieces = 0;        // pieces, of equal length on a curve
  // The fields the preparation read. An element that no longer holds them is
  // evaluated from scratch; the start point and station are read each time.
  double startAzimuth = 0;
  double length = 0;
  double k1 = 0;
  double k2 = 0;
  double piecesPerMetre = 0;               // 0 on a straight: its one piece
  const CurvePiece* firstPiece = nullptr;  // in the table's piece list
  // The distances from the start that the pieces cover: a curve's length; on
  // a straight as far as its polynomial's powers of u stay finite.
  double pieceFrom = 1;
  double pieceTo = 0;
  // A straight's start azimuth in radians, and its tangent as the azimuth of
  // the element gives it.
  double cosStart = 0;
  double sinStart = 0;
  double cosNormal = 0;
  double sinNormal = 0;
  double cosTangent = 0;
  double sinTangent = 0;
};

// The prepared elements of one element table, for the storage it was built for.
struct PreparedTable {
  const void* rows = nullptr;
  std::size_t count = 0;
  std::vector<PreparedElement> elements;
  std::vector<CurvePiece> pieces;
};

namespace prepared {

PreparedTable Prepare(std::span<const Element> elements);

// The prepared table of the alignment's index when it was built for the
// element table as it is (its storage and size); null otherwise. Inline, in
// station_search.hpp, where the index's tables are complete.
inline const PreparedTable* TableFor(const Alignment& alignment);

// The evaluations below are inline: a point or an inverse step calls them
// once or a few times, and out of line their results would make a round
// trip through memory.

// The prepared form of row `index` of `elements`, the table TableFor
// answered `table` for, when the row still holds the fields it was prepared
// from; null otherwise.
inline const PreparedElement* Row(const PreparedTable& table, std::span<const Element> elements, std::size_t index) {
  if (index >= table.count) return nullptr;
  const PreparedElement& p = table.elements[index];
  const Element& e = elements[index];
  const bool holds = p.startAzimuth == e.StartAzimuth && p.length == e.Length && p.k1 == e.StartCurvature &&
                     p.k2 == e.EndCurvature;
  if (p.kind == PreparedElement::Kind::Scratch || !holds) return nullptr;
  return &p;
}

// Both in one.
inline const PreparedElement* ForRow(const Alignment& alignment, std::size_t index) {
  const PreparedTable* table = TableFor(alignment);
  return table != nullptr ? Row(*table, alignment.Elements, index) : nullptr;
}

// The same for an element given by reference: null unless it is a row of
// the alignment's own table.
inline const PreparedElement* For(const Alignment& alignment, const Element& element) {
  // Addresses as numbers: the element may belong to no table at all. One
  // that lies within the table's storage is one of its rows, as objects of
  // one type do not overlap.
  const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(&element);
  const std::uintptr_t rows = reinterpret_cast<std::uintptr_t>(alignment.Elements.data());
  const std::uintptr_t end = reinterpret_cast<std::uintptr_t>(alignment.Elements.data() + alignment.Elements.size());
  if (at < rows || at >= end) return nullptr;
  return ForRow(alignment, (at - rows) / sizeof(Element));
}

namespace detail {

inline const CurvePiece* PieceHolding(const PreparedElement& p, double s) {
  if (!(s >= p.pieceFrom && s <= p.pieceTo)) return nullptr;
  const auto j = std::min(static_cast<uint32_t>(s * p.piecesPerMetre), p.pieces - 1);
  return p.firstPiece + j;
}

// c[0] + c[1] u + ... + c[9] u^9 in Estrin's order: the powers of u and the
// pairs are independent, so the processor overlaps them, where Horner's rule
// waits for each step in turn.
static_assert(kPieceDegree == 9, "the evaluation is written out for degree 9");
inline PlanePair Polynomial(const PlanePair (&c)[kPieceDegree + 1], PlanePair u) {
  const PlanePair u2 = u * u;
  const PlanePair u4 = u2 * u2;
  const PlanePair low = (c[0] + c[1] * u) + (c[2] + c[3] * u) * u2;
  const PlanePair middle = (c[4] + c[5] * u) + (c[6] + c[7] * u) * u2;
  const PlanePair high = c[8] + c[9] * u;
  return low + (middle + high * u4) * u4;
}

// The chord from the piece's middle to the distance u from it, added to the
// chord to the middle.
inline PlanePair PieceChord(const CurvePiece& piece, PlanePair u) {
  return piece.chord + u * Polynomial(piece.chordTerms, u);
}

}  // namespace detail

// The chord from the element's start to the distance s along it; false when
// the prepared form does not cover s (a curve beyond its ends).
inline bool Chord(const PreparedElement& p, double s, double& dX, double& dY) {
  const CurvePiece* piece = detail::PieceHolding(p, s);
  if (piece != nullptr) [[likely]] {
    const double u = s - piece->middle;
    const PlanePair d = detail::PieceChord(*piece, PlanePair{u, u});
    dX = d[0];
    dY = d[1];
    return true;
  }
  if (p.kind != PreparedElement::Kind::Straight) return false;
  dX = p.cosStart * s;
  dY = p.sinStart * s;
  return true;
}

// The chord and the tangent at distance s; false as for Chord.
inline bool Step(const PreparedElement& p, double s, PreparedStep& step) {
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
      const CurvePiece* piece = detail::PieceHolding(p, s);
      if (piece == nullptr) return false;
      const double u = s - piece->middle;
      const PlanePair uu{u, u};
      const PlanePair d = detail::PieceChord(*piece, uu);
      // The tangent is the chord's derivative.
      const PlanePair tangent = detail::Polynomial(piece->tangentTerms, uu);
      step.dX = d[0];
      step.dY = d[1];
      step.cosTangent = tangent[0];
      step.sinTangent = tangent[1];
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
