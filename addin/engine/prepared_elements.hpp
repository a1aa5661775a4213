#pragma once
// What the point operations need of an element that does not depend on the
// station, worked out once when the alignment is indexed: the sine and cosine
// of the start azimuth for straights and arcs, and for clothoids the chord
// and tangent as short polynomials in the distance along pieces of the
// element. A straight's or an arc's point then comes out bit for bit as from
// scratch with fewer sines and cosines; a clothoid's point costs a short
// polynomial instead of a series and two of them, and agrees with the exact
// series far below a nanometre. Internal to the engine.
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

struct ClothoidPiece {
  double middle;          // distance of the piece's middle from the element's start
  double chordX, chordY;  // chord from the element's start to the middle
  // The chord from the middle to the distance middle + u is
  // u * sum of (re[n] + i im[n]) u^n, and the unit tangent there the sum of
  // (n + 1) (re[n] + i im[n]) u^n: X real, Y imaginary.
  double re[kPieceDegree + 1];
  double im[kPieceDegree + 1];
};

struct PreparedElement {
  enum class Kind : uint8_t { Scratch, Straight, Arc, Clothoid };
  Kind kind = Kind::Scratch;  // Scratch: evaluated from scratch
  // The fields the preparation read. An element that no longer holds them is
  // evaluated from scratch; the start point and station are read each time.
  double startAzimuth = 0;
  double length = 0;
  double k1 = 0;
  double k2 = 0;
  double cosStart = 0;  // of the start azimuth in radians
  double sinStart = 0;
  // A straight's tangent, as the azimuth of the element gives it.
  double cosNormal = 0;
  double sinNormal = 0;
  double cosTangent = 0;
  double sinTangent = 0;
  // A clothoid's pieces, of equal length.
  double piecesPerMetre = 0;
  const ClothoidPiece* firstPiece = nullptr;  // in the table's piece list
  uint32_t pieces = 0;
};

// The prepared elements of one element table, for the storage it was built for.
struct PreparedTable {
  const void* rows = nullptr;
  std::size_t count = 0;
  std::vector<PreparedElement> elements;
  std::vector<ClothoidPiece> pieces;
};

namespace prepared {

PreparedTable Prepare(std::span<const Element> elements);

// The prepared form of row `index` of the alignment's elements, when the
// alignment's index has one for the table as it is and the row still holds
// the fields it was prepared from; null otherwise.
const PreparedElement* ForRow(const Alignment& alignment, std::size_t index);
// The same for an element given by reference: null unless it is a row of
// the alignment's own table.
const PreparedElement* For(const Alignment& alignment, const Element& element);

// The chord from the element's start to the distance s along it; false when
// the prepared form does not cover s (a clothoid beyond its ends).
bool Chord(const PreparedElement& element, double s, double& dX, double& dY);
// The chord and the tangent at distance s; false as for Chord.
bool Step(const PreparedElement& element, double s, PreparedStep& step);

}  // namespace prepared
}  // namespace vialtrak
