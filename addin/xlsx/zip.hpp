#pragma once
// The zip container of a workbook, through libzip. Reading counts every byte
// that an entry inflates to, so that an archive that unpacks to far more
// than any workbook holds is refused while it inflates, whatever sizes it
// declares. Writing builds a new archive into an open stream; entries taken
// over from the old archive are copied as they are stored, not re-packed,
// and entries made by a stream are deflated on all cores while they are made.
#include <cstdint>
#include <cstdio>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "xlsx/xml.hpp"

struct zip;
struct zip_source;

namespace vialtrak::host::xlsx {

// How far a workbook's parts may inflate.
struct InflateLimits {
  uint64_t entryBytes = uint64_t{2} << 30;  // any one part
  uint64_t totalBytes = uint64_t{4} << 30;  // all parts read from one file
};

class ZipReader {
 public:
  // Throws Failure naming the file when it is missing, unreadable or not a
  // zip archive.
  ZipReader(std::string path, InflateLimits limits);
  // An archive held in memory; `name` stands for its path in messages.
  struct InMemory {
    std::string bytes;
    std::string name;
  };
  ZipReader(InMemory archive, InflateLimits limits);
  ~ZipReader();
  ZipReader(const ZipReader&) = delete;
  ZipReader& operator=(const ZipReader&) = delete;

  const std::string& Path() const { return path_; }
  int64_t EntryCount() const;
  std::string EntryName(int64_t index) const;
  // The entry of that name; part names compare without regard to case.
  std::optional<int64_t> Find(std::string_view name) const;
  // A whole entry, for the small parts.
  std::string ReadAll(int64_t index);
  // An entry as a stream of inflated bytes; throws Failure when the entry is
  // damaged or inflates beyond the limits.
  std::unique_ptr<ByteSource> Stream(int64_t index);
  // The size entry `index` declares it inflates to (0 when unknown).
  uint64_t DeclaredSize(int64_t index) const;
  // Bytes inflated from all entries so far.
  uint64_t Inflated() const { return inflated_; }
  // Called after every chunk inflated with Inflated().
  void OnInflate(std::function<void(uint64_t)> callback) { onInflate_ = std::move(callback); }

  zip* Handle() { return archive_; }

 private:
  class EntryStream;
  std::string path_;
  std::string bytes_;  // the archive, when it is held in memory
  InflateLimits limits_;
  uint64_t inflated_ = 0;  // bytes inflated from all entries so far
  std::function<void(uint64_t)> onInflate_;
  zip* archive_ = nullptr;
};

// A new archive written into `stream`, which must be open for writing and
// seekable (the temporary file of an AtomicFile).
class ZipWriter {
 public:
  explicit ZipWriter(std::FILE* stream);
  // The archive written into `bytes`, which must live until Close().
  explicit ZipWriter(std::string& bytes);
  ~ZipWriter();
  ZipWriter(const ZipWriter&) = delete;
  ZipWriter& operator=(const ZipWriter&) = delete;

  // Entry `index` of `from`, as it is stored there.
  void Copy(ZipReader& from, int64_t index);
  void AddBytes(const std::string& name, std::string bytes);
  // An entry whose bytes are made while the archive is written: `open` is
  // called then, once, and the source it gives is read to its end.
  void AddStream(const std::string& name, std::function<std::unique_ptr<ByteSource>()> open);
  // Writes the archive out; throws Failure (or what a stream threw).
  void Close();

 private:
  struct Target;
  struct Producer;
  void OpenTarget();
  void Check(int64_t result, const std::string& name);
  void Compress(int64_t index, const std::string& name);

  std::unique_ptr<Target> target_;
  zip* archive_ = nullptr;
  std::deque<std::string> buffers_;             // bytes of AddBytes, alive until Close
  std::deque<std::unique_ptr<Producer>> producers_;
  std::exception_ptr failure_;                  // thrown inside a libzip callback
};

}  // namespace vialtrak::host::xlsx
