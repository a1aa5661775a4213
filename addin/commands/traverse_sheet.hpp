#pragma once
// The sheet "导线计算": its station rows, the precision and limits typed in
// O2:O6, and the writing of results into F:L and O8:O16.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/traverse.hpp"
#include "host/host.hpp"

namespace vialtrak::commands {

inline constexpr int32_t kTraverseFirstRow = 3;

struct TraverseInput {
  std::vector<std::string> names;  // column A, one per station
  traverse::Traverse traverse;     // observations read only where the kind uses them
  traverse::Precision precision;
};

// Reads and checks the stations from row 3 down to the first empty A: which
// rows are known, what kind of traverse that makes, every angle and distance
// the kind uses. A Failure naming the rows or the cell on any fault, before
// anything has been written.
TraverseInput ReadTraverse(host::Worksheet& sheet);

// Where a traverse computation writes.
struct TraverseResults {
  const traverse::Coordinates* coordinates = nullptr;
  const traverse::Closures* closures = nullptr;
  const traverse::Adjustment* adjustment = nullptr;  // ellipses and σ0; none for an approximate run
};

// Writes F:L of every station row (clearing results of a longer earlier
// traverse below) and O8:O16.
void WriteTraverse(host::Worksheet& sheet, const TraverseInput& input, const TraverseResults& results);

// "附合导线", "附合导线(无定向)" or "支导线".
std::string KindName(traverse::Kind kind);

// What went over which limit, for a message box; empty when nothing did.
std::string LimitsExceeded(const traverse::Closures& closures, const traverse::Precision& precision);

}  // namespace vialtrak::commands
