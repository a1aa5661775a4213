// The vialtrak program as a script uses it: its forms, what it prints, what
// it writes and its exit statuses, on workbooks in a scratch folder.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "run_vialtrak.hpp"
#include "template/template_workbook.hpp"

namespace vialtrak {
namespace {

namespace fs = std::filesystem;
using testing::ReadWholeFile;
using testing::RunResult;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class VialtrakTest : public ::testing::Test {
 protected:
  // mkdtemp replaces the XXXXXX in the buffer itself, hence pattern.data(), and a failure ends the
  // test in SetUp. Each test gets its own folder, which TearDown removes with everything in it.
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "vialtrak-cli-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    workbook = (dir / "road.xlsx").string();
  }
  void TearDown() override { fs::remove_all(dir); }

  // The captured stdin, stdout and stderr files go into the same folder as the workbook, and each
  // run overwrites them.
  RunResult Run(const std::vector<std::string>& args, const std::string& input = {}) {
    return testing::RunVialtrak(args, dir, input);
  }
  // A fresh workbook from the template, with the demo road filled in.
  void MakeDemoWorkbook() {
    ASSERT_EQ(Run({"new", workbook}).status, 0);
    // VIALTRAK_TEST_DATA is joined to the literal by string-literal concatenation at compile time.
    const RunResult filled = Run({"fill", workbook, VIALTRAK_TEST_DATA "/demo/road.tsv"});
    ASSERT_EQ(filled.status, 0) << filled.err;
  }
  std::string Show(const std::string& sheet, const std::string& range) {
    // show prints each row of the range on its own line, with cells separated by tabs, so a single
    // cell comes back as its text plus a newline.
    const RunResult shown = Run({"show", workbook, sheet, range});
    EXPECT_EQ(shown.status, 0) << shown.err;
    return shown.out;
  }
  // std::stod stops at the trailing newline, so a single numeric cell converts directly.
  double ShowNumber(const std::string& sheet, const std::string& cell) { return std::stod(Show(sheet, cell)); }

  fs::path dir;
  std::string workbook;
};

TEST_F(VialtrakTest, NewWritesTheTemplateAndOverwritesOnlyWithForce) {
  const RunResult created = Run({"new", workbook});
  EXPECT_EQ(created.status, 0);
  EXPECT_EQ(ReadWholeFile(workbook), TemplateWorkbook());
  EXPECT_EQ(Show("结构物计算", "B2:D2"), "30000\t夹角α\t60\n");

  // Any other bytes at the path make new refuse: it exits with 1, prints a hint naming --force on
  // stderr and leaves the file as it was.
  std::ofstream(workbook, std::ios::binary) << "mine";
  const RunResult refused = Run({"new", workbook});
  EXPECT_EQ(refused.status, 1);
  EXPECT_TRUE(Contains(refused.err, "--force")) << refused.err;
  EXPECT_EQ(ReadWholeFile(workbook), "mine");

  EXPECT_EQ(Run({"new", workbook, "--force"}).status, 0);
  EXPECT_EQ(ReadWholeFile(workbook), TemplateWorkbook());
}

TEST_F(VialtrakTest, ButtonsListTheCommandBar) {
  // buttons needs no workbook. It prints the command bar's title line and tab-separated rows,
  // including two-field lines like the one checked last.
  const RunResult listed = Run({"buttons"});
  EXPECT_EQ(listed.status, 0);
  EXPECT_TRUE(Contains(listed.out, "命令栏: 砾川弧衡-澄垣线控\n"));
  EXPECT_TRUE(Contains(listed.out, "\n1\t关于\tAboutMe\t609\t\t有\n"));
  EXPECT_TRUE(Contains(listed.out, "\n3\t(提示)保存数据库\tCloseDateBase\t271\t\t有\n"));
  EXPECT_TRUE(Contains(listed.out, "\n11\t左线隧道\tTunnelLeft\t91\t是\t有\n"));
  EXPECT_TRUE(Contains(listed.out, "\n12\t连拱隧道\tTunnelArch\t"));  // twin arches
  EXPECT_TRUE(Contains(listed.out, "\n18\t记事本\tStartNotepad\t7\t\t有\n"));
  EXPECT_TRUE(Contains(listed.out, "\n交点法转线元\tPiToElements\n"));
}

TEST_F(VialtrakTest, RunPrintsWhatTheUserWouldSeeClickByClick) {
  ASSERT_EQ(Run({"new", workbook}).status, 0);
  // Each tag is clicked in the order given. Every click prints its own heading, then whatever the
  // command shows, then the line handing the status bar back. None of these three commands changes
  // the workbook, so the run ends by saying it did not save, and the file keeps the template's
  // bytes.
  const RunResult run = Run({"run", workbook, "AboutMe", "StartNotepad", "ExcelbaZy"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "点击: AboutMe\n"
            "消息框[About...]: Version: 2.1\tRC4618\n"
            "状态栏: (交还)\n"
            "点击: StartNotepad\n"
            "记事本: 命令行下没有记事本窗口\n"
            "状态栏: (交还)\n"
            "点击: ExcelbaZy\n"
            "状态栏: (交还)\n"
            "工作簿没有改变, 未保存\n");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(ReadWholeFile(workbook), TemplateWorkbook());
}

TEST_F(VialtrakTest, RunComputesTheDemoRoadAndSavesIt) {
  MakeDemoWorkbook();
  // ReloadData reads the filled sheets before CalcOnePoint computes the single point. The run
  // saves the workbook because it changed.
  const RunResult run = Run({"run", workbook, "ReloadData", "CalcOnePoint"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(Contains(run.out, "点击: ReloadData\n消息框[澄垣线控(砾川弧衡)]: 采集数据成功\n状态栏: (交还)\n"));
  EXPECT_TRUE(Contains(run.out, "点击: CalcOnePoint\n状态栏: [1/2]计算数据和处理数据过程......\n状态栏: [2/2]计算完成,用时("));
  EXPECT_TRUE(Contains(run.out, "已保存工作簿: "));
  // K1+500, 12.25 m right of the right arc, by integrating the curvature.
  EXPECT_NEAR(ShowNumber("曲线要素表", "B13"), 3000303.3052, 0.001);
  // The tolerance is a millimetre on the two coordinates and a tenth of that on the third value.
  EXPECT_NEAR(ShowNumber("曲线要素表", "B15"), 500387.3635, 0.001);
  EXPECT_NEAR(ShowNumber("曲线要素表", "B17"), 69.3351, 0.0001);
}

// The demo's twin-arch tunnel: every point was made on one circle of the
// section, a known distance outside the design line, on the first straight
// of the demo road (tests/data/demo/make_tunnel_points.py).
TEST_F(VialtrakTest, TunnelArchGivesBackTheDeviationsOfTheDemoTunnel) {
  MakeDemoWorkbook();
  // tunnel.tsv adds the measured section points on top of the demo road already filled in.
  const RunResult filled = Run({"fill", workbook, VIALTRAK_TEST_DATA "/demo/tunnel.tsv"});
  ASSERT_EQ(filled.status, 0) << filled.err;
  const RunResult run = Run({"run", workbook, "TunnelArch"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(Contains(run.out, "点击: TunnelArch\n状态栏: [1/2]计算隧道断面,需要花费0到2分钟时间,请等待......\n"
                                "状态栏: [2/2]计算完成,用时("))
      << run.out;
  // A successful tunnel computation shows no message box at all, only its two status-bar steps.
  EXPECT_FALSE(Contains(run.out, "消息框")) << run.out;

  // Station, circle radius plus lining and allowance, deviation in cm, class.
  const struct {
    double station, design, deviation;
    const char* rockClass;
  } expected[] = {
      {1030, 5.5 + 0.62, 8.4, "V级"},   {1030, 8 + 0.62, -5.2, "V级"},  {1045, 8 + 0.62, 13.7, "V级"},
      {1075, 5.5 + 0.55, 2.1, "IV级"},  {1120, 7 + 0.55, 6.6, "IV级"},  {1125, 8 + 0.55, -3.1, "IV级"},
      {1032, 5.5 + 0.62, -4.5, "V级"},  {1050, 8 + 0.62, 20.0, "V级"},  {1090, 8 + 0.55, 1.2, "IV级"},
      {1110, 7 + 0.55, -2.4, "IV级"},   {1160, 5.5 + 0.55, 5.8, "IV级"},
  };
  // D3:J14 is twelve rows of seven columns: the eleven expected rows, then one partial row checked
  // after the loop.
  std::istringstream shown(Show("隧道断面计算", "D3:J14"));
  std::string line;
  for (const auto& row : expected) {
    ASSERT_TRUE(std::getline(shown, line));
    SCOPED_TRACE(line);
    std::vector<std::string> cells;
    std::istringstream fields(line);
    for (std::string cell; std::getline(fields, cell, '\t');) cells.push_back(cell);
    ASSERT_EQ(cells.size(), 7u);
    EXPECT_NEAR(std::stod(cells[0]), row.station, 1e-9);
    EXPECT_NEAR(std::stod(cells[4]), row.design, 1e-9);
    // Column 3 minus column 4 is the deviation in metres. It must lie within 1.1 mm of column 5's
    // centimetre value divided by 100. For the first row, a design of 6.12 m and a deviation of
    // 8.4 cm put column 3 near 6.204 m.
    EXPECT_NEAR(std::stod(cells[3]) - std::stod(cells[4]), row.deviation / 100, 0.0011);
    EXPECT_NEAR(std::stod(cells[5]), row.deviation, 1e-9);
    EXPECT_EQ(cells[6], row.rockClass);
  }
  // 2 m right of the right bore's centre, 0.12 m below the grade: D to F only.
  ASSERT_TRUE(std::getline(shown, line));
  // The trailing tabs of empty cells are cut off: find_last_not_of gives the index of the last
  // non-tab character, and +1 turns that index into a length.
  EXPECT_EQ(line.substr(0, line.find_last_not_of('\t') + 1), "1070\t2\t-1.62");
}

// The section drawing offers the bore layout of the last tunnel command of
// the run; --bore answers the list instead. A cancelled list or save dialog
// draws nothing and leaves the sheet's section table alone.
TEST_F(VialtrakTest, TheTunnelDrawingOffersTheLastTunnelCommandsBoreLayout) {
  MakeDemoWorkbook();
  ASSERT_EQ(Run({"fill", workbook, VIALTRAK_TEST_DATA "/demo/tunnel.tsv"}).status, 0);
  const std::string drawing = (dir / "sections.dxf").string();
  // --file answers the save dialog. The bore list is answered without any option, from the last
  // tunnel command, TunnelRight.
  const RunResult offered = Run({"run", workbook, "TunnelRight", "TunnelDrawing", "--file", drawing});
  ASSERT_EQ(offered.status, 0) << offered.err;
  EXPECT_TRUE(Contains(offered.out, "列表[隧道断面图]: 右线\n另存为[保存为CAD图形]: " + drawing)) << offered.out;
  // Each of these CJK characters takes three bytes in UTF-8, so the first six bytes are the first
  // two characters of W3.
  EXPECT_EQ(Show("隧道断面计算", "W3").substr(0, 6), "右洞");

  // --bore overrides the offered layout, but no --file is given. The save dialog therefore
  // cancels, the exit status is 1, and W3 keeps what the first run wrote.
  const RunResult chosen = Run({"run", workbook, "TunnelRight", "TunnelDrawing", "--bore", "left"});
  EXPECT_EQ(chosen.status, 1);
  EXPECT_TRUE(Contains(chosen.out, "列表[隧道断面图]: 左线\n另存为[保存为CAD图形]: (取消)")) << chosen.out;
  EXPECT_EQ(Show("隧道断面计算", "W3").substr(0, 6), "右洞");
}

TEST_F(VialtrakTest, AFailingCommandStopsTheRunAndSaysWhy) {
  MakeDemoWorkbook();
  // Station 9000 lies outside the demo road. B13 is set to text so that any written result would
  // show.
  ASSERT_EQ(Run({"set", workbook, "曲线要素表", "A13=9000", "B13=old"}).status, 0);
  const RunResult run = Run({"run", workbook, "CalcOnePoint", "AboutMe"});
  EXPECT_EQ(run.status, 1);
  // The box, then the bar handed back at once, without the hold.
  EXPECT_TRUE(Contains(run.out, "状态栏: [1/2]计算数据和处理数据过程......\n"
                                "消息框[澄垣线控(砾川弧衡)]: 桩号 9000 不在线路范围内\n状态栏: (交还)\n"))
      << run.out;
  EXPECT_FALSE(Contains(run.out, "About")) << run.out;
  EXPECT_TRUE(Contains(run.err, "vialtrak: CalcOnePoint 出错: ")) << run.err;
  EXPECT_TRUE(Contains(run.err, "以下标签没有运行: AboutMe")) << run.err;
  EXPECT_EQ(Show("曲线要素表", "B13"), "old\n");
}

// A refusal in a box is a failed command: exit 1, the reason on stderr, the
// later tags skipped, so nothing is drawn from the previous run's numbers.
TEST_F(VialtrakTest, ARefusedCommandStopsTheRun) {
  MakeDemoWorkbook();
  ASSERT_EQ(Run({"fill", workbook, VIALTRAK_TEST_DATA "/demo/traverse.tsv"}).status, 0);
  // Read as degrees.minutes-seconds, 184.7015 has 70 minutes, which is not below 60, so GuideLine
  // refuses the angle.
  ASSERT_EQ(Run({"set", workbook, "导线计算", "B6=184.7015"}).status, 0);
  const std::string drawing = (dir / "ex.dxf").string();
  const RunResult run = Run({"run", workbook, "GuideLine", "PATB", "DrawConnectPoint", "--file", drawing});
  EXPECT_EQ(run.status, 1);
  const std::string refusal = "导线计算!B6 的观测左角 184.7015 不是度.分秒: 分和秒都应小于60";
  // The refusal appears both in the box and on the status bar before the bar is handed back.
  EXPECT_TRUE(Contains(run.out, "消息框[澄垣线控(砾川弧衡)]: " + refusal + "\n状态栏: " + refusal + "\n状态栏: (交还)\n"))
      << run.out;
  EXPECT_FALSE(Contains(run.out, "计算完成")) << run.out;
  EXPECT_FALSE(Contains(run.out, "点击: PATB")) << run.out;
  EXPECT_TRUE(Contains(run.err, "vialtrak: GuideLine 没有完成: " + refusal + "\n")) << run.err;
  EXPECT_TRUE(Contains(run.err, "以下标签没有运行: PATB DrawConnectPoint")) << run.err;
  // DrawConnectPoint never ran, so no drawing file exists.
  EXPECT_FALSE(fs::exists(drawing));
}

TEST_F(VialtrakTest, AFailedLoadIsReportedWithItsReason) {
  ASSERT_EQ(Run({"new", workbook}).status, 0);  // no profile: the sheet cannot load
  const RunResult calc = Run({"run", workbook, "CalcPoints"});
  EXPECT_EQ(calc.status, 1);
  // This is the whole of stdout: the load error is shown in a box, and the workbook is left
  // unsaved because nothing changed.
  EXPECT_EQ(calc.out,
            "点击: CalcPoints\n状态栏: 请检查数据库正确性\n"
            "消息框[澄垣线控(砾川弧衡)]: 曲线要素表的数据无法载入: 纵断面数据不足三行（I3 起），无法计算竖曲线\n"
            "状态栏: (交还)\n工作簿没有改变, 未保存\n");
  EXPECT_TRUE(Contains(calc.err, "vialtrak: CalcPoints 没有完成: 曲线要素表的数据无法载入: ")) << calc.err;

  // ReloadData joins its own failure message and the load reason with CR LF, which prints escaped
  // on one line.
  const RunResult reload = Run({"run", workbook, "ReloadData"});
  EXPECT_EQ(reload.status, 1);
  EXPECT_TRUE(Contains(reload.out, "消息框[澄垣线控(砾川弧衡)]: 采集数据失败\\r\\n曲线要素表的数据无法载入: 纵断面"))
      << reload.out;
}

// A cancelled dialog ends the command unfinished: "已取消" on the status
// bar, exit status 1, the reason on stderr and the later tags not run.
TEST_F(VialtrakTest, FileDialogsTakeTheFileOptionsAndOtherwiseCancel) {
  ASSERT_EQ(Run({"new", workbook}).status, 0);
  // Without --file, the save dialog has no name to give and cancels, so AboutMe after it is not
  // run.
  const RunResult cancelled = Run({"run", workbook, "AutoDrawPlan", "AboutMe"});
  EXPECT_EQ(cancelled.status, 1) << cancelled.err;
  EXPECT_TRUE(Contains(cancelled.out, "另存为[保存为CAD图形]: (取消)\n状态栏: 已取消\n状态栏: (交还)\n")) << cancelled.out;
  EXPECT_FALSE(Contains(cancelled.out, "绘图完成")) << cancelled.out;
  EXPECT_FALSE(Contains(cancelled.out, "About")) << cancelled.out;
  EXPECT_TRUE(Contains(cancelled.err, "vialtrak: AutoDrawPlan 已取消\n")) << cancelled.err;

  const std::string plan = (dir / "plan.dxf").string();
  // With --file, the dialog gets the path and the drawing is written.
  const RunResult drawn = Run({"run", workbook, "AutoDrawPlan", "--file", plan});
  EXPECT_EQ(drawn.status, 0) << drawn.err;
  EXPECT_TRUE(Contains(drawn.out, "另存为[保存为CAD图形]: " + plan + "\n")) << drawn.out;
  EXPECT_TRUE(fs::exists(plan));
}

// No command writes its output over the workbook it works on, named by
// another path, a symbolic or a hard link: exit 1, the reason on stderr, the
// workbook's bytes as they were.
TEST_F(VialtrakTest, NoOutputReplacesTheWorkbookItself) {
  MakeDemoWorkbook();
  ASSERT_EQ(Run({"run", workbook, "CalcPoints"}).status, 0);
  const std::string before = ReadWholeFile(workbook);
  const std::string symbolic = (dir / "link.xlsx").string();
  const std::string hard = (dir / "hard.xlsx").string();
  fs::create_symlink(workbook, symbolic);
  fs::create_hard_link(workbook, hard);
  // dir/./road.xlsx names the workbook through a different path string, with no link involved.
  const std::string roundabout = (dir / "." / fs::path(workbook).filename()).string();
  // Every form tries to write an output onto the workbook. It does so through the same path, a
  // symbolic link, a hard link or the path with a dot component, by export forms, by --file and by
  // --dxf.
  const std::vector<std::vector<std::string>> forms = {
      {"landxml-export", workbook, workbook},
      {"export-points", workbook, symbolic},
      {"run", workbook, "ExportLandXml", "--file", hard},
      {"run", workbook, "ExportSetoutPoints", "--file", roundabout},
      {"run", workbook, "CloseDateBase", "--file", symbolic},
      {"run", workbook, "AutoDrawPlan", "--file", hard},
      {"run", workbook, "DrawConnectPoint", "--file", workbook},
      {"run", workbook, "AutoCalcZh", "--dxf", symbolic},
  };
  for (const auto& args : forms) {
    // args[2] is the target path for the two export forms and the tag for the run forms.
    SCOPED_TRACE(args[0] + " " + args[2]);
    const RunResult run = Run(args);
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(Contains(run.err, "是当前打开的工作簿本身, 不能写到它上面")) << run.err;
    EXPECT_EQ(ReadWholeFile(workbook), before);
  }
}

// A workbook made read-only is never replaced, by any form that writes it:
// the reason goes to stderr, the exit status is 1, the file keeps its bytes.
TEST_F(VialtrakTest, AReadOnlyWorkbookIsLeftAsItIs) {
  MakeDemoWorkbook();
  const std::string before = ReadWholeFile(workbook);
  // 0444 removes write permission from everyone, including the owner.
  fs::permissions(workbook, fs::perms(0444));
  const std::vector<std::vector<std::string>> forms = {
      {"run", workbook, "ReloadData", "CalcOnePoint"},
      {"set", workbook, "曲线要素表", "A13=1500"},
      {"new", workbook, "--force"},
  };
  for (const auto& args : forms) {
    SCOPED_TRACE(args[0]);
    const RunResult run = Run(args);
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(Contains(run.err, workbook + " 是只读文件, 不能覆盖")) << run.err;
    EXPECT_EQ(ReadWholeFile(workbook), before);
    // The count shows that the refused write left no temporary file behind in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), {}), 4);  // the workbook and the three captured streams
  }
}

TEST_F(VialtrakTest, AProjectSavedAndOpenedElsewhereGivesTheSamePoint) {
  MakeDemoWorkbook();
  const std::string project = (dir / "road.sh").string();
  // CalcOnePoint runs first, then CloseDateBase saves the project to the --file path. The CR LF in
  // its message prints escaped.
  const RunResult saved = Run({"run", workbook, "CalcOnePoint", "CloseDateBase", "--file", project});
  ASSERT_EQ(saved.status, 0) << saved.err;
  EXPECT_TRUE(Contains(saved.out, "消息框[提示]: " + project + "\\r\\n数据库保存成功!\n")) << saved.out;

  const std::string other = (dir / "other.xlsx").string();
  ASSERT_EQ(Run({"new", other}).status, 0);
  // This is a fresh template workbook with only the point's input cells set, so all road data must
  // come from the project opened next.
  ASSERT_EQ(Run({"set", other, "曲线要素表", "A13=1500", "A15=12.25", "A17=90"}).status, 0);
  const RunResult opened = Run({"run", other, "OpenDateBase", "CalcOnePoint", "--file", project});
  ASSERT_EQ(opened.status, 0) << opened.err;
  EXPECT_TRUE(Contains(opened.out, "打开文件[打开数据库文件]: " + project + "\n")) << opened.out;
  const RunResult point = Run({"show", other, "曲线要素表", "B13:B17"});
  // The result cells are compared as the text show prints, against those of the demo workbook that
  // saved the project.
  EXPECT_EQ(point.out, Show("曲线要素表", "B13:B17"));
}

TEST_F(VialtrakTest, UsageErrorsExitWithTwoAndTouchNothing) {
  ASSERT_EQ(Run({"new", workbook}).status, 0);
  // Each case fails on its arguments alone: none at all, an unknown form, run without tags, a tag
  // in the wrong case, two contradicting flags, an unknown option, a bore value not offered, set
  // without =, a bad cell name, an unknown sheet, an open range, and new without a path.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"frobnicate"},
      {"run", workbook},
      {"run", workbook, "calcpoints"},
      {"run", workbook, "AboutMe", "--yes", "--no"},
      {"run", workbook, "AboutMe", "--bogus"},
      {"run", workbook, "TunnelDrawing", "--bore", "middle"},
      {"set", workbook, "曲线要素表", "B3"},
      {"set", workbook, "曲线要素表", "3B=1"},
      {"set", workbook, "没有这张表", "B3=1"},
      {"show", workbook, "曲线要素表", "B3:"},
      {"new"},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(args.empty() ? "(none)" : args[0] + " " + (args.size() > 2 ? args.back() : ""));
    const RunResult run = Run(args);
    EXPECT_EQ(run.status, 2);
    // A usage error mentions either the program name or the usage text.
    EXPECT_TRUE(Contains(run.err, "vialtrak") || Contains(run.err, "用法")) << run.err;
  }
  EXPECT_EQ(ReadWholeFile(workbook), TemplateWorkbook());
}

TEST_F(VialtrakTest, AWorkbookThatCannotBeReadExitsWithTwo) {
  // Content that is not a workbook and a path that does not exist both exit with 2, like usage
  // errors, rather than 1.
  std::ofstream(workbook, std::ios::binary) << "not a workbook";
  const std::string missing = (dir / "missing.xlsx").string();
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"run", workbook, "AboutMe"}, {"run", missing, "AboutMe"}, {"show", workbook}, {"set", missing, "成果表", "A1=1"}}) {
    SCOPED_TRACE(args[1]);
    const RunResult run = Run(args);
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(Contains(run.err, "vialtrak: ")) << run.err;
  }
  EXPECT_EQ(ReadWholeFile(workbook), "not a workbook");
  // A failing set on a missing path must not create the file.
  EXPECT_FALSE(fs::exists(missing));
}

TEST_F(VialtrakTest, SetFillAndShowWriteAndReadCells) {
  ASSERT_EQ(Run({"new", workbook}).status, 0);
  // One set call takes several cell=value pairs. A range such as A4:B5 gets the value in each of
  // its cells, and text such as K1+100 is kept as typed.
  const RunResult set = Run({"set", workbook, "批量反算", "A3=3000070.093", "B3='500071", "C3=K1+100", "A4:B5=7"});
  ASSERT_EQ(set.status, 0) << set.err;
  EXPECT_EQ(Show("批量反算", "A3:C5"), "3000070.093\t500071\tK1+100\n7\t7\t\n7\t7\t\n");

  // An empty value after = clears the range, and the output reports a cleared range instead of a
  // write.
  const RunResult cleared = Run({"set", workbook, "批量反算", "A4:B5="});
  ASSERT_EQ(cleared.status, 0);
  EXPECT_TRUE(Contains(cleared.out, "已清空 1 个区域")) << cleared.out;
  EXPECT_FALSE(Contains(cleared.out, "已写入")) << cleared.out;
  EXPECT_EQ(Show("批量反算", "A4:B5"), "\t\n\t\n");

  // A wrong line anywhere: nothing is written.
  const std::string before = ReadWholeFile(workbook);
  const RunResult bad = Run({"fill", workbook, "-"}, "批量反算\tA6\t1\n批量反算\tA7\n");
  EXPECT_EQ(bad.status, 2);
  EXPECT_TRUE(Contains(bad.err, "标准输入 第 2 行")) << bad.err;
  EXPECT_EQ(ReadWholeFile(workbook), before);

  // Lines starting with # and blank lines are skipped, and CR LF line endings are accepted.
  const RunResult filled = Run({"fill", workbook, "-"}, "# comment\r\n\r\n批量反算\tA6\t-1.5\r\n结构物计算\tB2\t1480\r\n");
  ASSERT_EQ(filled.status, 0) << filled.err;
  EXPECT_EQ(Show("批量反算", "A6"), "-1.5\n");
  EXPECT_EQ(Show("结构物计算", "B2"), "1480\n");

  // A file from a Windows editor begins with a UTF-8 byte-order mark; it is
  // no part of the first sheet name.
  const std::string withMark = (dir / "bom.tsv").string();
  std::ofstream(withMark, std::ios::binary) << "\xEF\xBB\xBF导线计算\tA3\tG01\r\n批量反算\tA6\t2.5\r\n";
  const RunResult marked = Run({"fill", workbook, withMark});
  ASSERT_EQ(marked.status, 0) << marked.err;
  EXPECT_EQ(Show("导线计算", "A3"), "G01\n");
  EXPECT_EQ(Show("批量反算", "A6"), "2.5\n");

  const RunResult sheets = Run({"show", workbook});
  // Without a range, show lists the sheet names one per line.
  EXPECT_EQ(sheets.out, "曲线要素表\n成果表\n批量XYZ计算\n批量反算\n结构物计算\n隧道断面计算\n导线计算\n交点法\n边坡放样\n");
}

}  // namespace
}  // namespace vialtrak
