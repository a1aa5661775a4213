#include "engine/station_search.hpp"

#include <algorithm>
#include <cmath>

#include "engine/geometry.hpp"

namespace vialtrak {

namespace station_search {

namespace {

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

// Two buckets per row between the first and the last end station.
template <typename Row, typename Before>
StationGrid BuildGrid(std::span<const Row> rows, double low, double high, Before beforeStation) {
  StationGrid grid;
  grid.rows = rows.data();
  grid.count = rows.size();
  const std::size_t buckets = 2 * rows.size();
  if (!(high > low) || buckets == 0) return grid;  // bisect
  grid.low = low;
  grid.scale = static_cast<double>(buckets) / (high - low);
  if (!std::isfinite(grid.scale)) {
    grid.scale = 0;
    return grid;
  }
  grid.start.resize(buckets);
  for (std::size_t b = 0; b < buckets; ++b) {
    const double station = low + static_cast<double>(b) / grid.scale;
    grid.start[b] = static_cast<uint32_t>(Bisect(rows, [&](const Row& r) { return beforeStation(r, station); }));
  }
  return grid;
}

bool EndsBefore(const Element& e, double station) { return !(station <= e.EndStation); }
bool EndsBefore(const VerticalCurve& c, double station) { return !(station <= c.EndStation); }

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

}  // namespace

int32_t FirstHolding(std::span<const Element> elements, double station) {
  const auto count = static_cast<int32_t>(elements.size());
  for (int32_t i = 0; i < count; ++i)
    if (elements[i].StartStation <= station && station <= elements[i].EndStation) return i;
  return -1;
}

bool StationsAscend(std::span<const Element> elements) {
  double previousEnd = elements.empty() ? 0 : elements.front().StartStation;
  bool ascending = true;
  for (const Element& e : elements) {
    // Without early exit, so that the loop stays free of branches.
    ascending &= (previousEnd <= e.StartStation) & (e.StartStation <= e.EndStation);
    previousEnd = e.EndStation;
  }
  return ascending;
}

// The first element not ending before the station holds it if any does.
int32_t FirstHoldingOrdered(std::span<const Element> elements, double station) {
  const std::size_t first = Bisect(elements, [station](const Element& e) { return EndsBefore(e, station); });
  if (first == elements.size() || !(elements[first].StartStation <= station)) return -1;
  return static_cast<int32_t>(first);
}

const StationGrid* ElementGrid(const Alignment& alignment) {
  const SearchTables* tables = alignment.Search.tables.get();
  return tables != nullptr && Vouches(tables->elements, alignment.Elements) ? &tables->elements : nullptr;
}

int32_t FirstHoldingIn(const Alignment& alignment, double station) {
  const StationGrid* grid = ElementGrid(alignment);
  if (grid == nullptr) return FirstHolding(alignment.Elements, station);
  return FirstHoldingInGrid(*grid, alignment.Elements, station);
}

int32_t FirstHoldingInGrid(const StationGrid& grid, std::span<const Element> elements, double station) {
  const std::size_t first = PrefixEndingBefore(&grid, elements, station);
  if (first == elements.size() || !(elements[first].StartStation <= station)) return -1;
  return static_cast<int32_t>(first);
}

bool EndStationsAscend(std::span<const VerticalCurve> curves) {
  bool ascending = true;
  for (std::size_t i = 1; i < curves.size(); ++i) ascending &= curves[i - 1].EndStation <= curves[i].EndStation;
  for (const VerticalCurve& c : curves) ascending &= c.EndStation == c.EndStation;
  return ascending;
}

int32_t FirstEndingAtOrAfter(const Alignment& alignment, double station) {
  const std::span<const VerticalCurve> curves = alignment.VerticalCurves;
  const SearchTables* tables = alignment.Search.tables.get();
  if (tables != nullptr && Vouches(tables->curves, alignment.VerticalCurves))
    return static_cast<int32_t>(PrefixEndingBefore(&tables->curves, curves, station));
  const auto first = std::find_if(curves.begin(), curves.end(),
                                  [station](const VerticalCurve& c) { return station <= c.EndStation; });
  return static_cast<int32_t>(first - curves.begin());
}

}  // namespace station_search

void IndexForSearch(Alignment& alignment) {
  using namespace station_search;
  auto tables = std::make_shared<SearchTables>();
  const auto before = [](const auto& row, double station) { return EndsBefore(row, station); };
  const std::span<const Element> elements = alignment.Elements;
  if (!elements.empty() && StationsAscend(elements))
    tables->elements = BuildGrid(elements, elements.front().StartStation, elements.back().EndStation, before);
  const std::span<const VerticalCurve> curves = alignment.VerticalCurves;
  if (!curves.empty() && EndStationsAscend(curves))
    tables->curves = BuildGrid(curves, curves.front().EndStation, curves.back().EndStation, before);
  tables->prepared = prepared::Prepare(elements);
  alignment.Search.tables = std::move(tables);
}

}  // namespace vialtrak
