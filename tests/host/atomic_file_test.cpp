// Replacing a file whole or not at all.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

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

std::size_t FilesIn(const TempDir& dir) {
  return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(dir.Path()), {}));
}

// Renaming over a file needs only the folder's permission; the file's own
// protection must hold all the same. A file nobody may write is refused for
// every user; root may replace a file that somebody may write.
TEST(AtomicFile, AWriteProtectedFileStaysAsItIs) {
  const bool root = ::geteuid() == 0;
  struct Case {
    mode_t mode;
    bool replaced;
  };
  for (const Case c : {Case{0444, false}, Case{0400, false}, Case{0, false}, Case{0464, root}, Case{0644, true},
                       Case{0200, true}}) {
    SCOPED_TRACE(c.mode);
    TempDir dir;
    const std::string path = dir / "项目.sh";
    WriteBytes(path, "old");
    ::chmod(path.c_str(), c.mode);
    bool committed = false;
    try {
      AtomicFile file(path);
      file.Write("new");
      file.Commit();
      committed = true;
    } catch (const Failure& failure) {
      EXPECT_NE(std::string(failure.what()).find(path), std::string::npos) << failure.what();
    }
    EXPECT_EQ(committed, c.replaced);
    ::chmod(path.c_str(), 0600);  // to read it back as any user
    EXPECT_EQ(ReadBytes(path), c.replaced ? "new" : "old");
    EXPECT_EQ(FilesIn(dir), 1u);
  }
}

// The file may be protected while the new bytes are being written.
TEST(AtomicFile, AFileProtectedBeforeTheCommitStaysAsItIs) {
  TempDir dir;
  const std::string path = dir / "road.xlsx";
  WriteBytes(path, "old");
  AtomicFile file(path);
  file.Write("new");
  ::chmod(path.c_str(), 0444);
  EXPECT_THROW(file.Commit(), Failure);
  EXPECT_EQ(ReadBytes(path), "old");
  EXPECT_EQ(Mode(path), 0444u);
}

// A new file gets the permissions a plain create gives under the process's
// file-mode mask, which the file leaves as it was.
TEST(AtomicFile, ANewFileFollowsTheFileModeMask) {
  const mode_t before = ::umask(022);
  for (const mode_t mask : {022, 027, 077, 002, 0, 0777}) {
    SCOPED_TRACE(mask);
    TempDir dir;
    const std::string path = dir / "new.dxf";
    ::umask(mask);
    AtomicFile file(path);
    file.Write("new");
    file.Commit();
    EXPECT_EQ(Mode(path), 0666u & ~mask);
    EXPECT_EQ(::umask(022), mask);
  }
  ::umask(before);
}

TEST(AtomicFile, AFolderThatDoesNotExistIsAFailure) {
  TempDir dir;
  EXPECT_THROW(AtomicFile(dir / "missing/file.dxf"), Failure);
}

}  // namespace
}  // namespace vialtrak::host
