// The loop over blocks on every core: every item once, in its own place,
// progress on the calling thread only, and the failure a loop in order
// would have thrown.
#include "commands/parallel_blocks.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace vialtrak::testing {
namespace {

using commands::ForEachBlock;

TEST(ForEachBlock, EveryItemOnceWhateverTheBlocks) {
  struct Case {
    std::size_t count, blockSize;
  };
  for (const Case c : {Case{0, 16}, Case{1, 16}, Case{16, 16}, Case{17, 16}, Case{1000, 7}, Case{100000, 4096},
                       Case{5, 0}}) {
    std::vector<std::atomic<int>> visits(c.count);
    std::vector<double> results(c.count);
    std::vector<std::size_t> reported;
    const std::thread::id caller = std::this_thread::get_id();
    bool doneElsewhere = false;
    ForEachBlock(
        c.count, c.blockSize,
        [&](std::size_t first, std::size_t last) {
          for (std::size_t i = first; i < last; ++i) {
            ++visits[i];
            results[i] = std::sqrt(static_cast<double>(i));
          }
        },
        [&](std::size_t finished) {
          doneElsewhere = doneElsewhere || std::this_thread::get_id() != caller;
          reported.push_back(finished);
        });
    for (std::size_t i = 0; i < c.count; ++i) {
      ASSERT_EQ(visits[i].load(), 1) << c.count << " items, item " << i;
      ASSERT_EQ(results[i], std::sqrt(static_cast<double>(i))) << i;
    }
    EXPECT_FALSE(doneElsewhere);
    if (c.count == 0) {
      EXPECT_TRUE(reported.empty());
      continue;
    }
    ASSERT_FALSE(reported.empty());
    EXPECT_EQ(reported.back(), c.count) << "the last report counts every item";
    for (std::size_t i = 1; i < reported.size(); ++i) EXPECT_LE(reported[i - 1], reported[i]);
  }
}

// Items 1234, 50000 and 99999 fail: the first of them is the one reported,
// however the blocks were spread over the threads, even when it fails last.
TEST(ForEachBlock, TheFirstFailingItemIsReported) {
  for (int attempt = 0; attempt < 5; ++attempt) {
    try {
      ForEachBlock(
          100000, 64,
          [&](std::size_t first, std::size_t last) {
            for (std::size_t i = first; i < last; ++i) {
              if (i == 1234) std::this_thread::sleep_for(std::chrono::milliseconds(5));
              if (i == 1234 || i == 50000 || i == 99999) throw std::runtime_error("item " + std::to_string(i));
            }
          },
          [](std::size_t) {});
      FAIL() << "no failure came out";
    } catch (const std::runtime_error& failure) {
      EXPECT_EQ(std::string(failure.what()), "item 1234");
    }
  }
}

// A failure of the caller's own report (the host's) leaves the loop: no
// block starts after it, and no worker is still running when it comes out.
TEST(ForEachBlock, AFailingReportStopsTheWork) {
  std::atomic<bool> reported{false};
  std::atomic<int> running{0};
  std::atomic<std::size_t> computed{0};
  try {
    ForEachBlock(
        1000000, 16,
        [&](std::size_t first, std::size_t last) {
          ++running;
          // Workers wait for the report, so that they cannot finish the list first.
          if (!reported) std::this_thread::sleep_for(std::chrono::milliseconds(1));
          computed += last - first;
          --running;
        },
        [&](std::size_t) {
          reported = true;
          throw std::runtime_error("host gone");
        });
    FAIL() << "the report's failure did not come out";
  } catch (const std::runtime_error& failure) {
    EXPECT_EQ(std::string(failure.what()), "host gone");
  }
  EXPECT_EQ(running.load(), 0);
  EXPECT_LT(computed.load(), 1000000u);
}

}  // namespace
}  // namespace vialtrak::testing
