/*
 * Converts between a project (route names plus Alignment) and the fixed byte layout of a database
 * file. WriteProject checks that the tables fit 32-bit positions and builds the directory from the
 * table sizes. It then writes the tag, version, header field, all 64 entries, the scalar block and
 * the records, and reads every real back to refuse non-finite values. ReadCheckedProject checks
 * the tag, then the version, then the header names, before it reads directory entries 1 to 3, the
 * scalars and the three tables. ReadProject turns a binary::ShortFile into InvalidDatabase;
 * ProjectBytes and ParseProject run the same paths over bytes held in memory.
 */
#include "database/project_file.hpp"

#include <array>
#include <cmath>
#include <limits>

namespace vialtrak::database {
namespace {

using binary::DatabaseFile;
using binary::DirectoryEntry;

// The three scalars are consecutive 8-byte reals at the start of the scalar block: 856, 864 and
// 872.
constexpr int64_t kChainBreakStationPosition = kScalarPosition;
constexpr int64_t kChainBreakLengthPosition = kScalarPosition + 8;
constexpr int64_t kMedianHalfWidthPosition = kScalarPosition + 16;

// Entry 0 sits at kDirectoryPosition and each later entry kEntryBytes further on.
int64_t EntryPosition(int32_t index) { return kDirectoryPosition + binary::kEntryBytes * index; }

// Entry 0 the scalar block, entries 1 to 3 the three tables one after the
// other; entries 4 to 63 carry their own index and nothing else, so entries
// 3 and 4 both have BlockId 4.
std::array<DirectoryEntry, kDirectoryEntries> Directory(int32_t elementBytes, int32_t curveBytes, int32_t slopeBytes) {
  std::array<DirectoryEntry, kDirectoryEntries> entries{};
  // Each table starts where the one before it ends: with 2 elements (192 bytes) the element table
  // covers 1356 to 1547, and the curve table starts at 1548.
  entries[0] = {1, kScalarPosition, kScalarBlockBytes};
  entries[1] = {2, kFirstTablePosition, elementBytes};
  entries[2] = {3, entries[1].BlockStart + elementBytes, curveBytes};
  entries[3] = {4, entries[2].BlockStart + curveBytes, slopeBytes};
  for (int32_t i = 4; i < kDirectoryEntries; ++i) entries[i] = {static_cast<uint8_t>(i), 0, 0};
  return entries;
}

// Bytes of a table.
int32_t TableBytes(std::size_t records, int64_t recordBytes) {
  // RequireDirectoryRoom runs first in WriteProject, so the product already fits int32_t when it
  // is narrowed here.
  return static_cast<int32_t>(static_cast<int64_t>(records) * recordBytes);
}

// The directory stores 32-bit positions: the tables must end before 2^31.
void RequireDirectoryRoom(const Alignment& alignment) {
  const auto limit = static_cast<std::size_t>(std::numeric_limits<int32_t>::max());
  const std::size_t records[] = {alignment.Elements.size(), alignment.VerticalCurves.size(),
                                 alignment.CrossSlopes.size()};
  const int64_t recordBytes[] = {binary::kElementRecordBytes, binary::kCurveRecordBytes, binary::kSlopeRecordBytes};
  std::size_t end = kFirstTablePosition;
  for (int i = 0; i < 3; ++i) {
    // The count is compared against limit / recordBytes before multiplying, so the product cannot
    // wrap around; the running end then starts at 1356 and adds each table's bytes.
    if (records[i] > limit / static_cast<std::size_t>(recordBytes[i])) throw Failure("数据太多, 超出数据库文件的容量");
    end += records[i] * static_cast<std::size_t>(recordBytes[i]);
  }
  if (end > limit) throw Failure("数据太多, 超出数据库文件的容量");
}

// The number of records in the block of a table entry: the block holds
// whole records and lies inside the file. An empty block may point anywhere.
int64_t RecordCount(const DirectoryEntry& entry, int64_t recordBytes, int64_t fileSize, const char* table) {
  // An empty table is accepted before its start is looked at, so a zero-size entry with any
  // BlockStart still reads as no records.
  if (entry.BlockSize == 0) return 0;
  const std::string what = std::string("数据库文件中") + table + "的数据块(位置 " + std::to_string(entry.BlockStart) +
                           ", 长度 " + std::to_string(entry.BlockSize) + ")";
  if (entry.BlockSize < 0 || entry.BlockSize % recordBytes != 0) {
    throw InvalidDatabase(what + "不是整条记录(每条 " + std::to_string(recordBytes) + " 字节)");
  }
  // Positions count from 1, so a block occupies BlockStart through BlockStart + BlockSize - 1; for
  // example, start 1356 with size 96 needs a file of at least 1451 bytes.
  if (entry.BlockStart < 1 || int64_t{entry.BlockStart} - 1 + entry.BlockSize > fileSize) {
    throw InvalidDatabase(what + "超出了文件(文件长 " + std::to_string(fileSize) + " 字节)");
  }
  return entry.BlockSize / recordBytes;
}

// No NaN or infinity reaches the model or a sheet: this program never
// writes one, so a file holding one is damaged.
double FiniteReal(const DatabaseFile& file, int64_t position) {
  const double value = file.GetReal(position);
  if (!std::isfinite(value)) {
    throw InvalidDatabase("数据库文件第 " + std::to_string(position) + " 字节起的数值不是有限数");
  }
  return value;
}

void RequireFiniteReals(const DatabaseFile& file, int64_t position, int64_t byteCount) {
  // Each record is read as a run of 8-byte reals; the record sizes 96, 104 and 24 are all
  // multiples of 8.
  for (int64_t at = position; at < position + byteCount; at += 8) FiniteReal(file, at);
}

template <typename Record>
std::vector<Record> ReadTable(const DatabaseFile& file, const DirectoryEntry& entry, int64_t recordBytes,
                              const char* table, Record (DatabaseFile::*getRecord)(int64_t) const) {
  const int64_t count = RecordCount(entry, recordBytes, file.Size(), table);
  // Every real in the table is checked before any record is built, and the reserve is bounded by a
  // count that already fits inside the file.
  RequireFiniteReals(file, entry.BlockStart, count * recordBytes);
  std::vector<Record> records;
  records.reserve(static_cast<std::size_t>(count));
  for (int64_t j = 0; j < count; ++j) records.push_back((file.*getRecord)(entry.BlockStart + recordBytes * j));
  return records;
}

Project ReadCheckedProject(const DatabaseFile& file) {
  // A file shorter than the tag is refused here before its bytes are compared.
  if (file.Size() < static_cast<int64_t>(kTag.size()) || file.GetBytes(kTag.size(), kTagPosition) != kTag) {
    throw InvalidDatabase("不是砾川弧衡数据库文件: 文件不以 SH! 开头");
  }
  Project project;
  project.version = file.GetInt32(kVersionPosition);
  // Versions below kFormatVersion pass this check; the open command then offers to upgrade them.
  if (project.version > kFormatVersion) {
    throw NewerFormatVersion("数据库文件的格式版本 " + std::to_string(project.version) + " 高于本软件的版本 " +
                             std::to_string(kFormatVersion));
  }
  // Only the first 256 bytes are decoded, the same span HeaderFieldBytes checks when saving.
  const auto names = SplitHeaderText(file.GetText(kHeaderReadBytes, kHeaderPosition));
  if (!names) throw IncompleteHeaderText("数据库文件头中缺少线路名称(少于两个 @)");
  project.names = *names;

  std::array<DirectoryEntry, 4> entries;
  // Entry 0 is not read; the scalars are taken from their fixed positions.
  for (int32_t i = 1; i < 4; ++i) entries[i] = file.GetEntry(EntryPosition(i));

  Alignment& alignment = project.alignment;
  alignment.ChainBreakStation = FiniteReal(file, kChainBreakStationPosition);
  alignment.ChainBreakLength = FiniteReal(file, kChainBreakLengthPosition);
  alignment.MedianHalfWidth = FiniteReal(file, kMedianHalfWidthPosition);
  alignment.Elements =
      ReadTable(file, entries[1], binary::kElementRecordBytes, "平曲线要素", &DatabaseFile::GetElementRecord);
  alignment.VerticalCurves =
      ReadTable(file, entries[2], binary::kCurveRecordBytes, "竖曲线", &DatabaseFile::GetCurveRecord);
  alignment.CrossSlopes = ReadTable(file, entries[3], binary::kSlopeRecordBytes, "横坡", &DatabaseFile::GetSlopeRecord);
  return project;
}

}  // namespace

void WriteProject(DatabaseFile& file, const RouteNames& names, const Alignment& alignment) {
  RequireDirectoryRoom(alignment);
  const auto entries = Directory(TableBytes(alignment.Elements.size(), binary::kElementRecordBytes),
                                 TableBytes(alignment.VerticalCurves.size(), binary::kCurveRecordBytes),
                                 TableBytes(alignment.CrossSlopes.size(), binary::kSlopeRecordBytes));

  file.PutText(kTag, kTagPosition);
  file.PutInt32(kFormatVersion, kVersionPosition);
  file.PutBytes(HeaderFieldBytes(names), kHeaderPosition);
  for (int32_t i = 0; i < kDirectoryEntries; ++i) file.PutEntry(entries[i], EntryPosition(i));

  // The whole scalar block is written, zeros after the three scalars.
  file.PutBytes(std::string(kScalarBlockBytes, '\0'), kScalarPosition);
  file.PutReal(alignment.ChainBreakStation, kChainBreakStationPosition);
  file.PutReal(alignment.ChainBreakLength, kChainBreakLengthPosition);
  file.PutReal(alignment.MedianHalfWidth, kMedianHalfWidthPosition);

  for (std::size_t j = 0; j < alignment.Elements.size(); ++j) {
    file.PutElementRecord(alignment.Elements[j], entries[1].BlockStart + binary::kElementRecordBytes * int64_t(j));
  }
  for (std::size_t j = 0; j < alignment.VerticalCurves.size(); ++j) {
    file.PutCurveRecord(alignment.VerticalCurves[j], entries[2].BlockStart + binary::kCurveRecordBytes * int64_t(j));
  }
  for (std::size_t j = 0; j < alignment.CrossSlopes.size(); ++j) {
    file.PutSlopeRecord(alignment.CrossSlopes[j], entries[3].BlockStart + binary::kSlopeRecordBytes * int64_t(j));
  }
  // The reader refuses a NaN or an infinity, so a file holding one could
  // never be opened again; the engine does not produce them, this makes sure.
  try {
    // The 24 bytes here are the three scalars; the zeros after them are not checked.
    RequireFiniteReals(file, kScalarPosition, 24);
    // The check runs from 1356 to the end of the file, which ends with the last cross-slope
    // record, so it covers every record of all three tables.
    RequireFiniteReals(file, kFirstTablePosition, file.Size() - (kFirstTablePosition - 1));
  } catch (const InvalidDatabase&) {
    throw Failure("要保存的数据中有无效的数值(不是有限数), 无法保存");
  }
}

std::string ProjectBytes(const RouteNames& names, const Alignment& alignment) {
  DatabaseFile file;
  WriteProject(file, names, alignment);
  return file.Bytes();
}

Project ReadProject(const DatabaseFile& file) {
  try {
    return ReadCheckedProject(file);
  } catch (const binary::ShortFile& shortFile) {
    throw InvalidDatabase(shortFile.what());
  }
}

Project ParseProject(std::string_view bytes) { return ReadProject(DatabaseFile(std::string(bytes))); }

}  // namespace vialtrak::database
