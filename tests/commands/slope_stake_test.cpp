// The slope-staking command on the sheet "边坡放样". The road runs north from
// (0, 0), so a measured point (X, Y) lies at station X and offset Y; its
// profile and cross slope are worked out by hand, and the slope line of each
// template is drawn as a chain of vertices (support/slope_chain.hpp).
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "progress_host.hpp"
#include "road_sheet.hpp"
#include "support/slope_chain.hpp"

namespace vialtrak::testing {
namespace {

constexpr const char* kSheet = "边坡放样";

// The straight road of road_sheet.hpp: 2 % up to the vertical curve of
// radius 1000 from 80 to 120 about (100, 2), then -2 % to the profile's end
// at 200; -2 % cross slope on both sides beyond the 0.5 m median.
double CentreElevation(double s) {
  if (s <= 80) return 0.02 * s;
  if (s <= 120) return 0.02 * s - (s - 80) * (s - 80) / 2000;
  return 2 - 0.02 * (s - 100);
}
double Surface(double s, double o) { return CentreElevation(s) - 0.02 * std::max(std::fabs(o) - 0.5, 0.0); }

// One template row as typed, and the same as the chain sees it.
struct Template {
  double first, last;
  const char* side;  // "" both
  double b, rise;
  ChainSlope fill, cut;
  double ditchWidth, ditchDepth, ditchRatio;
};

// 0-90 both sides: a highway section with staged fill and cut and a ditch
// whose side ratio is left empty (1) and the cut's upper ratio left empty.
// 100-200: a one-stage fill and a cut without ditch on the left, stages and
// berms on the right, whose ditch has a width and depth 0: none. 200-300, both sides: beyond the profile.
const Template kTemplates[] = {
    {0, 90, "", 5.25, -0.3, {1.5, 1.75, 8, 2}, {0.75, 0.75, 10, 1.5}, 0.4, 0.6, 1},
    {200, 100, "左", 6, 0, {1.5, 1.5, 0, 0}, {1, 1, 0, 0}, 0, 0, 1},
    {100, 200, "右", 6, 0.05, {2, 2, 0, 0}, {1, 1.25, 5, 2}, 0, 0, 1},
    {200, 300, "", 5, 0, {1.5, 1.5, 0, 0}, {1, 1, 0, 0}, 0, 0, 1},
};

void PutTemplates(RecordingHost& host) {
  for (int i = 0; i < 4; ++i) {
    const Template& t = kTemplates[i];
    const std::string r = std::to_string(4 + i);
    const auto put = [&](const char* column, double value) { host.Put(kSheet, column + r, value); };
    put("N", t.first);
    put("O", t.last);
    if (*t.side) host.Put(kSheet, "P" + r, t.side);
    put("Q", t.b);
    if (t.rise != 0) put("R", t.rise);
    put("S", t.fill.m1);
    if (t.fill.t > 0) {
      put("T", t.fill.t);
      put("U", t.fill.berm);
      put("V", t.fill.m2);
    }
    put("W", t.cut.m1);
    if (t.cut.t > 0) {
      put("X", t.cut.t);
      put("Y", t.cut.berm);
      if (t.cut.m2 != t.cut.m1) put("Z", t.cut.m2);
    }
    if (t.ditchDepth > 0) {
      put("AA", t.ditchWidth);
      put("AB", t.ditchDepth);
    }
  }
  host.Put(kSheet, "AB6", 0.0);  // 0: no ditch, whatever the width
  host.Put(kSheet, "AA6", 0.8);
}

const Template* TemplateFor(double s, double o) {
  for (const Template& t : kTemplates) {
    const bool side = !*t.side || std::string(t.side) == (o > 0 ? "右" : "左");
    if (side && std::min(t.first, t.last) <= s && s <= std::max(t.first, t.last)) return &t;
  }
  return nullptr;
}

// What a row must show, worked out from the chain.
struct Expected {
  std::string kind;
  double design = 0, height = 0, move = 0;
  std::optional<double> catchOffset;
};

Expected Work(double s, double o, double z) {
  const Template& t = *TemplateFor(s, o);
  Expected e;
  if (std::fabs(o) <= t.b) {
    e.kind = "路基";
    e.design = Surface(s, o) + t.rise;
    e.height = z - e.design;
    e.move = t.b - std::fabs(o);
    return e;
  }
  const double edge = Surface(s, t.b) + t.rise;
  const bool fill = z < edge;
  const std::vector<ChainVertex> chain =
      fill ? FillChain(t.fill) : CutChain(t.cut, t.ditchWidth, t.ditchDepth, t.ditchRatio);
  const double ditch = fill || t.ditchDepth == 0 ? 0 : 2 * t.ditchRatio * t.ditchDepth + t.ditchWidth;
  const double reach = t.b + FirstCrossing(chain, z - edge, ditch);
  e.kind = fill ? "填方" : "挖方";
  e.design = edge + HeightOnChain(chain, std::fabs(o) - t.b);
  e.height = z - e.design;
  e.move = reach - std::fabs(o);
  e.catchOffset = o > 0 ? reach : -reach;
  return e;
}

double Round(double value) { return std::round(value * 1000) / 1000; }

void PutPoint(RecordingHost& host, int row, double x, double y, double z) {
  const std::string r = std::to_string(row);
  host.Put(kSheet, "A" + r, x);
  host.Put(kSheet, "B" + r, y);
  host.Put(kSheet, "C" + r, z);
}

// The columns D .. L of a row that are not empty, as letters.
std::string Filled(RecordingHost& host, int row) {
  std::string filled;
  for (char c = 'D'; c <= 'L'; ++c)
    if (host.At(kSheet, std::string(1, c) + std::to_string(row)).kind != host::CellValue::Kind::Empty) filled += c;
  return filled;
}

void ExpectRow(RecordingHost& host, int row, double s, double o, double z) {
  SCOPED_TRACE("row " + std::to_string(row));
  const Expected e = Work(s, o, z);
  const std::string r = std::to_string(row);
  EXPECT_NEAR(NumberAt(host, kSheet, "D" + r), Round(s), 1e-9);
  EXPECT_NEAR(NumberAt(host, kSheet, "E" + r), Round(o), 1e-9);
  EXPECT_EQ(TextAt(host, kSheet, "F" + r), e.kind);
  EXPECT_NEAR(NumberAt(host, kSheet, "G" + r), Round(e.design), 1e-9);
  EXPECT_NEAR(NumberAt(host, kSheet, "H" + r), Round(e.height), 1e-9);
  EXPECT_NEAR(NumberAt(host, kSheet, "I" + r), Round(e.move), 1e-9);
  if (!e.catchOffset) {
    EXPECT_EQ(Filled(host, row), "DEFGHI");
    return;
  }
  EXPECT_NEAR(NumberAt(host, kSheet, "J" + r), Round(*e.catchOffset), 1e-9);
  EXPECT_NEAR(NumberAt(host, kSheet, "K" + r), Round(s), 1e-9);  // on the normal of a road heading north
  EXPECT_NEAR(NumberAt(host, kSheet, "L" + r), Round(*e.catchOffset), 1e-9);
}

class SlopeStakeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PutStraightRoad(host);
    PutTemplates(host);
  }
  void Run() {
    const Alignment alignment = LoadRoad(host);
    commands::SlopeStake(host, alignment);
  }
  ProgressRecordingHost host;
};

// A point given by station, offset and its height above (+) or below (-)
// the roadbed edge of its template.
struct Place {
  const char* what;
  double s, o, aboveEdge;
};

double EdgeOf(double s, double o) {
  const Template& t = *TemplateFor(s, o);
  return Surface(s, t.b) + t.rise;
}

TEST_F(SlopeStakeTest, FillAndCutOnBothSidesInEveryTemplate) {
  const Place places[] = {
      {"fill, first stage, right", 30, 12, -5},
      {"fill, second stage past a berm, left", 40, -30.5, -11},
      {"fill, third stage, right, the point beyond the toe", 20, 45, -19.3},
      {"fill level with the first berm", 25, -17, -8},
      {"cut inside the ditch, right", 60, 6.1, 2},
      {"cut on the first stage behind the ditch, left", 70, -9, 4},
      {"cut past a berm, the empty upper ratio repeating the first", 85, 30, 13},
      {"cut a hair above the edge: the ditch's far top", 10, -8, 1e-6},
      {"one-stage fill, left", 150, -15, -3.2},
      {"one-stage cut without ditch, left", 170, -7.5, 2.4},
      {"cut of stages and berms, no ditch for its width alone, right", 150, 14, 7},
      {"fill of the right side's own ratio", 110, 9, -1.5},
  };
  int row = 4;
  for (const Place& p : places) PutPoint(host, row++, p.s, p.o, EdgeOf(p.s, p.o) + p.aboveEdge);
  Run();
  row = 4;
  for (const Place& p : places) {
    SCOPED_TRACE(p.what);
    ExpectRow(host, row++, p.s, p.o, EdgeOf(p.s, p.o) + p.aboveEdge);
  }
  EXPECT_EQ(host.events, (std::vector<std::string>{"screen: off", "screen: on"}));
}

TEST_F(SlopeStakeTest, InsideTheRoadbedTheDistanceToTheEdge) {
  PutPoint(host, 4, 120, 3, 1.9);
  PutPoint(host, 5, 50, -5.25, 0.7);  // on the edge itself
  PutPoint(host, 6, 60, 0, 1.1);      // on the centre line
  Run();
  ExpectRow(host, 4, 120, 3, 1.9);
  ExpectRow(host, 5, 50, -5.25, 0.7);
  ExpectRow(host, 6, 60, 0, 1.1);
  EXPECT_NEAR(NumberAt(host, kSheet, "I5"), 0, 1e-12);
}

// A point staked on the catch point: no move, on the design line.
TEST_F(SlopeStakeTest, APointOnTheCatchPointMovesZero) {
  const double s = 50;
  const double edge = EdgeOf(s, 1);
  const double toe = 5.25 + 1.5 * 8 + 2 + 1.75 * 3;  // 11 m below the edge: past one berm
  const double top = 5.25 + 1.6 + 0.75 * 6;           // 6 m above, behind the ditch
  PutPoint(host, 4, s, toe, edge - 11);
  PutPoint(host, 5, s, -top, edge + 6);
  Run();
  for (int row : {4, 5}) {
    const std::string r = std::to_string(row);
    EXPECT_EQ(NumberAt(host, kSheet, "I" + r), 0) << row;
    EXPECT_FALSE(std::signbit(NumberAt(host, kSheet, "I" + r))) << row;
    EXPECT_EQ(NumberAt(host, kSheet, "H" + r), 0) << row;
  }
  EXPECT_NEAR(NumberAt(host, kSheet, "J4"), Round(toe), 1e-9);
  EXPECT_NEAR(NumberAt(host, kSheet, "J5"), Round(-top), 1e-9);
  EXPECT_EQ(TextAt(host, kSheet, "F4"), "填方");
  EXPECT_EQ(TextAt(host, kSheet, "F5"), "挖方");
}

// Without projection, template or elevation a row gets less, and whatever an
// earlier run left in D .. L is cleared.
TEST_F(SlopeStakeTest, RowsGetWhatTheirPointAllowsAndLoseOldResults) {
  for (int row = 4; row <= 8; ++row)
    for (char c = 'D'; c <= 'L'; ++c) host.Put(kSheet, std::string(1, c) + std::to_string(row), "旧值");
  PutPoint(host, 4, -10, 5, 3);   // before the road's start
  PutPoint(host, 5, 95, -8, 3);   // between the templates 0-90 and 100-200
  PutPoint(host, 6, 250, 12, 3);  // a template, but beyond the profile
  PutPoint(host, 7, 30, 12, 0);
  Run();
  EXPECT_EQ(Filled(host, 4), "D");
  EXPECT_EQ(NumberAt(host, kSheet, "D4"), -1);
  EXPECT_EQ(Filled(host, 5), "DEF");
  EXPECT_EQ(NumberAt(host, kSheet, "D5"), 95);
  EXPECT_NEAR(NumberAt(host, kSheet, "E5"), -8, 1e-9);
  EXPECT_EQ(TextAt(host, kSheet, "F5"), "无断面模板");
  EXPECT_EQ(Filled(host, 6), "DEF");
  EXPECT_EQ(TextAt(host, kSheet, "F6"), "无设计高程");
  EXPECT_EQ(Filled(host, 7), "DEFGHIJKL");
  EXPECT_EQ(TextAt(host, kSheet, "D8"), "旧值");  // below the list: not touched
}

// On a curve with a chain break: the catch point lies on the normal at the
// point's station, so it is the point moved along the radius.
TEST(SlopeStakeOnACurve, CatchPointOnTheRadiusThroughThePoint) {
  RecordingHost road;
  // Straight 100 m north from (0, 0), then an arc of radius 200 to the
  // right; 20 m of stations counted twice at 150; flat at 100 m, level
  // cross slopes.
  const std::pair<const char*, double> curve[] = {
      {"B3", 0.0},   {"B4", 0.0},   {"B5", 0.0},   {"B6", 0.0},   {"B7", 150.0}, {"B8", 20.0},  {"F3", 100.0},
      {"G3", 0.0},   {"H3", 0.0},   {"F4", 300.0}, {"G4", 0.005}, {"H4", 0.005}, {"I3", 0.0},   {"J3", 100.0},
      {"I4", 400.0}, {"J4", 100.0}, {"K4", 1e4},   {"I5", 800.0}, {"J5", 100.0}, {"L3", 0.0},   {"M3", 0.0},
      {"N3", 0.0},   {"L4", 1000.0}, {"M4", 0.0}, {"N4", 0.0}};
  for (const auto& [cell, value] : curve) road.Put(kCurveSheet, cell, value);
  const std::pair<const char*, double> section[] = {{"N4", 0.0}, {"O4", 400.0}, {"Q4", 4.0}, {"S4", 1.5}, {"W4", 1.0}};
  for (const auto& [cell, value] : section) road.Put(kSheet, cell, value);
  // User station 250 is continuous 270, 170 m along the arc about (100, 200).
  const double phi = 170.0 / 200;
  const auto onRadius = [&](double offset) {
    return Point3{100 + (200 - offset) * std::sin(phi), 200 - (200 - offset) * std::cos(phi), 0};
  };
  const Point3 outside = onRadius(-20);  // left, outside the curve: fill 3 m deep reaches 4 + 4.5
  const Point3 inside = onRadius(15);    // right, inside: cut 2 m high reaches 4 + 2
  PutPoint(road, 4, outside.X, outside.Y, 97);
  PutPoint(road, 5, inside.X, inside.Y, 102);
  const Alignment alignment = LoadRoad(road);
  commands::SlopeStake(road, alignment);
  const Point3 toe = onRadius(-8.5);
  const Point3 top = onRadius(6);
  EXPECT_NEAR(NumberAt(road, kSheet, "D4"), 250, 1e-9);
  EXPECT_NEAR(NumberAt(road, kSheet, "I4"), -11.5, 1e-9);
  EXPECT_NEAR(NumberAt(road, kSheet, "J4"), -8.5, 1e-9);
  EXPECT_NEAR(NumberAt(road, kSheet, "K4"), Round(toe.X), 1e-9);
  EXPECT_NEAR(NumberAt(road, kSheet, "L4"), Round(toe.Y), 1e-9);
  EXPECT_NEAR(NumberAt(road, kSheet, "I5"), -9, 1e-9);
  EXPECT_NEAR(NumberAt(road, kSheet, "J5"), 6, 1e-9);
  EXPECT_NEAR(NumberAt(road, kSheet, "K5"), Round(top.X), 1e-9);
  EXPECT_NEAR(NumberAt(road, kSheet, "L5"), Round(top.Y), 1e-9);
}

// Faults stop the command before it writes: a message naming the cell, and
// every cell as it was.
class SlopeStakeRefused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(SlopeStakeRefused, KeepsEveryCell) {
  RecordingHost host;
  PutStraightRoad(host);
  PutTemplates(host);
  for (int row = 4; row <= 6; ++row) {
    PutPoint(host, row, 10.0 * row, 12, -3);
    host.Put(kSheet, "D" + std::to_string(row), "旧值");
  }
  GetParam().arrange(host);
  ExpectRefused(host, kSheet, [&] { commands::SlopeStake(host, LoadRoad(host)); }, GetParam().inMessage);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SlopeStakeRefused,
    ::testing::Values(
        RefusedCase{"NoPoints", [](RecordingHost& h) { h.Put(kSheet, "A4", ""); }, {"没有实测点"}},
        RefusedCase{"TextInAMeasuredZ", [](RecordingHost& h) { h.Put(kSheet, "C5", "高"); }, {"C5", "高"}},
        RefusedCase{"AMeasuredPointWithoutZ", [](RecordingHost& h) { h.Put(kSheet, "C6", ""); }, {"边坡放样!C6"}},
        RefusedCase{"TextForARatio", [](RecordingHost& h) { h.Put(kSheet, "S5", "1:1.5"); }, {"S5", "1:1.5"}},
        RefusedCase{"TextForAStageHeight", [](RecordingHost& h) { h.Put(kSheet, "X4", "十米"); }, {"X4", "十米"}},
        RefusedCase{"NegativeRatio", [](RecordingHost& h) { h.Put(kSheet, "V4", -1.75); }, {"边坡放样!V4", "填方下级坡比"}},
        RefusedCase{"ZeroCutRatio", [](RecordingHost& h) { h.Put(kSheet, "W6", 0.0); }, {"边坡放样!W6", "挖方坡比"}},
        RefusedCase{"NegativeStageHeight", [](RecordingHost& h) { h.Put(kSheet, "T4", -8.0); }, {"边坡放样!T4"}},
        RefusedCase{"NegativeDitchDepth", [](RecordingHost& h) { h.Put(kSheet, "AB4", -0.6); }, {"边坡放样!AB4"}},
        RefusedCase{"NegativeHalfWidth", [](RecordingHost& h) { h.Put(kSheet, "Q7", -5.0); }, {"边坡放样!Q7"}},
        RefusedCase{"MissingFillRatio", [](RecordingHost& h) { h.Put(kSheet, "S6", ""); }, {"边坡放样!S6", "填方坡比"}},
        RefusedCase{"MissingEndStation", [](RecordingHost& h) { h.Put(kSheet, "O5", ""); }, {"边坡放样!O5"}},
        RefusedCase{"UnknownSide", [](RecordingHost& h) { h.Put(kSheet, "P5", "中"); }, {"边坡放样!P5", "中"}},
        RefusedCase{"OverlapOfASideWithBothSides",
                    [](RecordingHost& h) { h.Put(kSheet, "O4", 120.0); },
                    {"第4行(边坡放样!N4:O4)", "第5行(边坡放样!N5:O5)", "左侧重叠"}},
        RefusedCase{"OverlapOfTwoRowsOfOneSide",
                    [](RecordingHost& h) {
                      for (const auto& [cell, value] : {std::pair{"N8", 150.0}, {"O8", 160.0}, {"Q8", 5.0},
                                                        {"S8", 1.5}, {"W8", 1.0}})
                        h.Put(kSheet, cell, value);
                      h.Put(kSheet, "P8", "左");
                    },
                    {"第5行(边坡放样!N5:O5)", "第8行(边坡放样!N8:O8)", "左侧重叠"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SlopeStakeCommand, AMissingSheetIsReported) {
  RecordingHost host;
  PutStraightRoad(host);
  const Alignment alignment = LoadRoad(host);
  commands::SlopeStake(host, alignment);
  const auto boxes = host.EventsStartingWith("msgbox");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find(kSheet), std::string::npos) << boxes[0];
}

TEST_F(SlopeStakeTest, LongListsKeepEveryRowInPlace) {
  const int rows = 9000;
  std::vector<Place> places;
  for (int i = 0; i < rows; ++i) {
    const double s = 1 + (i % 89);
    const double o = (i % 2 ? 1 : -1) * (6 + (i % 37) * 0.5);
    places.push_back({"", s, o, (i % 23 - 11) * 0.7});
    PutPoint(host, 4 + i, s, o, EdgeOf(s, o) + places.back().aboveEdge);
  }
  host.inputPending = true;
  Run();
  host.ExpectEveryStepCounted("边坡放样", rows);
  for (int i : {0, 255, 256, 4095, 4096, 4097, 8191, 8192, rows - 1}) {
    const Place& p = places[static_cast<std::size_t>(i)];
    ExpectRow(host, 4 + i, p.s, p.o, EdgeOf(p.s, p.o) + p.aboveEdge);
  }
  EXPECT_EQ(Filled(host, 4 + rows), "");
}

}  // namespace
}  // namespace vialtrak::testing
