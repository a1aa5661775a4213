#pragma once
// What the long-running survey commands share: screen updating switched off
// for a bulk write and on again whatever happens, control passed to the host
// while rows are processed, progress for a person watching, and the failures
// the commands word the same way.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "commands/parallel_blocks.hpp"
#include "engine/alignment.hpp"
#include "engine/failure.hpp"
#include "host/host.hpp"
#include "host/outcome.hpp"

namespace vialtrak::commands {

// Items of a computed list per block: small enough that progress and the
// host's messages come often, large enough that threads rarely meet.
constexpr std::size_t kComputeBlock = 4096;

// Switches screen updating off for its lifetime. Restore() switches it on
// and reports a host failure; the destructor does the same silently when a
// failure is already on its way.
class ScreenUpdatingOff {
 public:
  explicit ScreenUpdatingOff(host::Host& host);
  ~ScreenUpdatingOff();
  ScreenUpdatingOff(const ScreenUpdatingOff&) = delete;
  ScreenUpdatingOff& operator=(const ScreenUpdatingOff&) = delete;
  void Restore();

 private:
  host::Host& host_;
  bool restored_ = false;
};

// Counts the rows of one loop: passes control to the host's message loop
// when user input is waiting, and reports progress every few thousand rows.
// `total` 0 means that the number of rows is not known yet (while a list is
// read up to its end).
class RowProgress {
 public:
  RowProgress(host::Host& host, std::string_view task, int64_t total);
  void RowDone();
  // Counts rows up to `done` in all, as many RowDone calls: a loop that
  // runs in blocks on other threads catches up with them here.
  void RowsDone(int64_t done);
  // Reports the final count.
  void Finish();

 private:
  host::Host& host_;
  std::string_view task_;
  int64_t total_;
  int64_t done_ = 0;
};

// Runs `body` with screen updating off. A Failure it throws is refused: its
// description in a message box, and the command has failed.
template <class Body>
Outcome RefusingFailures(host::Host& host, Body&& body) {
  ScreenUpdatingOff screen(host);
  Outcome outcome = Outcome::Completed();
  try {
    body();
  } catch (const Failure& failure) {
    outcome = Refuse(host, failure.what());
  }
  screen.Restore();
  return outcome;
}

// `compute` of every item, in the items' order, counted as the task `task`.
// The items are computed on every core (ForEachBlock): `compute` must only
// read what it shares. The calling thread counts the points finished after
// each block it ran, each as RowDone does (the host's message loop when
// input is pending), and throws the first failing item's failure.
template <class Item, class Compute>
auto ComputeRows(host::Host& host, std::string_view task, const std::vector<Item>& items, Compute compute) {
  std::vector<decltype(compute(items.front()))> results(items.size());
  RowProgress progress(host, task, static_cast<int64_t>(items.size()));
  ForEachBlock(
      items.size(), kComputeBlock,
      [&](std::size_t first, std::size_t last) {
        for (std::size_t i = first; i < last; ++i) results[i] = compute(items[i]);
      },
      [&](std::size_t finished) { progress.RowsDone(static_cast<int64_t>(finished)); });
  progress.Finish();
  return results;
}

// Measured X, Y and Z in the three columns from A, from `firstRow` down to
// the first empty A, read as the task `task`. An empty Z reads as 0, or is
// refused naming its cell when `zRequired`.
std::vector<Point3> ReadMeasuredXyz(host::Host& host, host::Worksheet& sheet, int32_t firstRow,
                                    std::string_view task, bool zRequired);

// The run's own copy of the alignment, indexed for the searches (a copy
// starts without the index). A click dispatched while control is with the
// host may load another alignment; a run keeps the one it started with.
Alignment IndexedCopy(const Alignment& alignment);

// "桩号 X 不在线路范围内", X as the user wrote the station.
Failure StationOutsideAlignment(double station);

// The value itself; an ArithmeticFailure when it is infinite or NaN, so
// that no such value ever reaches a cell.
double Finite(double value);

}  // namespace vialtrak::commands
