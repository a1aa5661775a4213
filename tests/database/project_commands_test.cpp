// The open and save commands through a recording host: the round trip of
// the curve-element sheet, the upgrade of early files, and bad files and
// failed saves that leave the workbook and existing files as they were.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "alignment_compare.hpp"
#include "commands/commands.hpp"
#include "database/project_commands.hpp"
#include "database/project_file.hpp"
#include "engine/angles.hpp"
#include "hand_made_file.hpp"
#include "sample_alignment.hpp"
#include "support/recording_host.hpp"

namespace vialtrak::host {
// Cells in failure messages as their kind and value.
void PrintTo(const CellValue& value, std::ostream* out) {
  // The name is picked by the kind's integer value, so this list has to follow the order of
  // CellValue's kinds; number and text are printed whatever the kind is.
  static const char* kinds[] = {"empty", "number", "text", "error"};
  *out << kinds[static_cast<int>(value.kind)] << " " << value.number << " \"" << value.text << "\"";
}
}  // namespace vialtrak::host

namespace vialtrak::database {
namespace {

namespace fs = std::filesystem;
using host::CellValue;
using host::MsgAnswer;
using testing::HandMadeFile;
using testing::RecordingHost;
using testing::SampleValue;

// Both commands read and write this sheet, and every cell address in these tests is on it.
constexpr const char* kSheet = "曲线要素表";
// The save command shows this after the chosen path and a CRLF once the file is written; a failed
// save shows a different text.
const char* const kSaved = "数据库保存成功!";

using Cells = std::vector<std::vector<CellValue>>;

// Copies rows 1 to RowCount as values, so a snapshot taken before a command equals one taken after
// only if the command left every cell as it was.
Cells Snapshot(RecordingHost& host) {
  auto& sheet = host.Sheet(kSheet);
  Cells rows;
  for (int32_t r = 1; r <= sheet.RowCount(); ++r) rows.push_back(sheet.RowValues(r));
  return rows;
}

// A road of a straight, an arc and a clothoid, four profile rows (two
// vertical curves), two cross-slope rows, and cells the commands must not touch.
void PutRoad(RecordingHost& host) {
  const struct {
    const char* address;
    double value;
  } numbers[] = {
      {"B3", 1000.123}, {"B4", 2000.456}, {"B5", 500},   {"B6", 45.3015}, {"B7", 0},     {"B8", 0},
      {"B9", 0.75},     {"B10", 20},      {"F3", 100},   {"G3", 0},       {"H3", 0},     {"F4", 80.5},
      {"G4", 0},        {"H4", 0.004},    {"F5", 150},   {"G5", 0.004},   {"H5", 0.004}, {"I3", 400},
      {"J3", 10},       {"I4", 600},      {"J4", 14},    {"K4", 3000},    {"I5", 900},   {"J5", 8},
      {"K5", 5000},     {"I6", 1200},     {"J6", 9},     {"L3", 400},     {"M3", -2},    {"N3", -2},
      {"L4", 700},      {"M4", -1.5},     {"N4", 2.5},   {"C3", 3.75},    {"E3", 3.75},  {"D3", 520},
      {"A13", 550},     {"B13", 1.5},
  };
  for (const auto& cell : numbers) host.Put(kSheet, cell.address, cell.value);
  // B1 and B2 are the two route names. The save writes them into the header text and proposes B2
  // plus ".sh" as the file name.
  host.Put(kSheet, "B1", "K线");
  host.Put(kSheet, "B2", "A");
}

// Gives each test its own empty folder, named by process id and test name, so tests run at once or
// one after another never see each other's files.
class ProjectCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("vialtrak-project-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Removes whatever a run stopped before TearDown may have left, so FilesInFolder starts at
    // zero.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  std::string PathOf(const char* name) const { return (folder_ / name).string(); }
  // Reads the whole file as bytes. A file that cannot be opened gives an empty string, not an
  // error.
  static std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  static void Write(const std::string& path, const std::string& bytes) {
    // Replaces any earlier contents, and binary mode writes the bytes without newline translation.
    std::ofstream(path, std::ios::binary) << bytes;
  }
  std::size_t FilesInFolder() const {
    // Counts only the folder's direct entries, which shows whether a save left a temporary or
    // extra file behind.
    return std::distance(fs::directory_iterator(folder_), fs::directory_iterator());
  }

  // Loads the road as the dispatcher does before the save, then saves it.
  Alignment SaveRoad(RecordingHost& host, const std::string& path) {
    Alignment alignment;
    std::string why;
    // LoadAlignment returns zero on success and otherwise puts its reason in why. The save then
    // writes this model.
    EXPECT_EQ(commands::LoadAlignment(host, alignment, &why), 0) << why;
    // The queued answer is what the save dialog returns, so the command writes to path with no
    // user input.
    host.fileAnswers.push_back(path);
    CloseDateBase(host, alignment);
    return alignment;
  }

  // Opens `path` into a host whose sheet holds `before`.
  void Open(RecordingHost& host, Alignment& alignment, const std::string& path) {
    // Queues path as the answer OpenDateBase gets from its open dialog.
    host.fileAnswers.push_back(path);
    OpenDateBase(host, alignment);
  }

  fs::path folder_;
};

TEST_F(ProjectCommands, SaveThenOpenGivesBackTheInputCells) {
  RecordingHost saving;
  PutRoad(saving);
  const std::string path = PathOf("road.sh");
  const Alignment loaded = SaveRoad(saving, path);
  EXPECT_EQ(saving.events,
            (std::vector<std::string>{"save: A.sh | 保存数据库文件", "msgbox[提示]: " + path + "\r\n" + kSaved}));
  const std::string bytes = Contents(path);
  // The fixed part is 1355 bytes, plus 96 per element (12 doubles), 104 per vertical curve (13)
  // and 24 per cross-slope row (3). For three elements, two curves and two rows that is 1355 + 288
  // + 208 + 48 = 1899.
  ASSERT_EQ(bytes.size(), 1355u + 3 * 96 + 2 * 104 + 2 * 24);
  EXPECT_EQ(testing::RealAt(bytes, 855), -1.0);  // B7 = 0: no chain break

  RecordingHost opening;
  auto& sheet = opening.Sheet(kSheet);
  // The open must overwrite or clear these cells: F9, I12, N30 and K3 are empty in the saved road,
  // and B6 gets the angle. B10 is the exception and must stay as it is.
  for (const char* address : {"B10", "F9", "I12", "N30", "K3", "B6"}) sheet.Range(address).SetValue(77.0);
  // Text in a column the open does not own, checked at the end of the test.
  opening.Put(kSheet, "C3", "左幅");
  Alignment alignment;
  Open(opening, alignment, path);

  // The screen is off only while cells are written, and a good open shows no message.
  EXPECT_EQ(opening.events, (std::vector<std::string>{"open: 打开数据库文件", "screen: off", "screen: on"}));
  testing::ExpectSameAlignment(alignment, loaded);
  for (int32_t row = 1; row <= 30; ++row) {
    for (char column : std::string("BFGHIJKLMN")) {
      // B13 holds a value PutRoad sets and the open never writes, so column B is checked only down
      // to B10.
      if (column == 'B' && row > 10) continue;
      const std::string address = column + std::to_string(row);
      SCOPED_TRACE(address);
      CellValue expected = saving.At(kSheet, address);
      // The file stores -1 for no chain break, and the open writes that -1 back, not the 0 that
      // was in B7.
      if (address == "B7") expected = CellValue::Of(-1);
      if (address == "B10") expected = CellValue::Of(77.0);  // the station interval stays as it was
      EXPECT_EQ(opening.At(kSheet, address), expected);
    }
  }
  EXPECT_EQ(opening.At(kSheet, "C3"), CellValue::Of(std::string("左幅")));  // C, D, E untouched
}

// The save dialog proposes B2 plus ".sh", or "*.sh" when B2 is empty.
TEST_F(ProjectCommands, SaveProposesTheNameInB2) {
  const struct {
    const char* b2;
    const char* proposed;
  } cases[] = {{"A", "save: A.sh | 保存数据库文件"}, {"", "save: *.sh | 保存数据库文件"}};
  for (const auto& c : cases) {
    RecordingHost host;
    PutRoad(host);
    host.Put(kSheet, "B2", c.b2);
    // kCancelled as the dialog's answer means the user closed the save dialog. After that nothing
    // is written and no message follows.
    SaveRoad(host, std::string(host::kCancelled));
    EXPECT_EQ(host.events, std::vector<std::string>{c.proposed});  // cancelled: no message
  }
  EXPECT_EQ(FilesInFolder(), 0u);
}

// The hand-made example file: elements, curves and slopes of SampleValue.
HandMadeFile ExampleFile(int32_t version = 2) {
  HandMadeFile file;
  file.version = version;
  // These three scalars are the values the open writes to B7, B8 and B9.
  file.scalars = {25000, 12.5, 1.5};
  // 36 reals for three elements of 12 fields, then two curves of 13 reals and two slope rows of 3.
  file.elementReals = testing::SampleReals(1, 3, 12);
  file.curveReals = testing::SampleReals(2, 2, 13);
  file.slopeReals = testing::SampleReals(3, 2, 3);
  return file;
}

TEST_F(ProjectCommands, OpenWritesTheInputColumnsFromTheRecords) {
  const std::string path = PathOf("hand.sh");
  Write(path, ExampleFile().Bytes());
  RecordingHost host;
  host.Sheet(kSheet);
  Alignment alignment;
  Open(host, alignment, path);

  // Each helper gives the cell expected for field f of record r in one table.
  auto element = [](int r, int f) { return CellValue::Of(SampleValue(1, r, f)); };
  auto curve = [](int r, int f) { return CellValue::Of(SampleValue(2, r, f)); };
  auto slope = [](int r, int f) { return CellValue::Of(SampleValue(3, r, f)); };
  // B3, B4 and B5 take fields 4, 5 and 7 of the first element, and B6 takes its field 0 as
  // degrees-minutes-seconds. Each element fills one row of F to H with fields 1 to 3. B10 and the
  // row after the last element stay empty.
  const struct {
    const char* address;
    CellValue value;
  } cells[] = {
      {"B1", CellValue::Of(std::string("K线"))},
      {"B2", CellValue::Of(std::string("A"))},  // without the NUL padding
      {"B3", element(0, 4)}, {"B4", element(0, 5)}, {"B5", element(0, 7)},
      {"B6", CellValue::Of(DegToDms(SampleValue(1, 0, 0)))},
      {"B7", CellValue::Of(25000)}, {"B8", CellValue::Of(12.5)}, {"B9", CellValue::Of(1.5)}, {"B10", {}},  // stays empty
      {"F3", element(0, 1)}, {"G3", element(0, 2)}, {"H3", element(0, 3)}, {"F5", element(2, 1)},
      {"H5", element(2, 3)}, {"F6", {}},
      {"I3", curve(0, 0)}, {"J3", curve(0, 1)}, {"K3", {}},
      {"I4", curve(0, 2)}, {"J4", curve(0, 3)}, {"K4", curve(0, 9)},
      {"I5", curve(0, 4)}, {"J5", curve(0, 5)}, {"K5", curve(1, 9)},
      {"I6", curve(1, 4)}, {"J6", curve(1, 5)}, {"K6", {}}, {"I7", {}},
      {"L3", slope(0, 0)}, {"M3", slope(0, 1)}, {"N4", slope(1, 2)}, {"L5", {}},
  };
  // Profile rows: I3/J3 get fields 0 and 1 of curve 0 and I4/J4 its fields 2 and 3. Each later row
  // gets fields 4 and 5 of the curve before it. K in row 4 + r holds field 9 of curve r, so the
  // first and last profile rows have no K. Each slope row fills L to N with fields 0 to 2.
  for (const auto& cell : cells) EXPECT_EQ(host.At(kSheet, cell.address), cell.value) << cell.address;
  EXPECT_EQ(alignment.Elements.size(), 3u);
  EXPECT_EQ(alignment.Elements[1].EndStation, SampleValue(1, 1, 11));  // the model holds every field
  EXPECT_EQ(alignment.ChainBreakStation, 25000);
}

// Version 1 is an early file. The open fills the sheet first and then asks whether to upgrade.
// Answering No leaves the file byte for byte as it was and creates no new file.
TEST_F(ProjectCommands, EarlyFileAnsweredNoIsOnlyOpened) {
  const std::string path = PathOf("early.sh");
  const std::string bytes = ExampleFile(1).Bytes();
  Write(path, bytes);
  RecordingHost host;
  host.Sheet(kSheet);
  // The answer to the upgrade question.
  host.boxAnswers.push_back(MsgAnswer::No);
  Alignment alignment;
  Open(host, alignment, path);

  EXPECT_EQ(host.events, (std::vector<std::string>{"open: 打开数据库文件", "screen: off", "screen: on",
                                                   "msgbox[提示]: 发现早期数据库,是否升级?"}));
  EXPECT_EQ(host.At(kSheet, "F4"), CellValue::Of(SampleValue(1, 1, 1)));
  EXPECT_EQ(Contents(path), bytes);
  EXPECT_EQ(FilesInFolder(), 1u);
}

TEST_F(ProjectCommands, EarlyFileAnsweredYesIsSavedAsVersionTwoWhereTheUserChooses) {
  const std::string path = PathOf("early.sh");
  const std::string upgraded = PathOf("upgraded.sh");
  const HandMadeFile early = ExampleFile(1);
  Write(path, early.Bytes());
  RecordingHost host;
  host.Sheet(kSheet);
  host.boxAnswers.push_back(MsgAnswer::Yes);
  // The first answer goes to the open dialog, the second to the save dialog the upgrade opens.
  host.fileAnswers = {path, upgraded};
  Alignment alignment;
  OpenDateBase(host, alignment);

  EXPECT_EQ(host.events,
            (std::vector<std::string>{"open: 打开数据库文件", "screen: off", "screen: on",
                                      "msgbox[提示]: 发现早期数据库,是否升级?", "save: A.sh | 保存数据库文件",
                                      "msgbox[提示]: " + upgraded + "\r\n" + kSaved}));
  // The early file is never rewritten; the upgrade goes only to the path chosen in the save
  // dialog.
  EXPECT_EQ(Contents(path), early.Bytes());
  // The model just read is written whole, stations and points of every element included.
  HandMadeFile expected = early;
  expected.version = 2;
  // These are the same hand-made bytes with only the version changed. The writer must therefore
  // reproduce every field of every record, including fields the sheet does not show.
  EXPECT_EQ(Contents(upgraded), expected.Bytes());
}

// A version above 2 is refused before the screen is touched or any cell is written.
TEST_F(ProjectCommands, NewerVersionChangesNothing) {
  const std::string path = PathOf("newer.sh");
  Write(path, ExampleFile(3).Bytes());
  RecordingHost host;
  PutRoad(host);
  const Cells before = Snapshot(host);
  // Pre-filled so that any change the refused open made to the model would show.
  Alignment alignment = testing::SampleAlignment();
  Open(host, alignment, path);

  EXPECT_EQ(host.events, (std::vector<std::string>{
                             "open: 打开数据库文件",
                             "msgbox[提示]: 请升级软件到最新版本,打开该数据库需要更新版的软件!"}));
  EXPECT_EQ(Snapshot(host), before);
  testing::ExpectSameAlignment(alignment, testing::SampleAlignment());
}

TEST_F(ProjectCommands, BadFileShowsItsMessageAndChangesNothing) {
  const std::string good = ExampleFile().Bytes();
  HandMadeFile oneAt = ExampleFile();
  // The header is cut before its second "@", so the reader finds no names. This case shows the
  // same message as a workbook without the sheet.
  oneAt.header = testing::kHeaderKxianA.substr(0, 23);  // "砾川弧衡专用数据库之@K线"
  HandMadeFile beyond = ExampleFile();
  auto directory = beyond.Directory();
  // The slope block now claims one more 24-byte row than the file holds.
  directory[3].size += 24;
  const char* const invalid = "msgbox[不合法的对象]: 遇上非法数据库!";
  const char* const noTemplate = "msgbox[发生错误]: 该软件模板未打开!";
  const struct {
    const char* name;
    std::string bytes;
    const char* message;
  } files[] = {
      {"wrong-tag.sh", "SH?" + good.substr(3), invalid},
      {"truncated.sh", good.substr(0, 1700), invalid},
      {"short-header.sh", good.substr(0, 100), invalid},
      {"one-at.sh", oneAt.Bytes(), noTemplate},
      {"beyond.sh", beyond.Bytes(directory), invalid},
      {"empty.sh", "", invalid},
  };
  // Each bad file gets a fresh host holding the road and a pre-filled model. Only the open event
  // and the file's message may follow.
  for (const auto& file : files) {
    SCOPED_TRACE(file.name);
    Write(PathOf(file.name), file.bytes);
    RecordingHost host;
    PutRoad(host);
    const Cells before = Snapshot(host);
    Alignment alignment = testing::SampleAlignment();
    Open(host, alignment, PathOf(file.name));
    EXPECT_EQ(host.events, (std::vector<std::string>{"open: 打开数据库文件", file.message}));
    EXPECT_EQ(Snapshot(host), before);
    testing::ExpectSameAlignment(alignment, testing::SampleAlignment());
  }
}

TEST_F(ProjectCommands, OpenWithoutTheSheetOrTheFile) {
  const std::string path = PathOf("good.sh");
  Write(path, ExampleFile().Bytes());
  RecordingHost noSheet;
  // A workbook holding only a different sheet.
  noSheet.Sheet("成果表");
  Alignment alignment;
  Open(noSheet, alignment, path);
  EXPECT_EQ(noSheet.events,
            (std::vector<std::string>{"open: 打开数据库文件", "msgbox[发生错误]: 该软件模板未打开!"}));
  EXPECT_TRUE(alignment.Elements.empty());

  RecordingHost missingFile;
  // A path that does not exist is reported as an invalid database.
  Open(missingFile, alignment, PathOf("missing.sh"));
  EXPECT_EQ(missingFile.events,
            (std::vector<std::string>{"open: 打开数据库文件", "msgbox[不合法的对象]: 遇上非法数据库!"}));
  EXPECT_FALSE(fs::exists(PathOf("missing.sh")));  // opening creates no file

  RecordingHost cancelled;
  // No answer is queued for the open dialog, and the command records the dialog and nothing more.
  OpenDateBase(cancelled, alignment);
  EXPECT_EQ(cancelled.events, std::vector<std::string>{"open: 打开数据库文件"});
}

// An empty element table clears the start cells and the first element row that PutRoad had filled.
// The curve rows are still written.
TEST_F(ProjectCommands, FileWithoutElementsLeavesTheStartCellsEmpty) {
  HandMadeFile file = ExampleFile();
  file.elementReals.clear();
  const std::string path = PathOf("no-elements.sh");
  Write(path, file.Bytes());
  RecordingHost host;
  PutRoad(host);
  Alignment alignment;
  Open(host, alignment, path);
  for (const char* address : {"B3", "B4", "B5", "B6", "F3", "G3"}) EXPECT_EQ(host.At(kSheet, address), CellValue{});
  EXPECT_EQ(host.At(kSheet, "I3"), CellValue::Of(SampleValue(2, 0, 0)));
  EXPECT_TRUE(alignment.Elements.empty());
}

// Each case makes the save fail over a file of known bytes: a non-number in B8, a B1 name whose
// GBK bytes push the header's second "@" past the 256 bytes read back, a missing folder, a folder
// as the target, and a read-only file.
TEST_F(ProjectCommands, FailedSaveLeavesAnExistingFileAsItWas) {
  const std::string existing = PathOf("road.sh");
  const std::string oldBytes = "SH!" + std::string(4000, '\x07');
  const struct {
    const char* what;
    std::string path;
    const char* cell;
    const char* text;
    fs::perms mode = fs::perms(0644);
  } cases[] = {
      {"text in B8", existing, "B8", "十米"},
      {"name too long for the header", existing, "B1", nullptr},
      {"missing folder", PathOf("no-such-folder/road.sh"), nullptr, nullptr},
      {"a folder as target", folder_.string(), nullptr, nullptr},
      {"a read-only file", existing, nullptr, nullptr, fs::perms(0444)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::error_code absent;
    // The previous case may have left the file read-only. The error_code form does not throw when
    // the file does not exist yet, as on the first pass.
    fs::permissions(existing, fs::perms(0644), absent);  // writable again for the test itself
    Write(existing, oldBytes);
    fs::permissions(existing, c.mode);
    RecordingHost host;
    PutRoad(host);
    Alignment alignment;
    // The model is loaded before B8 or B1 changes, so those two failures must come from the save
    // command reading the sheet itself.
    ASSERT_EQ(commands::LoadAlignment(host, alignment), 0);
    if (c.cell && c.text) host.Put(kSheet, c.cell, c.text);
    if (c.cell && !c.text) {
      std::string longName;
      // 120 characters of two GBK bytes each: 21 + 240 bytes put the second "@" beyond the 256
      // bytes the reader takes.
      for (int i = 0; i < 120; ++i) longName += "路";
      host.Put(kSheet, c.cell, longName.c_str());
    }
    host.fileAnswers.push_back(c.path);
    CloseDateBase(host, alignment);
    EXPECT_EQ(host.events.back(), "msgbox[提示]: 数据库保存失败!");
    // Neither the contents nor the mode of the existing file may change, whichever stage of the
    // save failed.
    EXPECT_EQ(Contents(existing), oldBytes);
    EXPECT_EQ(fs::status(existing).permissions(), c.mode);
    EXPECT_EQ(FilesInFolder(), 1u);  // no temporary file is left behind
  }
}

// Saving the road over a 5000-byte file must leave exactly 1899 bytes, with no old tail kept.
TEST_F(ProjectCommands, SaveOverALongerFileEndsWithTheLastRecord) {
  const std::string path = PathOf("road.sh");
  Write(path, std::string(5000, 'x'));
  RecordingHost host;
  PutRoad(host);
  SaveRoad(host, path);
  EXPECT_EQ(Contents(path).size(), 1899u);
  EXPECT_EQ(FilesInFolder(), 1u);
}

}  // namespace
}  // namespace vialtrak::database
