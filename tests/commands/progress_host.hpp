#pragma once
// A test host that also records the progress reports of long row loops.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/recording_host.hpp"

namespace vialtrak::testing {

class ProgressRecordingHost : public RecordingHost {
 public:
  struct Report {
    std::string task;
    int64_t done, total;
  };
  std::vector<Report> reports;

  void Progress(std::string_view task, int64_t done, int64_t total) override {
    reports.push_back({std::string(task), done, total});
  }
  // The last report of the task, or a report of nothing done.
  Report Last(std::string_view task) const {
    Report last{std::string(task), 0, 0};
    for (const auto& r : reports)
      if (r.task == task) last = r;
    return last;
  }

  // A long list: reading, computing and writing each yielded per row and
  // reported the whole count under "<command>: 读取", "…计算", "…写入".
  void ExpectEveryStepCounted(std::string_view command, int64_t rows) const {
    EXPECT_GE(doEvents, 3 * rows);
    for (const char* step : {"读取", "计算", "写入"}) {
      const Report last = Last(std::string(command) + ": " + step);
      EXPECT_EQ(last.done, rows) << step;
      EXPECT_EQ(last.total, rows) << step;
    }
  }
};

}  // namespace vialtrak::testing
