#include "engine/station_search.hpp"

#include <algorithm>
#include <cmath>

#include "engine/geometry.hpp"

namespace vialtrak {

namespace station_search {

namespace {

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
    grid.start[b] = static_cast<uint32_t>(detail::Bisect(rows, [&](const Row& r) { return beforeStation(r, station); }));
  }
  return grid;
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

bool EndStationsAscend(std::span<const VerticalCurve> curves) {
  bool ascending = true;
  for (std::size_t i = 1; i < curves.size(); ++i) ascending &= curves[i - 1].EndStation <= curves[i].EndStation;
  for (const VerticalCurve& c : curves) ascending &= c.EndStation == c.EndStation;
  return ascending;
}

}  // namespace station_search

void IndexForSearch(Alignment& alignment) {
  using namespace station_search;
  auto tables = std::make_shared<SearchTables>();
  const auto before = [](const auto& row, double station) { return detail::EndsBefore(row, station); };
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
