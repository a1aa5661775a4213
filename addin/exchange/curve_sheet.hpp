#pragma once
// The curve-element sheet "曲线要素表" as a design file fills it: B1 the
// route name, B3 to B8 the start values and the chain break, F–H the line
// elements and I–K the profile (when the table has one; without, the sheet
// keeps its own). An empty name leaves B1 empty. B2, B9, B10, the cross
// slopes L–N and the rest of the sheet stay as they are.
#include "exchange/curve_table.hpp"
#include "host/host.hpp"

namespace vialtrak::exchange {

void WriteCurveTable(host::Worksheet& sheet, const CurveTable& table);

}  // namespace vialtrak::exchange
