#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "commands/commands.hpp"
#include "commands/quick_sort.hpp"
#include "drawing/dxf_reading.hpp"
#include "engine/angles.hpp"
#include "support/recording_host.hpp"

namespace vialtrak::commands {
namespace {

using host::CellValue;
using testing::DxfEntityLines;
using testing::RecordingHost;

constexpr const char* kElements = "曲线要素表";
constexpr const char* kResults = "成果表";
constexpr const char* kZeroInterval = "msgbox[澄垣线控(砾川弧衡)]: 桩号间距不能为零,不然会出大问题!!!";

// A straight element heading north (azimuth 0) from `start`.
Element StraightNorth(Point3 start, double startStation, double length) {
  Element element;
  element.StartAzimuth = 0;
  element.Length = length;
  element.StartPoint = start;
  element.StartStation = startStation;
  element.EndPoint = {start.X + length, start.Y, 0};
  element.EndStation = startStation + length;
  return element;
}

Alignment StraightRoute(double startStation, double length, Point3 start = {100, 200, 0}) {
  Alignment alignment;
  alignment.Elements.push_back(StraightNorth(start, startStation, length));
  return alignment;
}

class RouteTableTest : public ::testing::Test {
 protected:
  RouteTableTest() {
    host.Sheet(kElements);
    host.Sheet(kResults);
    host.routePath = folder.File("163.dxf");
  }

  void Run(const Alignment& alignment, double interval) {
    host.Put(kElements, "B10", interval);
    AutoCalcZh(host, alignment, lists, dxf);
  }

  // Column `column` of `sheet` from row 3 down to the first empty cell.
  std::vector<double> Column(const char* sheet, char column) {
    std::vector<double> values;
    for (int32_t row = 3;; ++row) {
      const CellValue value = host.Sheet(sheet).Cell(column, row).Value();
      if (value.kind == CellValue::Kind::Empty) return values;
      EXPECT_EQ(value.kind, CellValue::Kind::Number) << sheet << " " << column << row;
      values.push_back(value.number);
    }
  }

  std::vector<double> ResultRow(int32_t row) {
    std::vector<double> values;
    for (char column = 'A'; column <= 'H'; ++column) {
      const CellValue value = host.Sheet(kResults).Cell(column, row).Value();
      EXPECT_EQ(value.kind, CellValue::Kind::Number) << column << row;
      values.push_back(value.number);
    }
    return values;
  }

  std::vector<std::string> Messages() const { return host.EventsStartingWith("msgbox"); }
  std::string SavedMessage() const {
    return "msgbox[澄垣线控(砾川弧衡)]: 文件已经成功保存到 " + host.routePath + " ";
  }

  testing::ScratchFolder folder;
  RecordingHost host;
  RouteLists lists;
  drawing::Fdxf dxf;
};

TEST_F(RouteTableTest, IntervalsThatRoundToZeroStopBeforeAnythingIsWritten) {
  for (double interval : {0.0, 0.4, 0.5, -0.5, 0.49999}) {
    SCOPED_TRACE(interval);
    host.events.clear();
    host.Put(kElements, "D3", "old");
    host.Put(kResults, "A3", "old");
    Run(StraightRoute(0, 100), interval);
    EXPECT_EQ(host.events, std::vector<std::string>{kZeroInterval});
    EXPECT_EQ(host.At(kElements, "D3"), CellValue::Of("old"));
    EXPECT_EQ(host.At(kResults, "A3"), CellValue::Of("old"));
    EXPECT_FALSE(std::filesystem::exists(host.routePath));
  }
  // An empty interval cell reads as 0.
  host.events.clear();
  host.Sheet(kElements).Range("B10").ClearContents();
  AutoCalcZh(host, StraightRoute(0, 100), lists, dxf);
  EXPECT_EQ(host.events, std::vector<std::string>{kZeroInterval});
}

// The station list of a single element from S0 to Se: grid stations at the
// interval, the element's start and the route's end, sorted.
TEST_F(RouteTableTest, StationList) {
  struct Case {
    double s0, length, interval;
    std::vector<double> stations;
  };
  const std::vector<Case> cases = {
      {0, 100, 10, {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100}},
      // m is rounded: a fraction of (Se - S0) / d up to .5 drops the last grid station
      {0, 94, 10, {0, 10, 20, 30, 40, 50, 60, 70, 80, 94}},
      {0, 95, 10, {0, 10, 20, 30, 40, 50, 60, 70, 80, 95}},
      {0, 105, 10, {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 105}},
      // the grid starts at the first multiple of 10 above the start
      {1000, 100, 20, {1000, 1010, 1030, 1050, 1070, 1100}},
      {1003.4, 60, 10, {1003.4, 1010, 1020, 1030, 1040, 1050, 1063.4}},
      // 19.6 becomes 20, a multiple of 10
      {1000, 100, 19.6, {1000, 1010, 1030, 1050, 1070, 1100}},
      // 25 is no multiple of 10: the grid runs from the rounded start
      {1003.4, 100, 25, {1003.4, 1028, 1053, 1078, 1103.4}},
      {1002.5, 100, 25, {1002.5, 1027, 1052, 1077, 1102.5}},  // 1002.5 rounds to even
      // 0.6 is taken as 1; halves of the interval round to even
      {0, 3, 0.6, {0, 1, 2, 3}},
      {0, 6, 2.5, {0, 2, 4, 6}},
      {0, 8, 3.5, {0, 4, 8}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "S0 " << c.s0 << " length " << c.length << " d " << c.interval);
    Run(StraightRoute(c.s0, c.length), c.interval);
    std::vector<double> written = Column(kResults, 'A');
    written.resize(c.stations.size());  // rows of a longer earlier case stay below
    EXPECT_EQ(written, c.stations);
    std::vector<double> stationColumn = Column(kElements, 'D');
    stationColumn.resize(c.stations.size());
    EXPECT_EQ(stationColumn, c.stations);  // the station column holds them unrounded
    EXPECT_EQ(lists.stations, c.stations);
    EXPECT_EQ(Messages().back(), SavedMessage());
  }
}

TEST_F(RouteTableTest, ResultRowsHoldRoundedPointsAndTheAzimuthInDms) {
  Alignment alignment = StraightRoute(0, 20, {1234.56789, 5678.12345, 0});
  alignment.Elements[0].StartAzimuth = 30.5;
  host.Put(kElements, "C3", 3.5);
  host.Put(kElements, "E3", "4");  // a number written as text
  host.Put(kElements, "C4", 2);    // E4 empty: 0
  Run(alignment, 10);

  ASSERT_EQ(Column(kResults, 'A'), (std::vector<double>{0, 10, 20}));
  const double a = 30.5 * kPi / 180;
  const double right = (30.5 + 90) * kPi / 180;
  const auto r3 = [](double v) { return RoundHalfAway(v, 3); };
  const double x0 = 1234.56789, y0 = 5678.12345;
  EXPECT_EQ(ResultRow(3),
            (std::vector<double>{0, r3(x0 - 3.5 * std::cos(right)), r3(y0 - 3.5 * std::sin(right)), r3(x0),
                                 r3(y0), r3(x0 + 4 * std::cos(right)), r3(y0 + 4 * std::sin(right)), 30.3}));
  const double x1 = x0 + 10 * std::cos(a), y1 = y0 + 10 * std::sin(a);
  EXPECT_EQ(ResultRow(4), (std::vector<double>{10, r3(x1 - 2 * std::cos(right)), r3(y1 - 2 * std::sin(right)),
                                               r3(x1), r3(y1), r3(x1), r3(y1), 30.3}));
  // Spot values worked out by hand.
  EXPECT_EQ(ResultRow(3)[1], 1236.344);  // 1234.56789 + 3.5 sin 30.5
  EXPECT_EQ(ResultRow(3)[3], 1234.568);
  EXPECT_EQ(ResultRow(3)[4], 5678.123);
  EXPECT_EQ(lists.leftOffsets, (std::vector<double>{-3.5, -2, -0.0}));
  EXPECT_EQ(lists.rightOffsets, (std::vector<double>{4, 0, 0}));
}

TEST_F(RouteTableTest, EmptyHalfWidthsPutTheEdgesOnTheCentreLine) {
  Run(StraightRoute(0, 100), 10);
  for (int32_t row = 3; row <= 13; ++row) {
    const auto values = ResultRow(row);
    EXPECT_EQ(values[1], values[3]) << row;
    EXPECT_EQ(values[2], values[4]) << row;
    EXPECT_EQ(values[5], values[3]) << row;
    EXPECT_EQ(values[6], values[4]) << row;
  }
}

TEST_F(RouteTableTest, RowsBelowTheTableKeepWhatTheyHeld) {
  for (int32_t row = 3; row <= 20; ++row) {
    host.Sheet(kResults).Cell('A', row).SetValue("old");
    host.Sheet(kResults).Cell('I', row).SetValue("beside");
    host.Sheet(kElements).Cell('D', row).SetValue(-5.0);
  }
  Run(StraightRoute(0, 100), 10);  // 11 rows: 3..13
  EXPECT_EQ(host.At(kResults, "A13"), CellValue::Of(100.0));
  EXPECT_EQ(host.At(kResults, "A14"), CellValue::Of("old"));
  EXPECT_EQ(host.At(kResults, "I3"), CellValue::Of("beside"));
  EXPECT_EQ(host.At(kElements, "D13"), CellValue::Of(100.0));
  EXPECT_EQ(host.At(kElements, "D14"), CellValue::Of(-5.0));
}

TEST_F(RouteTableTest, AStationOnAnElementStartIsListedTwice) {
  Alignment alignment = StraightRoute(0, 50);
  alignment.Elements.push_back(StraightNorth(alignment.Elements[0].EndPoint, 50, 50));
  Run(alignment, 10);
  const std::vector<double> stations = {0, 10, 20, 30, 40, 50, 50, 60, 70, 80, 90, 100};
  EXPECT_EQ(Column(kResults, 'A'), stations);
  EXPECT_EQ(ResultRow(8), ResultRow(9));
  // Each polyline has a vertex per row, the repeated station twice.
  const auto lines = DxfEntityLines(host.routePath);
  std::vector<std::string> centreLine;  // DXF y of the centre line's vertices
  for (std::size_t i = 0; i < lines.size() && lines[i] != "SEQEND"; ++i)
    if (lines[i] == "VERTEX") centreLine.push_back(lines[i + 6]);
  EXPECT_EQ(centreLine, (std::vector<std::string>{" 100 ", " 110 ", " 120 ", " 130 ", " 140 ", " 150 ",
                                                  " 150 ", " 160 ", " 170 ", " 180 ", " 190 ", " 200 "}));
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "VERTEX"), 3 * 12);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "TEXT"), 12);
}

// The whole drawing of a short straight route north from (100, 200): three
// stations, the centre line, both edges, and a tick and label at each.
TEST_F(RouteTableTest, RouteDrawing) {
  host.Put(kElements, "C3", 1.5);
  host.Put(kElements, "E3", 2);
  Run(StraightRoute(0, 20), 10);
  EXPECT_EQ(Messages(), std::vector<std::string>{SavedMessage()});

  std::vector<std::string> expected;
  const auto add = [&](std::initializer_list<const char*> lines) {
    for (const char* line : lines) expected.emplace_back(line);
  };
  const auto polyline = [&](const char* colour) {
    add({" 0 ", "POLYLINE", " 8 ", "0", " 62 ", colour, " 66 ", " 1 ", " 40 ", " 1 ", " 41 ", " 1 "});
  };
  const auto vertex = [&](const char* x, const char* y) {
    add({" 0 ", "VERTEX", " 8 ", "0", " 10 ", x, " 20 ", y});
  };
  const auto seqend = [&] { add({" 0 ", "SEQEND", " 8 ", "0"}); };
  polyline(" 1 ");
  vertex(" 200 ", " 100 "), vertex(" 200 ", " 110 "), vertex(" 200 ", " 120 ");
  seqend();
  polyline(" 3 ");
  vertex(" 198.5 ", " 100 "), vertex(" 200 ", " 110 "), vertex(" 200 ", " 120 ");  // C3 only
  seqend();
  polyline(" 3 ");
  vertex(" 202 ", " 100 "), vertex(" 200 ", " 110 "), vertex(" 200 ", " 120 ");  // E3 only
  seqend();
  const struct {
    const char* y;
    const char* label;
  } stations[] = {{" 100 ", "0"}, {" 110 ", "10"}, {" 120 ", "20"}};
  for (const auto& [y, label] : stations) {
    add({" 0 ", "LINE", " 8 ", "a", " 62 ", " 0 ", " 10 ", " 200 ", " 20 ", y, " 30 ", " 0 ", " 11 ", " 210 ",
         " 21 ", y, " 31 ", " 0 "});
    add({" 0 ", "TEXT", " 8 ", "0", " 62 ", " 0 ", " 10 ", " 200 ", " 20 ", y, " 30 ", " 0 ", " 40 ", " 3 ",
         " 1 ", label, " 50 ", " 360 "});
  }
  const auto lines = DxfEntityLines(host.routePath);
  ASSERT_EQ(lines.size(), expected.size());
  for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i], expected[i]) << "entity line " << i + 1;
}

TEST_F(RouteTableTest, LabelsUseTheGeneralNumberFormat) {
  Run(StraightRoute(0.5, 20.25), 10);  // stations .5, 10, 20.75
  const auto lines = DxfEntityLines(host.routePath);
  std::vector<std::string> labels;
  for (std::size_t i = 0; i + 1 < lines.size(); ++i)
    if (lines[i] == " 1 " && i > 0 && lines[i - 1] == " 3 ") labels.push_back(lines[i + 1]);
  EXPECT_EQ(labels, (std::vector<std::string>{".5", "10", "20.75"}));
}

// A chain break of 1000 m at station 50 skips the rest of the element: its
// end has no user station of its own and is listed as the chain-break
// station, whose row holds -1; the drawing stops before it.
TEST_F(RouteTableTest, StationsOutsideTheAlignment) {
  Alignment alignment = StraightRoute(0, 100);
  alignment.ChainBreakStation = 50;
  alignment.ChainBreakLength = 1000;
  Run(alignment, 10);
  EXPECT_EQ(Column(kResults, 'A'), (std::vector<double>{0, 10, 20, 30, 40, 50}));
  EXPECT_EQ(ResultRow(7)[3], 140);
  EXPECT_EQ(ResultRow(8), (std::vector<double>{50, -1, -1, -1, -1, -1, -1, -1}));
  EXPECT_EQ(lists.continuousStations[5], 1050);
  const auto lines = DxfEntityLines(host.routePath);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "VERTEX"), 3 * 5);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "LINE"), 5);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "TEXT"), 5);
  EXPECT_EQ(Messages(), std::vector<std::string>{SavedMessage()});
}

// Two straights of 100 m heading north from X = 100, continuous stations 0
// to 200, with a chain break: the second element's start and the end are
// listed by their user stations (continuous minus the chain length), the
// grid runs to the user end, and every row's point lies where that user
// station is: X = 100 + u before the break, 100 + u + length after it.
TEST_F(RouteTableTest, AfterAChainBreakKeyPointsAndTheEndAreUserStations) {
  // The grid ends as without a chain break on a road of the user length:
  // 187.5 m with the long chain of 12.5 m, 207.25 m with the short one of
  // -7.25 m. The short chain's break lies at continuous 37.75: user station
  // 40 would name a point past it, which is 47.25 ahead of the break.
  const struct {
    double chain, lastGrid, secondName;
  } cases[] = {{12.5, 180, -1}, {-7.25, 200, 40}};
  for (const auto [chain, lastGrid, secondName] : cases) {
    SCOPED_TRACE(chain);
    Alignment alignment;
    alignment.Elements = {StraightNorth({100, 200, 0}, 0, 100), StraightNorth({200, 200, 0}, 100, 100)};
    alignment.ChainBreakStation = 45;
    alignment.ChainBreakLength = chain;
    Run(alignment, 10);
    std::vector<double> want;
    for (double g = 10; g <= lastGrid; g += 10)
      if (g != secondName) want.push_back(g);
    want.push_back(0);
    want.push_back(100 - chain);
    want.push_back(200 - chain);
    std::sort(want.begin(), want.end());
    EXPECT_EQ(lists.stations, want);
    ASSERT_EQ(Column(kResults, 'A'), want);
    for (std::size_t j = 0; j < want.size(); ++j) {
      const double u = want[j];
      EXPECT_NEAR(ResultRow(static_cast<int32_t>(j) + 3)[3], 100 + u + (u >= 45 ? chain : 0), 1e-9) << u;
    }
    EXPECT_EQ(lists.centrePoints.back().X, 300);  // the end of the road is its last row
  }
}

TEST_F(RouteTableTest, FailuresShowTheirDescriptionUnderTheFailureTitle) {
  struct Case {
    const char* name;
    double start, length, interval;
    const char* message;
  };
  const Case cases[] = {
      {"route shorter than half an interval", 0, 4, 10, "路线长度不足半个桩号间距"},
      {"negative interval", 0, 100, -10, "桩号间距d(B10)不能为负数"},
      {"interval beyond 16 bits", 0, 100, 32767.5, "溢出"},
      {"negative interval beyond 16 bits", 0, 100, -32769, "溢出"},
      {"interval beyond single precision", 0, 100, 1e39, "溢出"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    host.events.clear();
    host.Put(kElements, "D3", "old");
    Run(StraightRoute(c.start, c.length), c.interval);
    const auto messages = Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].rfind("msgbox[出大问题了]: ", 0), 0u) << messages[0];
    EXPECT_NE(messages[0].find(c.message), std::string::npos) << messages[0];
    EXPECT_EQ(host.At(kElements, "D3"), CellValue::Of("old"));
    EXPECT_EQ(host.Sheet(kResults).RowCount(), 0);
    EXPECT_FALSE(std::filesystem::exists(host.routePath));
  }
  // A text in the interval cell.
  host.events.clear();
  host.Put(kElements, "B10", "十米");
  AutoCalcZh(host, StraightRoute(0, 100), lists, dxf);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].rfind("msgbox[出大问题了]: ", 0), 0u) << Messages()[0];
  EXPECT_NE(Messages()[0].find("B10"), std::string::npos) << Messages()[0];
  EXPECT_EQ(host.Sheet(kResults).RowCount(), 0);

  // An interval just inside the 16-bit range is no overflow.
  host.events.clear();
  Run(StraightRoute(0, 100000), 32767.4);
  EXPECT_EQ(Column(kResults, 'A'), (std::vector<double>{0, 32767, 65534, 100000}));
}

TEST_F(RouteTableTest, ATextHalfWidthStopsAfterItsStationIsWritten) {
  host.Put(kElements, "C5", "宽");
  for (int32_t row = 3; row <= 13; ++row) host.Sheet(kElements).Cell('D', row).SetValue("old");
  host.Put(kResults, "A3", "old");
  Run(StraightRoute(0, 100), 10);
  const auto messages = Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].rfind("msgbox[出大问题了]: ", 0), 0u);
  EXPECT_NE(messages[0].find("C5"), std::string::npos) << messages[0];
  EXPECT_EQ(host.At(kElements, "D5"), CellValue::Of(20.0));
  EXPECT_EQ(host.At(kElements, "D6"), CellValue::Of("old"));
  EXPECT_EQ(host.At(kResults, "A3"), CellValue::Of("old"));
  EXPECT_TRUE(host.EventsStartingWith("screen").empty());
  EXPECT_FALSE(std::filesystem::exists(host.routePath));
}

// A curve-element sheet on which some half-widths are formulas of the
// station column, recalculated whenever they are read, as in a host that
// calculates: C of a row is a tenth of its station, E of a row the station
// of the row below.
class FormulaSheet : public host::MemoryWorksheet {
 public:
  using MemoryWorksheet::MemoryWorksheet;
  std::set<int32_t> leftFormulas, rightFormulas;  // rows

  CellValue Get(host::CellAddress cell) const override {
    if (cell.column == 3 && leftFormulas.count(cell.row)) return CellValue::Of(Station(cell.row) / 10);
    if (cell.column == 5 && rightFormulas.count(cell.row)) return CellValue::Of(Station(cell.row + 1));
    return MemoryWorksheet::Get(cell);
  }
  std::vector<host::RangeAddress> FormulaCells(const host::RangeAddress& range) const override {
    std::vector<host::RangeAddress> cells;
    for (const auto& [column, rows] : {std::pair{3, &leftFormulas}, std::pair{5, &rightFormulas}}) {
      if (column < range.first.column || column > range.last.column) continue;
      for (const int32_t row : *rows)
        if (row >= range.first.row && row <= range.last.row) cells.push_back({{row, column}, {row, column}});
    }
    return cells;
  }

 private:
  double Station(int32_t row) const { return MemoryWorksheet::Get({row, 4}).number; }
};

class FormulaHost : public RecordingHost {
 public:
  FormulaSheet elements{kElements};
  host::Worksheet& Worksheets(std::string_view name) override {
    return name == kElements ? elements : RecordingHost::Worksheets(name);
  }
};

// A formula half-width is read once the stations down to its row are
// written, and before those below: it sees its own station and the old
// value of the next one. Plain half-widths are read as they stand.
TEST(RouteTableFormulaTest, FormulaHalfWidthsSeeTheStationsWrittenDownToTheirRow) {
  testing::ScratchFolder folder;
  FormulaHost host;
  host.Sheet(kResults);
  host.routePath = folder.File("163.dxf");
  host.elements.Range("B10").SetValue(10.0);
  for (int32_t row = 3; row <= 13; ++row) {
    host.elements.Cell('C', row).SetValue(2.0);
    host.elements.Cell('D', row).SetValue(1000.0 + row);  // older stations
  }
  host.elements.Cell('E', 9).SetValue(std::string("3.5"));  // a text that reads as a number
  host.elements.leftFormulas = {4, 7};
  host.elements.rightFormulas = {5};
  RouteLists lists;
  drawing::Fdxf dxf;
  AutoCalcZh(host, StraightRoute(0, 100), lists, dxf);
  // Stations 0, 10, ..., 100 in rows 3 to 13; the road heads north from
  // (100, 200), so the left edge lies at Y = 200 - C and the right at 200 + E.
  for (int32_t row = 3; row <= 13; ++row) {
    const double station = 10.0 * (row - 3);
    EXPECT_EQ(host.elements.Cell('D', row).Value(), CellValue::Of(station)) << row;
    const double left = host.elements.leftFormulas.count(row) ? station / 10 : 2;
    const double right = row == 5 ? 1006 : row == 9 ? 3.5 : 0;
    EXPECT_NEAR(host.Sheet(kResults).Cell('C', row).Value().number, 200 - left, 1e-9) << row;
    EXPECT_NEAR(host.Sheet(kResults).Cell('G', row).Value().number, 200 + right, 1e-9) << row;
  }
}

TEST_F(RouteTableTest, ADrawingThatCannotBeCreatedLeavesTheRowsWritten) {
  host.routePath = folder.File("no-such-folder/163.dxf");
  Run(StraightRoute(0, 100), 10);
  EXPECT_EQ(Messages(), std::vector<std::string>{"msgbox[澄垣线控(砾川弧衡)]: " + host.routePath +
                                                 " 文件已经被打开,绘制平面图失败"});
  EXPECT_EQ(Column(kResults, 'A').size(), 11u);
  EXPECT_EQ(host.EventsStartingWith("screen"), (std::vector<std::string>{"screen: off", "screen: on"}));
}

TEST_F(RouteTableTest, AFailedWriteOfTheDrawingIsReportedNotSaved) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  host.routePath = "/dev/full";
  Run(StraightRoute(0, 100), 10);
  const auto messages = Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "msgbox[出大问题了]: 写入图形文件 /dev/full 失败");
  EXPECT_FALSE(dxf.IsOpen());
}

// A result sheet that refuses to be written.
class RefusingSheet : public host::MemoryWorksheet {
 public:
  using MemoryWorksheet::MemoryWorksheet;
  void SetBlock(const host::RangeAddress&, const std::vector<CellValue>&) override {
    throw Failure("工作表被保护,无法写入");
  }
  void Set(host::CellAddress, const CellValue&) override { throw Failure("工作表被保护,无法写入"); }
};

class RefusingResultsHost : public RecordingHost {
 public:
  host::Worksheet& Worksheets(std::string_view name) override {
    if (name == kResults) return refusing;
    return RecordingHost::Worksheets(name);
  }
  RefusingSheet refusing{kResults};
};

TEST(RouteTableScreenTest, ScreenUpdatingComesBackOnWhenARowFails) {
  testing::ScratchFolder folder;
  RefusingResultsHost host;
  host.Sheet(kElements);
  host.routePath = folder.File("163.dxf");
  host.Put(kElements, "B10", 10);
  RouteLists lists;
  drawing::Fdxf dxf;
  AutoCalcZh(host, StraightRoute(0, 100), lists, dxf);
  EXPECT_EQ(host.events, (std::vector<std::string>{"screen: off", "screen: on",
                                                   "msgbox[出大问题了]: 工作表被保护,无法写入"}));
  EXPECT_FALSE(std::filesystem::exists(host.routePath));
}

TEST_F(RouteTableTest, PendingInputIsHandledBetweenRowsAndEntities) {
  host.inputPending = true;
  Run(StraightRoute(0, 100), 10);
  // 11 rows, 3 x 11 vertices, 11 ticks with their labels
  EXPECT_EQ(host.doEvents, 11 + 33 + 11);
  EXPECT_EQ(Column(kResults, 'A').size(), 11u);
  EXPECT_EQ(Messages(), std::vector<std::string>{SavedMessage()});
}

// A click that the host runs while this command passes control: the nested
// run finds the writer busy, and the outer drawing comes out whole.
class NestingHost : public RecordingHost {
 public:
  void DoEvents() override {
    RecordingHost::DoEvents();
    if (nested || doEvents != 20) return;  // inside the drawing loops
    nested = true;
    AutoCalcZh(*this, nestedAlignment, *lists, *dxf);
  }
  bool nested = false;
  Alignment nestedAlignment = StraightRoute(0, 50);
  RouteLists* lists = nullptr;
  drawing::Fdxf* dxf = nullptr;
};

TEST(RouteTableNestingTest, ACommandRunInsideTheDrawingLoopLeavesTheDrawingWhole) {
  testing::ScratchFolder folder;
  NestingHost host;
  RouteLists lists;
  drawing::Fdxf dxf;
  host.lists = &lists;
  host.dxf = &dxf;
  host.Sheet(kElements);
  host.Sheet(kResults);
  host.routePath = folder.File("163.dxf");
  host.Put(kElements, "B10", 10);
  host.inputPending = true;
  AutoCalcZh(host, StraightRoute(0, 100), lists, dxf);
  EXPECT_EQ(host.EventsStartingWith("msgbox"),
            (std::vector<std::string>{
                "msgbox[澄垣线控(砾川弧衡)]: " + host.routePath + " 文件已经被打开,绘制平面图失败",
                "msgbox[澄垣线控(砾川弧衡)]: 文件已经成功保存到 " + host.routePath + " "}));
  const auto lines = DxfEntityLines(host.routePath);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "VERTEX"), 3 * 11);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "TEXT"), 11);
  EXPECT_EQ(lines[lines.size() - 3], "100");  // the last label
}

TEST(QuickSortTest, SortsAscendingAndKeepsEqualValues) {
  const std::vector<std::vector<double>> lists = {
      {},
      {5},
      {2, 1},
      {3, 1, 2, 1, 3, 0.5, -4, 1e9, 3},
      {1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
      {10, 9, 8, 7, 6, 5, 4, 3, 2, 1},
      {7, 7, 7, 7, 7},
  };
  for (auto list : lists) {
    auto expected = list;
    std::sort(expected.begin(), expected.end());
    QuickSort(list, 0, static_cast<int64_t>(list.size()) - 1);
    EXPECT_EQ(list, expected);
  }
  // Only the given index range is sorted.
  std::vector<double> part = {9, 3, 2, 1, 0};
  QuickSort(part, 1, 3);
  EXPECT_EQ(part, (std::vector<double>{9, 1, 2, 3, 0}));
  // A long list in a pattern that gives a naive pivot its worst case.
  std::vector<double> organ;
  for (int i = 0; i < 100000; ++i) organ.push_back(i % 2 == 0 ? i : 100000 - i);
  auto expected = organ;
  std::sort(expected.begin(), expected.end());
  QuickSort(organ, 0, static_cast<int64_t>(organ.size()) - 1);
  EXPECT_EQ(organ, expected);
}

}  // namespace
}  // namespace vialtrak::commands
