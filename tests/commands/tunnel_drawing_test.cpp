// The tunnel section drawing as a command: which points make a section, the
// section table it writes to the sheet, the captions' stations, and what a
// cancelled dialog or a sheet without a drawable point leaves. The drawing's
// geometry and areas are read back by ezdxf (tests/drawing).
//
// The section: arch R1 5.5 about (0, 1.5), walls R2 8.0 about (+-2, 0),
// H = 1.5, on the survey centre line of the straight road of road_sheet.hpp,
// 0.40 m of lining and allowance everywhere.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <string>

#include "road_sheet.hpp"

namespace vialtrak::testing {
namespace {

constexpr const char* kSheet = "隧道断面计算";
constexpr double kExtra = 0.40;

// The profile of the straight road: 2 % up to the vertical curve of radius
// 1000 from 80 to 120 about (100, 2), then -2 %.
double Elevation(double s) {
  if (s <= 80) return 0.02 * s;
  if (s <= 120) return 0.02 * s - (s - 80) * (s - 80) / 2000;
  return 2 - 0.02 * (s - 100);
}

class TunnelDrawingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PutStraightRoad(host);
    const std::pair<const char*, double> cells[] = {{"K3", 5.5}, {"L3", 8.0}, {"M3", 0.0}, {"N3", 1.5},
                                                    {"L4", 0.0}, {"L5", 1.5}, {"N4", 2.0}, {"N5", 0.0},
                                                    {"O4", -2.0}, {"O5", 0.0}, {"L13", 0.0}, {"M13", 200.0},
                                                    {"N13", 0.30}, {"O13", 0.10}};
    for (const auto& [cell, value] : cells) host.Put(kSheet, cell, value);
    host.Put(kSheet, "K13", "IV级");
    path = (std::filesystem::temp_directory_path() / ("tunnel_drawing_test_" + std::to_string(::getpid()) + ".dxf"))
               .string();
  }
  void TearDown() override { std::filesystem::remove(path); }

  // A point at `degrees` about the centre (cx, cy) of a circle of radius r,
  // `outside` metres beyond the excavation line, at `station`.
  void PutPoint(double station, double cx, double cy, double r, double degrees, double outside) {
    const double a = degrees * std::numbers::pi / 180;
    const double radius = r + kExtra + outside;
    const std::string row = std::to_string(nextRow++);
    host.Put(kSheet, "A" + row, station);
    host.Put(kSheet, "B" + row, cx + radius * std::cos(a));
    host.Put(kSheet, "C" + row, Elevation(station) + 1.5 + cy + radius * std::sin(a));
  }
  void PutArchPoint(double station, double degrees, double outside) { PutPoint(station, 0, 1.5, 5.5, degrees, outside); }

  bool Empty(const std::string& cell) { return host.Sheet(kSheet).Range(cell).IsEmpty(); }

  Outcome Draw() {
    const Alignment alignment = LoadRoad(host);
    return commands::TunnelDrawing(host, alignment, commands::TunnelBore::Right, dxf);
  }

  RecordingHost host;
  drawing::Fdxf dxf;
  std::string path;
  int nextRow = 3;
};

TEST_F(TunnelDrawingTest, SectionsByStationGapsAndTheirTable) {
  PutArchPoint(10.0, 130, 0.10);  // one section: each within 1 m of the one before
  PutArchPoint(10.4, 90, -0.05);
  PutArchPoint(10.9, 50, 0.08);
  PutPoint(50.0, 2, 0, 8, 170, 0.03);  // one point on the left wall: too few for an area
  PutArchPoint(12.0, 90, 0.02);       // 1.1 m after 10.9: a section of its own
  PutArchPoint(199.996, 70, -0.012);
  PutPoint(120.0, 0, 1.5, 5.5, 270, 0);  // below the grade: no deviation, in no section
  for (int row = 3; row <= 8; ++row)  // an earlier, longer table
    for (const char column : {'Q', 'V', 'W'}) host.Put(kSheet, column + std::to_string(row), 1.0);
  host.fileAnswers = {path};

  ASSERT_TRUE(Draw().IsCompleted());
  EXPECT_EQ(host.events.back(), "msgbox[" + std::string(host::kAppTitle) + "]: " + path + "\r\n绘图完毕,保存文件成功");
  const char* header[] = {"断面桩号", "点数", "最大超挖(cm)", "最大欠挖(cm)", "超挖面积(m²)", "欠挖面积(m²)", "洞别"};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(TextAt(host, kSheet, std::string(1, char('Q' + i)) + "2"), header[i]);

  // Station (mean, 3 decimals), points, largest over- and under-break in cm.
  const struct {
    double station, points, over, under;
    bool areas;
  } expected[] = {{10.433, 3, 10, 5, true}, {12, 1, 2, 0, true}, {50, 1, 3, 0, false}, {199.996, 1, 0, 1.2, true}};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const std::string row = std::to_string(3 + i);
    EXPECT_NEAR(NumberAt(host, kSheet, "Q" + row), expected[i].station, 1e-9);
    EXPECT_EQ(NumberAt(host, kSheet, "R" + row), expected[i].points);
    EXPECT_NEAR(NumberAt(host, kSheet, "S" + row), expected[i].over, 1e-9);
    EXPECT_NEAR(NumberAt(host, kSheet, "T" + row), expected[i].under, 1e-9);
    EXPECT_EQ(Empty("U" + row), !expected[i].areas);
    EXPECT_EQ(Empty("V" + row), !expected[i].areas);
    EXPECT_EQ(TextAt(host, kSheet, "W" + row), "右洞");
  }
  // Over-break on the arch between 50 and 130 degrees, under-break about 90.
  EXPECT_GT(NumberAt(host, kSheet, "U3"), 0);
  EXPECT_GT(NumberAt(host, kSheet, "V3"), 0);
  for (const char* cell : {"Q7", "W7", "Q8", "V8"}) EXPECT_TRUE(Empty(cell)) << cell;

  std::ifstream in(path, std::ios::binary);
  const std::string drawing((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (const char* text : {"$DWGCODEPAGE", "ANSI_936", "\r\nSOLID\r\n", "\r\nK0+010.43\r\n", "\r\nK0+012.00\r\n",
                           "\r\nK0+050.00\r\n", "\r\nK0+200.00\r\n", "\r\n+10.0\r\n", "\r\n-5.0\r\n"})
    EXPECT_NE(drawing.find(text), std::string::npos) << text;
}

TEST_F(TunnelDrawingTest, ACancelledSaveDialogDrawsAndWritesNothing) {
  PutArchPoint(10.0, 90, 0.05);
  EXPECT_EQ(Draw().Ending(), Outcome::Kind::Cancelled);
  EXPECT_EQ(host.events.back(), "save: *.dxf | 保存为CAD图形");
  EXPECT_TRUE(Empty("Q2"));
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(TunnelDrawingTest, NoPointAboveTheGradeIsRefusedBeforeTheDialog) {
  PutPoint(120.0, 0, 1.5, 5.5, 270, 0);
  host.fileAnswers = {path};
  const Outcome outcome = Draw();
  EXPECT_EQ(outcome.Ending(), Outcome::Kind::Failed);
  EXPECT_NE(outcome.Reason().find("没有可绘制的断面"), std::string::npos) << outcome.Reason();
  for (const std::string& event : host.events) EXPECT_EQ(event.rfind("save: ", 0), std::string::npos) << event;
  EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace vialtrak::testing
