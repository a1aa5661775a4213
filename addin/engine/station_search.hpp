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

// A grid over one table with ascending end stations. A station's bucket is
// the whole part of (station - low) * scale; start[b] is the number of rows
// ending before low + b / scale, or, with kSettled set, the answer of the
// table's search for every station of the bucket (bucket b is settled when
// it lies inside one row). The rows and count say which storage it was built
// for.
struct StationGrid {
  static constexpr uint32_t kSettled = 0x80000000u;
  const void* rows = nullptr;
  std::size_t count = 0;
  double low = 0;
  double scale = 0;    // buckets per metre; 0: no grid, bisect
  double buckets = 0;  // start.size(), as the search compares it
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

// The station's place on the grid, its bucket's number with a fraction. The
// grid is built and searched with this one expression, which never decreases
// as the station grows: that is what lets a settled bucket's answer hold for
// every station that falls into it (station_search.cpp).
inline double BucketOf(const StationGrid& grid, double station) { return (station - grid.low) * grid.scale; }

// The grid's entry for the station's bucket, or kOutside.
inline constexpr uint32_t kOutside = 0xffffffffu;
inline uint32_t Entry(const StationGrid& grid, double station) {
  const double bucket = BucketOf(grid, station);
  if (!(bucket >= 0 && bucket < grid.buckets)) return kOutside;
  return grid.start[static_cast<uint32_t>(bucket)];  // fewer than 2^31 buckets
}

inline bool Settled(uint32_t entry) { return entry != kOutside && (entry & StationGrid::kSettled) != 0; }

// The length of the prefix of rows for which `before` holds, from the entry
// of an unsettled bucket: its guess moved up or down to the exact boundary,
// in few steps; outside the grid bisection answers.
template <typename Row, typename Before>
std::size_t PrefixFromGuess(uint32_t entry, std::span<const Row> rows, Before before) {
  if (entry == kOutside) return Bisect(rows, before);
  std::size_t i = entry;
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
// Most stations fall in a settled bucket, whose entry is the element: its
// answer then needs no row of the table.
inline int32_t FirstHoldingInGrid(const StationGrid& grid, std::span<const Element> elements, double station) {
  const uint32_t entry = detail::Entry(grid, station);
  if (detail::Settled(entry)) return static_cast<int32_t>(entry & ~StationGrid::kSettled);
  const auto before = [station](const Element& e) { return detail::EndsBefore(e, station); };
  const std::size_t first = detail::PrefixFromGuess(entry, elements, before);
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
  if (tables != nullptr && detail::Vouches(tables->curves, alignment.VerticalCurves)) {
    // A settled bucket's entry is the number of curves ending before its stations.
    const uint32_t entry = detail::Entry(tables->curves, station);
    if (detail::Settled(entry)) return static_cast<int32_t>(entry & ~StationGrid::kSettled);
    const auto before = [station](const VerticalCurve& c) { return detail::EndsBefore(c, station); };
    return static_cast<int32_t>(detail::PrefixFromGuess(entry, curves, before));
  }
  const auto first = std::find_if(curves.begin(), curves.end(),
                                  [station](const VerticalCurve& c) { return station <= c.EndStation; });
  return static_cast<int32_t>(first - curves.begin());
}

}  // namespace station_search

namespace prepared {

inline const PreparedTable* TableFor(const Alignment& alignment) {
  const SearchTables* tables = alignment.Search.tables.get();
  if (tables == nullptr) return nullptr;
  const PreparedTable& table = tables->prepared;
  if (table.rows != alignment.Elements.data() || table.count != alignment.Elements.size()) return nullptr;
  return &table;
}

}  // namespace prepared
}  // namespace vialtrak
