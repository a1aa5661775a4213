#pragma once
// The proof of an import: the table written to a scratch sheet loads with the
// ordinary loader, and the engine's points meet the design's own start and
// end of every element within 1 mm.
#include "exchange/landxml_reader.hpp"

namespace vialtrak::exchange {

// The largest distance between a design point and the engine's; throws
// Failure naming the element when it exceeds 1 mm or the table does not load.
double CheckWithEngine(const DesignAlignment& design);

}  // namespace vialtrak::exchange
