#include "engine/station_search.hpp"

#include <algorithm>
#include <cmath>

#include "engine/geometry.hpp"

namespace vialtrak {

namespace station_search {

namespace {

// Buckets per row: the more there are, the more stations fall into a settled
// bucket and find their row without reading the table.
constexpr std::size_t kBucketsPerRow = 16;

// A grid between the first and the last end station.
template <typename Row, typename Before>
StationGrid BuildGrid(std::span<const Row> rows, double low, double high, Before beforeStation) {
  StationGrid grid;
  grid.rows = rows.data();
  grid.count = rows.size();
  const std::size_t buckets = kBucketsPerRow * rows.size();
  if (!(high > low) || buckets == 0 || buckets >= StationGrid::kSettled) return grid;  // bisect
  grid.low = low;
  grid.scale = static_cast<double>(buckets) / (high - low);
  if (!std::isfinite(grid.scale)) {
    grid.scale = 0;
    return grid;
  }
  grid.start.resize(buckets);
  grid.buckets = static_cast<double>(buckets);
  // The rows that end before a station form a prefix that grows with the
  // station: one pass over buckets and rows.
  std::size_t prefix = 0;
  for (std::size_t b = 0; b < buckets; ++b) {
    const double station = low + static_cast<double>(b) / grid.scale;
    while (prefix < rows.size() && beforeStation(rows[prefix], station)) ++prefix;
    grid.start[b] = static_cast<uint32_t>(prefix);
  }
  return grid;
}

// Marks the buckets whose every station the search answers with `answer`,
// given that it answers so for the stations in (from, to]. BucketOf never
// decreases as the station grows, so a station that falls into bucket b,
// b <= BucketOf(station) < b + 1, with BucketOf(from) < b and
// b + 1 <= BucketOf(to) lies above `from` and below `to`. (A grid has fewer
// than 2^31 buckets, and so of rows: the mark leaves room for the answer.)
void Settle(StationGrid& grid, double from, double to, std::size_t answer) {
  const double first = std::floor(detail::BucketOf(grid, from)) + 1;
  const double end = std::floor(detail::BucketOf(grid, to));  // the first bucket not settled
  if (!(first < end) || !(end > 0) || !(first < grid.buckets)) return;  // also NaN
  const auto lo = static_cast<std::size_t>(std::fmax(first, 0));
  const auto hi = static_cast<std::size_t>(std::fmin(end, grid.buckets));
  for (std::size_t b = lo; b < hi; ++b) grid.start[b] = static_cast<uint32_t>(answer) | StationGrid::kSettled;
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
  // With ascending stations element j is the first to hold the stations in
  // (StartStation, EndStation]: those before it end at or before its start.
  if (!elements.empty() && StationsAscend(elements)) {
    StationGrid& grid = tables->elements;
    grid = BuildGrid(elements, elements.front().StartStation, elements.back().EndStation, before);
    if (grid.scale != 0)
      for (std::size_t j = 0; j < elements.size(); ++j)
        Settle(grid, elements[j].StartStation, elements[j].EndStation, j);
  }
  // With ascending end stations j curves end before the stations in
  // (EndStation of curve j - 1, EndStation of curve j], all of them after the last.
  const std::span<const VerticalCurve> curves = alignment.VerticalCurves;
  if (!curves.empty() && EndStationsAscend(curves)) {
    StationGrid& grid = tables->curves;
    grid = BuildGrid(curves, curves.front().EndStation, curves.back().EndStation, before);
    if (grid.scale != 0)
      for (std::size_t j = 0; j <= curves.size(); ++j) {
        const double after = j == 0 ? -HUGE_VAL : curves[j - 1].EndStation;
        Settle(grid, after, j == curves.size() ? HUGE_VAL : curves[j].EndStation, j);
      }
  }
  tables->prepared = prepared::Prepare(elements);
  alignment.Search.tables = std::move(tables);
}

}  // namespace vialtrak
