// The file layout: the writer against the layout table byte by byte, the
// reader on files put together by hand, and the reader on damaged files.
#include "database/project_file.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>

#include "alignment_compare.hpp"
#include "hand_made_file.hpp"
#include "sample_alignment.hpp"

namespace vialtrak::database {
namespace {

using testing::HandMadeFile;
using testing::Int32At;
using testing::RealAt;
using testing::SampleAlignment;
using testing::SampleReals;
using testing::SampleValue;

// The route names whose header text is kHeaderKxianA.
const RouteNames kNames{"K线", "A"};

// Hand-made bytes that must equal what the writer gives for SampleAlignment with kNames. The
// scalars are the three doubles at bytes 855, 863 and 871.
HandMadeFile SampleFile() {
  HandMadeFile file;
  file.scalars = {1234.5, -6.75, 1.5};
  file.elementReals = SampleReals(1, 3, 12);
  file.curveReals = SampleReals(2, 2, 13);
  file.slopeReals = SampleReals(3, 2, 3);
  return file;
}

TEST(ProjectFileWriter, ExampleModelGivesTheDirectoryAndLengthOfTheLayoutTable) {
  const std::string bytes = ProjectBytes(kNames, SampleAlignment());
  ASSERT_EQ(bytes.size(), 1899u);  // 1355 + 288 + 208 + 48
  EXPECT_EQ(bytes.substr(0, 3), "SH!");
  EXPECT_EQ(Int32At(bytes, 3), 2);

  const struct {
    int id, start, size;
  } expected[] = {{1, 856, 500}, {2, 1356, 288}, {3, 1644, 208}, {4, 1852, 48}};
  // Entries 4 to 63 hold their own index as id, with zero start and size.
  for (int i = 0; i < 64; ++i) {
    const std::size_t at = 279 + 9 * i;
    SCOPED_TRACE(i);
    EXPECT_EQ(static_cast<unsigned char>(bytes[at]), i < 4 ? expected[i].id : i);
    EXPECT_EQ(Int32At(bytes, at + 1), i < 4 ? expected[i].start : 0);
    EXPECT_EQ(Int32At(bytes, at + 5), i < 4 ? expected[i].size : 0);
  }
  // The whole file is what the layout table says, byte for byte.
  EXPECT_EQ(bytes, SampleFile().Bytes());
}

TEST(ProjectFileWriter, RecordFieldsLieAtTheirOffsets) {
  const std::string bytes = ProjectBytes(kNames, SampleAlignment());
  EXPECT_EQ(RealAt(bytes, 855), 1234.5);
  EXPECT_EQ(RealAt(bytes, 863), -6.75);
  EXPECT_EQ(RealAt(bytes, 871), 1.5);
  // The 500-byte scalar block holds 24 bytes of scalars, then zeros up to the element table at
  // 1355.
  for (std::size_t at = 879; at < 1355; ++at) ASSERT_EQ(bytes[at], '\0') << at;
  // (table, record, field, byte offset in the file)
  const struct {
    int table, record, field;
    std::size_t offset;
  } fields[] = {
      {1, 0, 0, 1355},        {1, 0, 11, 1355 + 88},  {1, 2, 7, 1355 + 192 + 56}, {1, 1, 8, 1355 + 96 + 64},
      {2, 0, 0, 1643},        {2, 1, 12, 1643 + 200}, {2, 1, 9, 1643 + 104 + 72},  {3, 0, 0, 1851},
      {3, 1, 2, 1851 + 40},
  };
  // A field lies at table start + record × record size + 8 × field. For example, element 2 field 7
  // is at 1355 + 2 × 96 + 7 × 8 = 1603. Curves start at 1643 with 104-byte records, and slopes
  // start at 1851 with 24-byte records.
  for (const auto& f : fields) {
    EXPECT_EQ(RealAt(bytes, f.offset), SampleValue(f.table, f.record, f.field)) << f.offset;
  }
}

TEST(ProjectFileWriter, HeaderTextOfTheExample) {
  const std::string bytes = ProjectBytes(kNames, SampleAlignment());
  // 26 bytes of text, padded with NULs to fill the 272-byte field.
  EXPECT_EQ(bytes.substr(7, 272), testing::kHeaderKxianA + std::string(246, '\0'));
}

TEST(ProjectFileWriter, EmptyNamesGiveTheFixedTextAndASecondAt) {
  const std::string bytes = ProjectBytes({}, SampleAlignment());
  // Empty names give the 21 bytes up to and including the first "@", then the second "@" and the
  // padding. This reads back as two empty names.
  EXPECT_EQ(bytes.substr(7, 272), testing::kHeaderKxianA.substr(0, 21) + "@" + std::string(250, '\0'));
  EXPECT_EQ(ParseProject(bytes).names, RouteNames{});
}

TEST(ProjectFileWriter, EmptyModelIsTheFixedPartOnly) {
  Alignment empty;
  const std::string bytes = ProjectBytes(kNames, empty);
  ASSERT_EQ(bytes.size(), 1355u);
  // The start fields of directory rows 1 and 3 (at 288 and 306) both hold 1356: empty tables point
  // just after the fixed part.
  EXPECT_EQ(Int32At(bytes, 288 + 1), 1356);
  EXPECT_EQ(Int32At(bytes, 306 + 1), 1356);
  const Project project = ParseProject(bytes);
  testing::ExpectSameAlignment(project.alignment, empty);
}

TEST(ProjectFileWriter, NameTooLongToBeReadBackIsRefused) {
  std::string longName;
  for (int i = 0; i < 118; ++i) longName += "线";  // 21 + 236 bytes: the second "@" falls outside
  EXPECT_THROW(ProjectBytes({longName, "A"}, SampleAlignment()), Failure);

  // One character less still opens; the text beyond the field is cut.
  longName.erase(0, 3);
  // Removing one 3-byte UTF-8 character leaves 117 characters. That makes 21 + 234 = 255 bytes, so
  // the second "@" is the last byte read.
  const Project project = ParseProject(ProjectBytes({longName, "甲乙"}, SampleAlignment()));
  EXPECT_EQ(project.names.first, longName);
  EXPECT_EQ(project.names.second, "");  // B2 lay beyond the 256 bytes read back
}

TEST(ProjectFileWriter, LongSecondNameIsCutAtTheField) {
  const std::string second(300, 'x');
  // The header field is a fixed 272 bytes, so a long name changes only what is cut, not the file
  // size.
  const std::string bytes = ProjectBytes({"K", second}, SampleAlignment());
  EXPECT_EQ(bytes.size(), 1899u);
  // 21 + 1 + 1 bytes before B2, 256 bytes read back.
  EXPECT_EQ(ParseProject(bytes).names.second, std::string(256 - 23, 'x'));
}

TEST(ProjectFileWriter, CharactersOutsideGbkBecomeQuestionMarks) {
  // The emoji has no GBK encoding, so each one is written as a single "?" and reads back that way.
  const Project project = ParseProject(ProjectBytes({"路😀", "😀x"}, SampleAlignment()));
  EXPECT_EQ(project.names, (RouteNames{"路?", "?x"}));
}

TEST(ProjectFileWriter, NonFiniteValueIsRefused) {
  Alignment alignment = SampleAlignment();
  alignment.VerticalCurves[1].GradeIn = std::numeric_limits<double>::quiet_NaN();
  // The writer refuses NaN and infinity in a curve record and in a scalar, the same values the
  // reader refuses in DamagedFilesAreInvalid.
  EXPECT_THROW(ProjectBytes(kNames, alignment), Failure);
  alignment = SampleAlignment();
  alignment.MedianHalfWidth = std::numeric_limits<double>::infinity();
  EXPECT_THROW(ProjectBytes(kNames, alignment), Failure);
}

TEST(ProjectFileReader, ReadsAFilePutTogetherFromTheLayoutTable) {
  const Project project = ParseProject(SampleFile().Bytes());
  EXPECT_EQ(project.version, 2);
  EXPECT_EQ(project.names, kNames);
  testing::ExpectSameAlignment(project.alignment, SampleAlignment());
}

TEST(ProjectFileReader, EarlierVersionsAreReadWithTheSameLayout) {
  // Any version up to 2 is read with the same layout, zero and negative ones included.
  for (int32_t version : {1, 0, -7}) {
    HandMadeFile file = SampleFile();
    file.version = version;
    const Project project = ParseProject(file.Bytes());
    EXPECT_EQ(project.version, version);
    testing::ExpectSameAlignment(project.alignment, SampleAlignment());
  }
}

TEST(ProjectFileReader, NewerVersionStopsBeforeAnythingElseIsLookedAt) {
  HandMadeFile file = SampleFile();
  file.version = 3;
  const std::string bytes = file.Bytes();
  EXPECT_THROW(ParseProject(bytes), NewerFormatVersion);
  // Only 7 bytes long: the tag and version decide before any length is checked.
  EXPECT_THROW(ParseProject(bytes.substr(0, 7)), NewerFormatVersion);  // nothing after the version
}

TEST(ProjectFileReader, FieldsAreSplitAtEveryAt) {
  // B1 holding "@" shifts the fields: B2 receives the part of B1 after it.
  EXPECT_EQ(ParseProject(ProjectBytes({"甲@乙", "丙"}, SampleAlignment())).names, (RouteNames{"甲", "乙"}));
  // Blanks around the text go; blanks inside the fields stay.
  HandMadeFile file = SampleFile();
  // Text before the first "@" is not a name. Trimming acts on the ends of the 256 bytes, so the
  // blank after b survives here because NULs follow it.
  file.header = "  x@ a @b " + std::string(246, '\0');
  EXPECT_EQ(ParseProject(file.Bytes()).names, (RouteNames{" a ", "b "}));
  file.header = "  x@ a @b" + std::string(247, ' ');  // no NUL in the 256 bytes: trailing blanks go
  EXPECT_EQ(ParseProject(file.Bytes()).names, (RouteNames{" a ", "b"}));
}

TEST(ProjectFileReader, HeaderWithOneAtHasNoNames) {
  HandMadeFile file = SampleFile();
  // The 21 bytes up to the first "@", then a name, and no second "@".
  file.header = testing::kHeaderKxianA.substr(0, 21) + "K";
  EXPECT_THROW(ParseProject(file.Bytes()), IncompleteHeaderText);
  // The second "@" at byte 257 of the field is not among the 256 read.
  file.header = testing::kHeaderKxianA.substr(0, 21) + std::string(235, 'K') + "@";
  EXPECT_THROW(ParseProject(file.Bytes()), IncompleteHeaderText);
}

TEST(ProjectFileReader, EmptyTableMayPointAnywhere) {
  HandMadeFile file = SampleFile();
  file.curveReals.clear();
  auto directory = file.Directory();
  // A zero-size table is not checked, so even a negative start is accepted.
  directory[2].start = -99;
  const Project project = ParseProject(file.Bytes(directory));
  EXPECT_TRUE(project.alignment.VerticalCurves.empty());
  EXPECT_EQ(project.alignment.CrossSlopes.size(), 2u);
}

struct DamagedFile {
  const char* what;
  std::string bytes;
};

// Files the reader must refuse with InvalidDatabase.
std::vector<DamagedFile> DamagedFiles() {
  const HandMadeFile sample = SampleFile();
  const std::string good = sample.Bytes();
  std::vector<DamagedFile> files;
  files.push_back({"empty", ""});
  files.push_back({"tag only", "SH!"});
  files.push_back({"wrong tag", "SH?" + good.substr(3)});
  files.push_back({"lower-case tag", "sh!" + good.substr(3)});
  // Cuts inside the version, inside the header field (262 ends before the 256 name bytes at 7 are
  // complete), in the directory and the scalar block, one byte short of the fixed part, inside the
  // elements, and one byte before the end.
  for (std::size_t length : {5u, 100u, 262u, 300u, 870u, 1354u, 1400u, 1898u}) {
    files.push_back({"truncated", good.substr(0, length)});
  }
  auto withDirectory = [&](const char* what, int entry, int32_t start, int32_t size) {
    auto directory = sample.Directory();
    directory[entry].start = start;
    directory[entry].size = size;
    files.push_back({what, sample.Bytes(directory)});
  };
  // 95 and 200 are not whole multiples of the 96- and 104-byte records.
  withDirectory("element block not whole records", 1, 1356, 95);
  withDirectory("curve block not whole records", 2, 1644, 200);
  withDirectory("negative size", 3, 1852, -24);
  // 72 bytes would be three slope rows, but the file holds two.
  withDirectory("block beyond the file", 3, 1852, 72);
  withDirectory("block starting beyond the file", 1, 5000, 96);
  withDirectory("block of 2 GB", 1, 1356, 2147483616);  // 96 * 22369621
  // Starts count from 1, so a start of 0 lies before the file.
  withDirectory("start before the file", 2, 0, 104);
  withDirectory("start far negative", 2, std::numeric_limits<int32_t>::min(), 104);
  // Start plus size is beyond what a 32-bit int holds.
  withDirectory("start near the 32-bit limit", 3, std::numeric_limits<int32_t>::max(), 24);
  HandMadeFile nan = sample;
  // Field 5 of the first curve record.
  nan.curveReals[5] = std::numeric_limits<double>::quiet_NaN();
  files.push_back({"NaN in a record", nan.Bytes()});
  HandMadeFile infinite = sample;
  // The second scalar, at byte 863.
  infinite.scalars[1] = -std::numeric_limits<double>::infinity();
  files.push_back({"infinity in a scalar", infinite.Bytes()});
  return files;
}

TEST(ProjectFileReader, DamagedFilesAreInvalid) {
  for (const DamagedFile& file : DamagedFiles()) {
    SCOPED_TRACE(std::string(file.what) + ", " + std::to_string(file.bytes.size()) + " bytes");
    EXPECT_THROW(ParseProject(file.bytes), InvalidDatabase);
  }
}

// The fuzz corpus was put together by a separate script from the layout
// table; the reader tells its files apart.
std::string CorpusFile(const char* name) {
  // VIALTRAK_DATABASE_CORPUS is a macro naming the corpus folder.
  std::ifstream in(std::string(VIALTRAK_DATABASE_CORPUS) + "/" + name, std::ios::binary);
  // A corpus file that fails to open is reported by name.
  EXPECT_TRUE(in) << name;
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(ProjectFileReader, ReadsTheCorpusFiles) {
  const Project valid = ParseProject(CorpusFile("valid.sh"));
  EXPECT_EQ(valid.names, kNames);
  EXPECT_EQ(valid.alignment.Elements.size(), 3u);
  EXPECT_EQ(valid.alignment.Elements[2].Length, 300.0);
  EXPECT_EQ(valid.alignment.ChainBreakStation, 25000.0);
  // Writing the model read from valid.sh gives the corpus file back byte for byte.
  EXPECT_EQ(ProjectBytes(valid.names, valid.alignment), CorpusFile("valid.sh"));
  EXPECT_EQ(ParseProject(CorpusFile("version1.sh")).version, 1);
  EXPECT_TRUE(ParseProject(CorpusFile("empty_tables.sh")).alignment.Elements.empty());
  EXPECT_THROW(ParseProject(CorpusFile("version3.sh")), NewerFormatVersion);
  EXPECT_THROW(ParseProject(CorpusFile("truncated.sh")), InvalidDatabase);
  EXPECT_THROW(ParseProject(CorpusFile("wrong_tag.sh")), InvalidDatabase);
}

}  // namespace
}  // namespace vialtrak::database
