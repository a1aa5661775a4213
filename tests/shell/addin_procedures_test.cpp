// The add-in's own command table: each tag reaches its own command, seen by
// what that command alone does to a small road in memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "shell/dispatcher.hpp"
#include "support/recording_host.hpp"

namespace vialtrak {
namespace {

bool Has(const std::vector<std::string>& events, const std::string& event) {
  return std::find(events.begin(), events.end(), event) != events.end();
}

// A straight road of 200 m from station 0, due north from (1000, 2000), flat
// at elevation 100, with one row on each of the command sheets.
class AddinProceduresTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* curve = "曲线要素表";
    for (auto [cell, value] : {std::pair{"B3", 1000.0}, {"B4", 2000.0}, {"B5", 0.0}, {"B6", 0.0}, {"F3", 200.0},
                               {"G3", 0.0}, {"H3", 0.0}, {"I3", -10.0}, {"J3", 100.0}, {"I4", 100.0},
                               {"J4", 100.0}, {"K4", 1000.0}, {"I5", 300.0}, {"J5", 100.0}, {"L3", 0.0},
                               {"M3", -2.0}, {"N3", -2.0}, {"L4", 300.0}, {"M4", -2.0}, {"N4", -2.0},
                               {"A13", 50.0}, {"A15", 5.0}, {"A17", 90.0}})
      host.Put(curve, cell, value);
    host.Put("曲线要素表", "B2", "示范");
    host.Put("成果表", "A1", "桩号");
    for (auto [cell, value] : {std::pair{"A4", 50.0}, {"B4", 5.0}, {"C4", 90.0}}) host.Put("批量XYZ计算", cell, value);
    for (auto [cell, value] : {std::pair{"A3", 1050.0}, {"B3", 2003.0}}) host.Put("批量反算", cell, value);
    for (auto [cell, value] : {std::pair{"B2", 100.0}, {"D2", 90.0}, {"F2", 90.0}, {"B3", -5.0}, {"D3", 5.0},
                               {"F3", 2.0}, {"H3", 2.0}})
      host.Put("结构物计算", cell, value);
    for (auto [cell, value] : {std::pair{"A4", 1050.0}, {"B4", 2012.0}, {"C4", 98.0}, {"N4", 0.0}, {"O4", 200.0},
                               {"Q4", 5.0}, {"S4", 1.5}, {"W4", 1.0}})
      host.Put("边坡放样", cell, value);
    host.Put("交点法", "H3", 0.0);  // a result of an earlier conversion
  }
  testing::RecordingHost host;
  Addin addin{host};
};

TEST_F(AddinProceduresTest, EachTagRunsItsOwnCommand) {
  EXPECT_TRUE(Button_Click(addin, "CalcOnePoint").IsCompleted());
  EXPECT_NEAR(host.At("曲线要素表", "B13").number, 1050, 1e-9);
  EXPECT_NEAR(host.At("曲线要素表", "B15").number, 2005, 1e-9);

  EXPECT_TRUE(Button_Click(addin, "CalcPoints").IsCompleted());
  EXPECT_NEAR(host.At("批量XYZ计算", "E4").number, 2005, 1e-9);
  EXPECT_NEAR(host.At("批量XYZ计算", "F4").number, 99.9, 1e-9);

  Button_Click(addin, "FClalpoints");
  EXPECT_NEAR(host.At("批量反算", "C3").number, 50, 1e-9);
  EXPECT_NEAR(host.At("批量反算", "D3").number, 3, 1e-9);

  Button_Click(addin, "Clacobject");
  EXPECT_NEAR(host.At("结构物计算", "E7").number, 1100, 1e-9);

  // 12 m right, 1.9 m below the edge at 99.9: the toe 1.5 x 1.9 beyond it.
  Button_Click(addin, "SlopeStake");
  EXPECT_NEAR(host.At("边坡放样", "I4").number, 5 + 2.85 - 12, 1e-9);

  // Every dialog cancelled: each command says so instead of its final text.
  host.events.clear();
  for (const char* tag : {"AutoDrawPlan", "OpenDateBase", "CloseDateBase", "DrawConnectPoint", "ImportLandXml",
                          "ExportLandXml", "ExportSetoutPoints"}) {
    SCOPED_TRACE(tag);
    EXPECT_EQ(Button_Click(addin, tag).Ending(), Outcome::Kind::Cancelled);
  }
  EXPECT_TRUE(Has(host.events, "save: *.dxf | 保存为CAD图形"));
  EXPECT_TRUE(Has(host.events, "open: 打开数据库文件"));
  EXPECT_TRUE(Has(host.events, "save: 示范.sh | 保存数据库文件"));
  EXPECT_EQ(host.EventsStartingWith("status: [2/2]"), std::vector<std::string>{});
  EXPECT_EQ(host.EventsStartingWith("status: 已取消").size(), 4u);

  // An empty station interval: the route command's own message, which the
  // status bar repeats.
  const Outcome refused = Button_Click(addin, "AutoCalcZh");
  EXPECT_TRUE(Has(host.events, "msgbox[澄垣线控(砾川弧衡)]: 桩号间距不能为零,不然会出大问题!!!"));
  EXPECT_TRUE(Has(host.events, "status: 桩号间距不能为零,不然会出大问题!!!"));
  EXPECT_EQ(refused.Reason(), "桩号间距不能为零,不然会出大问题!!!");

  host.events.clear();
  Button_Click(addin, "ClearSheet");
  Button_Click(addin, "AboutMe");
  Button_Click(addin, "StartNotepad");
  Button_Click(addin, "StartCALC");
  Button_Click(addin, "ReloadData");
  EXPECT_EQ(host.At("曲线要素表", "B13"), host::CellValue::Empty());
  EXPECT_EQ(host.At("批量XYZ计算", "E4"), host::CellValue::Empty());
  EXPECT_EQ(host.At("批量XYZ计算", "C4").number, 90.0);  // the skew angle is the user's
  EXPECT_EQ(host.At("边坡放样", "I4"), host::CellValue::Empty());
  EXPECT_EQ(host.At("边坡放样", "S4").number, 1.5);
  EXPECT_EQ(host.EventsStartingWith("msgbox"),
            (std::vector<std::string>{"msgbox[About...]: Version: 2.1\tRC4618", "msgbox[澄垣线控(砾川弧衡)]: 采集数据成功"}));
  EXPECT_TRUE(Has(host.events, "textwindow"));
  EXPECT_TRUE(Has(host.events, "activate: 0"));
  EXPECT_EQ(host.At("交点法", "H3"), host::CellValue::Empty());

  // The PI table replaces the road: a right turn of radius 100 at 200 m
  // north of the start, without transitions; no load before it.
  for (auto [cell, value] : {std::pair{"B3", 1000.0}, {"C3", 2000.0}, {"B4", 1200.0}, {"C4", 2000.0}, {"D4", 100.0},
                             {"B5", 1200.0}, {"C5", 2300.0}})
    host.Put("交点法", cell, value);
  for (const char* cell : {"A3", "A4", "A5"}) host.Put("交点法", cell, cell);
  host.Put("曲线要素表", "J4", "abc");  // a profile the loader would refuse
  host.events.clear();
  Button_Click(addin, "PiToElements");
  EXPECT_EQ(host.EventsStartingWith("status"),
            (std::vector<std::string>{"status: [1/2]交点法转线元,请等待......", "status: [2/2]计算完成,用时(0)毫秒",
                                      "status: False"}));
  EXPECT_EQ(host.EventsStartingWith("msgbox"),
            (std::vector<std::string>{"msgbox[澄垣线控(砾川弧衡)]: 交点法转线元完成: 1 个交点, 3 个线元已写入曲线要素表"}));
  EXPECT_NEAR(host.At("曲线要素表", "F3").number, 100, 1e-9);
  EXPECT_NEAR(host.At("曲线要素表", "F4").number, 50 * M_PI, 1e-9);
  EXPECT_EQ(host.At("曲线要素表", "G4").number, 0.01);
  EXPECT_NEAR(host.At("曲线要素表", "F5").number, 200, 1e-9);
  EXPECT_EQ(host.At("交点法", "G4").number, 90);
}

TEST_F(AddinProceduresTest, AFailedLoadTellsTheHostWhy) {
  host.Put("曲线要素表", "J4", "abc");
  const Outcome outcome = Button_Click(addin, "CalcOnePoint");
  EXPECT_EQ(host.At("曲线要素表", "B13"), host::CellValue::Empty());
  EXPECT_EQ(outcome.Ending(), Outcome::Kind::Failed);
  EXPECT_NE(outcome.Reason().find("J4"), std::string::npos) << outcome.Reason();
}

}  // namespace
}  // namespace vialtrak
