// The temporary copy of the workbook template.
#include "exeshell/road_data_file.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <iterator>

#include "engine/failure.hpp"
#include "launcher_fakes.hpp"

namespace vialtrak::launcher {
namespace {

using testing::TempFolder;

// Reads the whole file in binary mode, so bytes such as zero and 0xff come back unchanged.
std::string Contents(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(RoadDataFileTest, WritesTheBytesAsRoadDataInAPrivateFolderOfTheTemporaryFolder) {
  TempFolder temp;
  // The length is given because the literal holds an embedded zero byte, which would end the
  // string for a constructor taking only the pointer; there are eleven bytes in all.
  const std::string bytes("PK\x03\x04\0\xff tail", 11);
  RoadDataFile copy(temp.Path(), bytes);

  EXPECT_EQ(copy.Path().filename(), "RoadData");
  // The copy sits in a folder of its own, one level below the temporary folder.
  EXPECT_EQ(copy.Path().parent_path().parent_path(), temp.Path());
  EXPECT_EQ(Contents(copy.Path()), bytes);
  const auto permissions = std::filesystem::status(copy.Path().parent_path()).permissions();
  // Masking with perms::all drops the set-id and sticky bits, leaving the owner-only 0700 that the
  // private folder must have.
  EXPECT_EQ(permissions & std::filesystem::perms::all, std::filesystem::perms::owner_all);
}

TEST(RoadDataFileTest, ALinkPlantedUnderTheNameInTheTemporaryFolderIsNotFollowed) {
  TempFolder temp;
  TempFolder elsewhere;
  const auto victim = elsewhere.Path() / "victim";
  std::ofstream(victim) << "keep me";
  // The planted link points at a file elsewhere, and the copy must not write through it.
  std::filesystem::create_symlink(victim, temp.Path() / "RoadData");

  RoadDataFile copy(temp.Path(), "workbook");
  EXPECT_EQ(Contents(victim), "keep me");
  EXPECT_EQ(Contents(copy.Path()), "workbook");
}

TEST(RoadDataFileTest, RemovingLeavesTheFolderToCalcWhileItsLockFileIsThere) {
  TempFolder temp;
  RoadDataFile open_in_calc(temp.Path(), "first");
  RoadDataFile unused(temp.Path(), "second");
  EXPECT_NE(open_in_calc.Path(), unused.Path()) << "two copies at once live side by side";
  const auto lock = open_in_calc.Path().parent_path() / ".~lock.RoadData#";
  std::ofstream(lock) << "calc";

  // Remove deletes the file but keeps its folder while Calc's lock file is in it; the unused
  // copy's folder goes whole.
  open_in_calc.Remove();
  unused.Remove();
  EXPECT_FALSE(std::filesystem::exists(open_in_calc.Path()));
  EXPECT_TRUE(std::filesystem::exists(lock));
  EXPECT_FALSE(std::filesystem::exists(unused.Path().parent_path()));
}

TEST(RoadDataFileTest, GoesWithItsOwnerUnlessKept) {
  TempFolder temp;
  std::filesystem::path kept;
  {
    RoadDataFile dropped(temp.Path(), "a");
    RoadDataFile still_read(temp.Path(), "b");
    still_read.Keep();
    kept = still_read.Path();
  }
  EXPECT_TRUE(std::filesystem::exists(kept));
  // The dropped copy left nothing behind, so only the kept copy's folder remains.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp.Path()), {}), 1);
}

TEST(RoadDataFileTest, AMissingTemporaryFolderIsAFailureThatNamesIt) {
  TempFolder temp;
  const auto missing = temp.Path() / "gone";
  try {
    RoadDataFile copy(missing, "a");
    FAIL() << "no failure";
  } catch (const Failure& failure) {
    EXPECT_NE(std::string(failure.what()).find(missing.string()), std::string::npos) << failure.what();
  }
}

TEST(RoadDataFileTest, TheTemporaryFolderIsTmpdirOrElseTmp) {
  const char* saved = std::getenv("TMPDIR");
  // The value is copied at once, since setenv may change the storage that getenv's pointer refers
  // to.
  const std::string restore = saved ? saved : "";
  ::setenv("TMPDIR", "/var/tmp/surveyor", 1);
  EXPECT_EQ(DefaultTemporaryFolder(), "/var/tmp/surveyor");
  ::setenv("TMPDIR", "", 1);
  // An empty TMPDIR counts as unset.
  EXPECT_EQ(DefaultTemporaryFolder(), "/tmp");
  ::unsetenv("TMPDIR");
  EXPECT_EQ(DefaultTemporaryFolder(), "/tmp");
  // A TMPDIR that was unset at the start is left unset.
  if (saved) ::setenv("TMPDIR", restore.c_str(), 1);
}

}  // namespace
}  // namespace vialtrak::launcher
