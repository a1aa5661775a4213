#pragma once
// The example project of the tests: 3 elements, 2 vertical curves and 2
// cross-slope rows, every field a different value so that a field written
// to the wrong place shows.
#include <vector>

#include "engine/alignment.hpp"

namespace vialtrak::testing {

// The value of field `field` of record `record` in table `table`.
inline double SampleValue(int table, int record, int field) { return table * 1000 + record * 100 + field + 0.25; }

inline std::vector<double> SampleReals(int table, int records, int fields) {
  std::vector<double> reals;
  for (int r = 0; r < records; ++r)
    for (int f = 0; f < fields; ++f) reals.push_back(SampleValue(table, r, f));
  return reals;
}

inline Alignment SampleAlignment() {
  Alignment a;
  for (int r = 0; r < 3; ++r) {
    auto v = [r](int f) { return SampleValue(1, r, f); };
    a.Elements.push_back({v(0), v(1), v(2), v(3), {v(4), v(5), v(6)}, v(7), {v(8), v(9), v(10)}, v(11)});
  }
  for (int r = 0; r < 2; ++r) {
    auto v = [r](int f) { return SampleValue(2, r, f); };
    a.VerticalCurves.push_back({v(0), v(1), v(2), v(3), v(4), v(5), v(6), v(7), v(8), v(9), v(10), v(11), v(12)});
  }
  for (int r = 0; r < 2; ++r) {
    auto v = [r](int f) { return SampleValue(3, r, f); };
    a.CrossSlopes.push_back({v(0), v(1), v(2)});
  }
  a.ChainBreakStation = 1234.5;
  a.ChainBreakLength = -6.75;
  a.MedianHalfWidth = 1.5;
  return a;
}

}  // namespace vialtrak::testing
