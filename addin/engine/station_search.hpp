#pragma once
// The station searches in the element and vertical-curve tables, shared by
// FindElement, FindVerticalCurve and the inverse projection. Each answers the
// first matching row as a scan from row 0 does. For a table whose stations
// ascend the rows that end before a station form a prefix, so bisection or a
// grid over the stations gives the same answer faster. Internal to the engine.
#include <algorithm>
#include <cmath>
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

// True when the curves' EndStation never decreases (no NaN).
bool EndStationsAscend(std::span<const VerticalCurve> curves);

// The searches below are inline: a point makes two of them, an inverse step
// one, and each takes a few instructions.
namespace detail {

// Rows for which `before` holds form a prefix; answers its length.
template <typename Row, typename Before>
std::size_t Bisect(std::span<const Row> rows, Before before) {
  if (rows.empty()) return 0;
  const Row* base = rows.data();
  std::size_t count = rows.size();
  while (count > 1) {  // written so that the compiler can avoid branches
    const std::size_t half = count / 2;
    base = before(base[half]) ? base + half : base;
    count -= half;
  }
  return static_cast<std::size_t>(base - rows.data()) + (before(*base) ? 1 : 0);
}

// The same prefix length, from the grid's guess moved up or down to the
// exact boundary; any guess gives the exact answer, a good one in few steps.
template <typename Row, typename Before>
std::size_t GridSearch(const StationGrid& grid, std::span<const Row> rows, double station, Before before) {
  const double bucket = (station - grid.low) * grid.scale;
  if (!(bucket >= 0 && bucket < static_cast<double>(grid.start.size()))) return Bisect(rows, before);
  std::size_t i = grid.start[static_cast<std::size_t>(bucket)];
  // The guess falls short by one row about as often as not: that step is
  // taken as an addition rather than a branch the processor would guess at.
  if (i < rows.size()) i += before(rows[i]) ? 1 : 0;
  while (i < rows.size() && before(rows[i])) ++i;
  while (i > 0 && !before(rows[i - 1])) --i;
  return i;
}

inline bool EndsBefore(const Element& e, double station) { return !(station <= e.EndStation); }
inline bool EndsBefore(const VerticalCurve& c, double station) { return !(station <= c.EndStation); }

template <typename Row>
bool Vouches(const StationGrid& grid, const std::vector<Row>& rows) {
  return grid.rows == rows.data() && grid.count == rows.size();
}

template <typename Row>
std::size_t PrefixEndingBefore(const StationGrid* grid, std::span<const Row> rows, double station) {
  const auto before = [station](const Row& r) { return EndsBefore(r, station); };
  if (grid->scale == 0) return Bisect(rows, before);
  return GridSearch(*grid, rows, station, before);
}

}  // namespace detail

// FirstHolding by bisection, for elements whose stations ascend: the first
// element not ending before the station holds it if any does.
inline int32_t FirstHoldingOrdered(std::span<const Element> elements, double station) {
  const auto before = [station](const Element& e) { return detail::EndsBefore(e, station); };
  const std::size_t first = detail::Bisect(elements, before);
  if (first == elements.size() || !(elements[first].StartStation <= station)) return -1;
  return static_cast<int32_t>(first);
}

// The grid of the alignment's index for its elements, or null when the index
// does not vouch for the table as it is now.
inline const StationGrid* ElementGrid(const Alignment& alignment) {
  const SearchTables* tables = alignment.Search.tables.get();
  return tables != nullptr && detail::Vouches(tables->elements, alignment.Elements) ? &tables->elements : nullptr;
}

// FirstHolding through a grid that ElementGrid answered for these elements.
inline int32_t FirstHoldingInGrid(const StationGrid& grid, std::span<const Element> elements, double station) {
  const std::size_t first = detail::PrefixEndingBefore(&grid, elements, station);
  if (first == elements.size() || !(elements[first].StartStation <= station)) return -1;
  return static_cast<int32_t>(first);
}

// FirstHolding, through the alignment's index when it has one.
inline int32_t FirstHoldingIn(const Alignment& alignment, double station) {
  const StationGrid* grid = ElementGrid(alignment);
  if (grid == nullptr) return FirstHolding(alignment.Elements, station);
  return FirstHoldingInGrid(*grid, alignment.Elements, station);
}

// The first curve with station <= EndStation, or the number of curves;
// through the alignment's index when it has one.
inline int32_t FirstEndingAtOrAfter(const Alignment& alignment, double station) {
  const std::span<const VerticalCurve> curves = alignment.VerticalCurves;
  const SearchTables* tables = alignment.Search.tables.get();
  if (tables != nullptr && detail::Vouches(tables->curves, alignment.VerticalCurves))
    return static_cast<int32_t>(detail::PrefixEndingBefore(&tables->curves, curves, station));
  const auto first = std::find_if(curves.begin(), curves.end(),
                                  [station](const VerticalCurve& c) { return station <= c.EndStation; });
  return static_cast<int32_t>(first - curves.begin());
}

}  // namespace station_search
}  // namespace vialtrak
