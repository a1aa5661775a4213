// The parts of the Calc add-in that need no office: the file-dialog filter,
// the calculator lookup, the private profile's location, the event record and
// command URLs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "calc/calculator.hpp"
#include "calc/event_record.hpp"
#include "calc/file_filter.hpp"
#include "calc/profile_location.hpp"
#include "calc/toolbar_names.hpp"
#include "engine/failure.hpp"

namespace vialtrak::calc {
namespace {

// One parser case: its name becomes the test's name, its text is parsed, and filters is the
// expected list of title and pattern pairs.
struct FilterCase {
  const char* name;
  const char* text;
  std::vector<FileFilter> filters;
};

class ParseFileFilterTest : public ::testing::TestWithParam<FilterCase> {};

TEST_P(ParseFileFilterTest, GivesTitlePatternPairs) {
  EXPECT_EQ(ParseFileFilter(GetParam().text), GetParam().filters);
}

// Blanks around each part are trimmed, as the " 所有文件 (*.*) " part shows, and empty or blank text
// yields the single all-files pair.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseFileFilterTest,
    ::testing::Values(
        FilterCase{"Database", "砾川弧衡数据库文件 (*.sh), *.sh", {{"砾川弧衡数据库文件 (*.sh)", "*.sh"}}},
        FilterCase{"Drawing", "AutoCAD图形交换文件 (*.dxf), *.dxf", {{"AutoCAD图形交换文件 (*.dxf)", "*.dxf"}}},
        FilterCase{"TwoPairsWithBlanks", "Excel (*.xls;*.xlsx),*.xls;*.xlsx, 所有文件 (*.*) ,*.*",
                   {{"Excel (*.xls;*.xlsx)", "*.xls;*.xlsx"}, {"所有文件 (*.*)", "*.*"}}},
        FilterCase{"Empty", "", {{"所有文件 (*.*)", "*.*"}}},
        FilterCase{"Blank", "   ", {{"所有文件 (*.*)", "*.*"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Each text fails in its own way: a lone description, an odd number of parts, an empty trailing
// part and an empty leading description.
TEST(ParseFileFilter, RejectsADescriptionWithoutPatternOrAnEmptyPart) {
  for (const char* text : {"数据库 (*.sh)", "数据库 (*.sh), *.sh, 图形 (*.dxf)", "数据库 (*.sh), ", " , *.sh"})
    EXPECT_THROW(ParseFileFilter(text), Failure) << text;
}

// A wildcard pattern gives no name, and a path keeps only its last component, spaces included.
TEST(DefaultSaveName, KeepsTheNameAndDropsWildcardsAndFolders) {
  EXPECT_EQ(DefaultSaveName("*.dxf"), "");
  EXPECT_EQ(DefaultSaveName("*.sh"), "");
  EXPECT_EQ(DefaultSaveName("京港澳高速.sh"), "京港澳高速.sh");
  EXPECT_EQ(DefaultSaveName("/home/surveyor/路线 1.sh"), "路线 1.sh");
  EXPECT_EQ(DefaultSaveName(""), "");
}

// The file type chosen in the save dialog decides the extension, and with
// it the format a command writes.
TEST(WithChosenExtension, SetsTheExtensionOfTheChosenFileType) {
  // Three single-pattern filters, so points[0], points[1] and points[2] are the CSV, CASS and
  // LandXML types.
  const std::vector<FileFilter> points =
      ParseFileFilter("CSV 点文件 (*.csv),*.csv,CASS 点文件 (*.dat),*.dat,LandXML 点文件 (*.xml),*.xml");
  const FileFilter& csv = points[0];
  const FileFilter& cass = points[1];
  // chosen refers to an element of points, which outlives the cases array.
  const struct {
    const char* path;
    const FileFilter& chosen;
    const char* expected;
  } cases[] = {
      {"/home/测量/points.csv", cass, "/home/测量/points.dat"},    // another filter's extension is replaced
      {"/home/测量/points.CSV", points[2], "/home/测量/points.xml"},
      {"/home/测量/points.dat", cass, "/home/测量/points.dat"},    // already the chosen one
      {"/home/测量/points.DAT", cass, "/home/测量/points.DAT"},
      {"/home/测量/points", csv, "/home/测量/points.csv"},        // none: added
      {"/home/测量/K1+480.5 点", cass, "/home/测量/K1+480.5 点.dat"},  // a dot in the name is no extension
      {"/home/测量/points.txt", cass, "/home/测量/points.txt.dat"},
      {"/home/a.csv/points", cass, "/home/a.csv/points.dat"},     // the folder's name is not looked at
      {"/home/测量/.csv", cass, "/home/测量/.csv.dat"},
  };
  // The cases show that an extension is compared against all filters without regard to case:
  // ".CSV" is replaced, ".DAT" is kept, while ".txt" belongs to no filter and is kept with the
  // chosen one appended.
  for (const auto& c : cases) EXPECT_EQ(WithChosenExtension(c.path, points, c.chosen), c.expected) << c.path;

  // For a type with several extensions, or for "*.*", the path comes back unchanged.
  const std::vector<FileFilter> books = ParseFileFilter("工作簿 (*.xls;*.xlsx),*.xls;*.xlsx,所有文件,*.*");
  EXPECT_EQ(WithChosenExtension("/tmp/road", books, books[0]), "/tmp/road");
  EXPECT_EQ(WithChosenExtension("/tmp/road", books, books[1]), "/tmp/road");
}

// The lambda answers from the set, so no real file system is searched.
TEST(FindCalculator, TakesTheFirstOfTheFixedListFoundOnAbsoluteFolders) {
  std::set<std::string> installed = {"/usr/bin/xcalc", "/opt/gnome/bin/gnome-calculator", "./kcalc"};
  auto isInstalled = [&](const std::string& file) { return installed.count(file) > 0; };
  // The list's order wins over the order of PATH.
  EXPECT_EQ(FindCalculator("/usr/bin:/opt/gnome/bin", isInstalled), "/opt/gnome/bin/gnome-calculator");
  // Relative and empty folders are never searched.
  installed.erase("/opt/gnome/bin/gnome-calculator");
  // The empty folder and "." are skipped although "./kcalc" is in the set; "/usr/bin/" with its
  // trailing slash still gives "/usr/bin/xcalc".
  EXPECT_EQ(FindCalculator(".::/usr/bin/", isInstalled), "/usr/bin/xcalc");
  // Only relative folders, so nothing is found even with "./kcalc" present.
  EXPECT_EQ(FindCalculator(".:bin", isInstalled), std::nullopt);
  EXPECT_EQ(FindCalculator("", isInstalled), std::nullopt);
}

TEST(NoCalculatorText, NamesEveryCalculatorLookedFor) {
  const std::string text = NoCalculatorText();
  for (std::string_view calculator : kCalculators) EXPECT_NE(text.find(calculator), std::string::npos);
}

// XDG_DATA_HOME counts only when absolute, and otherwise HOME plus .local/share is used. A
// trailing slash is not doubled, and an empty or relative HOME gives an empty result.
TEST(ProfileFolder, FollowsXdgDataHomeElseHome) {
  EXPECT_EQ(ProfileFolder("/data/x", "/home/a"), "/data/x/vialtrak/profile");
  EXPECT_EQ(ProfileFolder("relative/x", "/home/a"), "/home/a/.local/share/vialtrak/profile");
  EXPECT_EQ(ProfileFolder("", "/home/a/"), "/home/a/.local/share/vialtrak/profile");
  EXPECT_EQ(ProfileFolder("", "/"), "/.local/share/vialtrak/profile");
  EXPECT_EQ(ProfileFolder("", ""), "");
  EXPECT_EQ(ProfileFolder("", "home"), "");
}

TEST(FileUrl, EncodesEverythingButUnreservedCharacters) {
  EXPECT_EQ(FileUrl("/tmp/profile"), "file:///tmp/profile");
  // A space becomes %20, % becomes %25, # becomes %23 and ? becomes %3F, while slashes stay as
  // they are.
  EXPECT_EQ(FileUrl("/tmp/a b/%#?"), "file:///tmp/a%20b/%25%23%3F");
  // Each UTF-8 byte is encoded on its own, in upper-case hex: two characters give six escapes.
  EXPECT_EQ(FileUrl("/home/测量"), "file:///home/%E6%B5%8B%E9%87%8F");
}

TEST(CommandUrl, CarriesTheTagBothWays) {
  EXPECT_EQ(CommandUrl("CalcPoints"), "vnd.vialtrak:CalcPoints");
  EXPECT_EQ(TagOfUrl("vnd.vialtrak:CalcPoints"), "CalcPoints");
  // Another scheme gives an empty tag, and so does the prefix without its colon.
  EXPECT_EQ(TagOfUrl(".uno:Save"), "");
  EXPECT_EQ(TagOfUrl("vnd.vialtrak"), "");
}

class EventRecordTest : public ::testing::Test {
 protected:
  // The process id in the name keeps test processes running at the same time from sharing a file.
  std::string path = (std::filesystem::temp_directory_path() /
                      ("vialtrak_record_" + std::to_string(getpid()) + ".txt"))
                         .string();
  // std::filesystem::remove returns false for a missing file, so tests that never create it still
  // tear down without error.
  void TearDown() override { std::filesystem::remove(path); }
  std::string Contents() const {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
};

// Each Append writes one line ending in a newline, and a "\r\n" pair becomes the two characters
// backslash and n.
TEST_F(EventRecordTest, AppendsOneLinePerEventAndEscapesLineBreaks) {
  const EventRecord record(path);
  record.Append("status: [1/2]计算数据和处理数据过程......");
  record.Append("msgbox[澄垣线控(砾川弧衡)]: 第一行\r\n第二行");
  EXPECT_EQ(Contents(), "status: [1/2]计算数据和处理数据过程......\nmsgbox[澄垣线控(砾川弧衡)]: 第一行\\n第二行\n");
}

// An empty path makes the record inactive, and the fixture's file is checked only to confirm that
// nothing appeared there.
TEST_F(EventRecordTest, WithoutAFileRecordsNothing) {
  const EventRecord record("");
  EXPECT_FALSE(record.Active());
  record.Append("status: False");
  EXPECT_FALSE(std::filesystem::exists(path));
  // An unwritable file does not stop anything.
  EventRecord("/nonexistent-folder/record.txt").Append("status: False");
}

}  // namespace
}  // namespace vialtrak::calc
