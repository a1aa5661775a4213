#pragma once
// Reads one alignment of a LandXML file into the contents of the
// curve-element sheet. Directions come from the coordinates the elements
// give (Start, End, Center, PI); the turn of every curve and spiral is the
// one its own points show. Everything that cannot be taken over exactly is
// refused with a Failure naming the element.
#include <string>
#include <vector>

#include "engine/alignment.hpp"
#include "exchange/curve_table.hpp"
#include "exchange/landxml_document.hpp"

namespace vialtrak::exchange {

// A file with several alignments and none chosen: the names to choose from.
class SeveralAlignments : public Failure {
 public:
  SeveralAlignments(const std::string& description, std::vector<std::string> names)
      : Failure(description), names_(std::move(names)) {}
  const std::vector<std::string>& Names() const { return names_; }

 private:
  std::vector<std::string> names_;
};

// One horizontal element as the file gives it, for the check against the
// engine: where it starts and ends along the table's elements.
struct DesignPiece {
  std::string label;  // names the element in messages
  Point3 start;
  Point3 end;
  std::size_t element = 0;  // index into CurveTable::elements
  double offset = 0;        // distance of its start from that element's start
  double length = 0;
};

struct DesignAlignment {
  CurveTable table;
  std::vector<DesignPiece> pieces;
};

// The names of the file's alignments, in document order.
std::vector<std::string> AlignmentNames(const LandXmlDocument& document);

// The alignment of that name, or the only one when `name` is empty. Throws
// SeveralAlignments, or Failure for anything the sheet cannot take.
DesignAlignment ReadDesign(const LandXmlDocument& document, const std::string& name);

}  // namespace vialtrak::exchange
