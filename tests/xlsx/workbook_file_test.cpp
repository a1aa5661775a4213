// Workbook files: what opening reads, what saving keeps, and that a file that
// cannot be read or written is refused with a clear message and left as it was.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <set>

#include "engine/failure.hpp"
#include "xlsx/workbook_file.hpp"
#include "host/test_files.hpp"
#include "workbook_fixture.hpp"

namespace vialtrak::host {
namespace {

using testing::KeyValues;
using testing::ReadBytes;
using testing::RunPython;
using testing::TempDir;
using testing::WriteBytes;

// Used to show that a save leaves nothing besides the expected entries in the folder.
std::set<std::string> Listing(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename());
  return names;
}

class WorkbookFileTest : public ::testing::Test {
 protected:
  // Each test starts from a fresh workbook that the fixture script writes to `path` in a new
  // temporary folder.
  void SetUp() override { RunPython(dir, testing::kMakeWorkbook, path); }

  // Open must fail naming the file, and leave it as it was.
  void ExpectRefused(const std::string& file, std::string_view why, WorkbookLimits limits = {}) {
    // The bytes are taken before the open and compared afterwards. The message must contain both
    // the path and the reason.
    const std::string before = ReadBytes(file);
    try {
      WorkbookFile::Open(file, limits);
      ADD_FAILURE() << "opened " << file;
    } catch (const Failure& failure) {
      const std::string text = failure.what();
      EXPECT_NE(text.find(file), std::string::npos) << text;
      EXPECT_NE(text.find(why), std::string::npos) << text;
    }
    EXPECT_EQ(ReadBytes(file), before);
  }

  TempDir dir;
  std::string path = dir / "路线 1.xlsx";
};

TEST_F(WorkbookFileTest, OpensSheetsInOrderWithEveryKindOfValue) {
  auto file = WorkbookFile::Open(path);
  std::vector<std::string> names;
  for (const auto& sheet : file.Book().Sheets()) names.push_back(sheet->Name());
  EXPECT_EQ(names, (std::vector<std::string>{"曲线要素表", "结构物计算", "隧道断面计算"}));
  // A freshly opened file reports no pending change.
  EXPECT_FALSE(file.Changed());

  struct Case {
    const char* sheet;
    const char* cell;
    CellValue expected;
  };
  const Case cases[] = {
      {"曲线要素表", "A1", CellValue::Of(std::string("线路名称"))},
      {"曲线要素表", "A2", CellValue::Empty()},
      {"曲线要素表", "B3", CellValue::Of(3500.125)},
      {"曲线要素表", "B4", CellValue::Of(-0.5)},
      {"曲线要素表", "B5", CellValue::Of(1.0)},
      {"曲线要素表", "B6", CellValue::Of(0.0)},
      {"曲线要素表", "C3", CellValue::Of(std::string("共享文本"))},
      {"曲线要素表", "C4", CellValue::Of(std::string("富文本"))},
      {"曲线要素表", "C5", CellValue::ErrorOf("#DIV/0!")},
      {"曲线要素表", "C6", CellValue::Of(7000.25)},
      {"曲线要素表", "C7", CellValue::Of(std::string("ab"))},
      {"曲线要素表", "C8", CellValue::Of(std::string("多 段"))},
      {"曲线要素表", "C9", CellValue::Of(std::string("行\r尾 & <x>"))},
      {"曲线要素表", "C10", CellValue::Of(45352.5)},
      {"曲线要素表", "D4", CellValue::Of(201.0)},
      {"曲线要素表", "B15", CellValue::ErrorOf("=B3+1")},
      {"曲线要素表", "A30", CellValue::Of(std::string("末行"))},
      {"结构物计算", "H3", CellValue::Of(6.0)},
      {"结构物计算", "H4", CellValue::Of(3500.125)},
      {"隧道断面计算", "A1", CellValue::Of(std::string("隧道断面计算"))},
  };
  for (const auto& c : cases) {
    MemoryWorksheet* sheet = file.Book().Find(c.sheet);
    ASSERT_NE(sheet, nullptr) << c.sheet;
    // Range returns the whole value of a single cell. B15 has a formula with no cached value, so
    // it reads as an error holding its text.
    EXPECT_EQ(sheet->Range(c.cell).Value(), c.expected) << c.sheet << "!" << c.cell;
  }
  EXPECT_EQ(file.Book().Find("结构物计算")->Range("H3").Number(), 6.0);
}

// Edits cover a styled cell, a formula, text over text, a shared string, a shared formula's head
// and a row past the end. After Save, Changed is false, and only the workbook and the fixture's
// script.py are left in the folder.
TEST_F(WorkbookFileTest, SavesChangedCellsAndKeepsEverythingElse) {
  auto file = WorkbookFile::Open(path);
  MemoryWorksheet& curve = *file.Book().Find("曲线要素表");
  curve.Range("B13").SetValue(12.345);          // a styled cell
  curve.Range("B15").SetValue(7.5);             // a formula overwritten
  curve.Range("B17").SetValue("新文本");        // text over text
  curve.Range("C3").ClearContents();            // a shared string cleared
  curve.Range("B4:B5").ClearContents();
  curve.Range("D3").SetValue(0.0);              // the text of a shared formula overwritten
  curve.Range("E40").SetValue("新行");          // beyond the last row
  ASSERT_TRUE(file.Changed());
  file.Save();
  EXPECT_FALSE(file.Changed());
  EXPECT_EQ(Listing(dir.Path()), (std::set<std::string>{"路线 1.xlsx", "script.py"})) << "no temporary file left";

  // Our own reader.
  auto again = WorkbookFile::Open(path);
  MemoryWorksheet& reread = *again.Book().Find("曲线要素表");
  EXPECT_EQ(reread.Range("B13").Value(), CellValue::Of(12.345));
  EXPECT_EQ(reread.Range("B15").Value(), CellValue::Of(7.5));
  EXPECT_EQ(reread.Range("B17").Value(), CellValue::Of(std::string("新文本")));
  EXPECT_EQ(reread.Range("C3").Value(), CellValue::Empty());
  EXPECT_EQ(reread.Range("B4").Value(), CellValue::Empty());
  EXPECT_EQ(reread.Range("C4").Value(), CellValue::Of(std::string("富文本")));
  EXPECT_EQ(reread.Range("E40").Value(), CellValue::Of(std::string("新行")));
  EXPECT_EQ(again.Book().Find("结构物计算")->Range("H3").Value(), CellValue::Of(6.0));

  // openpyxl, and a look into the package.
  auto facts = KeyValues(RunPython(dir, testing::kDescribeWorkbook, path));
  // openpyxl must see calcPr set to full and no calculation chain in the content types, the
  // relationships or the part list. B13 keeps its bold style and its 0.000 format, and the merges,
  // widths and untouched formulas stay the same.
  const std::map<std::string, std::string> expected = {
      {"workbook.calcPr", "full"},
      {"types.calcChain", "False"},
      {"rels.calcChain", "False"},
      {"sheets", "曲线要素表|结构物计算|隧道断面计算"},
      {"曲线要素表!B13", "12.345"},
      {"B13.bold", "True"},
      {"B13.format", "0.000"},
      {"曲线要素表!B15", "7.5"},
      {"曲线要素表!B17", "'新文本'"},
      {"曲线要素表!B3", "3500.125"},
      {"曲线要素表!C4", "'富文本'"},
      {"曲线要素表!C6", "'=B3*2'"},
      {"曲线要素表!G3", "'=F3*2'"},
      {"曲线要素表!D3", "0"},
      {"曲线要素表!D4", "'=F4+1'"},
      {"曲线要素表!E40", "'新行'"},
      {"曲线要素表!A30", "'末行'"},
      {"曲线要素表.merged", "A1:A2 C1:E1"},
      {"曲线要素表.widthA", "19.38"},
      {"结构物计算!H3", "'=F3'"},
      {"结构物计算!H4", "\"='曲线要素表'!$B$3\""},
      {"结构物计算.widthA", "15.62"},
      {"隧道断面计算.merged", "A1:J1"},
      {"隧道断面计算!A1", "'隧道断面计算'"},
  };
  for (const auto& [key, value] : expected) EXPECT_EQ(facts[key], value) << key;
  for (const char* gone : {"曲线要素表!C3", "曲线要素表!B4", "曲线要素表!B5"}) EXPECT_EQ(facts.count(gone), 0u) << gone;
  EXPECT_EQ(facts["parts"].find("calcChain"), std::string::npos) << facts["parts"];
  EXPECT_NE(facts["parts"].find("xl/styles.xml"), std::string::npos) << facts["parts"];

  // A second save starts from the file as the first one left it.
  again.Book().Find("结构物计算")->Range("F3").SetValue(8.0);
  // This save must start from the file as the first save wrote it, so B17's earlier change must
  // still be there.
  again.Save();
  facts = KeyValues(RunPython(dir, testing::kDescribeWorkbook, path));
  EXPECT_EQ(facts["结构物计算!F3"], "8");
  EXPECT_EQ(facts["曲线要素表!B17"], "'新文本'");
}

// Each report carries a task name, a done count and a total. For both the read and the save task,
// done must rise strictly and the last report must equal the total.
TEST_F(WorkbookFileTest, ReportsProgressOfReadingAndWritingSheets) {
  std::vector<std::tuple<std::string, int64_t, int64_t>> reports;
  const auto record = [&](std::string_view task, int64_t done, int64_t total) {
    reports.emplace_back(task, done, total);
  };
  auto file = WorkbookFile::Open(path, {}, record);
  file.Book().Find("结构物计算")->Range("A1").SetValue(1.0);
  file.Save(record);
  for (const char* task : {"读取工作簿", "保存工作簿"}) {
    int64_t last = 0, total = 0;
    for (const auto& [name, done, all] : reports) {
      if (name != task) continue;
      EXPECT_GT(done, last) << task;
      last = done;
      total = all;
    }
    EXPECT_GT(total, 0) << task;
    EXPECT_EQ(last, total) << task << ": the last report is the whole";
  }
}

TEST_F(WorkbookFileTest, SavingWithoutChangesLeavesTheFileAlone) {
  const std::string before = ReadBytes(path);
  auto file = WorkbookFile::Open(path);
  // Clearing an empty cell far outside the data is no change, so Save writes nothing and the bytes
  // stay identical.
  file.Book().Find("曲线要素表")->Range("Z99").ClearContents();
  file.Save();
  EXPECT_EQ(ReadBytes(path), before);
}

TEST_F(WorkbookFileTest, AWorkbookInMemorySavesAsTheFileWouldAndTouchesNoFile) {
  const std::string before = ReadBytes(path);
  auto change = [](WorkbookFile& file) {
    auto& sheet = *file.Book().Find("曲线要素表");
    sheet.Range("B13").SetValue(3000303.305);
    sheet.Range("XFD9").SetValue(std::string("末列"));
    sheet.Range("A1:B3").ClearContents();
  };
  // FromBytes opens the given bytes under a display name. The same edits, saved with SaveToBytes
  // and with Save, must read back with equal values row by row, including XFD9 in column
  // kMaxColumns.
  auto inMemory = WorkbookFile::FromBytes(before, "内存.xlsx");
  change(inMemory);
  const std::string saved = inMemory.SaveToBytes();
  EXPECT_EQ(ReadBytes(path), before);
  EXPECT_THROW(inMemory.Save(), Failure) << "there is no file to save it to";
  auto onDisk = WorkbookFile::Open(path);
  change(onDisk);
  onDisk.Save();
  const auto fromMemory = WorkbookFile::FromBytes(saved, "内存.xlsx");
  const auto fromDisk = WorkbookFile::Open(path);
  ASSERT_EQ(fromMemory.Book().Sheets().size(), fromDisk.Book().Sheets().size());
  for (std::size_t s = 0; s < fromDisk.Book().Sheets().size(); ++s) {
    const auto& expected = *fromDisk.Book().Sheets()[s];
    const auto& actual = *fromMemory.Book().Sheets()[s];
    ASSERT_EQ(actual.RowCount(), expected.RowCount()) << expected.Name();
    for (int32_t row = 1; row <= expected.RowCount(); ++row) {
      EXPECT_EQ(actual.RowValues(row), expected.RowValues(row)) << expected.Name() << " row " << row;
    }
  }
  EXPECT_EQ(fromMemory.Book().Sheets()[0]->Get({9, kMaxColumns}), CellValue::Of(std::string("末列")));
}

// The script makes a CSV text named .xlsx, an empty file, an .xls made of an eight-byte header and
// zeros, a zip without a workbook part, the good file cut in half, and a copy whose second sheet
// lost its last 40 bytes.
TEST_F(WorkbookFileTest, RefusesFilesThatAreNoWorkbook) {
  RunPython(dir, R"PY(
import sys, zipfile, os
folder = sys.argv[1]
open(os.path.join(folder, "text.xlsx"), "w").write("线路名称,桩号\n1,2\n")
open(os.path.join(folder, "empty.xlsx"), "w").close()
open(os.path.join(folder, "old.xls"), "wb").write(bytes.fromhex("D0CF11E0A1B11AE1") + bytes(504))
with zipfile.ZipFile(os.path.join(folder, "nobook.xlsx"), "w") as z:
    z.writestr("docProps/app.xml", "<Properties/>")
good = open(os.path.join(folder, "路线 1.xlsx"), "rb").read()
open(os.path.join(folder, "truncated.xlsx"), "wb").write(good[: len(good) // 2])
parts = {}
with zipfile.ZipFile(os.path.join(folder, "路线 1.xlsx")) as z:
    for name in z.namelist():
        parts[name] = z.read(name)
parts["xl/worksheets/sheet2.xml"] = parts["xl/worksheets/sheet2.xml"][:-40]
with zipfile.ZipFile(os.path.join(folder, "badsheet.xlsx"), "w", zipfile.ZIP_DEFLATED) as z:
    for name, data in parts.items():
        z.writestr(name, data)
)PY", dir.Path().string());
  ExpectRefused(dir / "text.xlsx", "不是有效的 .xlsx 工作簿");
  ExpectRefused(dir / "empty.xlsx", "不是有效的 .xlsx 工作簿");
  ExpectRefused(dir / "old.xls", "另存为 .xlsx");
  ExpectRefused(dir / "nobook.xlsx", "找不到工作簿部件");
  ExpectRefused(dir / "truncated.xlsx", "无法打开工作簿");
  ExpectRefused(dir / "badsheet.xlsx", "XML");
  // A missing path and a folder have no bytes to compare, so they are only required to throw.
  EXPECT_THROW(WorkbookFile::Open(dir / "missing.xlsx"), Failure);
  EXPECT_THROW(WorkbookFile::Open(dir.Path().string()), Failure);
}

// The script appends 8 MiB of spaces after the third sheet's table, and they deflate to a small
// file. In WorkbookLimits the per-part limit comes first and the total second. With both at 16 MiB
// everything fits.
TEST_F(WorkbookFileTest, RefusesWorkbooksThatInflateBeyondTheLimits) {
  const std::string bomb = dir / "bomb.xlsx";
  RunPython(dir, R"PY(
import sys, zipfile
path = sys.argv[1]
parts = {}
with zipfile.ZipFile(path.replace("bomb.xlsx", "路线 1.xlsx")) as z:
    for name in z.namelist():
        parts[name] = z.read(name)
# Eight megabytes of blanks after the cell table: a few kilobytes packed.
sheet = parts["xl/worksheets/sheet3.xml"].decode()
parts["xl/worksheets/sheet3.xml"] = sheet.replace("</sheetData>", "</sheetData>" + " " * (8 << 20)).encode()
with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
    for name, data in parts.items():
        z.writestr(name, data)
)PY", bomb);
  ASSERT_LT(std::filesystem::file_size(bomb), 256u * 1024);
  // The sheet alone is beyond the limit for one part...
  ExpectRefused(bomb, "上限", WorkbookLimits{1u << 20, 64u << 20});
  // ...and with every part within it, all of them together are beyond the
  // total, which is counted as they inflate.
  ExpectRefused(bomb, "总计", WorkbookLimits{64u << 20, 4u << 20});
  EXPECT_NO_THROW(WorkbookFile::Open(bomb, WorkbookLimits{16u << 20, 16u << 20}));
}

// Limits the size of files this process may write, for one scope.
class FileSizeLimit {
 public:
  // Only the soft limit is lowered, which setrlimit allows without privilege. saved_ keeps both
  // soft and hard limits so the destructor can restore them.
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    previous_ = std::signal(SIGXFSZ, SIG_IGN);  // a write beyond fails with EFBIG instead
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previous_);
  }

 private:
  rlimit saved_{};
  void (*previous_)(int) = nullptr;
};

// With writes capped at 2048 bytes, Save must fail naming the path and leave both the old bytes
// and the folder listing unchanged. The change must stay pending, so a later Save without the cap
// succeeds.
TEST_F(WorkbookFileTest, AFailedSaveLeavesTheOldFileAsItWas) {
  const std::string before = ReadBytes(path);
  const auto listing = Listing(dir.Path());
  auto file = WorkbookFile::Open(path);
  file.Book().Find("曲线要素表")->Range("B3").SetValue(1.0);
  {
    const FileSizeLimit diskFull(2048);  // the new file cannot be written whole
    try {
      file.Save();
      ADD_FAILURE() << "saved beyond the file size limit";
    } catch (const Failure& failure) {
      EXPECT_NE(std::string(failure.what()).find(path), std::string::npos) << failure.what();
    }
  }
  EXPECT_EQ(ReadBytes(path), before);
  EXPECT_EQ(Listing(dir.Path()), listing);
  EXPECT_TRUE(file.Changed()) << "the change is still there to save";
  file.Save();
  EXPECT_EQ(WorkbookFile::Open(path).Book().Find("曲线要素表")->Range("B3").Value(), CellValue::Of(1.0));
}

// Makes a folder read-only for one scope: by its mode, or for the superuser,
// whom modes do not stop, by the file system's immutable flag.
class ReadOnlyFolder {
 public:
  explicit ReadOnlyFolder(const std::filesystem::path& folder) : folder_(folder) {
    if (::geteuid() != 0) {
      // active_ records whether the folder was actually made read-only. immutable_ chooses which
      // undo the destructor performs.
      active_ = ::chmod(folder.c_str(), 0555) == 0;
      return;
    }
    fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    int flags = 0;
    if (fd_ >= 0 && ::ioctl(fd_, FS_IOC_GETFLAGS, &flags) == 0) {
      flags |= FS_IMMUTABLE_FL;
      immutable_ = active_ = ::ioctl(fd_, FS_IOC_SETFLAGS, &flags) == 0;
    }
  }
  ~ReadOnlyFolder() {
    if (immutable_) {
      int flags = 0;
      ::ioctl(fd_, FS_IOC_GETFLAGS, &flags);
      flags &= ~FS_IMMUTABLE_FL;
      ::ioctl(fd_, FS_IOC_SETFLAGS, &flags);
    } else if (active_) {
      ::chmod(folder_.c_str(), 0755);
    }
    if (fd_ >= 0) ::close(fd_);
  }
  bool Active() const { return active_; }

 private:
  std::filesystem::path folder_;
  int fd_ = -1;
  bool active_ = false;
  bool immutable_ = false;
};

TEST_F(WorkbookFileTest, SavingIntoAReadOnlyFolderFailsAndKeepsTheFile) {
  const std::string before = ReadBytes(path);
  auto file = WorkbookFile::Open(path);
  file.Book().Find("曲线要素表")->Range("B3").SetValue(1.0);
  {
    // Only the folder is made read-only; the workbook file keeps its own mode.
    const ReadOnlyFolder readOnly(dir.Path());
    if (!readOnly.Active()) GTEST_SKIP() << "this file system cannot make a folder read-only";
    EXPECT_THROW(file.Save(), Failure);
  }
  EXPECT_EQ(ReadBytes(path), before);
}

// WriteNew refuses an existing path unless its last argument is true, and a refusal leaves the old
// file intact. Otherwise it writes the given bytes as they are.
TEST_F(WorkbookFileTest, WriteNewReplacesOnlyWhenForced) {
  const std::string before = ReadBytes(path);
  EXPECT_THROW(WorkbookFile::WriteNew(path, "other", false), Failure);
  EXPECT_EQ(ReadBytes(path), before);
  const std::string copy = dir / "copy.xlsx";
  WorkbookFile::WriteNew(copy, before, false);
  EXPECT_EQ(ReadBytes(copy), before);
  WorkbookFile::WriteNew(copy, "other", true);
  EXPECT_EQ(ReadBytes(copy), "other");
}

}  // namespace
}  // namespace vialtrak::host
