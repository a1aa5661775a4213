// The click: which tag runs what, the status texts in order, the elapsed
// time, the two-second hold and the hand-back, with a fake clock.
#include "shell/dispatcher.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "support/recording_host.hpp"

namespace vialtrak {
namespace {

// Records the start of the hold as one event, so that the order of message
// boxes, the hold and the hand-back shows in the event list.
// Its clock wraps like the system's tick counter.
class ClickHost : public testing::RecordingHost {
 public:
  void DoEvents() override {
    if (doEvents == 0) events.push_back("hold");
    RecordingHost::DoEvents();
  }
  void Advance(int32_t milliseconds) {
    clock = static_cast<int32_t>(static_cast<uint32_t>(clock) + static_cast<uint32_t>(milliseconds));
  }
  int32_t TickCount() override {
    Advance(tickStep);
    return clock;
  }
  void Sleep(int32_t milliseconds) override { Advance(milliseconds); }
};

ClickHost& HostOf(Addin& addin) { return static_cast<ClickHost&>(addin.host); }

// What the fake load and the fake commands do, set per test.
struct Script {
  int32_t loadResult = 0;
  int32_t loadMilliseconds = 0;     // how long the load takes
  int32_t commandMilliseconds = 0;  // how long each command step takes
  std::string failingStep;          // the step that throws, by its event name
  bool failsWithoutDescription = false;  // it throws something other than a Failure
  std::string cancelledStep;        // the step whose dialog the user cancels
  std::string refusingStep;         // the step that refuses with `refusal`
  std::string refusal;
};
Script script;

int32_t FakeLoad(Addin& addin, std::string* why) {
  HostOf(addin).events.push_back("load");
  HostOf(addin).Advance(script.loadMilliseconds);
  if (script.loadResult != 0 && why) *why = "第3行的线元长度不是数字";
  return script.loadResult;
}

Outcome RunStepNamed(Addin& addin, const std::string& name) {
  HostOf(addin).events.push_back("run: " + name);
  HostOf(addin).Advance(script.commandMilliseconds);
  if (name == script.cancelledStep) return Outcome::Cancelled();
  if (name == script.refusingStep) return Outcome::Failed(script.refusal);
  if (name != script.failingStep) return Outcome::Completed();
  if (script.failsWithoutDescription) throw 6;
  throw Failure("溢出");
}

template <std::size_t Row>
Outcome FirstStep(Addin& addin) {
  return RunStepNamed(addin, std::string(kCommandTable[Row].tag));
}
template <std::size_t Row>
Outcome SecondStep(Addin& addin) {
  return RunStepNamed(addin, std::string(kCommandTable[Row].tag) + " 2");
}

template <std::size_t... Rows>
CommandProcedures MakeFakeProcedures(std::index_sequence<Rows...>) {
  CommandProcedures procedures;
  procedures.load = FakeLoad;
  procedures.steps = {CommandSteps{FirstStep<Rows>, kCommandTable[Rows].betweenText.empty() ? nullptr : SecondStep<Rows>}...};
  return procedures;
}

const CommandProcedures& FakeProcedures() {
  static const CommandProcedures procedures =
      MakeFakeProcedures(std::make_index_sequence<kCommandTable.size()>());
  return procedures;
}

class DispatcherTest : public ::testing::Test {
 protected:
  void SetUp() override { script = Script{}; }
  std::vector<std::string> Click(const std::string& tag) {
    outcome = Dispatch(addin, tag, FakeProcedures());
    return host.events;
  }
  Outcome::Kind Ending() const { return outcome.Ending(); }
  const std::string& Reason() const { return outcome.Reason(); }
  ClickHost host;
  Addin addin{host};
  Outcome outcome = Outcome::Failed("no click yet");
};

using Events = std::vector<std::string>;

struct TimedCase {
  const char* tag;
  bool loads;
  Events texts;  // the status texts of the command, the final one last
};

// The texts as the user reads them, written out once more here so that a
// slip in the command table shows.
const std::vector<TimedCase> kTimedCases = {
    {"AutoCalcZh", true,
     {"status: [1/2]计算数据和处理数据过程,需要花费0到2分钟时间,请等待......", "run: AutoCalcZh",
      "status: [2/2]计算完成,用时(1250)毫秒"}},
    {"AutoDrawPlan", false,
     {"status: [1/2]计算数据和处理数据绘图过程,需要花费0到2分钟时间,请等待......", "run: AutoDrawPlan",
      "status: [2/2]绘图完成,用时(1250)毫秒"}},
    {"CalcPoints", true,
     {"status: [1/3]计算数据和处理数据过程,需要花费1到2分钟时间,请等待......", "run: CalcPoints",
      "status: [2/3]计算数据和处理数据过程,需要花费1到2分钟时间,请等待......", "run: CalcPoints 2",
      "status: [3/3]计算完成,用时(2500)毫秒"}},
    {"Clacobject", true,
     {"status: [1/2]计算数据和处理数据过程,需要花费0到2分钟时间,请等待......", "run: Clacobject",
      "status: [2/2]计算完成,用时(1250)毫秒"}},
    {"OpenDateBase", false,
     {"status: [1/2]打开数据库过程,请选择数据库文件......", "run: OpenDateBase",
      "status: [2/2]数据库打开完成,用时(1250)毫秒"}},
    {"CloseDateBase", true,
     {"status: [1/2]导出数据库过程,请选择保存位置......", "run: CloseDateBase",
      "status: [2/2]数据库导出完成,用时(1250)毫秒"}},
    {"FClalpoints", true,
     {"status: [1/2]计算数据和处理数据过程,需要花费0到2分钟时间,请等待......", "run: FClalpoints",
      "status: [2/2]计算完成,用时(1250)毫秒"}},
    {"CalcOnePoint", true,
     {"status: [1/2]计算数据和处理数据过程......", "run: CalcOnePoint", "status: [2/2]计算完成,用时(1250)毫秒"}},
    {"GuideLine", false,
     {"status: [1/2]导线计算过程,请等待......", "run: GuideLine", "status: [2/2]计算完成,用时(1250)毫秒"}},
    {"PATB", false, {"status: [1/2]导线计算过程,请等待......", "run: PATB", "status: [2/2]计算完成,用时(1250)毫秒"}},
    {"DrawConnectPoint", false,
     {"status: [1/2]展点绘图过程,需要花费0到2分钟时间,请等待......", "run: DrawConnectPoint",
      "status: [2/2]绘图完成,用时(1250)毫秒"}},
    {"TunnelLeft", true,
     {"status: [1/2]计算隧道断面,需要花费0到2分钟时间,请等待......", "run: TunnelLeft",
      "status: [2/2]计算完成,用时(1250)毫秒"}},
    {"TunnelArch", true,
     {"status: [1/2]计算隧道断面,需要花费0到2分钟时间,请等待......", "run: TunnelArch",
      "status: [2/2]计算完成,用时(1250)毫秒"}},
    {"TunnelRight", true,
     {"status: [1/2]计算隧道断面,需要花费0到2分钟时间,请等待......", "run: TunnelRight",
      "status: [2/2]计算完成,用时(1250)毫秒"}},
    {"SlopeStake", true,
     {"status: [1/2]计算边坡放样,请等待......", "run: SlopeStake", "status: [2/2]计算完成,用时(1250)毫秒"}},
    {"PiToElements", false,
     {"status: [1/2]交点法转线元,请等待......", "run: PiToElements", "status: [2/2]计算完成,用时(1250)毫秒"}},
};

TEST_F(DispatcherTest, TimedCommandsShowTheirTextsThenHoldThenHandBack) {
  for (const TimedCase& c : kTimedCases) {
    SCOPED_TRACE(c.tag);
    host.events.clear();
    host.doEvents = 0;
    script.commandMilliseconds = 1250;
    Events expected;
    if (c.loads) expected.push_back("load");
    expected.insert(expected.end(), c.texts.begin(), c.texts.end());
    expected.push_back("hold");
    expected.push_back("status: False");
    EXPECT_EQ(Click(c.tag), expected);
    EXPECT_EQ(Ending(), Outcome::Kind::Completed);
  }
}

// A command stopped at a dialog or refused never shows its final text: the
// status reads "已取消", or the reason on one line ("命令未完成" when it gave
// none), through the hold as ever.
TEST_F(DispatcherTest, UnfinishedCommandsShowWhyInsteadOfTheirFinalText) {
  for (const TimedCase& c : kTimedCases) {
    for (const bool cancelled : {true, false}) {
      SCOPED_TRACE(std::string(c.tag) + (cancelled ? " cancelled" : " refused"));
      host.events.clear();
      host.doEvents = 0;
      script = Script{};
      (cancelled ? script.cancelledStep : script.refusingStep) = c.tag;
      script.refusal = "桩号间距不能为零";
      Events expected;
      if (c.loads) expected.push_back("load");
      expected.insert(expected.end(), c.texts.begin(), c.texts.end() - 1);
      expected.push_back(cancelled ? "status: 已取消" : "status: 桩号间距不能为零");
      expected.push_back("hold");
      expected.push_back("status: False");
      EXPECT_EQ(Click(c.tag), expected);
      EXPECT_EQ(Ending(), cancelled ? Outcome::Kind::Cancelled : Outcome::Kind::Failed);
    }
  }

  const struct {
    std::string refusal;
    std::string status;
  } texts[] = {{"", "命令未完成"},
               {"导线超限:\r\n角度闭合差 40″\r\n", "导线超限: 角度闭合差 40″"},
               {"\r\n", "命令未完成"}};
  for (const auto& t : texts) {
    host.events.clear();
    script.refusingStep = "PATB";
    script.refusal = t.refusal;
    EXPECT_EQ(Click("PATB").at(2), "status: " + t.status);
    EXPECT_EQ(Reason(), t.refusal);
  }
}

// The output step writes what the computation left, even after a refusal,
// and the refusal is what the click reports.
TEST_F(DispatcherTest, ASecondStepRunsAfterARefusedFirstAndTheFirstRefusalCounts) {
  script.refusingStep = "CalcPoints";
  script.refusal = "第7行桩号不是数字";
  const Events events = Click("CalcPoints");
  EXPECT_EQ(events.at(4), "run: CalcPoints 2");
  EXPECT_EQ(events.at(5), "status: 第7行桩号不是数字");
  EXPECT_EQ(Reason(), "第7行桩号不是数字");

  host.events.clear();
  script.refusingStep = "CalcPoints 2";
  script.refusal = "写入失败";
  EXPECT_EQ(Click("CalcPoints").at(5), "status: 写入失败");
  EXPECT_EQ(Ending(), Outcome::Kind::Failed);
}

TEST_F(DispatcherTest, OnlyCalcPointsCountsTheLoadInItsTime) {
  script.loadMilliseconds = 300;
  EXPECT_EQ(Click("CalcPoints")[5], "status: [3/3]计算完成,用时(300)毫秒");
  host.events.clear();
  // Under a millisecond shows as 0.
  EXPECT_EQ(Click("CalcOnePoint")[3], "status: [2/2]计算完成,用时(0)毫秒");
}

TEST_F(DispatcherTest, ElapsedTimeAndHoldSurviveTheWrapOfTheTickCounter) {
  host.clock = INT32_MAX - 100;
  script.commandMilliseconds = 1250;
  const Events events = Click("Clacobject");
  EXPECT_EQ(events[3], "status: [2/2]计算完成,用时(1250)毫秒");
  EXPECT_EQ(host.doEvents, 2000);
  EXPECT_EQ(TickDifference(INT32_MAX, INT32_MIN), 1);
  EXPECT_EQ(TickDifference(-5, 5), 10);
}

// The hold ends once the counter has moved on by 2000 ms, pumping the
// host's messages every millisecond.
TEST_F(DispatcherTest, HoldLastsTwoSecondsWhilePassingTheMessageLoop) {
  host.clock = 5000;
  HoldStatusBar(host);
  EXPECT_EQ(host.clock, 7000);
  EXPECT_EQ(host.doEvents, 2000);

  // A host whose clock runs by itself: the hold still leaves after 2000 ms.
  ClickHost busy;
  busy.tickStep = 700;
  HoldStatusBar(busy);
  EXPECT_GE(busy.clock, 2000);
  EXPECT_EQ(busy.doEvents, 2);
}

TEST_F(DispatcherTest, TagsWithoutCommandHandTheBarBackHoldAndHandItBackAgain) {
  for (const char* tag : {"tunnelleft", "guideline", "calcpoints", "CalcPoints ", ""}) {
    SCOPED_TRACE(tag);
    host.events.clear();
    host.doEvents = 0;
    EXPECT_EQ(Click(tag), (Events{"status: False", "hold", "status: False"}));
    EXPECT_EQ(host.doEvents, 2000);
  }
}

TEST_F(DispatcherTest, ExcelbaZyRunsNothingButStillHolds) {
  EXPECT_EQ(Click("ExcelbaZy"), (Events{"hold", "status: False"}));
}

// The user reads why in a box with the application title; "CalcPoints"
// keeps its status text up through the box and the hold.
TEST_F(DispatcherTest, AFailedLoadSkipsTheCommandAndShowsTheReason) {
  script.loadResult = -1;
  const std::string box = "msgbox[澄垣线控(砾川弧衡)]: 曲线要素表的数据无法载入: 第3行的线元长度不是数字";
  EXPECT_EQ(Click("CalcPoints"), (Events{"load", "status: 请检查数据库正确性", box, "hold", "status: False"}));
  EXPECT_EQ(Ending(), Outcome::Kind::Failed);
  EXPECT_EQ(Reason(), "曲线要素表的数据无法载入: 第3行的线元长度不是数字");
  for (const char* tag : {"TunnelLeft", "TunnelArch", "TunnelRight"}) {
    SCOPED_TRACE(tag);
    host.events.clear();
    host.doEvents = 0;
    EXPECT_EQ(Click(tag), (Events{"load", "status: 请检查数据库正确性", box, "hold", "status: False"}));
  }

  for (const char* tag : {"AutoCalcZh", "Clacobject", "CloseDateBase", "FClalpoints", "CalcOnePoint"}) {
    SCOPED_TRACE(tag);
    host.events.clear();
    host.doEvents = 0;
    EXPECT_EQ(Click(tag), (Events{"load", box, "hold", "status: False"}));
    EXPECT_EQ(Ending(), Outcome::Kind::Failed);
  }
}

TEST_F(DispatcherTest, CommandsThatDoNotLoadRunWhenTheSheetWouldNotLoad) {
  script.loadResult = -1;
  for (const char* tag : {"AutoDrawPlan", "OpenDateBase", "GuideLine", "PATB", "DrawConnectPoint"}) {
    SCOPED_TRACE(tag);
    host.events.clear();
    const Events events = Click(tag);
    EXPECT_EQ(events[1], std::string("run: ") + tag);
    EXPECT_EQ(Ending(), Outcome::Kind::Completed);
  }
}

TEST_F(DispatcherTest, ReloadDataAnswersWithABoxBeforeTheHold) {
  EXPECT_EQ(Click("ReloadData"), (Events{"load", "msgbox[澄垣线控(砾川弧衡)]: 采集数据成功", "hold", "status: False"}));
  host.events.clear();
  host.doEvents = 0;
  script.loadResult = -1;
  EXPECT_EQ(Click("ReloadData"),
            (Events{"load", "msgbox[澄垣线控(砾川弧衡)]: 采集数据失败\r\n曲线要素表的数据无法载入: 第3行的线元长度不是数字",
                    "hold", "status: False"}));
  EXPECT_EQ(Ending(), Outcome::Kind::Failed);
}

TEST_F(DispatcherTest, UntimedCommandsRunWithoutStatusTexts) {
  for (const char* tag : {"ClearSheet", "AboutMe", "StartNotepad", "StartCALC"}) {
    SCOPED_TRACE(tag);
    host.events.clear();
    host.doEvents = 0;
    EXPECT_EQ(Click(tag), (Events{std::string("run: ") + tag, "hold", "status: False"}));
  }
  // Untimed, a refusal shows no status text, but the click has not completed.
  host.events.clear();
  host.doEvents = 0;
  script.refusingStep = "ClearSheet";
  EXPECT_EQ(Click("ClearSheet"), (Events{"run: ClearSheet", "hold", "status: False"}));
  EXPECT_EQ(Ending(), Outcome::Kind::Failed);
}

// A failure that escapes a command ends the click where it stands, without
// the hold: its description in a box, then the status bar handed back so
// that no text of the unfinished command stays up; the host gets the failure.
TEST_F(DispatcherTest, AFailureInACommandIsShownAndHandsTheBarBackWithoutTheHold) {
  const std::string box = "msgbox[澄垣线控(砾川弧衡)]: 溢出";
  const struct {
    const char* tag;
    const char* failingStep;
    bool withoutDescription;
    Events events;
  } cases[] = {
      {"CalcOnePoint", "CalcOnePoint", false,
       {"load", "status: [1/2]计算数据和处理数据过程......", "run: CalcOnePoint", box, "status: False"}},
      {"CalcPoints", "CalcPoints", false,
       {"load", "status: [1/3]计算数据和处理数据过程,需要花费1到2分钟时间,请等待......", "run: CalcPoints", box,
        "status: False"}},
      {"CalcPoints", "CalcPoints 2", false,
       {"load", "status: [1/3]计算数据和处理数据过程,需要花费1到2分钟时间,请等待......", "run: CalcPoints",
        "status: [2/3]计算数据和处理数据过程,需要花费1到2分钟时间,请等待......", "run: CalcPoints 2", box,
        "status: False"}},
      {"ClearSheet", "ClearSheet", false, {"run: ClearSheet", box, "status: False"}},
      {"AutoDrawPlan", "AutoDrawPlan", true,
       {"status: [1/2]计算数据和处理数据绘图过程,需要花费0到2分钟时间,请等待......", "run: AutoDrawPlan",
        "msgbox[澄垣线控(砾川弧衡)]: 命令因未知错误而中止", "status: False"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.failingStep);
    host.events.clear();
    script.failingStep = c.failingStep;
    script.failsWithoutDescription = c.withoutDescription;
    if (c.withoutDescription)
      EXPECT_THROW(static_cast<void>(Dispatch(addin, c.tag, FakeProcedures())), int);
    else
      EXPECT_THROW(static_cast<void>(Dispatch(addin, c.tag, FakeProcedures())), Failure);
    EXPECT_EQ(host.events, c.events);
    EXPECT_EQ(host.doEvents, 0);
  }
}

// What the host reports as a failure of its own ends the click the same way;
// when the box or the hand-back fails as well, the host still gets the first
// failure.
TEST_F(DispatcherTest, AFailingHostEndsTheClickWithItsOwnFailure) {
  class BrokenBar : public ClickHost {
    void SetStatusBar(const std::string&) override { throw Failure("自动化错误"); }
  } brokenBar;
  Addin brokenBarAddin{brokenBar};
  EXPECT_THROW(static_cast<void>(Dispatch(brokenBarAddin, "AutoDrawPlan", FakeProcedures())), Failure);
  EXPECT_EQ(brokenBar.events, (Events{"msgbox[澄垣线控(砾川弧衡)]: 自动化错误", "status: False"}));

  class Speechless : public ClickHost {
    host::MsgAnswer MsgBox(const std::string&, host::MsgButtons, const std::string&) override {
      throw Failure("无法显示消息框");
    }
    void ResetStatusBar() override {
      events.push_back("status: False");
      throw Failure("无法恢复状态栏");
    }
  } speechless;
  Addin speechlessAddin{speechless};
  script.failingStep = "CalcOnePoint";
  try {
    static_cast<void>(Dispatch(speechlessAddin, "CalcOnePoint", FakeProcedures()));
    ADD_FAILURE() << "the click did not fail";
  } catch (const Failure& failure) {
    EXPECT_STREQ(failure.what(), "溢出");
  }
  EXPECT_EQ(speechless.events.back(), "status: False");
  EXPECT_EQ(speechless.doEvents, 0);
}

TEST(CommandTableTest, TagsAreComparedInTheirOrderAndExactly) {
  const std::vector<std::string_view> expected = {
      "ExcelbaZy",    "AutoCalcZh",    "AutoDrawPlan", "CalcPoints", "Clacobject",   "ReloadData", "OpenDateBase",
      "CloseDateBase", "FClalpoints", "CalcOnePoint", "ClearSheet", "AboutMe", "StartNotepad", "StartCALC",
      "GuideLine", "PATB", "DrawConnectPoint", "TunnelLeft", "TunnelArch", "TunnelRight", "SlopeStake",
      "PiToElements", "TunnelDrawing"};
  ASSERT_EQ(kCommandTable.size(), expected.size());
  for (std::size_t row = 0; row < expected.size(); ++row) {
    EXPECT_EQ(kCommandTable[row].tag, expected[row]);
    EXPECT_EQ(CommandRowOf(expected[row]), row);
  }
  EXPECT_EQ(CommandRowOf("calcPoints"), kCommandTable.size());
}

}  // namespace
}  // namespace vialtrak
