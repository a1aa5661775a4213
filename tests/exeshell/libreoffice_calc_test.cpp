// Starting Calc when there is no Calc to be had: the failures the launcher
// turns into its "install LibreOffice Calc" message.
#include "exeshell/libreoffice_calc.hpp"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QThread>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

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

// Sets environment variables for a scope and puts the old values back.
class EnvironmentScope {
 public:
  EnvironmentScope(std::initializer_list<std::pair<const char*, std::string>> values) {
    for (const auto& [name, value] : values) {
      const char* old = std::getenv(name);
      saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
      ::setenv(name, value.c_str(), 1);
    }
  }
  ~EnvironmentScope() {
    for (const auto& [name, value] : saved_) {
      if (value)
        ::setenv(name, value->c_str(), 1);
      else
        ::unsetenv(name);
    }
  }
  EnvironmentScope(const EnvironmentScope&) = delete;
  EnvironmentScope& operator=(const EnvironmentScope&) = delete;

 private:
  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

// The user's documents folder as the XDG user dirs name it, when it exists;
// the home folder otherwise.
TEST(LibreOfficeCalcTest, TheFirstSaveProposesTheDocumentsFolderElseHome) {
  testing::TempFolder home;
  const std::filesystem::path config = home.Path() / ".config";
  EnvironmentScope environment({{"HOME", home.Path().string()}, {"XDG_CONFIG_HOME", config.string()}});
  EXPECT_EQ(ProposedSaveFolder(), home.Path());
  std::filesystem::create_directory(home.Path() / "Documents");
  EXPECT_EQ(ProposedSaveFolder(), home.Path() / "Documents");

  std::filesystem::create_directory(config);
  std::ofstream(config / "user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"$HOME/文档\"\n";
  EXPECT_EQ(ProposedSaveFolder(), home.Path()) << "a named folder that does not exist";
  std::filesystem::create_directory(home.Path() / "文档");
  EXPECT_EQ(ProposedSaveFolder(), home.Path() / "文档");
}

}  // namespace
}  // namespace vialtrak::launcher
