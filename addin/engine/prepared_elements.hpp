#pragma once
// What the point operations need of an element that does not depend on the
// station, worked out once when the alignment is indexed: for straights the
// sine and cosine of the start azimuth, so that their points come out bit
// for bit as from scratch; for arcs and clothoids the chord and the tangent
// as short polynomials in the distance along pieces of the element, which
// agree with the closed form and the exact series far below a nanometre and
// cost no sine or cosine. Internal to the engine.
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

struct CurvePiece {
  double middle;          // distance of the piece's middle from the element's start
  double chordX, chordY;  // chord from the element's start to the middle
  // The chord from the middle to the distance middle + u is
  // u * sum of (re[n] + i im[n]) u^n, and the unit tangent there the sum of
  // (n + 1) (re[n] + i im[n]) u^n: X real, Y imaginary.
  double re[kPieceDegree + 1];
  double im[kPieceDegree + 1];
};

struct PreparedElement {
  enum class Kind : uint8_t { Scratch, Straight, Curve };
  Kind kind = Kind::Scratch;  // Scratch: evaluated from scratch
  uint32_t pieces = 0;        // a curve's pieces, of equal length
  // The fields the preparation read. An element that no longer holds them is
  // evaluated from scratch; the start point and station are read each time.
  double startAzimuth = 0;
  double length = 0;
  double k1 = 0;
  double k2 = 0;
  double piecesPerMetre = 0;
  const CurvePiece* firstPiece = nullptr;  // in the table's piece list
  // A straight's start azimuth in radians, and its tangent as the azimuth of
  // the element gives it. (A curve's fields above fill one cache line.)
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
// element table as it is (its storage and size); null otherwise.
const PreparedTable* TableFor(const Alignment& alignment);
// The prepared form of row `index` of `elements`, the table TableFor
// answered `table` for, when the row still holds the fields it was prepared
// from; null otherwise.
const PreparedElement* Row(const PreparedTable& table, std::span<const Element> elements, std::size_t index);
// Both in one.
const PreparedElement* ForRow(const Alignment& alignment, std::size_t index);
// The same for an element given by reference: null unless it is a row of
// the alignment's own table.
const PreparedElement* For(const Alignment& alignment, const Element& element);

// The chord from the element's start to the distance s along it; false when
// the prepared form does not cover s (a curve beyond its ends).
bool Chord(const PreparedElement& element, double s, double& dX, double& dY);
// The chord and the tangent at distance s; false as for Chord.
bool Step(const PreparedElement& element, double s, PreparedStep& step);

}  // namespace prepared
}  // namespace vialtrak
