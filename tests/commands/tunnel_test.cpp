// The tunnel commands on the sheet "隧道断面计算". Measured points are made
// here from a place in the section: a circle of the design section, an angle
// about its centre and a distance outside the design excavation line, laid
// into a road whose centre line and profile are worked out by hand. A point
// made on the side of a joint that belongs to an arc lies nearest to that
// arc (the contour is convex), so the expected radii are the textbook ones.
//
// The section: a two-lane highway tunnel, arch R1 5.5 about (0, 1.5), walls
// R2 8.0 about (+-2, 0) touching it from inside at (+-4.4, 4.8), H = 1.5.
// The widening: the same left wall and left part of the arch up to the crown
// (0, 7), then R3 7.0 about (0, 0) over 90 degrees to (7, 0), and a right
// wall 8.0 about (-1, 0).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "progress_host.hpp"
#include "road_sheet.hpp"

namespace vialtrak::testing {
namespace {

constexpr const char* kSheet = "隧道断面计算";
constexpr double kH = 1.5;
constexpr double kD1 = 7.0;  // twin arches 14 m apart
constexpr double kD2 = 7.5;

struct SectionCircle {
  double x, y, radius;
};
constexpr SectionCircle kLeftWall{2, 0, 8};
constexpr SectionCircle kArch{0, 1.5, 5.5};
constexpr SectionCircle kRightWall{-2, 0, 8};
constexpr SectionCircle kR3{0, 0, 7};
constexpr SectionCircle kWideRightWall{-1, 0, 8};

using Command = void (*)(host::Host&, const Alignment&);
void Left(host::Host& h, const Alignment& a) { commands::TunnelSection(h, a, commands::TunnelBore::Left); }
void Right(host::Host& h, const Alignment& a) { commands::TunnelSection(h, a, commands::TunnelBore::Right); }
void Twin(host::Host& h, const Alignment& a) { commands::TunnelSection(h, a, commands::TunnelBore::TwinArch); }

void PutTwoLaneSection(RecordingHost& host, double d1 = kD1) {
  const std::pair<const char*, double> cells[] = {{"K3", 5.5}, {"L3", 8.0}, {"M3", d1}, {"N3", kH}, {"L4", 0.0},
                                                  {"L5", 1.5}, {"N4", 2.0}, {"N5", 0.0}, {"O4", -2.0}, {"O5", 0.0}};
  for (const auto& [cell, value] : cells) host.Put(kSheet, cell, value);
}

void PutWidening(RecordingHost& host, double first, double last) {
  const std::pair<const char*, double> cells[] = {
      {"M6", kD2}, {"O6", 7.0}, {"L7", 0.0}, {"L8", 0.0},   {"N7", 2.0},   {"N8", 0.0},  {"O7", -1.0},
      {"O8", 0.0}, {"L9", 0.0}, {"L10", 1.5}, {"N9", first}, {"N10", last}, {"O10", 90.0}};
  for (const auto& [cell, value] : cells) host.Put(kSheet, cell, value);
}

// Rock class, first and last station, lining, deformation allowance.
void PutSupports(RecordingHost& host) {
  host.Put(kSheet, "K13", "IV级");
  host.Put(kSheet, "L13", 0.0);
  host.Put(kSheet, "M13", 40.0);
  host.Put(kSheet, "N13", 0.45);
  host.Put(kSheet, "O13", 0.10);
  host.Put(kSheet, "K14", "III级");  // overlaps the first row from 30 to 40
  host.Put(kSheet, "L14", 30.0);
  host.Put(kSheet, "M14", 60.0);
  host.Put(kSheet, "N14", 0.35);
  host.Put(kSheet, "O14", 0.05);
  host.Put(kSheet, "K15", 5.0);  // a class typed as a number, range typed backwards
  host.Put(kSheet, "L15", 160.0);
  host.Put(kSheet, "M15", 140.0);
  host.Put(kSheet, "N15", 0.30);
  host.Put(kSheet, "O15", 0.05);
}

// Lining plus allowance and the class the support table above gives.
struct Support {
  double extra;
  const char* rockClass;  // nullptr: none; "5": the number 5
};
Support SupportAt(double station) {
  if (station >= 0 && station <= 40) return {0.55, "IV级"};
  if (station >= 30 && station <= 60) return {0.40, "III级"};
  if (station >= 140 && station <= 160) return {0.35, "5"};
  return {0, nullptr};
}

// The straight road of road_sheet.hpp: north from (0, 0); profile 2 % up to
// the vertical curve of radius 1000 from 80 to 120 about (100, 2), then -2 %.
double StraightRoadElevation(double s) {
  if (s <= 80) return 0.02 * s;
  if (s <= 120) return 0.02 * s - (s - 80) * (s - 80) / 2000;
  return 2 - 0.02 * (s - 100);
}

double Round(double value, int decimals) {
  const double scale = std::pow(10.0, decimals);
  return std::round(value * scale) / scale;
}

// A point made in the section of one bore, and what its row must show.
struct Made {
  double station;
  double x, y;             // section coordinates of the bore, x to its right
  double measured, design;  // R(实), R(设)
  Support support;
};

// On `circle` of the section as given, at `degrees` about its centre,
// `outside` metres outside the excavation line; `mirrored` lays it into the
// left bore.
Made OnCircle(double station, SectionCircle circle, double degrees, double outside, bool mirrored = false) {
  const Support support = SupportAt(station);
  const double design = circle.radius + support.extra;
  const double r = design + outside;
  const double a = degrees * std::numbers::pi / 180;
  const double x = circle.x + r * std::cos(a);
  return {station, mirrored ? -x : x, circle.y + r * std::sin(a), r, design, support};
}

// X, Y, Z of a made point on the straight road, the tunnel centre at `centre`.
Point3 OnStraightRoad(const Made& m, double centre) {
  return {m.station, centre + m.x, StraightRoadElevation(m.station) + kH + m.y};
}

void PutPoint(RecordingHost& host, int row, const Point3& p) {
  const std::string r = std::to_string(row);
  host.Put(kSheet, "A" + r, p.X);
  host.Put(kSheet, "B" + r, p.Y);
  host.Put(kSheet, "C" + r, p.Z);
}

void ExpectRow(RecordingHost& host, int row, const Made& m) {
  SCOPED_TRACE("row " + std::to_string(row));
  const std::string r = std::to_string(row);
  EXPECT_NEAR(NumberAt(host, kSheet, "D" + r), Round(m.station, 3), 1e-9);
  EXPECT_NEAR(NumberAt(host, kSheet, "E" + r), Round(m.x, 3), 1e-9);
  EXPECT_NEAR(NumberAt(host, kSheet, "F" + r), Round(m.y, 3), 1e-9);
  EXPECT_NEAR(NumberAt(host, kSheet, "G" + r), Round(m.measured, 3), 1e-9);
  EXPECT_NEAR(NumberAt(host, kSheet, "H" + r), Round(m.design, 3), 1e-9);
  EXPECT_NEAR(NumberAt(host, kSheet, "I" + r), Round((m.measured - m.design) * 100, 1), 1e-9);
  const host::CellValue rockClass = host.At(kSheet, "J" + r);
  if (!m.support.rockClass) {
    EXPECT_EQ(rockClass.kind, host::CellValue::Kind::Empty);
  } else if (std::string(m.support.rockClass) == "5") {
    EXPECT_EQ(rockClass, host::CellValue::Of(5.0));
  } else {
    EXPECT_EQ(rockClass, host::CellValue::Of(std::string(m.support.rockClass)));
  }
}

// The columns D .. J of a row that are not empty, as letters.
std::string FilledResultColumns(RecordingHost& host, int row) {
  std::string filled;
  for (char c = 'D'; c <= 'J'; ++c)
    if (host.At(kSheet, std::string(1, c) + std::to_string(row)).kind != host::CellValue::Kind::Empty) filled += c;
  return filled;
}

// Over and under the line on the arch, on each wall and on both sides of
// both joints (the joints lie at 36.87 and 143.13 degrees about every
// centre), at stations in each support row and outside all of them.
std::vector<Made> NormalSectionPoints(bool mirrored) {
  return {
      OnCircle(10, kArch, 90, 0.123, mirrored),        OnCircle(20, kArch, 120, -0.087, mirrored),
      OnCircle(35, kRightWall, 10, 0.152, mirrored),   OnCircle(50, kRightWall, -5, -0.047, mirrored),
      OnCircle(70, kLeftWall, 170, 0.311, mirrored),   OnCircle(75, kLeftWall, 185, -0.126, mirrored),
      OnCircle(12, kRightWall, 36.5, 0.051, mirrored), OnCircle(14, kArch, 37.3, -0.043, mirrored),
      OnCircle(72, kRightWall, 36.4, -0.061, mirrored), OnCircle(74, kArch, 37.4, 0.072, mirrored),
      OnCircle(16, kLeftWall, 143.5, -0.062, mirrored), OnCircle(18, kArch, 142.7, 0.071, mirrored),
      OnCircle(76, kLeftWall, 143.6, 0.064, mirrored),  OnCircle(78, kArch, 142.6, -0.038, mirrored),
  };
}

class TunnelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PutStraightRoad(host);
    PutTwoLaneSection(host);
    PutSupports(host);
  }
  void Run(Command command) {
    const Alignment alignment = LoadRoad(host);
    command(host, alignment);
  }
  ProgressRecordingHost host;
};

TEST_F(TunnelTest, RightBoreOverAndUnderTheLine) {
  const std::vector<Made> points = NormalSectionPoints(false);
  for (std::size_t i = 0; i < points.size(); ++i) PutPoint(host, 3 + static_cast<int>(i), OnStraightRoad(points[i], kD1));
  Run(Right);
  for (std::size_t i = 0; i < points.size(); ++i) ExpectRow(host, 3 + static_cast<int>(i), points[i]);
  EXPECT_EQ(host.events, (std::vector<std::string>{"screen: off", "screen: on"}));
}

TEST_F(TunnelTest, LeftBoreIsTheMirrorImageAboutMinusD1) {
  const std::vector<Made> points = NormalSectionPoints(true);
  for (std::size_t i = 0; i < points.size(); ++i) PutPoint(host, 3 + static_cast<int>(i), OnStraightRoad(points[i], -kD1));
  Run(Left);
  for (std::size_t i = 0; i < points.size(); ++i) ExpectRow(host, 3 + static_cast<int>(i), points[i]);
}

// Twin arches: a point left of the centre line belongs to the left bore.
TEST_F(TunnelTest, TwinArchTakesTheBoreOnThePointsSide) {
  const std::vector<Made> right = NormalSectionPoints(false);
  const std::vector<Made> left = NormalSectionPoints(true);
  for (std::size_t i = 0; i < right.size(); ++i) {
    PutPoint(host, 3 + 2 * static_cast<int>(i), OnStraightRoad(right[i], kD1));
    PutPoint(host, 4 + 2 * static_cast<int>(i), OnStraightRoad(left[i], -kD1));
  }
  Run(Twin);
  for (std::size_t i = 0; i < right.size(); ++i) {
    ExpectRow(host, 3 + 2 * static_cast<int>(i), right[i]);
    ExpectRow(host, 4 + 2 * static_cast<int>(i), left[i]);
  }
}

TEST_F(TunnelTest, SymmetricSectionOnTheCentreLineGivesTheSameRowsToAllThree) {
  PutTwoLaneSection(host, 0);
  const std::vector<Made> points = NormalSectionPoints(false);
  for (std::size_t i = 0; i < points.size(); ++i) PutPoint(host, 3 + static_cast<int>(i), OnStraightRoad(points[i], 0));
  std::vector<std::vector<std::vector<host::CellValue>>> results;
  for (Command command : {Left, Right, Twin}) {
    Run(command);
    for (std::size_t i = 0; i < points.size(); ++i) ExpectRow(host, 3 + static_cast<int>(i), points[i]);
    results.push_back(Snapshot(host, kSheet));
  }
  EXPECT_EQ(results[0], results[1]);
  EXPECT_EQ(results[1], results[2]);
}

// Inside [140, 160] the widened section with D2 in place of D1; its R3 on
// the right of the right bore and on the left of the left bore.
TEST_F(TunnelTest, WideningUsesItsOwnSectionInsideItsStations) {
  PutWidening(host, 160, 140);  // typed backwards: the range still holds
  for (const bool mirrored : {false, true}) {
    SCOPED_TRACE(mirrored ? "left bore" : "right bore");
    const double normalCentre = mirrored ? -kD1 : kD1;
    const double wideCentre = mirrored ? -kD2 : kD2;
    const std::vector<std::pair<Made, double>> points = {
        {OnCircle(150, kR3, 45, 0.093, mirrored), wideCentre},
        {OnCircle(150, kR3, 80, -0.057, mirrored), wideCentre},
        {OnCircle(140, kWideRightWall, -5, 0.044, mirrored), wideCentre},
        {OnCircle(160, kArch, 120, 0.021, mirrored), wideCentre},
        {OnCircle(155, kLeftWall, 175, -0.019, mirrored), wideCentre},
        // Near the joints of R3: with the left part of the arch at the
        // crown, with the right wall at (7, 0).
        {OnCircle(145, kR3, 89.5, 0.031, mirrored), wideCentre},
        {OnCircle(145, kArch, 90.6, 0.033, mirrored), wideCentre},
        {OnCircle(145, kR3, 0.6, -0.029, mirrored), wideCentre},
        {OnCircle(145, kWideRightWall, -0.6, 0.027, mirrored), wideCentre},
        // Just outside the widening: the normal section.
        {OnCircle(139.9, kRightWall, 10, 0.081, mirrored), normalCentre},
        {OnCircle(160.1, kArch, 60, -0.034, mirrored), normalCentre},
    };
    for (std::size_t i = 0; i < points.size(); ++i)
      PutPoint(host, 3 + static_cast<int>(i), OnStraightRoad(points[i].first, points[i].second));
    Run(mirrored ? Left : Right);
    for (std::size_t i = 0; i < points.size(); ++i) ExpectRow(host, 3 + static_cast<int>(i), points[i].first);
  }
}

// Without a projection, beyond the profile or below the grade a row gets
// less, and whatever an earlier run left in D .. J is cleared, in the rows
// of the points and in those of a longer list of points before, down to the
// first row without results.
TEST_F(TunnelTest, RowsGetWhatTheirPointAllowsAndLoseOldResults) {
  const Made below{30, 1.0, -1.6, 0, 0, {}};
  const Point3 points[] = {
      {-10, 5, 3},                            // before the road's start: no projection
      {250, 8, 3},                            // beyond the profile's last station, 200
      OnStraightRoad(below, kD1),             // 0.1 m below the grade
      OnStraightRoad(OnCircle(20, kArch, 90, 0.1), kD1),
  };
  for (int row = 3; row <= 9; ++row)
    for (char c = 'D'; c <= 'J'; ++c) host.Put(kSheet, std::string(1, c) + std::to_string(row), "旧值");
  host.Put(kSheet, "D9", "");
  host.Put(kSheet, "J8", "");
  host.Put(kSheet, "D11", "备注");
  for (int i = 0; i < 4; ++i) PutPoint(host, 3 + i, points[i]);
  Run(Right);
  EXPECT_EQ(FilledResultColumns(host, 3), "D");
  EXPECT_EQ(NumberAt(host, kSheet, "D3"), -1);
  EXPECT_EQ(FilledResultColumns(host, 4), "DE");
  EXPECT_EQ(NumberAt(host, kSheet, "D4"), 250);
  EXPECT_NEAR(NumberAt(host, kSheet, "E4"), 1, 1e-9);
  EXPECT_EQ(FilledResultColumns(host, 5), "DEF");
  EXPECT_NEAR(NumberAt(host, kSheet, "E5"), 1, 1e-9);
  EXPECT_NEAR(NumberAt(host, kSheet, "F5"), -1.6, 1e-9);
  EXPECT_EQ(FilledResultColumns(host, 6), "DEFGHIJ");
  for (int row = 7; row <= 9; ++row) EXPECT_EQ(FilledResultColumns(host, row), "") << row;
  EXPECT_EQ(TextAt(host, kSheet, "D11"), "备注");  // beyond an empty row: not a result of ours
}

// The support table runs down to the first row without stations: a row
// without a rock class still gives its lining and allowance, and the rows
// below it are read.
TEST_F(TunnelTest, ASupportRowWithoutAClassIsUsedAndTheTableGoesOn) {
  host.Put(kSheet, "K14", "");
  Made classless = OnCircle(50, kArch, 80, 0.093);
  classless.support.rockClass = nullptr;
  const Made below = OnCircle(150, kRightWall, 5, -0.071);
  PutPoint(host, 3, OnStraightRoad(classless, kD1));
  PutPoint(host, 4, OnStraightRoad(below, kD1));
  Run(Right);
  ExpectRow(host, 3, classless);
  ExpectRow(host, 4, below);
}

TEST_F(TunnelTest, CurvedGradedRoadWithAChainBreak) {
  // Straight 100 m north from (0, 0), then an arc of radius 200 to the
  // right; 20 m of stations counted twice at 150; profile 2 % up to the
  // vertical curve of radius 10000 from 200 to 600 about (400, 108).
  RecordingHost road;
  const std::pair<const char*, double> curve[] = {
      {"B3", 0.0},   {"B4", 0.0},     {"B5", 0.0},   {"B6", 0.0},     {"B7", 150.0},  {"B8", 20.0},
      {"B9", 0.5},   {"F3", 100.0},   {"G3", 0.0},   {"H3", 0.0},     {"F4", 300.0},  {"G4", 0.005},
      {"H4", 0.005}, {"I3", 0.0},     {"J3", 100.0}, {"I4", 400.0},   {"J4", 108.0},  {"K4", 10000.0},
      {"I5", 800.0}, {"J5", 100.0},   {"L3", 0.0},   {"M3", -2.0},    {"N3", -2.0},   {"L4", 1000.0},
      {"M4", -2.0},  {"N4", -2.0}};
  for (const auto& [cell, value] : curve) road.Put(kCurveSheet, cell, value);
  PutTwoLaneSection(road);
  PutSupports(road);
  const auto elevation = [](double u) {
    return u <= 200 ? 100 + 0.02 * u : 100 + 0.02 * u - (u - 200) * (u - 200) / 20000;
  };
  // The centre-line point at user station u and offset o: on the straight
  // (u, o); on the arc about (100, 200), swept by phi = (c - 100) / 200 from
  // its start at continuous station c = u + 20.
  const auto measured = [&](const Made& m, double centre) {
    const double o = centre + m.x;
    const double z = elevation(m.station) + kH + m.y;
    if (m.station <= 100) return Point3{m.station, o, z};
    const double phi = (m.station + 20 - 100) / 200;
    return Point3{100 + (200 - o) * std::sin(phi), 200 - (200 - o) * std::cos(phi), z};
  };
  const std::vector<std::pair<Made, double>> points = {
      {OnCircle(60, kArch, 100, 0.142), kD1},
      {OnCircle(250, kRightWall, 20, -0.066), kD1},
      {OnCircle(330, kLeftWall, 160, 0.058, true), -kD1},
      {OnCircle(330, kArch, 70, -0.117, true), -kD1},
  };
  for (std::size_t i = 0; i < points.size(); ++i)
    PutPoint(road, 3 + static_cast<int>(i), measured(points[i].first, points[i].second));
  const Alignment alignment = LoadRoad(road);
  commands::TunnelSection(road, alignment, commands::TunnelBore::TwinArch);
  for (std::size_t i = 0; i < points.size(); ++i) ExpectRow(road, 3 + static_cast<int>(i), points[i].first);
}

// Faults stop the command before it writes: a message, and every cell as it was.
class TunnelRefused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(TunnelRefused, KeepsEveryCell) {
  RecordingHost host;
  PutStraightRoad(host);
  PutTwoLaneSection(host);
  PutSupports(host);
  for (int row = 3; row <= 5; ++row) {
    PutPoint(host, row, OnStraightRoad(OnCircle(10.0 * row, kArch, 90, 0.1), kD1));
    host.Put(kSheet, "D" + std::to_string(row), "旧值");
  }
  GetParam().arrange(host);
  ExpectRefused(
      host, kSheet,
      [&] { commands::TunnelSection(host, LoadRoad(host), commands::TunnelBore::Right); },
      GetParam().inMessage);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TunnelRefused,
    ::testing::Values(
        RefusedCase{"NoPoints", [](RecordingHost& h) { h.Put(kSheet, "A3", ""); }, {"没有实测点"}},
        RefusedCase{"TextInAMeasuredZ", [](RecordingHost& h) { h.Put(kSheet, "C4", "高"); }, {"C4", "高"}},
        RefusedCase{"TextInTheArchCentre", [](RecordingHost& h) { h.Put(kSheet, "L5", "1,5"); }, {"L5", "1,5"}},
        RefusedCase{"TextInASupportRow", [](RecordingHost& h) { h.Put(kSheet, "N14", "厚"); }, {"N14"}},
        RefusedCase{"SupportRowWithOneStation", [](RecordingHost& h) { h.Put(kSheet, "M14", ""); }, {"M14"}},
        RefusedCase{"WideningWithoutItsLastStation",
                    [](RecordingHost& h) {
                      PutWidening(h, 140, 160);
                      h.Put(kSheet, "N10", "");
                    },
                    {"N10", "N9"}},
        RefusedCase{"ZeroArchRadius", [](RecordingHost& h) { h.Put(kSheet, "K3", 0.0); }, {"拱部圆", "K3"}},
        RefusedCase{"WallApartFromTheArch",
                    [](RecordingHost& h) { h.Put(kSheet, "O4", -2.01); },
                    {"拱部圆(K3, L4, L5)", "右边墙圆(L3, O4, O5)", "不内切"}},
        RefusedCase{"GradeAboveTheJoints",
                    [](RecordingHost& h) { h.Put(kSheet, "N3", -5.0); },
                    {"左边墙圆(L3, N4, N5)", "N3"}},
        RefusedCase{"WideningWithATextAngle",
                    [](RecordingHost& h) {
                      PutWidening(h, 140, 160);
                      h.Put(kSheet, "O10", "九十");
                    },
                    {"O10"}},
        RefusedCase{"WideningWhoseR3TurnsOtherwise",
                    [](RecordingHost& h) {
                      PutWidening(h, 140, 160);
                      h.Put(kSheet, "O10", 85.0);
                    },
                    {"加宽段拱部圆R3", "O10", "85.0000", "90.0000"}},
        RefusedCase{"WideningWithAWallApart",
                    [](RecordingHost& h) {
                      PutWidening(h, 140, 160);
                      h.Put(kSheet, "O8", 0.5);
                    },
                    {"加宽段拱部圆R3(O6, L7, L8)", "加宽段右边墙圆(L3, O7, O8)"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TunnelCommand, AMissingSheetIsReported) {
  RecordingHost host;
  PutStraightRoad(host);
  const Alignment alignment = LoadRoad(host);
  commands::TunnelSection(host, alignment, commands::TunnelBore::Left);
  const auto boxes = host.EventsStartingWith("msgbox");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find(kSheet), std::string::npos) << boxes[0];
}

TEST_F(TunnelTest, LongListsKeepEveryRowInPlace) {
  const int rows = 9000;
  std::vector<Made> made;
  for (int i = 0; i < rows; ++i) {
    made.push_back(OnCircle(1 + (i % 190), kArch, 40 + (i % 100), (i % 21 - 10) * 0.01));
    PutPoint(host, 3 + i, OnStraightRoad(made.back(), kD1));
  }
  host.inputPending = true;
  Run(Right);
  host.ExpectEveryStepCounted("隧道断面计算", rows);
  for (int i : {0, 255, 256, 4095, 4096, 4097, 8191, 8192, rows - 1}) ExpectRow(host, 3 + i, made[static_cast<std::size_t>(i)]);
  EXPECT_EQ(FilledResultColumns(host, 3 + rows), "");
}

}  // namespace
}  // namespace vialtrak::testing
