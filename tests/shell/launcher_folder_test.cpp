// Which documents lie in the launcher's private folder, and so count as
// not saved by the user.
#include "shell/launcher_folder.hpp"

#include <gtest/gtest.h>

namespace vialtrak {
namespace {

TEST(LauncherFolderTest, OnlyAFolderOfTheLaunchersNameDirectlyInTheTemporaryFolder) {
  const struct {
    const char* document;
    const char* temporaryFolder;
    bool inLauncherFolder;
  } cases[] = {
      {"/tmp/vialtrak-a1B2c3/RoadData", "/tmp", true},
      {"/tmp/vialtrak-a1B2c3/RoadData.xlsx", "/tmp/", true},
      {"/run/user/7/t/vialtrak-XyZ789/RoadData", "/run/user/7/t", true},
      {"/tmp/./vialtrak-a1B2c3/RoadData", "/tmp", true},
      {"/tmp/vialtrak-a1B2c3/RoadData", "/var/tmp", false},      // another temporary folder
      {"/tmp/x/vialtrak-a1B2c3/RoadData", "/tmp", false},       // not directly inside it
      {"/tmp/vialtrak-a1B2c3x/RoadData", "/tmp", false},        // not a name mkdtemp gives
      {"/tmp/vialtrak-/RoadData", "/tmp", false},
      {"/tmp/vialtrak-a1B2c3/sub/RoadData", "/tmp", false},
      {"/tmp/road.xlsx", "/tmp", false},
      {"/home/li/道路/vialtrak-a1B2c3/RoadData", "/tmp", false},
      {"/home/li/道路/RoadData.xlsx", "/tmp", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.document) + " in " + c.temporaryFolder);
    EXPECT_EQ(InLauncherFolder(c.document, c.temporaryFolder), c.inLauncherFolder);
  }
}

}  // namespace
}  // namespace vialtrak
