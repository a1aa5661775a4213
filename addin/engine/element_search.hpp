#pragma once
// The element search behind FindElement, shared with the inverse projection.
// Internal to the engine.
#include <cstdint>
#include <span>

#include "engine/alignment.hpp"

namespace vialtrak::element_search {

// The user's station moved past the chain break, as FindElement does it.
inline double ContinuousStation(const Alignment& alignment, double station) {
  if (station != -1 && alignment.ChainBreakStation != -1 && station >= alignment.ChainBreakStation)
    return station + alignment.ChainBreakLength;
  return station;
}

// The first element with StartStation <= station <= EndStation, or -1.
int32_t FirstHolding(std::span<const Element> elements, double station);

// True when StartStation(0) <= EndStation(0) <= StartStation(1) <= ... holds,
// so that FirstHoldingOrdered answers what FirstHolding answers.
bool StationsAscend(std::span<const Element> elements);

// FirstHolding by bisection, for elements whose stations ascend.
int32_t FirstHoldingOrdered(std::span<const Element> elements, double station);

}  // namespace vialtrak::element_search
