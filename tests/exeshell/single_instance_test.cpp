// One launcher per user: a second start brings the first to the front and ends.
#include "exeshell/single_instance.hpp"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include "launcher_fakes.hpp"
#include "wait_for.hpp"

namespace vialtrak::launcher {
namespace {

using testing::WaitFor;

QString Folder(const testing::TempFolder& folder) { return QString::fromStdString(folder.Path().string()); }

// The real launcher, without a display, with its lock and socket in `runtime`.
QProcessEnvironment LauncherEnvironment(const testing::TempFolder& runtime) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("XDG_RUNTIME_DIR", Folder(runtime));
  environment.insert("QT_QPA_PLATFORM", "offscreen");
  return environment;
}

TEST(SingleInstanceTest, ALaterInstanceFindsTheFirstAndAsksItToComeToTheFront) {
  testing::TempFolder runtime;
  SingleInstance first(Folder(runtime), "launcher");
  int asked = 0;
  first.OnLaterStart([&] { ++asked; });
  ASSERT_TRUE(first.Claim());

  SingleInstance later(Folder(runtime), "launcher");
  EXPECT_FALSE(later.Claim());
  EXPECT_TRUE(later.NotifyFirst());
  EXPECT_TRUE(WaitFor([&] { return asked == 1; }));
}

// The real program: a second start ends at once while the first runs on.
TEST(SingleInstanceTest, ASecondLauncherEndsWhileTheFirstRunsOn) {
  testing::TempFolder runtime;
  const QProcessEnvironment environment = LauncherEnvironment(runtime);

  QProcess first;
  first.setProcessEnvironment(environment);
  first.start(VIALTRAK_LAUNCHER, QStringList());
  ASSERT_TRUE(first.waitForStarted());
  ASSERT_TRUE(WaitFor([&] { return QFileInfo::exists(Folder(runtime) + "/vialtrak-launcher.socket"); }));

  QProcess second;
  second.setProcessEnvironment(environment);
  second.start(VIALTRAK_LAUNCHER, QStringList());
  EXPECT_TRUE(second.waitForFinished(10000));
  EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.exitCode(), 0);
  EXPECT_EQ(first.state(), QProcess::Running);

  first.terminate();
  first.waitForFinished(5000);
}

TEST(SingleInstanceTest, TheLockOfALauncherThatDiedIsTakenOver) {
  testing::TempFolder runtime;
  QProcess crashed;
  crashed.setProcessEnvironment(LauncherEnvironment(runtime));
  crashed.start(VIALTRAK_LAUNCHER, QStringList());
  ASSERT_TRUE(WaitFor([&] { return QFileInfo::exists(Folder(runtime) + "/vialtrak-launcher.socket"); }));
  crashed.kill();  // leaves its lock file and socket behind
  crashed.waitForFinished(5000);

  SingleInstance next(Folder(runtime), "vialtrak-launcher");
  EXPECT_TRUE(next.Claim());
  SingleInstance later(Folder(runtime), "vialtrak-launcher");
  EXPECT_TRUE(later.NotifyFirst()) << "the new instance answers on the socket";
}

}  // namespace
}  // namespace vialtrak::launcher
