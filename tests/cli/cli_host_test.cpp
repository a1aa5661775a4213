// The command-line host: what it prints for each thing the user would see,
// how it answers dialogs, and its clock that skips the waits.
#include "cli/cli_host.hpp"

#include <gtest/gtest.h>

#include <sstream>

#include "cli/arguments.hpp"
#include "cli/escape.hpp"
#include "shell/dispatcher.hpp"

namespace vialtrak::cli {
namespace {

class CliHostTest : public ::testing::Test {
 protected:
  // Builds a host over the fixture's workbook that writes its user-facing lines to out and its
  // progress lines to err. As these tests use DialogAnswers, its first member is a queue of file
  // names handed out in order to open and save-as dialogs alike, and the bool answers every yes/no
  // box. The terminal flag decides whether Progress writes anything.
  CliHost MakeHost(DialogAnswers answers, bool terminal = false) {
    return CliHost(workbook, "/tmp/road.xlsx", std::move(answers), "/tmp/163.dxf", out, err, terminal);
  }
  host::MemoryWorkbook workbook;
  std::ostringstream out;
  std::ostringstream err;
};

TEST_F(CliHostTest, PrintsOneLinePerTextBoxAndDialog) {
  CliHost host = MakeHost({{"/data/a.sh"}, false, {}, {}});
  host.SetStatusBar("[1/2]计算数据和处理数据过程......");
  // The CR LF inside the text comes out as the escaped characters \r\n, so the box stays on one
  // output line; the tab on the next call passes through. An empty title is replaced by a fixed
  // default title.
  host.MsgBox("/data/p.dxf\r\n绘图完毕,保存文件成功", host::MsgButtons::Ok, "");
  host.MsgBox("Version: 2.1\tRC4618", host::MsgButtons::Ok, "About...");
  EXPECT_EQ(host.GetOpenFilename("*.sh", "打开数据库文件"), "/data/a.sh");
  // The open dialog already took the single queued file, so this dialog finds the queue empty,
  // returns the text "False" and prints the cancelled marker.
  EXPECT_EQ(host.GetSaveAsFilename("x.sh", "*.sh", "保存数据库文件"), "False");
  // Only yes/no boxes append the answer they got to their line.
  EXPECT_EQ(host.MsgBox("发现早期数据库,是否升级?", host::MsgButtons::YesNo, "提示"), host::MsgAnswer::No);
  host.ShowTextWindow();
  host.ActivateMicrosoftApp(0);
  host.ResetStatusBar();
  EXPECT_EQ(out.str(),
            "状态栏: [1/2]计算数据和处理数据过程......\n"
            "消息框[澄垣线控(砾川弧衡)]: /data/p.dxf\\r\\n绘图完毕,保存文件成功\n"
            "消息框[About...]: Version: 2.1\tRC4618\n"
            "打开文件[打开数据库文件]: /data/a.sh\n"
            "另存为[保存数据库文件]: (取消)\n"
            "消息框[提示]: 发现早期数据库,是否升级? [回答: 否]\n"
            "记事本: 命令行下没有记事本窗口\n"
            "计算器: 命令行下不能启动配套程序(编号 0)\n"
            "状态栏: (交还)\n");
  EXPECT_EQ(err.str(), "");
}

TEST_F(CliHostTest, AnswersYesWhenToldAndGivesFilesInOrder) {
  CliHost host = MakeHost({{"first.sh", "second.sh"}, true, {}, {}});
  EXPECT_EQ(host.MsgBox("是否升级?", host::MsgButtons::YesNo, "提示"), host::MsgAnswer::Yes);
  EXPECT_EQ(host.GetOpenFilename("", ""), "first.sh");
  EXPECT_EQ(host.GetSaveAsFilename("", "", ""), "second.sh");
  // A third dialog finds the two-name queue used up and gets "False".
  EXPECT_EQ(host.GetOpenFilename("", ""), "False");
}

TEST_F(CliHostTest, FindsSheetsByNameOnly) {
  workbook.Add("成果表");
  workbook.Add("曲线要素表");
  CliHost host = MakeHost({});
  EXPECT_EQ(host.Worksheets("曲线要素表").Name(), "曲线要素表");
  // Lookup is by exact name: a prefix of an existing sheet's name throws Failure instead of
  // matching.
  EXPECT_THROW(host.Worksheets("曲线要素"), Failure);
}

// The two-second hold that ends a click is counted, not waited out.
TEST_F(CliHostTest, SleepAdvancesTheClockSoTheHoldEndsAtOnce) {
  CliHost host = MakeHost({});
  const int32_t before = host.TickCount();
  host.Sleep(1500);
  // Sleep moves the host's tick count forward by at least the requested milliseconds instead of
  // blocking.
  EXPECT_GE(TickDifference(before, host.TickCount()), 1500);
  const int32_t holdStart = host.TickCount();
  HoldStatusBar(host);
  EXPECT_GE(TickDifference(holdStart, host.TickCount()), 2000);
}

TEST_F(CliHostTest, ProgressOnlyOnATerminalAndClearedBeforeTheNextLine) {
  CliHost quiet = MakeHost({});
  quiet.Progress("批量XYZ计算", 5, 10);
  EXPECT_EQ(err.str(), "");

  CliHost shown = MakeHost({}, true);
  shown.Progress("批量XYZ计算", 5, 10);
  shown.SetStatusBar("x");
  shown.Progress("批量XYZ计算", 10, 10);
  // On a terminal, each progress line starts with \r and has no newline. Before the status-bar
  // line goes to out, err gets \r and the erase-to-end-of-line sequence to clear the progress. A
  // count equal to its total ends with a newline.
  EXPECT_EQ(err.str(), "\r批量XYZ计算: 5/10\r\033[K\r批量XYZ计算: 10/10\n");
}

TEST(EscapeTest, KeepsEachTextOnOneLine) {
  // OneLine escapes CR, LF and backslash but keeps tabs. OneCell also escapes the tab, which
  // separates cells. Non-ASCII text passes through unchanged.
  EXPECT_EQ(OneLine("a\r\nb\\c\td"), "a\\r\\nb\\\\c\td");
  EXPECT_EQ(OneCell("a\tb\nc"), "a\\tb\\nc");
  EXPECT_EQ(OneLine("线路"), "线路");
}

TEST(ArgumentsTest, SplitsWordsAndOptions) {
  const OptionSpec specs[] = {{"help", false}, {"file", true}, {"yes", false}};
  const std::vector<std::string> args = {"road.xlsx", "--file", "a.sh", "CalcPoints", "--file=b.sh", "--yes",
                                         "-",         "--",     "--yes"};
  const Arguments parsed = ParseArguments(args, specs);
  // Positional words keep their order: a lone "-" is a word, and after "--" even "--yes" is a
  // word. Both "--file a.sh" and "--file=b.sh" add to the same value list, in order.
  EXPECT_EQ(parsed.words, (std::vector<std::string>{"road.xlsx", "CalcPoints", "-", "--yes"}));
  EXPECT_EQ(parsed.Values("file"), (std::vector<std::string>{"a.sh", "b.sh"}));
  EXPECT_TRUE(parsed.Has("yes"));
  EXPECT_FALSE(parsed.Has("help"));
  // The short form -h maps to help.
  EXPECT_TRUE(ParseArguments(std::vector<std::string>{"-h"}, specs).Has("help"));
}

TEST(ArgumentsTest, RejectsWhatItCannotTake) {
  const OptionSpec specs[] = {{"file", true}, {"yes", false}};
  // The rejected forms are an unknown long option, an unknown short one, a value option with
  // nothing after it, and a value given to a flag.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--nope"}, {"-x"}, {"--file"}, {"--yes=1"}}) {
    SCOPED_TRACE(args[0]);
    EXPECT_THROW(ParseArguments(args, specs), UsageError);
  }
}

}  // namespace
}  // namespace vialtrak::cli
