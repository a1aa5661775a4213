// The station searches answer the first matching row, whatever the order of
// the stations, with and without the search index; compared with plain scans
// written here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <utility>

#include "engine/geometry.hpp"
#include "engine/profile.hpp"
#include "engine/station_search.hpp"

namespace vialtrak {
namespace {

int32_t ReferenceElement(const Alignment& a, double station) {
  for (size_t i = 0; i < a.Elements.size(); ++i)
    if (a.Elements[i].StartStation <= station && station <= a.Elements[i].EndStation) return static_cast<int32_t>(i);
  return -1;
}

int32_t ReferenceCurve(const Alignment& a, double station) {
  if (a.VerticalCurves.empty() || station > a.VerticalCurves.back().Station3) return -1;
  for (size_t i = 0; i < a.VerticalCurves.size(); ++i)
    if (station <= a.VerticalCurves[i].EndStation) return static_cast<int32_t>(i);
  return static_cast<int32_t>(a.VerticalCurves.size());
}

// Tables with shared boundaries, zero and negative lengths, overlaps, NaN,
// half of them sorted by start station.
Alignment RandomTables(std::mt19937_64& random, int table) {
  std::uniform_int_distribution<int> count(0, 40);
  std::uniform_int_distribution<int> kind(0, 5);
  std::uniform_real_distribution<double> unit(0, 1);
  Alignment a;
  double station = 1000 * unit(random);
  const int n = count(random);
  for (int i = 0; i < n; ++i) {
    double length = std::floor(100 * unit(random)) / 4;  // quarter metres make equal stations likely
    int shape = kind(random);
    if (table % 4 == 1 && (shape == 1 || shape == 2)) shape = 3;  // every fourth table is well formed
    switch (shape) {
      case 0: length = 0; break;
      case 1: length = -length; break;
      case 2: station -= 50 * unit(random); break;
      default: break;
    }
    Element e;
    e.StartStation = station;
    e.EndStation = station + length;
    e.Length = length;
    if (table % 7 == 3 && i == n / 2) e.EndStation = std::nan("");
    a.Elements.push_back(e);
    if (!std::isnan(e.EndStation)) station = e.EndStation;

    VerticalCurve c;
    c.EndStation = table % 3 == 0 ? 1000 * unit(random) : station;
    c.Station3 = station + 30;
    a.VerticalCurves.push_back(c);
  }
  if (table % 2 == 0)
    std::sort(a.Elements.begin(), a.Elements.end(),
              [](const Element& l, const Element& r) { return l.StartStation < r.StartStation; });
  return a;
}

TEST(StationSearch, MatchesPlainScansOnRandomTables) {
  std::mt19937_64 random(20240611);
  std::uniform_real_distribution<double> unit(0, 1);
  int indexedElements = 0, indexedCurves = 0;
  for (int table = 0; table < 600; ++table) {
    Alignment plain = RandomTables(random, table);
    Alignment indexed = plain;
    IndexForSearch(indexed);
    indexedElements += station_search::ElementGrid(indexed) != nullptr && !indexed.Elements.empty();
    indexedCurves += indexed.Search.tables->curves.scale != 0;
    for (int q = 0; q < 200; ++q) {
      double s = 1200 * unit(random) - 100;
      if (!plain.Elements.empty() && q % 3 != 2) {
        const Element& e = plain.Elements[q % plain.Elements.size()];
        s = q % 3 == 0 ? e.StartStation : e.EndStation;
      }
      if (q == 199) s = std::nan("");
      const int32_t expected = ReferenceElement(plain, s);
      for (const Alignment* a : {&plain, &indexed}) {
        double converted = s;
        ASSERT_EQ(FindElement(*a, converted), expected) << "table " << table << " station " << s;
        ASSERT_EQ(FindVerticalCurve(*a, s), ReferenceCurve(plain, s)) << "table " << table << " station " << s;
      }
    }
  }
  EXPECT_GT(indexedElements, 100);  // the bisections were exercised
  EXPECT_GT(indexedCurves, 100);
}

// A settled bucket answers without reading the table, so its answer has to
// hold for every double that falls into it. Far out, where the spacing of
// doubles is a metre or more, buckets are narrower than that spacing and
// rows a few doubles long; every double around every row end is tried.
TEST(StationSearch, SettledBucketsAnswerAsTheScansAtEveryDoubleNearTheRowEnds) {
  const double lengths[] = {0, 1, 2, 3, 1000, 5, 0, 0, 7, 250, 1, 64, 2, 0, 9};
  for (const double base : {0.0, 1000.25, 1e9, 0x1p52, 0x1p53 * 3}) {
    Alignment a;
    double station = base;
    for (const double length : lengths) {
      Element e;
      e.StartStation = station;
      station = station + length * std::max(1.0, std::nextafter(base, HUGE_VAL) - base);
      e.EndStation = station;
      a.Elements.push_back(e);
      VerticalCurve c;
      c.EndStation = e.EndStation;
      c.Station3 = e.EndStation + 10;
      a.VerticalCurves.push_back(c);
    }
    Alignment plain = a;
    IndexForSearch(a);
    ASSERT_NE(station_search::ElementGrid(a), nullptr);
    const auto& start = a.Search.tables->elements.start;
    EXPECT_GT(std::count_if(start.begin(), start.end(), [](uint32_t e) { return e & StationGrid::kSettled; }), 0);
    for (const Element& e : plain.Elements)
      for (double s : {e.StartStation, e.EndStation}) {
        for (int step = 0; step < 40; ++step) s = std::nextafter(s, -HUGE_VAL);
        for (int step = 0; step < 80; ++step, s = std::nextafter(s, HUGE_VAL)) {
          double converted = s;
          ASSERT_EQ(FindElement(a, converted), ReferenceElement(plain, s)) << "base " << base << " station " << s;
          ASSERT_EQ(FindVerticalCurve(a, s), ReferenceCurve(plain, s)) << "base " << base << " station " << s;
        }
      }
  }
}

TEST(StationSearch, IndexHoldsOnlyForTheTablesItChecked) {
  Alignment a;
  for (int i = 0; i < 4; ++i) {
    Element e;
    e.StartStation = 100.0 * i;
    e.EndStation = 100.0 * (i + 1);
    a.Elements.push_back(e);
  }
  IndexForSearch(a);
  ASSERT_NE(station_search::ElementGrid(a), nullptr);

  const Alignment copy = a;  // a copy's tables live elsewhere: it scans
  EXPECT_EQ(station_search::ElementGrid(copy), nullptr);

  Alignment moved = std::move(a);  // moved tables keep their storage and index
  EXPECT_NE(station_search::ElementGrid(moved), nullptr);
  EXPECT_EQ(a.Search.tables, nullptr);

  moved.Elements.push_back(moved.Elements.back());  // a resized table scans
  moved.Elements.back().StartStation = 50;
  moved.Elements.back().EndStation = 60;
  EXPECT_EQ(station_search::ElementGrid(moved), nullptr);
  double station = 405;
  EXPECT_EQ(FindElement(moved, station), -1);
  station = 55;
  EXPECT_EQ(FindElement(moved, station), 0);
}

}  // namespace
}  // namespace vialtrak
