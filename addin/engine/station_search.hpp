#pragma once
// The station searches in the element and vertical-curve tables, shared by
// FindElement, FindVerticalCurve and the inverse projection. Each answers the
// first matching row as a scan from row 0 does. For a table whose stations
// ascend the rows that end before a station form a prefix, so bisection or a
// grid over the stations gives the same answer faster. Internal to the engine.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/alignment.hpp"
#include "engine/prepared_elements.hpp"

namespace vialtrak {

// A grid over one table with ascending end stations: start[b] is the number of
// rows ending before low + b / scale. The rows and count say which storage it
// was built for.
struct StationGrid {
  const void* rows = nullptr;
  std::size_t count = 0;
  double low = 0;
  double scale = 0;  // buckets per metre; 0: no grid, bisect
  std::vector<uint32_t> start;
};

struct SearchTables {
  StationGrid elements;
  StationGrid curves;
  PreparedTable prepared;  // not a search: the elements' station-free parts
};

namespace station_search {

// The user's station moved past the chain break, as FindElement does it.
inline double ContinuousStation(const Alignment& alignment, double station) {
  if (station != -1 && alignment.ChainBreakStation != -1 && station >= alignment.ChainBreakStation)
    return station + alignment.ChainBreakLength;
  return station;
}

// The first element with StartStation <= station <= EndStation, or -1.
int32_t FirstHolding(std::span<const Element> elements, double station);

// True when StartStation(0) <= EndStation(0) <= StartStation(1) <= ... holds
// (no NaN), so that FirstHoldingOrdered answers what FirstHolding answers.
bool StationsAscend(std::span<const Element> elements);

// FirstHolding by bisection, for elements whose stations ascend.
int32_t FirstHoldingOrdered(std::span<const Element> elements, double station);

// The grid of the alignment's index for its elements, or null when the index
// does not vouch for the table as it is now.
const StationGrid* ElementGrid(const Alignment& alignment);

// FirstHolding, through the alignment's index when it has one.
int32_t FirstHoldingIn(const Alignment& alignment, double station);
// FirstHolding through a grid that ElementGrid answered for these elements.
int32_t FirstHoldingInGrid(const StationGrid& grid, std::span<const Element> elements, double station);

// The first curve with station <= EndStation, or the number of curves;
// through the alignment's index when it has one.
int32_t FirstEndingAtOrAfter(const Alignment& alignment, double station);

// True when the curves' EndStation never decreases (no NaN).
bool EndStationsAscend(std::span<const VerticalCurve> curves);

}  // namespace station_search
}  // namespace vialtrak
