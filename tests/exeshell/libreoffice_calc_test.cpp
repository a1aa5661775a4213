// Starting Calc when there is no Calc to be had: the failures the launcher
// turns into its "install LibreOffice Calc" message.
#include "exeshell/libreoffice_calc.hpp"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QThread>

#include "engine/failure.hpp"
#include "launcher_fakes.hpp"

namespace vialtrak::launcher {
namespace {

constexpr char kProfile[] = "file:///nonexistent/vialtrak/profile";

TEST(LibreOfficeCalcTest, AMissingOfficeFailsAtOnce) {
  for (const char* soffice : {"", "/nonexistent/program/soffice"}) {
    LibreOfficeCalc calc({.soffice = soffice, .python = "/usr/bin/python3"});
    EXPECT_THROW(calc.Open("/tmp/RoadData", kProfile), Failure) << soffice;
  }
}

// An office that ends without ever answering on its pipe.
TEST(LibreOfficeCalcTest, AnOfficeThatNeverAnswersFailsAfterTheLoadTimeout) {
  testing::TempFolder folder;
  LibreOfficeCalc calc({.soffice = "/bin/true", .python = "/usr/bin/python3",
                        .load_timeout = std::chrono::seconds(1)});
  const auto session = calc.Open(folder.Path() / "RoadData", kProfile);
  QElapsedTimer waited;
  waited.start();
  bool failed = false;
  while (!failed && waited.elapsed() < 30000) {
    try {
      EXPECT_FALSE(session->Poll());
      QThread::msleep(50);
    } catch (const Failure&) {
      failed = true;
    }
  }
  EXPECT_TRUE(failed);
}

}  // namespace
}  // namespace vialtrak::launcher
