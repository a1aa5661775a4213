// The batch inverse command on the sheet "批量反算".
#include <gtest/gtest.h>

#include <optional>

#include "progress_host.hpp"
#include "road_sheet.hpp"

namespace vialtrak::testing {
namespace {

constexpr const char* kSheet = "批量反算";

// Loads the alignment through LoadRoad, then runs BatchInverse on it, with the same host for both
// calls.
void RunBatchInverse(RecordingHost& host) {
  const Alignment alignment = LoadRoad(host);
  commands::BatchInverse(host, alignment);
}

// One row-3 case: the point's X and optional Y, and the station and offset expected in C3 and D3,
// on a straight road 1000 long starting at station 0.
struct InverseCase {
  const char* name;
  double azimuthDms;   // B6 of the straight road
  double x;            // A3
  std::optional<double> y;  // B3; empty when not given
  double station, offset;   // C3, D3
};

class BatchInverseRow : public ::testing::TestWithParam<InverseCase> {};

TEST_P(BatchInverseRow, WritesStationAndOffset) {
  const auto& c = GetParam();
  RecordingHost host;
  PutStraightRoad(host, 1000, 0, c.azimuthDms);
  host.Put(kSheet, "A3", c.x);
  if (c.y) host.Put(kSheet, "B3", *c.y);
  RunBatchInverse(host);
  // Results are rounded to millimetres, which makes exact comparison possible: 300.12345 and
  // 4.00051 come back as 300.123 and 4.001.
  EXPECT_EQ(NumberAt(host, kSheet, "C3"), c.station);
  EXPECT_EQ(NumberAt(host, kSheet, "D3"), c.offset);
  EXPECT_TRUE(host.EventsStartingWith("msgbox").empty());
  EXPECT_EQ(host.events, (std::vector<std::string>{"screen: off", "screen: on"}));
}

// With azimuth 0 the road runs along X, and positive Y lies to its right. With azimuth 90 the road
// runs along Y, so X = 4 lies 4 to its left and Y = 300 gives station 300. A point before station
// 0 or past 1000 gets -1 in both cells, and an empty B3 counts as 0.
INSTANTIATE_TEST_SUITE_P(Cases, BatchInverseRow,
                         ::testing::Values(InverseCase{"Right", 0, 300, 4, 300, 4},
                                           InverseCase{"Left", 0, 300, -4, 300, -4},
                                           InverseCase{"BeforeTheStart", 0, -10, 0, -1, -1},
                                           InverseCase{"BeyondTheEnd", 0, 1010, 0, -1, -1},
                                           InverseCase{"EmptyYIsZero", 0, 300, {}, 300, 0},
                                           InverseCase{"RoundedToMillimetres", 0, 300.12345, 4.00051, 300.123, 4.001},
                                           InverseCase{"NorthOfARoadHeadingEast", 90, 4, 300, 300, -4}),
                         [](const auto& info) { return std::string(info.param.name); });

// With the chain break, a point 1100 along the line reads as station 1080, 20 less than its
// distance.
TEST(BatchInverse, UndoesTheChainBreak) {
  RecordingHost host;
  PutStraightRoad(host, 2000);
  PutChainBreak(host, 1000, 20);
  host.Put(kSheet, "A3", 1100.0);
  host.Put(kSheet, "B3", 3.0);
  RunBatchInverse(host);
  EXPECT_EQ(NumberAt(host, kSheet, "C3"), 1080);
  EXPECT_EQ(NumberAt(host, kSheet, "D3"), 3);
}

// Row 6 is left empty, so the list stops at row 5, and row 7 is never computed despite its data.
TEST(BatchInverse, TheListEndsAtTheFirstEmptyX) {
  RecordingHost host;
  PutStraightRoad(host);
  for (int row : {3, 4, 5, 7}) {
    host.Put(kSheet, "A" + std::to_string(row), 100.0 * row);
    host.Put(kSheet, "B" + std::to_string(row), 1.0);
  }
  RunBatchInverse(host);
  EXPECT_EQ(NumberAt(host, kSheet, "C5"), 500);
  EXPECT_EQ(host.At(kSheet, "C6").kind, host::CellValue::Kind::Empty);
  EXPECT_EQ(host.At(kSheet, "C7").kind, host::CellValue::Kind::Empty);
}

// Failures and empty lists change no cell, and switch screen updating on again.
struct UnchangedCase {
  const char* name;
  void (*arrange)(RecordingHost&);
  bool message;
};

class BatchInverseUnchanged : public ::testing::TestWithParam<UnchangedCase> {};

// Rows 3 to 6 are prefilled in C and D, so any write, even of a single row, changes the snapshot.
TEST_P(BatchInverseUnchanged, KeepsEveryCell) {
  RecordingHost host;
  PutStraightRoad(host);
  for (int row = 3; row <= 6; ++row) {
    host.Put(kSheet, "A" + std::to_string(row), 100.0 * row);
    host.Put(kSheet, "C" + std::to_string(row), "old C");
    host.Put(kSheet, "D" + std::to_string(row), -7.0);
  }
  GetParam().arrange(host);
  const auto before = Snapshot(host, kSheet);
  RunBatchInverse(host);
  EXPECT_EQ(Snapshot(host, kSheet), before);
  EXPECT_EQ(host.EventsStartingWith("msgbox").size(), GetParam().message ? 1u : 0u);
  EXPECT_EQ(host.events.back(), "screen: on");
}

// Empty text in A3 makes the list empty without a box. Text in B5 or an error value in A6 is
// reported and stops the run before rows 3 and 4 are written.
INSTANTIATE_TEST_SUITE_P(
    Cases, BatchInverseUnchanged,
    ::testing::Values(UnchangedCase{"EmptyFirstRow", [](RecordingHost& h) { h.Put(kSheet, "A3", ""); }, false},
                      UnchangedCase{"TextInB5", [](RecordingHost& h) { h.Put(kSheet, "B5", "北4米"); }, true},
                      UnchangedCase{"ErrorValueInA6",
                                    [](RecordingHost& h) {
                                      h.Sheet(kSheet).Range("A6").SetValue(host::CellValue::ErrorOf("#DIV/0!"));
                                    },
                                    true}),
    [](const auto& info) { return std::string(info.param.name); });

// Without the sheet itself, the run shows one box whose text names the sheet.
TEST(BatchInverse, AMissingSheetIsReported) {
  RecordingHost host;
  PutStraightRoad(host);
  RunBatchInverse(host);
  const auto boxes = host.EventsStartingWith("msgbox");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find(kSheet), std::string::npos) << boxes[0];
  EXPECT_EQ(host.events.back(), "screen: on");
}

TEST(BatchInverse, LongListsKeepEveryRowInPlace) {
  ProgressRecordingHost host;
  PutStraightRoad(host);
  const int rows = 9000;
  auto& sheet = host.Sheet(kSheet);
  for (int i = 0; i < rows; ++i) {
    sheet.Cell('A', 3 + i).SetValue(i * 0.1);
    sheet.Cell('B', 3 + i).SetValue(i % 9 - 4.0);
  }
  // inputPending has the host report waiting input, which is what the yield count below depends
  // on.
  host.inputPending = true;
  RunBatchInverse(host);
  EXPECT_GE(host.doEvents, 3 * rows);  // reading, projecting and writing each yield per row
  for (const char* step : {"读取", "计算", "写入"}) {
    const auto last = host.Last(std::string("批量反算: ") + step);
    EXPECT_EQ(last.done, rows) << step;
    EXPECT_EQ(last.total, rows) << step;
  }
  // Indexes on both sides of 256, 768, 4096 and 8192 check that rows crossing block boundaries
  // land on their own sheet row.
  for (int i : {1, 255, 256, 767, 768, 4095, 4096, 4097, 8191, 8192, rows - 1}) {
    EXPECT_NEAR(sheet.Cell('C', 3 + i).Number(), i * 0.1, 1e-9) << i;
    EXPECT_EQ(sheet.Cell('D', 3 + i).Number(), i % 9 - 4.0) << i;
  }
  EXPECT_TRUE(sheet.Cell('C', 3 + rows).IsEmpty());
}

}  // namespace
}  // namespace vialtrak::testing
