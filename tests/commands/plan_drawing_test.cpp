#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "commands/commands.hpp"
#include "drawing/dxf_reading.hpp"
#include "support/recording_host.hpp"

namespace vialtrak::commands {
namespace {

using testing::DxfEntityLines;
using testing::RecordingHost;

constexpr const char* kResults = "成果表";
constexpr const char* kSaveDialog = "save: *.dxf | 保存为CAD图形";
constexpr const char* kApp = "msgbox[澄垣线控(砾川弧衡)]: ";

class PlanDrawingTest : public ::testing::Test {
 protected:
  PlanDrawingTest() : path(folder.File("plan.dxf")) { host.Sheet(kResults); }

  void Run() {
    host.fileAnswers.push_back(path);
    AutoDrawPlan(host, lists, dxf);
  }

  std::string Finished() const { return kApp + path + "\r\n绘图完毕,保存文件成功"; }

  testing::ScratchFolder folder;
  const std::string path;
  RecordingHost host;
  RouteLists lists;
  drawing::Fdxf dxf;
};

std::vector<std::string> Polyline(const char* colour,
                                  const std::vector<std::pair<const char*, const char*>>& vertices) {
  std::vector<std::string> lines = {" 0 ",  "POLYLINE", " 8 ",  "0",   " 62 ", colour,
                                    " 66 ", " 1 ",      " 40 ", " 0 ", " 41 ", " 0 "};
  for (const auto& [x, y] : vertices)
    lines.insert(lines.end(), {" 0 ", "VERTEX", " 8 ", "0", " 10 ", x, " 20 ", y});
  lines.insert(lines.end(), {" 0 ", "SEQEND", " 8 ", "0"});
  return lines;
}

std::vector<std::string> Joined(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> lines;
  for (const auto& part : parts) lines.insert(lines.end(), part.begin(), part.end());
  return lines;
}

TEST_F(PlanDrawingTest, ACancelledDialogEndsSilently) {
  AutoDrawPlan(host, lists, dxf);  // no answer: cancelled
  host.fileAnswers.push_back("False");
  AutoDrawPlan(host, lists, dxf);
  EXPECT_EQ(host.events, (std::vector<std::string>{kSaveDialog, kSaveDialog}));
  EXPECT_FALSE(dxf.IsOpen());
}

TEST_F(PlanDrawingTest, AnEmptyTableGivesThreePolylinesWithoutVertices) {
  Run();
  EXPECT_EQ(host.events, (std::vector<std::string>{kSaveDialog, Finished()}));
  EXPECT_EQ(DxfEntityLines(path), Joined({Polyline(" 1 ", {}), Polyline(" 3 ", {}), Polyline(" 3 ", {})}));
}

// Each line ends at its own first empty X cell; vertices are (Y, X).
TEST_F(PlanDrawingTest, ThreeLinesOfTheirOwnLengths) {
  const auto put = [&](const char* cell, double value) { host.Put(kResults, cell, value); };
  put("D3", 100.5), put("E3", 200.25), put("D4", 0.5);                                   // E4 empty: 0
  put("B3", 101), put("C3", 198), put("B4", 102.125), host.Put(kResults, "C4", "197.5");  // a number as text
  put("F3", 99), put("G3", 203);
  put("F5", 1e6), put("G5", 1e6);    // below the first empty F: not drawn
  host.Put(kResults, "A3", "不用");  // column A plays no part
  Run();
  EXPECT_EQ(host.events, (std::vector<std::string>{kSaveDialog, Finished()}));
  EXPECT_EQ(DxfEntityLines(path),
            Joined({Polyline(" 1 ", {{" 200.25 ", " 100.5 "}, {" 0 ", " .5 "}}),
                    Polyline(" 3 ", {{" 198 ", " 101 "}, {" 197.5 ", " 102.125 "}}),
                    Polyline(" 3 ", {{" 203 ", " 99 "}})}));
  EXPECT_EQ(lists.centrePoints.size(), 2u);
  EXPECT_EQ(lists.leftPoints.size(), 2u);
  EXPECT_EQ(lists.rightPoints.size(), 1u);
}

// A station outside the alignment has -1 in both X and Y of all three points:
// the row is left out wherever it stands (no vertex at the origin), and the
// list goes on below it. A single -1 is a coordinate like any other.
TEST_F(PlanDrawingTest, RowsOutsideTheAlignmentAreLeftOut) {
  struct Row {
    const char* x;
    const char* y;
  };
  const std::vector<Row> rows = {
      {"-1", "-1"},  // before the road
      {"10", "20"},  {"-1", "-1"},  // inside it: the line joins its neighbours
      {"-1", "5"},   {"5", "-1"},   {"-1", ""},  // one of them -1, or Y empty (0)
      {"11", "21"},  {"-1", "-1"},  {"-1", "-1"},  // past the end, as the last rows often are
  };
  const auto put = [&](char column, int row, const char* value) {
    const std::string cell = column + std::to_string(row);
    if (*value) host.Put(kResults, cell, std::stod(value));
  };
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const int row = 3 + static_cast<int>(i);
    for (const char column : {'B', 'D', 'F'}) put(column, row, rows[i].x), put(column + 1, row, rows[i].y);
  }
  host.Put(kResults, "F5", "-1"), host.Put(kResults, "G5", "-1");  // as text, read as numbers
  Run();
  EXPECT_EQ(host.events, (std::vector<std::string>{kSaveDialog, Finished()}));
  const std::vector<std::pair<const char*, const char*>> drawn = {
      {" 20 ", " 10 "}, {" 5 ", "-1 "}, {"-1 ", " 5 "}, {" 0 ", "-1 "}, {" 21 ", " 11 "}};
  EXPECT_EQ(DxfEntityLines(path), Joined({Polyline(" 1 ", drawn), Polyline(" 3 ", drawn), Polyline(" 3 ", drawn)}));
  EXPECT_EQ(lists.centrePoints.size(), drawn.size());
}

// A cell that holds a text instead of a number: the user is told why, and the
// unfinished file is removed, never reported as a finished drawing.
TEST_F(PlanDrawingTest, ATextCellShowsTheFailureAndLeavesNoFile) {
  for (const char* text : {" ", "abc"}) {
    SCOPED_TRACE(text);
    host.events.clear();
    host.Put(kResults, "D3", 100), host.Put(kResults, "E3", 200);
    host.Put(kResults, "D4", 101), host.Put(kResults, "E4", text);
    Run();
    ASSERT_EQ(host.events.size(), 2u);
    EXPECT_EQ(host.events[1].rfind(kApp, 0), 0u) << host.events[1];
    EXPECT_NE(host.events[1].find("E4"), std::string::npos) << host.events[1];
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_FALSE(dxf.IsOpen());
  }
}

TEST_F(PlanDrawingTest, AFileThatCannotBeCreated) {
  const std::string missing = folder.File("no-such-folder/plan.dxf");
  host.fileAnswers.push_back(missing);
  AutoDrawPlan(host, lists, dxf);
  EXPECT_EQ(host.events, (std::vector<std::string>{
                             kSaveDialog, kApp + missing + "\r\n 文件已经被其他程序打开,绘制平面图失败"}));
  EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST_F(PlanDrawingTest, AnExistingFileIsOverwritten) {
  std::ofstream(path) << std::string(50000, 'x');
  host.Put(kResults, "D3", 1), host.Put(kResults, "E3", 2);
  Run();
  EXPECT_EQ(DxfEntityLines(path),
            Joined({Polyline(" 1 ", {{" 2 ", " 1 "}}), Polyline(" 3 ", {}), Polyline(" 3 ", {})}));
}

TEST(PlanDrawingSheetTest, AMissingResultSheetShowsTheFailureAndLeavesNoFile) {
  testing::ScratchFolder folder;
  RecordingHost host;
  RouteLists lists;
  drawing::Fdxf dxf;
  const std::string path = folder.File("plan.dxf");
  host.fileAnswers.push_back(path);
  AutoDrawPlan(host, lists, dxf);
  ASSERT_EQ(host.events.size(), 2u);
  EXPECT_NE(host.events[1].find("成果表"), std::string::npos) << host.events[1];
  EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace vialtrak::commands
