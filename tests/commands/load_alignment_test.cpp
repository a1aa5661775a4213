// The loader seen from the add-in: cells reach the engine through the host.
#include <gtest/gtest.h>

#include "road_sheet.hpp"

namespace vialtrak::testing {
namespace {

TEST(LoadAlignment, TakesEveryTableAndScalarFromItsCells) {
  RecordingHost host;
  PutStraightRoad(host, 100, 500, 90.3);
  host.Put(kCurveSheet, "B3", 1000.0);
  host.Put(kCurveSheet, "B4", 2000.0);
  PutChainBreak(host, 550, 20);
  host.Put(kCurveSheet, "F4", 50.0);
  host.Put(kCurveSheet, "G4", 0.0);
  host.Put(kCurveSheet, "H4", 0.01);

  const Alignment a = LoadRoad(host);
  ASSERT_EQ(a.Elements.size(), 2u);
  EXPECT_DOUBLE_EQ(a.Elements[0].StartAzimuth, 90.5);
  EXPECT_DOUBLE_EQ(a.Elements[0].StartPoint.X, 1000);
  EXPECT_DOUBLE_EQ(a.Elements[0].StartPoint.Y, 2000);
  EXPECT_DOUBLE_EQ(a.Elements[1].StartStation, 600);
  EXPECT_DOUBLE_EQ(a.Elements[1].EndCurvature, 0.01);
  EXPECT_DOUBLE_EQ(a.Elements[1].StartPoint.Y, a.Elements[0].EndPoint.Y);
  ASSERT_EQ(a.VerticalCurves.size(), 1u);
  EXPECT_DOUBLE_EQ(a.VerticalCurves[0].Radius, 1000);
  ASSERT_EQ(a.CrossSlopes.size(), 2u);
  EXPECT_DOUBLE_EQ(a.CrossSlopes[1].Station, 1000);
  EXPECT_DOUBLE_EQ(a.ChainBreakStation, 550);
  EXPECT_DOUBLE_EQ(a.ChainBreakLength, 20);
  EXPECT_DOUBLE_EQ(a.MedianHalfWidth, 0.5);
}

TEST(LoadAlignment, AnEmptyTextEndsATableButZeroDoesNot) {
  RecordingHost host;
  PutStraightRoad(host);
  host.Put(kCurveSheet, "F4", 0.0);  // an element of length 0 is a row
  host.Put(kCurveSheet, "F5", "");   // a formula that gives the empty text is not
  host.Put(kCurveSheet, "F6", 10.0);
  EXPECT_EQ(LoadRoad(host).Elements.size(), 2u);
}

TEST(LoadAlignment, FailuresAnswerMinusOneWithTheirDescription) {
  RecordingHost missing;
  missing.Sheet("成果表");
  Alignment alignment;
  std::string why;
  EXPECT_EQ(commands::LoadAlignment(missing, alignment, &why), -1);
  EXPECT_NE(why.find("曲线要素表"), std::string::npos) << why;

  RecordingHost text;
  PutStraightRoad(text);
  text.Put(kCurveSheet, "J4", "二米");
  why.clear();
  EXPECT_EQ(commands::LoadAlignment(text, alignment, &why), -1);
  EXPECT_NE(why.find("J4"), std::string::npos) << why;
  EXPECT_NE(why.find("二米"), std::string::npos) << why;
  EXPECT_TRUE(text.events.empty()) << "the loader shows nothing";

  // Without a place for the description the answer is the same.
  EXPECT_EQ(commands::LoadAlignment(text, alignment), -1);
}

}  // namespace
}  // namespace vialtrak::testing
