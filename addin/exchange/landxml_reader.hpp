#pragma once
// Reads one alignment of a LandXML file into the contents of the
// curve-element sheet. Directions come from the coordinates the elements
// give (Start, End, Center, PI); the turn of every curve and spiral is the
// one its own points show. Elements shorter than 1 mm are left out. What
// the sheet cannot hold, or where the file's numbers disagree by more than a
// tolerance, is refused with a Failure naming the element.
#include <optional>
#include <string>
#include <vector>

#include "engine/alignment.hpp"
#include "exchange/curve_table.hpp"
#include "exchange/landxml_document.hpp"

namespace vialtrak::exchange {

// A file with several alignments and none chosen, or a choice that names
// none or more than one: the message lists them with their numbers.
class SeveralAlignments : public Failure {
 public:
  using Failure::Failure;
};

// One horizontal element as the file gives it, for the check against the
// engine: its own start and end, and its row of the table.
struct DesignPiece {
  std::string label;  // names the element in messages
  Point3 start;
  Point3 end;
  std::size_t element = 0;  // index into CurveTable::elements
  double length = 0;
};

struct DesignAlignment {
  CurveTable table;  // an empty profile: the file has none
  std::vector<DesignPiece> pieces;
  std::size_t stubs = 0;  // elements shorter than 1 mm, left out
  std::string profileNote;  // what of the profile the sheet holds otherwise than the file
};

// An alignment of a file as a list to choose from shows it.
struct AlignmentEntry {
  std::string name;
  std::size_t elements = 0;
  double length = 0;  // metres
};

// "1.4 mm" for 0.0014 metres.
std::string Millimetres(double metres, int decimals = 1);

// The file's alignments, in document order.
std::vector<AlignmentEntry> ListAlignments(const LandXmlDocument& document);
// "#2 "主线" 9 个平面线元, 长 2347.500 m" for the entry at `index` (from 0).
std::string AlignmentLine(const AlignmentEntry& entry, std::size_t index);

// The position of the alignment a user's choice names: "#N" the N-th, any
// other text the one of that name; no choice the only one. Throws
// SeveralAlignments when that is none or more than one.
std::size_t ChooseAlignment(const LandXmlDocument& document, const std::optional<std::string>& choice);

// The alignment at `index`. Throws Failure for anything the sheet cannot take
// or where the file's own numbers disagree by more than `tolerance` metres.
DesignAlignment ReadDesign(const LandXmlDocument& document, std::size_t index, double tolerance);

}  // namespace vialtrak::exchange
