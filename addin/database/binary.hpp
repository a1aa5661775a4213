#pragma once
// The module `binary`: the bytes of one project database file, read and
// written piece by piece at positions counted from 1 (position p is byte
// offset p - 1). Integers and reals are stored little-endian whatever the
// machine, texts in GBK without length or terminator.
//
// A file opened for writing collects its bytes in memory and replaces its
// target only on Close(): until then, and when Close() is never reached, an
// existing file stays exactly as it was. A file opened for reading is read
// whole, once, and never beyond its size; every Get checks that the piece
// lies inside those bytes.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/alignment.hpp"
#include "engine/failure.hpp"

namespace vialtrak::host {
class AtomicFile;
}

namespace vialtrak::database::binary {

// One entry of the file's directory: 9 bytes packed, no padding.
struct DirectoryEntry {
  uint8_t BlockId = 0;
  int32_t BlockStart = 0;  // position of the block's first byte, counted from 1
  int32_t BlockSize = 0;   // length of the block in bytes
  bool operator==(const DirectoryEntry&) const = default;
};

inline constexpr int64_t kEntryBytes = 9;
inline constexpr int64_t kElementRecordBytes = 96;
inline constexpr int64_t kCurveRecordBytes = 104;
inline constexpr int64_t kSlopeRecordBytes = 24;

// A Get that reaches before position 1 or beyond the end of the file.
class ShortFile : public Failure {
 public:
  using Failure::Failure;
};

class DatabaseFile {
 public:
  // Bytes already in memory: an empty new file, or a file read elsewhere.
  explicit DatabaseFile(std::string bytes = {});
  // Opens `path` for writing: a new, empty file whose bytes replace the
  // target on Close(). Throws Failure when no file can be made beside it.
  static DatabaseFile Create(const std::string& path);
  // Opens `path` for reading: reads the whole regular file. Throws Failure
  // when it cannot be read.
  static DatabaseFile Open(const std::string& path);

  DatabaseFile(DatabaseFile&&) noexcept;
  DatabaseFile& operator=(DatabaseFile&&) noexcept;
  ~DatabaseFile();

  // Writes the bytes of a created file and puts it in place of its target;
  // throws Failure when that fails, leaving the target as it was.
  void Close();

  void PutBytes(std::string_view bytes, int64_t position);
  std::string_view GetBytes(int64_t byteCount, int64_t position) const;
  // UTF-8 inside the program, GBK in the file.
  void PutText(std::string_view text, int64_t position);
  std::string GetText(int64_t byteCount, int64_t position) const;
  void PutInt32(int32_t value, int64_t position);
  int32_t GetInt32(int64_t position) const;
  void PutReal(double value, int64_t position);
  double GetReal(int64_t position) const;
  void PutEntry(const DirectoryEntry& entry, int64_t position);
  DirectoryEntry GetEntry(int64_t position) const;
  void PutElementRecord(const Element& element, int64_t position);
  Element GetElementRecord(int64_t position) const;
  void PutCurveRecord(const VerticalCurve& curve, int64_t position);
  VerticalCurve GetCurveRecord(int64_t position) const;
  void PutSlopeRecord(const CrossSlopeRow& row, int64_t position);
  CrossSlopeRow GetSlopeRecord(int64_t position) const;

  const std::string& Bytes() const { return bytes_; }
  int64_t Size() const { return static_cast<int64_t>(bytes_.size()); }

 private:
  std::string bytes_;
  std::unique_ptr<host::AtomicFile> target_;  // a created file until Close()
};

}  // namespace vialtrak::database::binary
