// The launcher's window on Qt's offscreen platform, with the outside pieces
// faked: layout, the start button through the real 150 ms timer, exit.
#include "exeshell/launcher_window.hpp"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "exeshell/launcher_texts.hpp"
#include "exeshell/qt_leak_suppressions.hpp"
#include "launcher_fakes.hpp"
#include "wait_for.hpp"

namespace vialtrak::launcher {
namespace {

using namespace testing;

// Base classes are built before members, so the loader, Calc, clock, message and folder fakes
// exist when window takes them; the window is shown before each test body runs.
class LauncherWindowTest : public ::testing::Test, protected FakeSurroundings {
 protected:
  LauncherWindowTest() { window.show(); }

  // Finds a child by object name. It uses EXPECT_NE because gtest's fatal asserts need a void
  // function, so a missing child is reported and null is still returned.
  template <class Widget>
  Widget* Child(const char* name) {
    auto* child = window.findChild<Widget*>(name);
    EXPECT_NE(child, nullptr) << name;
    return child;
  }
  QString Label1() { return Child<QLabel>("Label1")->text(); }
  QTimer* Timer1() { return Child<QTimer>("Timer1"); }

  LauncherWindow window{{loader, calc, clock, messages}, launcher_folder.Path(), temp_folder.Path(), "workbook"};
};

TEST_F(LauncherWindowTest, LayoutFollowsTheDesignInTwips) {
  EXPECT_EQ(window.windowTitle(), "Karvex  V1.1");
  EXPECT_EQ(window.size(), QSize(469, 305));
  struct Case {
    const char* name;
    QRect geometry;
  };
  for (const Case& c : {Case{"Image1", {0, 0, 469, 228}}, Case{"Line1", {0, 248, 464, 1}},
                        Case{"Command1", {16, 256, 121, 33}}, Case{"Command2", {336, 256, 121, 33}}}) {
    EXPECT_EQ(Child<QWidget>(c.name)->geometry(), c.geometry) << c.name;
  }
  EXPECT_EQ(Child<QLabel>("Label1")->pos(), QPoint(64, 232));
  EXPECT_TRUE(Label1().isEmpty());
  // Line1 is a one-pixel-high widget whose grey comes from its palette's window colour.
  EXPECT_EQ(Child<QWidget>("Line1")->palette().color(QPalette::Window), QColor(128, 128, 128));
  EXPECT_EQ(Child<QPushButton>("Command1")->text(), "开始");
  EXPECT_EQ(Child<QPushButton>("Command2")->text(), "退出");
  EXPECT_EQ(Timer1()->interval(), 150);
  // Building the window starts nothing; the timer waits for Command1.
  EXPECT_FALSE(Timer1()->isActive());
}

TEST_F(LauncherWindowTest, StartRunsTheTimerToTheEndAndMinimises) {
  QStringList labels;
  // Records Label1 on each tick. This slot is connected after the window was built, so it runs
  // after the window's own handling of the same tick, because Qt calls slots in connection order.
  QObject::connect(Timer1(), &QTimer::timeout, [&] { labels << Label1(); });
  Child<QPushButton>("Command1")->click();
  EXPECT_TRUE(Timer1()->isActive());

  // Seven ticks of 150 ms take about a second, well inside WaitFor's ten seconds.
  ASSERT_TRUE(WaitFor([&] { return window.Controller().State() == LauncherState::Done; }));
  EXPECT_TRUE(window.isMinimized());
  EXPECT_FALSE(Timer1()->isActive());
  EXPECT_EQ(Label1(), kNow);
  // The good path asks for no message box.
  EXPECT_TRUE(log.Messages().empty());
  // Label1 after each tick; the last tick ends on the date and time.
  EXPECT_EQ(labels, (QStringList{"正在加载程序....14.2%", "正在加载程序....28.4%", "正在加载程序....42.6%",
                                 "正在加载程序....56.8%", "正在加载程序....71%", "正在加载程序....85.2%", kNow}));

  // A later start of the launcher brings the window back.
  window.BringToFront();
  EXPECT_FALSE(window.isMinimized());
}

TEST_F(LauncherWindowTest, MissingLibraryShowsTheMessageAndTheTimeWithTheTimerOff) {
  // Without the library, Start logs one message as title|text, puts the time in Label1 and never
  // starts the timer.
  std::filesystem::remove(launcher_folder.Path() / "libVialtrak.so");
  Child<QPushButton>("Command1")->click();

  EXPECT_EQ(log.Messages(), std::vector<std::string>{"message:程序不能运行|本目录下缺少主要文件\"libVialtrak.so\""});
  EXPECT_EQ(Label1(), kNow);
  EXPECT_FALSE(Timer1()->isActive());
}

TEST_F(LauncherWindowTest, ExitBeforeCalcIsStartedEndsAtOnce) {
  Child<QPushButton>("Command1")->click();
  // Exit comes before the first tick, so nothing has been handed to Calc yet.
  Child<QPushButton>("Command2")->click();
  EXPECT_FALSE(window.isVisible());
  EXPECT_FALSE(Timer1()->isActive());
  EXPECT_TRUE(calc.opened.empty());
}

// Out of sight at once; closed for good once Calc has the workbook, which
// is shown; the add-in stays registered.
TEST_F(LauncherWindowTest, ExitWhileCalcIsLoadingClosesOnceCalcHasTheWorkbook) {
  // Keeps the fake Calc loading for ten polls, so Exit arrives while it loads.
  calc.behaviour.polls_while_loading = 10;
  Child<QPushButton>("Command1")->click();
  ASSERT_TRUE(WaitFor([&] { return window.Controller().TickCount() == 3; }));

  Child<QPushButton>("Command2")->click();
  EXPECT_FALSE(window.isVisible());
  EXPECT_TRUE(Timer1()->isActive()) << "waiting for Calc";
  // The hidden window keeps ticking until Calc has the workbook, then stops. The window was shown
  // once, nothing was unregistered and the temporary folder is left empty.
  ASSERT_TRUE(WaitFor([&] { return !Timer1()->isActive(); }));
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(log.Count("show"), 1u);
  EXPECT_EQ(log.Count("unregister"), 0u);
  EXPECT_TRUE(std::filesystem::is_empty(temp_folder.Path()));
}

}  // namespace
}  // namespace vialtrak::launcher

int main(int argc, char** argv) {
  // No display is needed: Qt draws into memory.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // The application must exist before any test builds a widget.
  QApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
