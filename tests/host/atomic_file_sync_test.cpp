// What an atomic replacement asks of the system: the new bytes synced before
// the rename, the folder synced after it, and the file-mode mask left alone.
// This program defines fsync and umask itself, so that every call the
// library makes lands here first and is recorded.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "host/atomic_file.hpp"
#include "test_files.hpp"

namespace {

struct SyncedFile {
  bool folder;
  ino_t inode;
  std::string targetBytes;  // what the target held when the sync was asked for
};

std::string watchedTarget;
std::vector<SyncedFile> syncs;
int umaskCalls = 0;

}  // namespace

extern "C" int fsync(int fd) {
  struct stat status {};
  ::fstat(fd, &status);
  syncs.push_back({S_ISDIR(status.st_mode), status.st_ino, vialtrak::testing::ReadBytes(watchedTarget)});
  return static_cast<int>(::syscall(SYS_fsync, fd));
}

extern "C" mode_t umask(mode_t mask) {
  ++umaskCalls;
  return static_cast<mode_t>(::syscall(SYS_umask, mask));
}

namespace vialtrak::host {
namespace {

ino_t Inode(const std::string& path) {
  struct stat status {};
  ::stat(path.c_str(), &status);
  return status.st_ino;
}

TEST(AtomicFileSync, TheFileBeforeTheRenameAndTheFolderAfterIt) {
  for (const bool exists : {true, false}) {
    SCOPED_TRACE(exists);
    testing::TempDir dir;
    watchedTarget = dir / "项目.sh";
    if (exists) testing::WriteBytes(watchedTarget, "old");
    syncs.clear();
    umaskCalls = 0;
    AtomicFile file(watchedTarget);
    file.Write("new");
    file.Commit();
    ASSERT_EQ(syncs.size(), 2u);
    EXPECT_FALSE(syncs[0].folder);
    EXPECT_EQ(syncs[0].targetBytes, exists ? "old" : "");
    EXPECT_TRUE(syncs[1].folder);
    EXPECT_EQ(syncs[1].inode, Inode(dir.Path().string()));
    EXPECT_EQ(syncs[1].targetBytes, "new");
    EXPECT_EQ(umaskCalls, 0);
  }
}

// A relative target: its folder is the working folder.
TEST(AtomicFileSync, ARelativeTargetSyncsTheWorkingFolder) {
  testing::TempDir dir;
  const std::string previous = std::filesystem::current_path().string();
  std::filesystem::current_path(dir.Path());
  watchedTarget = "road.xlsx";
  syncs.clear();
  AtomicFile file(watchedTarget);
  file.Write("new");
  file.Commit();
  ASSERT_EQ(syncs.size(), 2u);
  EXPECT_TRUE(syncs[1].folder);
  EXPECT_EQ(syncs[1].inode, Inode(dir.Path().string()));
  std::filesystem::current_path(previous);
}

}  // namespace
}  // namespace vialtrak::host
