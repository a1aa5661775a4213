/*
 * FormatGeneral prints at most 15 significant digits with no trailing zeros, so 0.1 + 0.2 prints
 * 0.3. 1e15 and 0.00001 take E form with a signed two-digit exponent, while 123456789012345 and
 * 0.0001 stay plain. With leadingZero false, 0.5 prints .5.
 */
#include "engine/number_format.hpp"

#include <gtest/gtest.h>

namespace vialtrak {
namespace {

TEST(FormatGeneral, FifteenSignificantDigitsAndExponentForm) {
  const struct {
    double value;
    bool leadingZero;
    const char* text;
  } cases[] = {
      {0, true, "0"},
      {-0.0, true, "0"},
      {1, true, "1"},
      {-42, true, "-42"},
      {0.5, true, "0.5"},
      {0.5, false, ".5"},
      {-0.5, false, "-.5"},
      {12.5, false, "12.5"},
      {0.1 + 0.2, true, "0.3"},  // 15 significant digits hide the binary error
      {1.0 / 3, true, "0.333333333333333"},
      {123456789012345.0, true, "123456789012345"},
      {1e15, true, "1E+15"},
      {1.5e15, true, "1.5E+15"},
      {0.0001, true, "0.0001"},
      {0.00001, true, "1E-05"},
      {-0.000015, false, "-1.5E-05"},
      {2.10, true, "2.1"},
      {14.2 * 3, true, "42.6"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatGeneral(c.value, c.leadingZero), c.text) << c.value;
}

}  // namespace
}  // namespace vialtrak
