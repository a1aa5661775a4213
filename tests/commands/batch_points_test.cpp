// The batch XYZ command: computation step, then output step, as the
// dispatcher runs them.
#include <gtest/gtest.h>

#include <optional>

#include "engine/angles.hpp"
#include "progress_host.hpp"
#include "road_sheet.hpp"

namespace vialtrak::testing {
namespace {

constexpr const char* kSheet = "批量XYZ计算";

void RunBatchPoints(RecordingHost& host, commands::BatchPointTable& table) {
  const Alignment alignment = LoadRoad(host);
  commands::ComputeBatchPoints(host, alignment, table);
  commands::WriteBatchPoints(host, table);
}

void RunBatchPoints(RecordingHost& host) {
  commands::BatchPointTable table;
  RunBatchPoints(host, table);
}

struct Setup {
  double x, y;
};

struct BatchRowCase {
  const char* name;
  double station, offset, skew;
  std::optional<double> heightOffset;  // J2
  std::optional<Setup> setup;          // D2, F2
  double d, e, f, g, h;
  std::optional<double> i, j;  // expected only with a setup point
  double startStation = 0;     // B5
};

class BatchPointRow : public ::testing::TestWithParam<BatchRowCase> {};

TEST_P(BatchPointRow, WritesItsResults) {
  const auto& c = GetParam();
  RecordingHost host;
  PutStraightRoad(host, 1000, c.startStation);
  host.Put(kSheet, "A4", c.station);
  host.Put(kSheet, "B4", c.offset);
  host.Put(kSheet, "C4", c.skew);
  if (c.heightOffset) host.Put(kSheet, "J2", *c.heightOffset);
  if (c.setup) {
    host.Put(kSheet, "D2", c.setup->x);
    host.Put(kSheet, "F2", c.setup->y);
  }
  host.Put(kSheet, "I4", "old I");
  host.Put(kSheet, "J4", "old J");

  RunBatchPoints(host);
  EXPECT_EQ(NumberAt(host, kSheet, "D4"), c.d);
  EXPECT_EQ(NumberAt(host, kSheet, "E4"), c.e);
  EXPECT_EQ(NumberAt(host, kSheet, "F4"), c.f);
  EXPECT_EQ(NumberAt(host, kSheet, "G4"), c.g);
  EXPECT_EQ(NumberAt(host, kSheet, "H4"), c.h);
  if (c.setup) {
    EXPECT_EQ(NumberAt(host, kSheet, "I4"), *c.i);
    EXPECT_EQ(NumberAt(host, kSheet, "J4"), *c.j);
  } else {
    EXPECT_EQ(TextAt(host, kSheet, "I4"), "old I");
    EXPECT_EQ(TextAt(host, kSheet, "J4"), "old J");
  }
  EXPECT_TRUE(host.EventsStartingWith("msgbox").empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BatchPointRow,
    ::testing::Values(
        BatchRowCase{"RightOfTheLine", 50, 3.5, 90, {}, {}, 50, 3.5, 0.94, -2, 0, {}, {}},
        BatchRowCase{"FromASetupPoint", 50, 3.5, 90, {}, Setup{50, 0}, 50, 3.5, 0.94, -2, 0, 3.5, 90},
        BatchRowCase{"HeightOffset", 50, 3.5, 90, -0.3, {}, 50, 3.5, 0.64, -2, 0, {}, {}},
        // Ahead on the tangent: the right side's slope still lowers Z.
        BatchRowCase{"SkewZero", 50, 3.5, 0, {}, {}, 53.5, 0, 0.94, -2, 0, {}, {}},
        BatchRowCase{"OnTheCentreLine", 50, 0, 90, {}, {}, 50, 0, 1, -2, 0, {}, {}},
        BatchRowCase{"BeyondTheProfile", 250, 3.5, 90, {}, {}, 250, 3.5, -1, -2, 0, {}, {}},
        // Setup point (D2, -1) when F2 is empty is covered below.
        BatchRowCase{"SetupSouthWest", 50, 3.5, 90, {}, Setup{40, -6.5}, 50, 3.5, 0.94, -2, 0, 14.142, 45},
        BatchRowCase{"BeforeTheStart", 50, 3.5, 90, {}, {}, -1, -1, -1, 0, -1, {}, {}, 100},
        BatchRowCase{"BeforeTheStartWithSetup", 50, 3.5, 90, {}, Setup{50, 0}, -1, -1, -1, 0, -1, -1, -1, 100}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BatchPoints, SetupPointWithEmptyYTakesMinusOne) {
  RecordingHost host;
  PutStraightRoad(host);
  host.Put(kSheet, "D2", 50.0);
  host.Put(kSheet, "A4", 50.0);
  host.Put(kSheet, "B4", 3.5);
  host.Put(kSheet, "C4", 90.0);
  RunBatchPoints(host);
  EXPECT_EQ(NumberAt(host, kSheet, "I4"), 4.5);
  EXPECT_EQ(NumberAt(host, kSheet, "J4"), 90);
}

TEST(BatchPoints, EmptySetupXLeavesIAndJAloneWhateverFHolds) {
  RecordingHost host;
  PutStraightRoad(host);
  host.Put(kSheet, "F2", 10.0);
  host.Put(kSheet, "A4", 50.0);
  RunBatchPoints(host);
  EXPECT_EQ(NumberAt(host, kSheet, "D4"), 50);
  EXPECT_EQ(host.At(kSheet, "I4").kind, host::CellValue::Kind::Empty);
  EXPECT_EQ(host.At(kSheet, "J4").kind, host::CellValue::Kind::Empty);
}

// The distance to a row's point is taken before the azimuth, whose
// computation rounds the setup point to three decimals for every later row.
TEST(BatchPoints, LaterRowsMeasureFromTheRoundedSetupPoint) {
  RecordingHost host;
  PutStraightRoad(host);
  host.Put(kSheet, "D2", 10.0004);
  host.Put(kSheet, "F2", 0.0);
  for (const char* row : {"4", "5"}) {
    host.Put(kSheet, std::string("A") + row, 50.0006);
    host.Put(kSheet, std::string("C") + row, 90.0);
  }
  RunBatchPoints(host);
  EXPECT_EQ(NumberAt(host, kSheet, "I4"), 40.0);    // 40.0002 from the point as typed
  EXPECT_EQ(NumberAt(host, kSheet, "I5"), 40.001);  // 40.0006 from (10.000, 0)
}

struct ListEndCase {
  const char* name;
  std::vector<std::optional<double>> stations;  // A4 down; nullopt leaves the cell empty
  int computedRows;
};

class BatchPointList : public ::testing::TestWithParam<ListEndCase> {};

TEST_P(BatchPointList, EndsAtAnEmptyOrNegativeStation) {
  const auto& c = GetParam();
  RecordingHost host;
  PutStraightRoad(host);
  for (std::size_t i = 0; i < c.stations.size(); ++i) {
    if (c.stations[i]) host.Put(kSheet, "A" + std::to_string(4 + i), *c.stations[i]);
  }
  host.Put(kSheet, "D2", "");  // the empty text of a formula: no setup point
  const auto before = Snapshot(host, kSheet);
  commands::BatchPointTable table;
  RunBatchPoints(host, table);

  EXPECT_EQ(table.rows.size(), static_cast<std::size_t>(c.computedRows));
  for (std::size_t i = 0; i < c.stations.size(); ++i) {
    const std::string d = "D" + std::to_string(4 + i);
    const bool written = static_cast<int>(i) < c.computedRows;
    EXPECT_EQ(host.At(kSheet, d).kind == host::CellValue::Kind::Number, written) << d;
  }
  if (c.computedRows == 0) {
    EXPECT_EQ(Snapshot(host, kSheet), before);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BatchPointList,
    ::testing::Values(ListEndCase{"EmptyCellEndsTheList", {10, 20, 30, std::nullopt, 50}, 3},
                      ListEndCase{"NegativeStationEndsTheList", {10, -1, 30}, 1},
                      ListEndCase{"EmptyA4ChangesNothing", {std::nullopt, 20}, 0},
                      ListEndCase{"StationZeroIsARow", {0, 10}, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BatchPoints, ATextStationStopsTheRunBeforeAnyRowIsWritten) {
  RecordingHost host;
  PutStraightRoad(host);
  host.Put(kSheet, "A4", 50.0);
  commands::BatchPointTable table;
  RunBatchPoints(host, table);
  ASSERT_EQ(NumberAt(host, kSheet, "D4"), 50);

  // The next run fails while reading its list: the rows of the run before
  // are not written again, and this run's row 4 is not written at all.
  host.Put(kSheet, "A4", 60.0);
  host.Put(kSheet, "A5", "K0+100");
  RunBatchPoints(host, table);
  const auto boxes = host.EventsStartingWith("msgbox");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("A5"), std::string::npos) << boxes[0];
  EXPECT_NE(boxes[0].find("K0+100"), std::string::npos) << boxes[0];
  EXPECT_TRUE(table.rows.empty());
  EXPECT_EQ(NumberAt(host, kSheet, "D4"), 50);
  EXPECT_EQ(host.events.back(), "screen: on");
}

TEST(BatchPoints, AFailureWhileComputingWritesTheRowsCompletedBeforeIt) {
  RecordingHost host;
  PutStraightRoad(host, 1000, 100);
  // No cross-slope table: the first row inside the alignment cannot get a slope.
  for (const char* cell : {"L3", "M3", "N3", "L4", "M4", "N4"}) host.Sheet(kCurveSheet).Range(cell).ClearContents();
  host.Put(kSheet, "A4", 50.0);   // before the start: no cross slope needed
  host.Put(kSheet, "A5", 150.0);  // fails
  host.Put(kSheet, "A6", 60.0);
  host.Put(kSheet, "D5", "old");

  commands::BatchPointTable table;
  RunBatchPoints(host, table);
  EXPECT_EQ(host.EventsStartingWith("msgbox").size(), 1u);
  EXPECT_EQ(NumberAt(host, kSheet, "D4"), -1);
  EXPECT_EQ(TextAt(host, kSheet, "D5"), "old");
  EXPECT_EQ(host.At(kSheet, "D6").kind, host::CellValue::Kind::Empty);
}

TEST(BatchPoints, AMissingSheetIsReportedAndNothingIsWritten) {
  RecordingHost host;
  PutStraightRoad(host);
  commands::BatchPointTable table;
  table.rows.resize(3);  // left over from an earlier run
  const Alignment alignment = LoadRoad(host);
  commands::ComputeBatchPoints(host, alignment, table);
  EXPECT_TRUE(table.rows.empty());
  ASSERT_EQ(host.EventsStartingWith("msgbox").size(), 1u);
  EXPECT_NE(host.events[0].find(kSheet), std::string::npos) << host.events[0];
}

// A long list crosses the block boundaries of reading and writing; every row
// must land on its own sheet row, and control passes to the host meanwhile.
TEST(BatchPoints, LongListsKeepEveryRowInPlace) {
  ProgressRecordingHost host;
  PutStraightRoad(host);
  const int rows = 9000;
  auto& sheet = host.Sheet(kSheet);
  for (int i = 0; i < rows; ++i) {
    sheet.Cell('A', 4 + i).SetValue(i * 0.1);
    sheet.Cell('B', 4 + i).SetValue(i % 7 - 3.0);
    sheet.Cell('C', 4 + i).SetValue(90.0);
  }
  host.Put(kSheet, "D2", 0.0);
  host.Put(kSheet, "F2", 0.0);
  host.inputPending = true;
  RunBatchPoints(host);

  EXPECT_GT(host.doEvents, 0);
  for (const char* step : {"读取", "计算", "写入"}) {
    const auto last = host.Last(std::string("批量XYZ计算: ") + step);
    EXPECT_EQ(last.done, rows) << step;
    EXPECT_EQ(last.total, rows) << step;
  }
  for (int i : {0, 255, 256, 767, 768, 4095, 4096, 4097, 8191, 8192, rows - 1}) {
    const double station = RoundHalfAway(i * 0.1, 3);
    EXPECT_EQ(sheet.Cell('D', 4 + i).Number(), station) << i;
    EXPECT_EQ(sheet.Cell('E', 4 + i).Number(), i % 7 - 3.0) << i;
    EXPECT_GT(sheet.Cell('I', 4 + i).Number(), 0) << i;
  }
  EXPECT_EQ(sheet.Cell('D', 4 + rows).IsEmpty(), true);
}

}  // namespace
}  // namespace vialtrak::testing
