#pragma once
// Sorts the station list of the route command ascending, in place.
#include <cstdint>
#include <utility>
#include <vector>

namespace vialtrak::commands {

// Partition sort of list[first..last] (both inclusive): the pivot is the
// middle element; lo runs up past elements below it, hi down past elements
// above it, and the two are swapped while lo <= hi. Equal values stay in the
// list. The smaller part is sorted by recursion and the larger one by the
// loop, so the depth stays logarithmic whatever the order of the input.
inline void QuickSort(std::vector<double>& list, int64_t first, int64_t last) {
  while (first < last) {
    const double pivot = list[static_cast<std::size_t>(first + (last - first) / 2)];
    int64_t lo = first;
    int64_t hi = last;
    while (lo <= hi) {
      while (list[static_cast<std::size_t>(lo)] < pivot) ++lo;
      while (list[static_cast<std::size_t>(hi)] > pivot) --hi;
      if (lo <= hi) {
        std::swap(list[static_cast<std::size_t>(lo)], list[static_cast<std::size_t>(hi)]);
        ++lo;
        --hi;
      }
    }
    if (hi - first < last - lo) {
      QuickSort(list, first, hi);
      first = lo;
    } else {
      QuickSort(list, lo, last);
      last = hi;
    }
  }
}

}  // namespace vialtrak::commands
