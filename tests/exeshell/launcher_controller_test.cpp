// The launcher driven tick by tick, with every outside piece faked.
#include "exeshell/launcher_controller.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "exeshell/launcher_texts.hpp"
#include "launcher_fakes.hpp"

namespace vialtrak::launcher {
namespace {

using testing::FakeView;
using testing::kNow;

// The template's bytes. Calc's copy must hold exactly these.
constexpr std::string_view kWorkbook = "PK\x03\x04 workbook bytes\x00\xff";

// One progress text per tick from 1 to 7, rising by 14.2 each time.
const std::vector<std::string> kProgress = {
    "正在加载程序....14.2%", "正在加载程序....28.4%", "正在加载程序....42.6%", "正在加载程序....56.8%",
    "正在加载程序....71%",   "正在加载程序....85.2%", "正在加载程序....99.4%"};

std::vector<std::string> Concat(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// The controller is built on first use. Each test can therefore set fake behaviour, or remove
// files, before the controller sees its surroundings.
class LauncherControllerTest : public ::testing::Test, protected testing::FakeSurroundings {
 protected:
  LauncherController& Controller() {
    if (!controller_)
      controller_ = std::make_unique<LauncherController>(launcher_folder.Path(), temp_folder.Path(), kWorkbook,
                                                         LauncherParts{loader, calc, clock, messages, view});
    return *controller_;
  }
  // Destroying the controller lets a test check what its end does, and lets a looped case build a
  // fresh one.
  void EndController() { controller_.reset(); }

  // Ticks while the timer is on, as the window's timer would; bounded.
  int RunTimer() {
    int ticks = 0;
    // The bound of 100 keeps a timer that never turns off from hanging the test. A result of 0
    // means the timer was already off.
    while (view.timer_enabled && ticks < 100) {
      Controller().Tick();
      ++ticks;
    }
    return ticks;
  }

  std::string CalcMessage() const {
    return "message:工程1|" + std::string(kCalcMissingMessage);
  }

  bool TempFolderEmpty() const { return std::filesystem::is_empty(temp_folder.Path()); }

  // The base class is built before this member, so the shared log already exists when the view
  // takes it.
  FakeView view{log};

 private:
  std::unique_ptr<LauncherController> controller_;
};

TEST_F(LauncherControllerTest, MissingLibraryShowsTheMessageThenTheTimeAndStartsNothing) {
  std::filesystem::remove(launcher_folder.Path() / "libVialtrak.so");
  Controller().Start();

  const std::string message = "message:程序不能运行|本目录下缺少主要文件\"libVialtrak.so\"";
  // Only the message and then the time are shown. No timer starts and nothing is loaded.
  EXPECT_EQ(log.events, (std::vector<std::string>{message, std::string("label:") + kNow}));
  EXPECT_FALSE(view.timer_enabled);
  EXPECT_EQ(Controller().State(), LauncherState::Idle);
}

TEST_F(LauncherControllerTest, NormalStartShowsEveryProgressTextThenTheTimeAndEndsDone) {
  Controller().Start();
  RunTimer();

  // The expected sequence is the registering text, the time, the seven progress texts, and the
  // time again.
  EXPECT_EQ(log.Labels(), Concat({{std::string(kRegisteringText), kNow}, kProgress, {kNow}}));
  EXPECT_EQ(Controller().State(), LauncherState::Done);
  EXPECT_EQ(Controller().TickCount(), 0);
  EXPECT_TRUE(view.minimised);
  EXPECT_EQ(log.Count("register"), 1u);
  EXPECT_EQ(log.Count("unregister"), 1u);
  // Calc is shown and let go before the add-in is unregistered.
  EXPECT_LT(log.IndexOf("show"), log.IndexOf("release"));
  EXPECT_LT(log.IndexOf("release"), log.IndexOf("unregister"));
  EXPECT_LT(log.IndexOf("unregister"), log.IndexOf("minimise"));

  // Calc was asked at tick 3, on the add-in's profile, to open a full copy
  // of the template named RoadData, which is gone once Calc has it.
  ASSERT_EQ(calc.opened.size(), 1u);
  const auto& opened = calc.opened[0];
  // The open event comes right after the third progress label, which is how the test pins the
  // opening to tick 3.
  EXPECT_EQ(log.IndexOf("open"), log.IndexOf("label:" + kProgress[2]) + 1);
  EXPECT_EQ(opened.path.filename(), "RoadData");
  EXPECT_TRUE(opened.existed);
  EXPECT_EQ(opened.bytes, kWorkbook);
  EXPECT_EQ(opened.profile_url, testing::kProfileUrl);
  EXPECT_FALSE(std::filesystem::exists(opened.path));
  EXPECT_TRUE(TempFolderEmpty());
}

TEST_F(LauncherControllerTest, TicksWaitWhileCalcIsStillLoadingTheWorkbook) {
  // Poll answers false five times. Over 3 + 5 ticks the count must stay at 3 while Calc loads.
  calc.behaviour.polls_while_loading = 5;
  Controller().Start();
  for (int tick = 0; tick < 3 + 5; ++tick) Controller().Tick();

  EXPECT_EQ(Controller().TickCount(), 3);
  EXPECT_EQ(log.Labels().back(), kProgress[2]);
  ASSERT_EQ(calc.opened.size(), 1u);
  EXPECT_TRUE(std::filesystem::exists(calc.opened[0].path)) << "Calc is still reading the copy";

  RunTimer();
  EXPECT_EQ(Controller().State(), LauncherState::Done);
  EXPECT_EQ(log.Labels(), Concat({{std::string(kRegisteringText), kNow}, kProgress, {kNow}}));
}

// Calc missing or not able to open the copy: the message, then the ticks run
// on to 7, which fails without a Calc; the add-in stays registered.
TEST_F(LauncherControllerTest, CalcFailureShowsTheMessageAndStopsAtTickSevenStillRegistered) {
  struct Case {
    const char* name;
    testing::CalcBehaviour behaviour;
  };
  // The same controller is started again for the second case. The "cannot open" case fails only
  // after two polls that are still loading.
  for (const Case& c : {Case{"cannot start", {.cannot_start = true}},
                        Case{"cannot open", {.cannot_open = true, .polls_while_loading = 2}}}) {
    SCOPED_TRACE(c.name);
    log.events.clear();
    calc.behaviour = c.behaviour;
    calc.opened.clear();
    Controller().Start();
    RunTimer();

    EXPECT_EQ(log.Count(CalcMessage()), 1u);
    // The ticks still run on to the seventh progress text after the message.
    EXPECT_EQ(log.Labels().back(), kProgress.back());
    EXPECT_EQ(Controller().State(), LauncherState::Stopped);
    EXPECT_EQ(Controller().TickCount(), 0);
    EXPECT_FALSE(view.timer_enabled);
    EXPECT_FALSE(view.minimised);
    EXPECT_EQ(log.Count("unregister"), 0u);
    EXPECT_EQ(log.Count("show"), 0u);
    // Calc was let go before the message, and the copy is not left behind.
    EXPECT_EQ(log.Count("release"), c.behaviour.cannot_start ? 0u : 1u);
    EXPECT_TRUE(TempFolderEmpty());
  }
}

TEST_F(LauncherControllerTest, StartAgainAfterAFailedStartRunsTheWholeSequenceFromTickOne) {
  calc.behaviour.cannot_start = true;
  Controller().Start();
  RunTimer();
  ASSERT_EQ(Controller().State(), LauncherState::Stopped);

  log.events.clear();
  calc.behaviour = {};
  Controller().Start();
  RunTimer();

  EXPECT_EQ(log.Labels(), Concat({{std::string(kRegisteringText), kNow}, kProgress, {kNow}}));
  EXPECT_EQ(Controller().State(), LauncherState::Done);
  EXPECT_EQ(calc.opened.size(), 2u);
  EXPECT_EQ(log.Count("register"), 1u);
  EXPECT_EQ(log.Count("unregister"), 1u);
  // The log was cleared before the second start, so these counts are the second start's alone.
  // Registration happens again, but loading does not.
  EXPECT_EQ(log.Count("load:libVialtrak.so"), 0u) << "the library stays loaded from the first start";
}

TEST_F(LauncherControllerTest, StartAgainAfterADoneStartOpensASecondCalcOnItsOwnCopy) {
  // The lock file left beside the first copy makes the test check that the second start copies
  // into a different folder.
  calc.behaviour.locks_workbook = true;  // the first workbook stays open in Calc
  Controller().Start();
  RunTimer();
  Controller().Start();
  RunTimer();

  EXPECT_EQ(Controller().State(), LauncherState::Done);
  ASSERT_EQ(calc.opened.size(), 2u);
  EXPECT_TRUE(calc.opened[1].existed);
  EXPECT_NE(calc.opened[0].path.parent_path(), calc.opened[1].path.parent_path());
  // Both starts reach Done, so each registers once and unregisters once.
  EXPECT_EQ(log.Count("register"), 2u);
  EXPECT_EQ(log.Count("unregister"), 2u);
}

TEST_F(LauncherControllerTest, StartFailureAfterTheFileCheckWritesTheReasonIntoLabel1) {
  struct Case {
    const char* name;
    testing::AddinBehaviour behaviour;
    std::string label;
  };
  for (const Case& c :
       {Case{"library cannot be loaded", {.load_fails = true}, "启动失败: 无法加载主要文件\"libVialtrak.so\": 测试"},
        Case{"registration fails", {.register_fails = true}, "启动失败: 加载项注册失败: 测试"}}) {
    SCOPED_TRACE(c.name);
    // Each case starts from a fresh controller, so the first case's loaded library cannot carry
    // over.
    EndController();
    log.events.clear();
    loader.behaviour = c.behaviour;
    Controller().Start();

    EXPECT_EQ(log.Labels().back(), c.label);
    EXPECT_FALSE(view.timer_enabled);
    // The timer was never enabled, so RunTimer makes no ticks at all.
    EXPECT_EQ(RunTimer(), 0);
    EXPECT_TRUE(calc.opened.empty());
  }
}

TEST_F(LauncherControllerTest, FailureAtTickSevenStopsTheTimerAndLeavesTheWindowUp) {
  // Unregistering is the tick-7 step. A failure there stops the run without a message box and
  // without minimising the window.
  loader.behaviour.unregister_fails = true;
  Controller().Start();
  RunTimer();

  EXPECT_EQ(Controller().State(), LauncherState::Stopped);
  EXPECT_EQ(Controller().TickCount(), 0);
  EXPECT_FALSE(view.timer_enabled);
  EXPECT_FALSE(view.minimised);
  EXPECT_TRUE(log.Messages().empty());
}

// Neither a missing profile nor an unwritable temporary folder is Calc's
// fault: the message says what went wrong.
TEST_F(LauncherControllerTest, WorkbookCopyProblemsAreReportedAsThemselves) {
  struct Case {
    const char* name;
    bool has_profile;
    bool temp_folder_exists;
    std::string message_start;
  };
  // Without a profile, CalcProfileUrl throws. Without the temporary folder, the copy cannot be
  // written. Only the start of each message is compared.
  for (const Case& c : {Case{"no profile", false, true, "message:工程1|找不到用户主目录"},
                        Case{"no temporary folder", true, false, "message:工程1|无法在临时文件夹"}}) {
    SCOPED_TRACE(c.name);
    EndController();
    log.events.clear();
    loader.behaviour.has_profile = c.has_profile;
    // The temporary folder's own cleanup ignores errors, so removing the folder here does no harm.
    if (!c.temp_folder_exists) std::filesystem::remove_all(temp_folder.Path());
    Controller().Start();
    RunTimer();

    const auto messages = log.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].rfind(c.message_start, 0), 0u) << messages[0];
    EXPECT_TRUE(calc.opened.empty());
    EXPECT_EQ(Controller().State(), LauncherState::Stopped);
  }
}

// The launcher ends by other means than its exit button while Calc is loading.
TEST_F(LauncherControllerTest, EndingWhileCalcIsLoadingKeepsTheCopyCalcMayStillRead) {
  // 1000 waiting polls keep Calc loading beyond the five ticks.
  calc.behaviour.polls_while_loading = 1000;
  Controller().Start();
  for (int tick = 0; tick < 5; ++tick) Controller().Tick();
  ASSERT_EQ(calc.opened.size(), 1u);
  const auto copy = calc.opened[0].path;
  // Ending in the middle of loading lets go of Calc and nothing more. It does not unregister or
  // delete the copy.
  EndController();

  EXPECT_EQ(log.Count("unregister"), 0u);
  EXPECT_EQ(log.Count("release"), 1u);  // let go, nothing more
  // Calc may still be reading the copy: it stays.
  EXPECT_TRUE(std::filesystem::exists(copy));
}

TEST_F(LauncherControllerTest, ExitEndsAtOnceUnlessCalcIsLoadingTheWorkbook) {
  EXPECT_TRUE(Controller().Exit()) << "idle";
  Controller().Start();
  Controller().Tick();
  EXPECT_TRUE(Controller().Exit()) << "before Calc was started";
  RunTimer();
  EXPECT_TRUE(Controller().Exit()) << "done";
  // A true result leaves the ending to the window, so the controller itself never logs "end".
  EXPECT_EQ(log.Count("end"), 0u) << "ending at once is the window's";
}

// Exit while Calc is loading: the launcher waits for it, shows Calc when it
// has the workbook, removes the copy and only then ends; the add-in stays.
TEST_F(LauncherControllerTest, ExitWhileCalcIsLoadingWaitsForItThenEnds) {
  struct Case {
    const char* name;
    testing::CalcBehaviour behaviour;
  };
  for (const Case& c : {Case{"Calc opens the workbook", {.polls_while_loading = 5}},
                        Case{"Calc gives up", {.cannot_open = true, .polls_while_loading = 5}}}) {
    SCOPED_TRACE(c.name);
    EndController();
    log.events.clear();
    calc.behaviour = c.behaviour;
    Controller().Start();
    // After three ticks Calc has been asked to open the copy and is still loading, so Exit must
    // answer false.
    for (int tick = 0; tick < 3; ++tick) Controller().Tick();
    EXPECT_FALSE(Controller().Exit());
    EXPECT_FALSE(TempFolderEmpty()) << "Calc is still reading the copy";
    RunTimer();

    EXPECT_EQ(log.Count("end"), 1u);
    EXPECT_TRUE(TempFolderEmpty());
    EXPECT_EQ(log.Labels().back(), kProgress[2]) << "no progress after exit";
    EXPECT_EQ(log.Count("unregister"), 0u);
    EXPECT_EQ(log.Count("minimise"), 0u);
    EXPECT_TRUE(log.Messages().empty());
    EXPECT_EQ(log.Count("release"), 1u);
    if (c.behaviour.cannot_open) {
      EXPECT_EQ(log.Count("show"), 0u);
    } else {
      EXPECT_LT(log.IndexOf("show"), log.IndexOf("release"));
    }
    EXPECT_LT(log.IndexOf("release"), log.IndexOf("end"));
    // Once the deferred end has run, Exit answers true again.
    EXPECT_TRUE(Controller().Exit()) << "the window may close now";
  }
}

// A later start of the launcher brings it back while it waited to end.
TEST_F(LauncherControllerTest, CancelledExitLoadsToTheEndAsUsual) {
  calc.behaviour.polls_while_loading = 5;
  Controller().Start();
  for (int tick = 0; tick < 3; ++tick) Controller().Tick();
  ASSERT_FALSE(Controller().Exit());
  // Cancelling the exit resumes the ordinary sequence through tick 7 to Done, with no end.
  Controller().CancelExit();
  RunTimer();

  EXPECT_EQ(log.Count("end"), 0u);
  EXPECT_EQ(log.Labels(), Concat({{std::string(kRegisteringText), kNow}, kProgress, {kNow}}));
  EXPECT_EQ(Controller().State(), LauncherState::Done);
  EXPECT_EQ(log.Count("unregister"), 1u);
}

TEST_F(LauncherControllerTest, TicksThatArriveWhileTheMessageBoxIsUpWaitForIt) {
  calc.behaviour.cannot_start = true;
  std::vector<std::int32_t> counts_during_box;
  messages.while_shown = [&] {
    // These ticks arrive while the message is shown at tick 3. The recorded count of 3 shows they
    // do not advance the sequence.
    for (int tick = 0; tick < 3; ++tick) Controller().Tick();
    counts_during_box.push_back(Controller().TickCount());
  };
  Controller().Start();
  RunTimer();

  EXPECT_EQ(counts_during_box, std::vector<std::int32_t>{3});
  // After the box closes, the remaining ticks still reach the seventh progress text.
  EXPECT_EQ(log.Labels().back(), kProgress.back());
}

}  // namespace
}  // namespace vialtrak::launcher
