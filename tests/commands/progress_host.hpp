#pragma once
// A test host that also records the progress reports of long row loops.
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
};

}  // namespace vialtrak::testing
