// The module `binary`: pieces at positions counted from 1, little-endian
// whatever the machine, reads that stay inside the file, and a written file
// that replaces its target only when it was closed.
#include "database/binary.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "hand_made_file.hpp"

namespace vialtrak::database::binary {
namespace {

namespace fs = std::filesystem;

// Writes each byte as two lowercase hex digits, high half first, so expected layouts read in file
// order; going through unsigned char keeps bytes above 0x7f from turning negative.
std::string Hex(std::string_view bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char b : bytes) out += {digits[b >> 4], digits[b & 15]};
  return out;
}

// Positions count from 1: "SH!" fills bytes 1 to 3, the int32 fills 4 to 7 (-2 is feffffff), the
// real fills 8 to 15 (1.0 stored low byte first), and the entry fills 16 to 24 as one byte and two
// int32s (1852 = 0x073c, 48 = 0x30).
TEST(DatabaseFile, PiecesAreLittleEndianAtPositionsCountedFromOne) {
  DatabaseFile file;
  file.PutText("SH!", 1);
  file.PutInt32(-2, 4);
  file.PutReal(1.0, 8);
  file.PutEntry({4, 1852, 48}, 16);
  EXPECT_EQ(Hex(file.Bytes()), "534821" "feffffff" "000000000000f03f" "04" "3c070000" "30000000");
  EXPECT_EQ(file.GetInt32(4), -2);
  EXPECT_EQ(file.GetReal(8), 1.0);
  EXPECT_EQ(file.GetEntry(16), (DirectoryEntry{4, 1852, 48}));
  EXPECT_EQ(file.GetText(3, 1), "SH!");
}

// Writing 4 bytes at 5 into an empty file zero-fills bytes 1 to 4 first; the later text at 2
// overwrites bytes 2 and 3 in place without growing the file.
TEST(DatabaseFile, PutBeyondTheEndFillsTheGapWithZeros) {
  DatabaseFile file;
  file.PutInt32(0x01020304, 5);
  EXPECT_EQ(Hex(file.Bytes()), "00000000" "04030201");
  file.PutText("线", 2);  // GBK CF DF
  EXPECT_EQ(Hex(file.Bytes()), "00cfdf00" "04030201");
  EXPECT_EQ(file.GetText(2, 2), "线");
}

// The file is 20 bytes, so a real at 14 would need byte 21. Position 0 and -1 lie before the first
// byte. The largest int64 length must still be refused, though position plus length cannot be
// added without overflow. An element record needs 96 bytes and a slope record 24.
TEST(DatabaseFile, GetOutsideTheBytesFails) {
  const DatabaseFile file(std::string(20, '\x01'));
  EXPECT_NO_THROW(file.GetReal(13));  // bytes 12..19, the last eight
  EXPECT_THROW(file.GetReal(14), ShortFile);
  EXPECT_THROW(file.GetInt32(0), ShortFile);
  EXPECT_THROW(file.GetEntry(13), ShortFile);  // 9 bytes from 12 reach 21
  EXPECT_THROW(file.GetBytes(-1, 1), ShortFile);
  EXPECT_THROW(file.GetBytes(8, std::numeric_limits<int64_t>::max()), ShortFile);
  EXPECT_THROW(file.GetElementRecord(1), ShortFile);
  EXPECT_THROW(DatabaseFile().GetSlopeRecord(1), ShortFile);
}

// The element takes 12 doubles from byte 0, the curve 13 from byte 96 and the slope row 3 from
// byte 200, which gives 224 bytes. EndPoint is the second triple, so its Y is field 10.
TEST(DatabaseFile, RecordsAreTheirDoublesInFieldOrder) {
  DatabaseFile file;
  const Element element{1, 2, 3, 4, {5, 6, 7}, 8, {9, 10, 11}, 12};
  const VerticalCurve curve{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
  const CrossSlopeRow slope{1, 2, 3};
  file.PutElementRecord(element, 1);
  file.PutCurveRecord(curve, 97);
  file.PutSlopeRecord(slope, 201);
  ASSERT_EQ(file.Size(), 224);
  // Field k of every record is the number k + 1.
  for (auto [start, fields] : {std::pair{0, 12}, {96, 13}, {200, 3}})
    for (int k = 0; k < fields; ++k) EXPECT_EQ(testing::RealAt(file.Bytes(), start + 8 * k), k + 1) << start;
  EXPECT_EQ(file.GetElementRecord(1).EndPoint.Y, 10);
  EXPECT_EQ(file.GetCurveRecord(97).GradeChange, 13);
  EXPECT_EQ(file.GetSlopeRecord(201).RightSlope, 3);
}

// Each folder is named by process id and test name and is removed before and after each test, so
// leftovers never change the entry counts.
class DatabaseFileOnDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("vialtrak-binary-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  static std::string Contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  static void Write(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  // A temporary file left beside the target by Create would show here as a second entry.
  std::size_t Entries() const { return std::distance(fs::directory_iterator(folder_), fs::directory_iterator()); }

  fs::path folder_;
};

// The old target is longer than the new one, so the exact "SH!" after Close shows the file was
// replaced whole, not overwritten in place.
TEST_F(DatabaseFileOnDisk, CreatedFileReplacesTheTargetOnlyWhenClosed) {
  const fs::path target = folder_ / "road.sh";
  Write(target, std::string(5000, 'x'));
  {
    auto file = DatabaseFile::Create(target);
    file.PutText("SH!", 1);
    EXPECT_EQ(Contents(target), std::string(5000, 'x'));
  }  // not closed: nothing happens to the target, no temporary file stays
  EXPECT_EQ(Contents(target), std::string(5000, 'x'));
  EXPECT_EQ(Entries(), 1u);

  auto file = DatabaseFile::Create(target);
  file.PutText("SH!", 1);
  file.Close();
  EXPECT_EQ(Contents(target), "SH!");  // no stale tail of the longer old file
  EXPECT_EQ(Entries(), 1u);
}

TEST_F(DatabaseFileOnDisk, OpenReadsTheWholeFile) {
  const std::string bytes = "SH!" + std::string(3000, '\0') + "end";
  Write(folder_ / "a.sh", bytes);
  EXPECT_EQ(DatabaseFile::Open(folder_ / "a.sh").Bytes(), bytes);
}

// Create into a missing folder fails at once. Create on the folder path itself fails only at
// Close, and the folder must survive that failure.
TEST_F(DatabaseFileOnDisk, WhatCannotBeOpenedFails) {
  EXPECT_THROW(DatabaseFile::Open(folder_ / "missing.sh"), Failure);
  EXPECT_FALSE(fs::exists(folder_ / "missing.sh"));  // reading creates nothing
  EXPECT_THROW(DatabaseFile::Open(folder_), Failure);
  EXPECT_THROW(DatabaseFile::Create(folder_ / "no-such-folder" / "a.sh"), Failure);
  auto onFolder = DatabaseFile::Create(folder_);
  onFolder.PutText("SH!", 1);
  EXPECT_THROW(onFolder.Close(), Failure);
  EXPECT_TRUE(fs::is_directory(folder_));
}

}  // namespace
}  // namespace vialtrak::database::binary
