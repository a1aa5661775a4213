#pragma once
// Bit-for-bit comparison of two alignments: a file must give back exactly
// the doubles that were saved.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/alignment.hpp"

namespace vialtrak::testing {

template <typename Record>
bool SameRecords(const std::vector<Record>& a, const std::vector<Record>& b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(Record)) == 0);
}

inline void ExpectSameAlignment(const Alignment& actual, const Alignment& expected) {
  EXPECT_TRUE(SameRecords(actual.Elements, expected.Elements));
  EXPECT_TRUE(SameRecords(actual.VerticalCurves, expected.VerticalCurves));
  EXPECT_TRUE(SameRecords(actual.CrossSlopes, expected.CrossSlopes));
  EXPECT_EQ(actual.ChainBreakStation, expected.ChainBreakStation);
  EXPECT_EQ(actual.ChainBreakLength, expected.ChainBreakLength);
  EXPECT_EQ(actual.MedianHalfWidth, expected.MedianHalfWidth);
}

}  // namespace vialtrak::testing
