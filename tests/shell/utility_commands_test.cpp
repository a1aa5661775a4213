// The utility commands: what "ClearSheet" clears and keeps, and what the
// other three ask of the host.
#include "shell/utility_commands.hpp"

#include <gtest/gtest.h>

#include "support/recording_host.hpp"

namespace vialtrak::utility {
namespace {

using host::CellValue;

// A workbook whose every sheet has values in and around the cleared ranges.
class ClearSheetTest : public ::testing::Test {
 protected:
  // Each of the eight sheets gets the same thirty cells set to 1.5, so a blank cell afterwards can
  // only come from the clear, and a cell still at 1.5 shows it was kept.
  void SetUp() override {
    for (const char* sheet : {"曲线要素表", "成果表", "批量XYZ计算", "批量反算", "结构物计算", "导线计算", "交点法", "边坡放样"})
      for (const char* cell : {"A1", "A2", "A3", "B3", "B12", "B13", "B14", "B15", "B16", "B17", "B18", "C3",
                               "C4", "D2", "D3", "D4", "D65536", "E4", "H3", "H65536", "I4", "I65536", "J4",
                               "J9", "K3", "L4", "L65536", "M4", "N4", "AC4"})
        host.Put(sheet, cell, 1.5);
  }
  // A cell counts as cleared only when it reads back equal to CellValue::Empty().
  bool Blank(const char* sheet, const char* cell) { return host.At(sheet, cell) == CellValue::Empty(); }
  testing::RecordingHost host;
};

TEST_F(ClearSheetTest, ClearsResultsAndKeepsInputs) {
  ClearSheet(host);
  struct Expect {
    const char* sheet;
    const char* cell;
    bool cleared;
  };
  // The row-65536 cells check that a cleared column runs all the way down, while rows 2 and 3 on
  // some sheets stay as headers or inputs. On 曲线要素表 only B13, B15 and B17 are cleared; B14, B16
  // and B18 in between are kept.
  const Expect expectations[] = {
      {"曲线要素表", "D3", true},      {"曲线要素表", "D65536", true}, {"曲线要素表", "D2", false},
      {"曲线要素表", "C3", false},     {"曲线要素表", "B3", false},    {"曲线要素表", "B13", true},
      {"曲线要素表", "B15", true},     {"曲线要素表", "B17", true},    {"曲线要素表", "B14", false},
      {"曲线要素表", "B16", false},    {"曲线要素表", "B18", false},   {"曲线要素表", "A3", false},
      {"成果表", "A3", true},          {"成果表", "H65536", true},     {"成果表", "A2", false},
      {"成果表", "J4", false},         {"批量XYZ计算", "C4", false},   {"批量XYZ计算", "D4", true},
      {"批量XYZ计算", "I65536", true}, {"批量XYZ计算", "E4", true},    {"批量XYZ计算", "J4", true},
      {"批量XYZ计算", "J9", true},     {"批量XYZ计算", "K3", false},
      {"批量XYZ计算", "B3", false},    {"批量XYZ计算", "C3", false},   {"批量反算", "C3", true},
      {"批量反算", "D4", true},        {"批量反算", "B3", false},      {"批量反算", "E4", false},
      {"结构物计算", "C3", false},     {"结构物计算", "D4", false},    {"结构物计算", "H3", false},
      {"导线计算", "D3", false},       {"导线计算", "H3", false},      {"导线计算", "K3", false},
      {"边坡放样", "C4", false},       {"边坡放样", "D3", false},      {"边坡放样", "D4", true},
      {"边坡放样", "J9", true},        {"边坡放样", "L4", true},       {"边坡放样", "L65536", true},
      {"边坡放样", "M4", false},       {"边坡放样", "N4", false},      {"边坡放样", "AC4", false},
      {"交点法", "A3", false},         {"交点法", "B3", false},        {"交点法", "C4", false},
      {"交点法", "D2", false},         {"交点法", "E4", false},        {"交点法", "H3", true},
      {"交点法", "H65536", true},      {"交点法", "K3", true},         {"交点法", "J4", true},
  };
  // SCOPED_TRACE tags each check with its sheet and cell, so a failure names which expectation
  // broke.
  for (const Expect& e : expectations) {
    SCOPED_TRACE(std::string(e.sheet) + " " + e.cell);
    EXPECT_EQ(Blank(e.sheet, e.cell), e.cleared);
  }
  EXPECT_TRUE(host.events.empty());  // no message, no status text
}

TEST_F(ClearSheetTest, AMissingSheetStopsAtItsRangeAndKeepsWhatWasCleared) {
  // Erasing position 2 takes out the third sheet created in SetUp; the ASSERT confirms it was
  // 批量XYZ计算.
  host.workbook.Sheets().erase(host.workbook.Sheets().begin() + 2);  // "批量XYZ计算"
  ASSERT_EQ(host.workbook.Find("批量XYZ计算"), nullptr);
  // The clear throws at the missing sheet. Sheets cleared before it stay blank, and 批量反算, which
  // comes after it, keeps its value, so nothing is rolled back and nothing past the gap is
  // touched.
  EXPECT_THROW(ClearSheet(host), Failure);
  EXPECT_TRUE(Blank("成果表", "A3"));
  EXPECT_TRUE(Blank("曲线要素表", "B17"));
  EXPECT_FALSE(Blank("批量反算", "C3"));
}

// A workbook made before the slope-staking sheet existed is cleared all the same.
TEST_F(ClearSheetTest, AWorkbookWithoutTheSlopeSheetIsClearedWithoutComplaint) {
  // pop_back drops the last sheet created, 边坡放样. Unlike a missing 批量XYZ计算, this raises no Failure
  // and records no message.
  host.workbook.Sheets().pop_back();
  ASSERT_EQ(host.workbook.Find("边坡放样"), nullptr);
  ClearSheet(host);
  EXPECT_TRUE(Blank("批量反算", "C3"));
  EXPECT_TRUE(host.events.empty());
}

TEST(UtilityCommandsTest, AskTheHostForBoxWindowAndApplication) {
  testing::RecordingHost host;
  AboutMe(host);
  StartNotepad(host);
  // Each call records its own "textwindow" event, so a second call is not merged with the first.
  StartNotepad(host);
  StartCALC(host);
  EXPECT_EQ(host.events, (std::vector<std::string>{"msgbox[About...]: Version: 2.1\tRC4618", "textwindow",
                                                   "textwindow", "activate: 0"}));
}

}  // namespace
}  // namespace vialtrak::utility
