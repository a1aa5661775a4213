// The structure set-out command on the sheet "结构物计算".
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "road_sheet.hpp"

namespace vialtrak::testing {
namespace {

constexpr const char* kSheet = "结构物计算";

struct SetoutInput {
  double station = 100, alpha = 90, beta = 90, d1 = -25, d2 = 25, d3 = 6, d4 = 6;
};

// Besides the inputs, a label goes into E5 and a stale value into B7, so the first test can check
// that the command keeps E5 and leaves B7 empty.
void PutInput(RecordingHost& host, const SetoutInput& in) {
  host.Put(kSheet, "B2", in.station);
  host.Put(kSheet, "D2", in.alpha);
  host.Put(kSheet, "F2", in.beta);
  host.Put(kSheet, "B3", in.d1);
  host.Put(kSheet, "D3", in.d2);
  host.Put(kSheet, "F3", in.d3);
  host.Put(kSheet, "H3", in.d4);
  host.Put(kSheet, "E5", "中间(X/Y)");
  host.Put(kSheet, "B7", "old B7");
}

// The alignment is loaded from the host on each run, so the sheet's inputs are read afresh after
// PutInput is called again on the same host.
void RunSetout(RecordingHost& host) {
  const Alignment alignment = LoadRoad(host);
  commands::StructureSetout(host, alignment);
}

struct Xy {
  double x, y;
};

// The nine points as the sheet holds them, rows 6, 7, 8 and pairs C:D, E:F, G:H.
std::array<Xy, 9> Points(RecordingHost& host) {
  // Points are read row by row, index row * 3 + pair; for example, index 4 is E7:F7, the centre
  // point O on the axis, and 0 and 6 are C and E.
  std::array<Xy, 9> points{};
  const char* pairs[3][2] = {{"C", "D"}, {"E", "F"}, {"G", "H"}};
  for (int row = 0; row < 3; ++row) {
    for (int pair = 0; pair < 3; ++pair) {
      const std::string r = std::to_string(6 + row);
      points[row * 3 + pair] = {NumberAt(host, kSheet, pairs[pair][0] + r), NumberAt(host, kSheet, pairs[pair][1] + r)};
    }
  }
  return points;
}

void ExpectPoints(RecordingHost& host, const std::array<Xy, 9>& expected) {
  const auto actual = Points(host);
  for (int i = 0; i < 9; ++i) {
    // Exact equality holds here only because the expected coordinates are whole numbers.
    EXPECT_EQ(actual[i].x, expected[i].x) << "point " << i;
    EXPECT_EQ(actual[i].y, expected[i].y) << "point " << i;
  }
}

TEST(StructureSetout, SquareCrossingOfAStraightRoad) {
  RecordingHost host;
  PutStraightRoad(host, 200);
  PutInput(host, {});
  RunSetout(host);

  EXPECT_TRUE(host.EventsStartingWith("msgbox").empty());
  EXPECT_EQ(NumberAt(host, kSheet, "A5"), 100);
  //            C G D (ahead)                 A O B (axis)                 E H F (behind)
  ExpectPoints(host, {{{106, -25}, {106, 0}, {106, 25}, {100, -25}, {100, 0}, {100, 25}, {94, -25}, {94, 0}, {94, 25}}});
  EXPECT_EQ(TextAt(host, kSheet, "B6"), "D3=6");
  // B7 held "old B7" before the run and must be empty after it.
  EXPECT_EQ(TextAt(host, kSheet, "B7"), "");
  EXPECT_EQ(TextAt(host, kSheet, "B8"), "D4=6");
  EXPECT_EQ(TextAt(host, kSheet, "C5"), "D1=-25(X/Y)");
  EXPECT_EQ(TextAt(host, kSheet, "E5"), "中间(X/Y)");
  EXPECT_EQ(TextAt(host, kSheet, "G5"), "D2=25(X/Y)");
}

TEST(StructureSetout, SkewedCrossingKeepsPerpendicularDistances) {
  RecordingHost host;
  PutStraightRoad(host, 200);
  SetoutInput in;
  in.alpha = 60;
  in.beta = 120;  // side lines run along the road
  in.d1 = -25.01;
  in.d2 = 24.99;
  in.d3 = 6;
  in.d4 = 4.5;
  PutInput(host, in);
  RunSetout(host);

  // Axis at 60°; side lines at 60 + 120 − 180 = 0°, i.e. along the road, so
  // the side lines lie d3 / sin 60° ahead and d4 / sin 60° behind along X.
  const double c60 = 0.5, s60 = std::sqrt(3.0) / 2;
  // With a 60° axis, ahead = 6 / 0.866 ≈ 6.928 and behind = 4.5 / 0.866 ≈ 5.196, measured along X
  // because the side lines run along the road.
  const double ahead = 6 / s60, behind = 4.5 / s60;
  auto round3 = [](double v) { return std::round(v * 1000) / 1000; };
  // Expected values are rounded to three places like the sheet, for example a = (100 − 12.505,
  // −21.659) = (87.495, −21.659), so c.x ≈ 94.423 and e.x ≈ 82.299.
  const Xy a{round3(100 - 25.01 * c60), round3(-25.01 * s60)}, b{round3(100 + 24.99 * c60), round3(24.99 * s60)};
  const Xy c{round3(100 - 25.01 * c60 + ahead), a.y}, e{round3(100 - 25.01 * c60 - behind), a.y};
  EXPECT_NEAR(Points(host)[3].x, a.x, 1e-12);
  EXPECT_NEAR(Points(host)[5].y, b.y, 1e-12);
  EXPECT_NEAR(Points(host)[0].x, c.x, 1e-12);
  EXPECT_NEAR(Points(host)[6].x, e.x, 1e-12);
  EXPECT_EQ(TextAt(host, kSheet, "C5"), "D1=-25.01(X/Y)");
  EXPECT_EQ(TextAt(host, kSheet, "B8"), "D4=4.5");
}

TEST(StructureSetout, ZeroDistancesMakePointsCoincide) {
  RecordingHost host;
  PutStraightRoad(host, 200);
  SetoutInput in;
  in.d1 = in.d2 = 0;
  PutInput(host, in);
  RunSetout(host);
  // With d1 = d2 = 0, each row's three points collapse onto the axis at X = 106, 100 and 94.
  ExpectPoints(host, {{{106, 0}, {106, 0}, {106, 0}, {100, 0}, {100, 0}, {100, 0}, {94, 0}, {94, 0}, {94, 0}}});

  in = {};
  in.d3 = in.d4 = 0;
  PutInput(host, in);
  RunSetout(host);
  ExpectPoints(host, {{{100, -25}, {100, 0}, {100, 25}, {100, -25}, {100, 0}, {100, 25}, {100, -25}, {100, 0}, {100, 25}}});
}

TEST(StructureSetout, WritesTheContinuousStationAfterTheChainBreak) {
  RecordingHost host;
  PutStraightRoad(host, 200);
  PutChainBreak(host, 50, 20);
  PutInput(host, {});
  RunSetout(host);
  // With the chain break put in at 50 and 20 m, user station 100 is continuous station 120, and on
  // a road heading north from the origin that is also O's X.
  EXPECT_EQ(NumberAt(host, kSheet, "A5"), 120);
  EXPECT_EQ(Points(host)[4].x, 120);
  EXPECT_EQ(Points(host)[4].y, 0);
}

struct FailingSetout {
  const char* name;
  SetoutInput input;
  const char* textInD3;  // when set, D3 holds this text instead of d2
  const char* wordInMessage;
};

class StructureSetoutFails : public ::testing::TestWithParam<FailingSetout> {};

TEST_P(StructureSetoutFails, WithAMessageAndNoChangedCell) {
  const auto& c = GetParam();
  RecordingHost host;
  PutStraightRoad(host, 200);
  PutInput(host, c.input);
  // This is put after PutInput, so the text replaces d2 in D3.
  if (c.textInD3) host.Put(kSheet, "D3", c.textInD3);
  // Results cells get stale values before the snapshot, so an unchanged snapshot proves nothing
  // was written.
  for (const char* cell : {"A5", "C6", "H8", "B6", "B8"}) host.Put(kSheet, cell, "old");
  const auto before = Snapshot(host, kSheet);
  RunSetout(host);

  EXPECT_EQ(Snapshot(host, kSheet), before);
  const auto boxes = host.EventsStartingWith("msgbox");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find(c.wordInMessage), std::string::npos) << boxes[0];
}

SetoutInput WithStation(double station) {
  SetoutInput in;
  in.station = station;
  return in;
}

SetoutInput WithBeta(double beta) {
  SetoutInput in;
  in.beta = beta;
  return in;
}

// BeyondTheEnd is only 0.001 past the 200 m road, so the range check must not round the station.
INSTANTIATE_TEST_SUITE_P(
    Cases, StructureSetoutFails,
    ::testing::Values(FailingSetout{"BeforeTheStart", WithStation(-10), nullptr, "桩号 -10 不在线路范围内"},
                      FailingSetout{"BeyondTheEnd", WithStation(200.001), nullptr, "不在线路范围内"},
                      FailingSetout{"TextDistance", {}, "25米", "D3"},
                      // Side lines parallel to the axis: the divisor sin(β − 180) is 0,
                      // or for 0 and 360 only the rounding error of π.
                      FailingSetout{"Beta180", WithBeta(180), nullptr, "除数为零"},
                      FailingSetout{"Beta0", WithBeta(0), nullptr, "除数为零"},
                      FailingSetout{"Beta360", WithBeta(360), nullptr, "除数为零"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vialtrak::testing
