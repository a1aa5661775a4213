#pragma once
// The proof of an import: the table written to a scratch sheet loads with the
// ordinary loader, and the engine's points meet the design's own start and
// end of every element within the tolerance.
#include <string>

#include "exchange/landxml_reader.hpp"

namespace vialtrak::exchange {

// The largest distance between a design point and the engine's, and the
// element where it lies.
struct EngineDeviation {
  double largest = 0;  // metres
  std::string element;
};

// Throws Failure naming the element when the largest distance exceeds
// `tolerance` metres, or when the table does not load.
EngineDeviation CheckWithEngine(const DesignAlignment& design, double tolerance);

}  // namespace vialtrak::exchange
