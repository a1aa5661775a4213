// The element search answers the first element holding the station, whatever
// the order of the element stations; compared with a plain scan written here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "engine/element_search.hpp"
#include "engine/geometry.hpp"

namespace vialtrak {
namespace {

// The reference: the first index whose closed interval Start..End holds the station, or -1 if
// there is none. An element whose end lies below its start, or whose end is NaN, never matches,
// because those comparisons are false.
int32_t ReferenceScan(const Alignment& a, double station) {
  for (size_t i = 0; i < a.Elements.size(); ++i)
    if (a.Elements[i].StartStation <= station && station <= a.Elements[i].EndStation) return static_cast<int32_t>(i);
  return -1;
}

TEST(FindElement, MatchesALinearScanOnRandomTables) {
  // A fixed seed makes any failing table reproducible.
  std::mt19937_64 random(20240611);
  std::uniform_int_distribution<int> count(0, 40);
  std::uniform_int_distribution<int> kind(0, 4);
  std::uniform_real_distribution<double> unit(0, 1);
  int ascendingTables = 0;
  for (int table = 0; table < 400; ++table) {
    Alignment a;
    double station = 1000 * unit(random);
    const int n = count(random);
    for (int i = 0; i < n; ++i) {
      Element e;
      // Lengths are multiples of 0.25 below 25.
      double length = std::floor(100 * unit(random)) / 4;  // repeats make shared boundaries likely
      switch (kind(random)) {
        case 0: length = 0; break;                  // zero length
        case 1: length = -length; break;            // negative length: stations go back
        case 2: station -= 50 * unit(random); break;  // overlap with the one before
        default: break;
      }
      e.StartStation = station;
      e.EndStation = station + length;
      e.Length = length;
      // In every seventh table the middle element gets a NaN end station.
      if (table % 7 == 3 && i == n / 2) e.EndStation = std::nan("");
      a.Elements.push_back(e);
      // A NaN is not equal to itself, so after a NaN end the next element starts where the NaN
      // element started.
      station = e.EndStation == e.EndStation ? e.EndStation : station;
    }
    // Even tables are sorted by start station; odd ones keep their built order, where stations can
    // go backwards.
    if (table % 2 == 0) std::sort(a.Elements.begin(), a.Elements.end(), [](const Element& l, const Element& r) {
        return l.StartStation < r.StartStation;
      });
    for (int q = 0; q < 200; ++q) {
      // Queries cycle through an element's start station, its end station (which may be the NaN),
      // and a random station between -100 and 1100.
      double s = a.Elements.empty() ? 0 : a.Elements[q % a.Elements.size()].StartStation;
      if (q % 3 == 1 && !a.Elements.empty()) s = a.Elements[q % a.Elements.size()].EndStation;
      if (q % 3 == 2) s = 1200 * unit(random) - 100;
      // FindElement is given its own copy of the station, so s stays as it was for the two later
      // searches and the failure message.
      double converted = s;
      const int32_t expected = ReferenceScan(a, s);
      EXPECT_EQ(FindElement(a, converted), expected) << "table " << table << " station " << s;
      EXPECT_EQ(element_search::FirstHolding(a.Elements, s), expected);
      // The bisection is only checked on tables that StationsAscend accepts.
      if (element_search::StationsAscend(a.Elements)) {
        ++ascendingTables;
        EXPECT_EQ(element_search::FirstHoldingOrdered(a.Elements, s), expected)
            << "table " << table << " station " << s;
      }
    }
  }
  // At least one query must have used an ascending table.
  EXPECT_GT(ascendingTables, 0);  // the bisection was exercised
}

}  // namespace
}  // namespace vialtrak
