// The single-point command on the curve-element sheet.
#include <gtest/gtest.h>

#include <cmath>

#include "road_sheet.hpp"

namespace vialtrak::testing {
namespace {

// Station, offset and skew are typed into A13, A15 and A17; x, y and azimuthDms are what B13, B15
// and B17 must then hold. Skew and azimuth are in degrees-minutes-seconds form.
struct SinglePointCase {
  double station, offset, skewDms;
  double x, y, azimuthDms;
};

class CalcOnePointOnStraight : public ::testing::TestWithParam<SinglePointCase> {};

// The road from PutStraightRoad heads along X from (0, 0), so station s on the centre line is X =
// s, Y = 0. The offset is measured along the skew from the tangent, and the returned point must
// have Z of -1.
TEST_P(CalcOnePointOnStraight, WritesXYAndTangentAzimuth) {
  const auto& c = GetParam();
  RecordingHost host;
  PutStraightRoad(host);
  host.Put(kCurveSheet, "A13", c.station);
  host.Put(kCurveSheet, "A15", c.offset);
  host.Put(kCurveSheet, "A17", c.skewDms);
  Alignment alignment = LoadRoad(host);

  const Point3 p = commands::CalcOnePoint(host, alignment);
  EXPECT_NEAR(NumberAt(host, kCurveSheet, "B13"), c.x, 1e-9);
  EXPECT_NEAR(NumberAt(host, kCurveSheet, "B15"), c.y, 1e-9);
  EXPECT_EQ(NumberAt(host, kCurveSheet, "B17"), c.azimuthDms);
  EXPECT_EQ(p.Z, -1);
}

INSTANTIATE_TEST_SUITE_P(Cases, CalcOnePointOnStraight,
                         ::testing::Values(SinglePointCase{50, 5, 90, 50, 5, 0},     // right of the line
                                           SinglePointCase{50, -5, 90, 50, -5, 0},   // left of it
                                           SinglePointCase{50, 5, 0, 55, 0, 0},      // ahead on the tangent
                                           SinglePointCase{50, 0, 0, 50, 0, 0},      // the centre point
                                           SinglePointCase{50, 5, 45.3, 50 + 5 * std::cos(45.5 * 3.14159265358979 / 180),
                                                           5 * std::sin(45.5 * 3.14159265358979 / 180), 0}));

// B3 and B4 are written again after PutStraightRoad, so the start point is the large coordinate
// pair. At station 1200, the start, the start point and the azimuth 123.4512 must come back
// unchanged.
TEST(CalcOnePoint, AtTheStartStationGivesTheStartPointAndAzimuth) {
  RecordingHost host;
  PutStraightRoad(host, 100, 1200, 123.4512);
  host.Put(kCurveSheet, "B3", 3456789.123);
  host.Put(kCurveSheet, "B4", 512345.678);
  host.Put(kCurveSheet, "A13", 1200.0);
  Alignment alignment = LoadRoad(host);

  commands::CalcOnePoint(host, alignment);
  EXPECT_EQ(NumberAt(host, kCurveSheet, "B13"), 3456789.123);
  EXPECT_EQ(NumberAt(host, kCurveSheet, "B15"), 512345.678);
  EXPECT_NEAR(NumberAt(host, kCurveSheet, "B17"), 123.4512, 1e-9);
}

// A chain break of 20 m at 1000 moves user station 1000 to continuous 1020. On a road along X from
// 0, that gives X = 1020.
TEST(CalcOnePoint, AppliesTheChainBreak) {
  RecordingHost host;
  PutStraightRoad(host, 2000);
  PutChainBreak(host, 1000, 20);
  host.Put(kCurveSheet, "A13", 1000.0);
  Alignment alignment = LoadRoad(host);

  commands::CalcOnePoint(host, alignment);
  EXPECT_NEAR(NumberAt(host, kCurveSheet, "B13"), 1020, 1e-9);
}

// Each of these fails the command before any output cell is written; the
// old contents of B13, B15 and B17 stay.
struct FailingCase {
  const char* name;
  void (*arrange)(RecordingHost&);
  const char* wordInDescription;
};

class CalcOnePointFails : public ::testing::TestWithParam<FailingCase> {};

// The alignment is loaded before arrange spoils the sheet, and the snapshot is taken after it. So
// only the command's own writes could change the sheet.
TEST_P(CalcOnePointFails, WithoutTouchingItsOutputCells) {
  RecordingHost host;
  PutStraightRoad(host);
  host.Put(kCurveSheet, "A13", 50.0);
  host.Put(kCurveSheet, "B13", "old X");
  host.Put(kCurveSheet, "B15", 7.0);
  Alignment alignment = LoadRoad(host);
  GetParam().arrange(host);
  const auto before = Snapshot(host, kCurveSheet);

  try {
    commands::CalcOnePoint(host, alignment);
    FAIL() << "no failure";
  } catch (const Failure& failure) {
    EXPECT_NE(std::string(failure.what()).find(GetParam().wordInDescription), std::string::npos)
        << failure.what();
  }
  EXPECT_EQ(Snapshot(host, kCurveSheet), before);
}

// 1000.5 lies just past the 1000 m road, and -0.001 lies just before its start.
INSTANTIATE_TEST_SUITE_P(
    Cases, CalcOnePointFails,
    ::testing::Values(
        FailingCase{"BeyondTheEnd", [](RecordingHost& h) { h.Put(kCurveSheet, "A13", 1000.5); },
                    "桩号 1000.5 不在线路范围内"},
        FailingCase{"BeforeTheStart", [](RecordingHost& h) { h.Put(kCurveSheet, "A13", -0.001); },
                    "不在线路范围内"},
        FailingCase{"ShiftedPastTheEndByTheChainBreak",
                    [](RecordingHost& h) {
                      // A break of 200 m at 900 maps user station 900 to continuous 1100, past the
                      // 1000 m end.
                      PutChainBreak(h, 900, 200);
                      h.Put(kCurveSheet, "A13", 900.0);
                    },
                    "桩号 900 不在线路范围内"},
        FailingCase{"OffsetIsNotANumber", [](RecordingHost& h) { h.Put(kCurveSheet, "A15", "5米"); }, "A15"},
        // The command loads the sheet again itself; a sheet that no longer
        // loads ends it instead of computing on a half-loaded alignment.
        FailingCase{"SheetNoLongerLoads", [](RecordingHost& h) { h.Put(kCurveSheet, "I5", ""); }, ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vialtrak::testing
