#include "engine/element_search.hpp"

#include <algorithm>

namespace vialtrak::element_search {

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
    // Written without early exit so that the loop stays free of branches.
    ascending &= (previousEnd <= e.StartStation) & (e.StartStation <= e.EndStation);
    previousEnd = e.EndStation;
  }
  return ascending;
}

// With ascending stations the elements ending at or after the station form a
// suffix; its first element holds the station if any element does.
int32_t FirstHoldingOrdered(std::span<const Element> elements, double station) {
  const auto first = std::partition_point(elements.begin(), elements.end(),
                                          [station](const Element& e) { return e.EndStation < station; });
  if (first == elements.end() || !(first->StartStation <= station && station <= first->EndStation)) return -1;
  return static_cast<int32_t>(first - elements.begin());
}

}  // namespace vialtrak::element_search
