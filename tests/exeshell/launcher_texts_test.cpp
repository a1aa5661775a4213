// The progress texts and the number format behind them.
#include "exeshell/launcher_texts.hpp"

#include <gtest/gtest.h>

namespace vialtrak::launcher {
namespace {

TEST(LauncherTextsTest, NumbersHaveAtMostFifteenSignificantDigitsAndNoTrailingZeros) {
  struct Case {
    double value;
    const char* text;
  };
  // Products of 14.2 and the sum 0.1 + 0.2 carry binary rounding error that fifteen significant
  // digits hide; 5 * 14.2 shows a whole number dropping its point and zeros, and 1/3 shows the cut
  // at fifteen digits.
  for (const Case& c : {Case{3 * 14.2, "42.6"}, Case{5 * 14.2, "71"}, Case{7 * 14.2, "99.4"},
                        Case{0.1 + 0.2, "0.3"}, Case{1.0 / 3, "0.333333333333333"}, Case{-2.5, "-2.5"},
                        Case{0, "0"}}) {
    EXPECT_EQ(DecimalText(c.value), c.text) << c.value;
  }
}

TEST(LauncherTextsTest, ProgressTextsAndTheMissingLibraryMessage) {
  // Each step adds 14.2 percent: one step gives 14.2, six give 85.2.
  EXPECT_EQ(ProgressText(1), "正在加载程序....14.2%");
  EXPECT_EQ(ProgressText(6), "正在加载程序....85.2%");
  EXPECT_EQ(MissingAddinMessage(), "本目录下缺少主要文件\"libVialtrak.so\"");
}

}  // namespace
}  // namespace vialtrak::launcher
