// Replacing a file whole or not at all.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "engine/failure.hpp"
#include "host/atomic_file.hpp"
#include "test_files.hpp"

namespace vialtrak::host {
namespace {

using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

mode_t Mode(const std::string& path) {
  struct stat status {};
  ::stat(path.c_str(), &status);
  return status.st_mode & 07777;
}

TEST(AtomicFile, ReplacesOnlyOnCommitAndKeepsPermissions) {
  TempDir dir;
  const std::string path = dir / "项目.sh";
  WriteBytes(path, "old");
  ::chmod(path.c_str(), 0640);
  {
    AtomicFile file(path);
    file.Write("new");
  }  // no commit: nothing changes, nothing is left behind
  EXPECT_EQ(ReadBytes(path), "old");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
  AtomicFile file(path);
  file.Write("new");
  file.Commit();
  EXPECT_EQ(ReadBytes(path), "new");
  EXPECT_EQ(Mode(path), 0640u);
}

TEST(AtomicFile, WritesThroughALinkToTheFileItNames) {
  TempDir dir;
  std::filesystem::create_directory(dir.Path() / "data");
  const std::string real = dir / "data/real.xlsx";
  const std::string link = dir / "link.xlsx";
  WriteBytes(real, "old");
  std::filesystem::create_symlink(real, link);
  AtomicFile file(link);
  file.Write("new");
  file.Commit();
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(ReadBytes(real), "new");
}

TEST(AtomicFile, AFolderThatDoesNotExistIsAFailure) {
  TempDir dir;
  EXPECT_THROW(AtomicFile(dir / "missing/file.dxf"), Failure);
}

}  // namespace
}  // namespace vialtrak::host
