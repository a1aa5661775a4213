/*
 * Reads and writes the zip container of a workbook through libzip. ZipReader opens an archive from
 * a path or from bytes in memory and hands out entries as EntryStream sources, which count every
 * inflated byte against the per-entry and total limits held by the reader. ZipWriter builds a new
 * archive through Target, a callback source that writes to a stdio stream or a string. Entries are
 * added by Copy, AddBytes or AddStream and only written by Close, so readers, buffers and
 * producers must stay alive until then; failures thrown inside libzip callbacks are kept and
 * rethrown by Close.
 */
#include "xlsx/zip.hpp"

#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>

#include "engine/failure.hpp"
#include "xlsx/parallel_deflate.hpp"

namespace vialtrak::host::xlsx {
namespace {

// Groups libzip error codes into a few user messages; any other code falls back to libzip's own
// text, read from a temporary zip_error_t that is released before returning.
std::string ZipReason(int code) {
  switch (code) {
    case ZIP_ER_NOZIP:
      return "不是 zip 格式";
    case ZIP_ER_INCONS:
    case ZIP_ER_EOF:
    case ZIP_ER_CRC:
    case ZIP_ER_COMPRESSED_DATA:
    case ZIP_ER_ZLIB:
      return "zip 数据不完整或已损坏";
    case ZIP_ER_COMPNOTSUPP:
      return "不支持的压缩方式";
    case ZIP_ER_ENCRNOTSUPP:
    case ZIP_ER_NOPASSWD:
      return "文件已加密";
    case ZIP_ER_MEMORY:
      return "内存不足";
    default: {
      zip_error_t error;
      zip_error_init_with_code(&error, code);
      std::string text = zip_error_strerror(&error);
      zip_error_fini(&error);
      return text;
    }
  }
}

// Old binary workbooks and encrypted new ones are compound documents.
bool IsCompoundFile(const std::string& path) {
  // A file that cannot be opened or is shorter than eight bytes counts as not a compound document.
  static constexpr unsigned char kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  unsigned char head[8] = {};
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  const bool read = std::fread(head, 1, sizeof head, file) == sizeof head;
  std::fclose(file);
  return read && std::equal(std::begin(head), std::end(head), std::begin(kSignature));
}

// Whole MiB, rounded down: 2 << 30 gives "2048 MiB", and 1.5 MiB gives "1 MiB".
std::string MiB(uint64_t bytes) { return std::to_string(bytes >> 20) + " MiB"; }

// Level 1 for the small parts libzip deflates: three to four times faster
// than the usual level 6, for parts about a quarter larger. The size of a
// workbook matters far less to its user than the wait.
constexpr int kDeflateLevel = 1;

}  // namespace

// ---------------------------------------------------------------- reading

class ZipReader::EntryStream : public ByteSource {
 public:
  // Owns `file`, which the destructor closes; `reader` must outlive the stream because every Read
  // updates its totals.
  EntryStream(ZipReader& reader, zip_file_t* file, std::string name)
      : reader_(reader), file_(file), name_(std::move(name)) {}
  ~EntryStream() override { zip_fclose(file_); }

  // Limits are checked after the chunk is inflated, on real bytes rather than declared sizes: with
  // entryBytes at 2 GiB, a chunk taking this entry from 2 GiB - 10 to 2 GiB + 54 throws instead of
  // returning those bytes.
  std::size_t Read(char* out, std::size_t size) override {
    const zip_int64_t n = zip_fread(file_, out, size);
    if (n < 0) {
      throw Failure("部件 " + name_ + " 无法解压 (" +
                    ZipReason(zip_error_code_zip(zip_file_get_error(file_))) + ")");
    }
    inflated_ += static_cast<uint64_t>(n);
    reader_.inflated_ += static_cast<uint64_t>(n);
    if (inflated_ > reader_.limits_.entryBytes) {
      throw Failure("部件 " + name_ + " 解压后超过 " +
                    MiB(reader_.limits_.entryBytes) + " 的上限, 文件可能已损坏或不是正常的工作簿");
    }
    if (reader_.inflated_ > reader_.limits_.totalBytes) {
      throw Failure("解压后总计超过 " + MiB(reader_.limits_.totalBytes) +
                    " 的上限, 文件可能已损坏或不是正常的工作簿");
    }
    // The callback gets the running total over all entries of this reader, not this entry's count.
    if (reader_.onInflate_) reader_.onInflate_(reader_.inflated_);
    return static_cast<std::size_t>(n);
  }

 private:
  ZipReader& reader_;
  zip_file_t* file_;
  std::string name_;
  uint64_t inflated_ = 0;
};

ZipReader::ZipReader(std::string path, InflateLimits limits) : path_(std::move(path)), limits_(limits) {
  std::error_code ec;
  // The error_code overload reports a missing path as a status that fails `exists`, rather than
  // throwing.
  const auto status = std::filesystem::status(path_, ec);
  if (!std::filesystem::exists(status)) throw Failure("文件不存在");
  if (std::filesystem::is_directory(status)) throw Failure("这是文件夹, 不是工作簿文件");
  int code = 0;
  archive_ = zip_open(path_.c_str(), ZIP_RDONLY, &code);
  if (!archive_) {
    // Only an archive libzip rejects as not a zip is checked for the compound signature, so that
    // such a file gets its own message.
    if (code == ZIP_ER_NOZIP && IsCompoundFile(path_)) {
      throw Failure("这是 Excel 97-2003 (.xls) 格式或加密的工作簿, 请先在电子表格程序中另存为 .xlsx");
    }
    if (code == ZIP_ER_OPEN || code == ZIP_ER_READ) {
      throw Failure("无法读取文件 (" + ZipReason(code) + ")");
    }
    throw Failure("不是有效的 .xlsx 工作簿 (" + ZipReason(code) + ")");
  }
}

ZipReader::ZipReader(InMemory archive, InflateLimits limits)
    : path_(std::move(archive.name)), bytes_(std::move(archive.bytes)), limits_(limits) {
  zip_error_t error;
  zip_error_init(&error);
  // The source reads from bytes_, which the initialiser list has already filled, and its free flag
  // of 0 leaves the buffer to this object; if opening fails, the source is freed here.
  zip_source_t* source = zip_source_buffer_create(bytes_.data(), bytes_.size(), 0, &error);
  if (source) {
    archive_ = zip_open_from_source(source, ZIP_RDONLY, &error);
    if (!archive_) zip_source_free(source);
  }
  // The code is read whether creating the source or opening the archive failed.
  const int code = zip_error_code_zip(&error);
  zip_error_fini(&error);
  if (!archive_) throw Failure("不是有效的 .xlsx 工作簿 (" + ZipReason(code) + ")");
}

ZipReader::~ZipReader() {
  // Discards rather than closes, as a reader has nothing to write.
  if (archive_) zip_discard(archive_);
}

int64_t ZipReader::EntryCount() const { return zip_get_num_entries(archive_, 0); }

std::string ZipReader::EntryName(int64_t index) const {
  // Raw encoding returns the name bytes as stored; a null name becomes "".
  const char* name = zip_get_name(archive_, static_cast<zip_uint64_t>(index), ZIP_FL_ENC_RAW);
  return name ? name : "";
}

std::optional<int64_t> ZipReader::Find(std::string_view name) const {
  // Case is ignored, so "xl/Workbook.xml" finds an entry stored as "xl/workbook.xml".
  const zip_int64_t index = zip_name_locate(archive_, std::string(name).c_str(), ZIP_FL_NOCASE | ZIP_FL_ENC_RAW);
  if (index < 0) return std::nullopt;
  return index;
}

uint64_t ZipReader::DeclaredSize(int64_t index) const {
  zip_stat_t stat;
  // 0 when the stat fails or carries no size, which lets Stream's early check pass and leaves the
  // limit to EntryStream's counting.
  if (zip_stat_index(archive_, static_cast<zip_uint64_t>(index), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE)) {
    return 0;
  }
  return stat.size;
}

std::unique_ptr<ByteSource> ZipReader::Stream(int64_t index) {
  const std::string name = EntryName(index);
  // Refuses an entry whose declared size is already over the limit before inflating anything; a
  // smaller declared size is not trusted, since EntryStream counts what it really inflates.
  if (DeclaredSize(index) > limits_.entryBytes) {
    throw Failure("部件 " + name + " 解压后超过 " + MiB(limits_.entryBytes) +
                  " 的上限, 文件可能已损坏或不是正常的工作簿");
  }
  zip_file_t* file = zip_fopen_index(archive_, static_cast<zip_uint64_t>(index), 0);
  if (!file) {
    throw Failure("部件 " + name + " 无法打开 (" +
                  ZipReason(zip_error_code_zip(zip_get_error(archive_))) + ")");
  }
  return std::make_unique<EntryStream>(*this, file, name);
}

std::string ZipReader::ReadAll(int64_t index) {
  auto stream = Stream(index);
  std::string bytes;
  constexpr std::size_t kChunk = 64 * 1024;
  // Grows by 64 KiB per read and trims back to the bytes received; a read of 0 ends the entry.
  for (;;) {
    const std::size_t old = bytes.size();
    bytes.resize(old + kChunk);
    const std::size_t n = stream->Read(bytes.data() + old, kChunk);
    bytes.resize(old + n);
    if (n == 0) return bytes;
  }
}

// ---------------------------------------------------------------- writing

// The archive's destination: a seekable stdio stream, or a string, that
// libzip writes through the callbacks of a write source. Opening it as a new
// archive asks whether it exists; it answers "no", so nothing is ever read
// from it.
struct ZipWriter::Target {
  // One of `stream` and `bytes` is set by the constructors, and `bytes` is tested first in every
  // command.
  std::FILE* stream = nullptr;
  std::string* bytes = nullptr;
  uint64_t position = 0;  // in `bytes`
  zip_error_t error;

  // Writes at `position`, growing the string when needed, so writes after a seek back overwrite
  // earlier bytes.
  zip_int64_t WriteBytes(const void* data, zip_uint64_t length) {
    if (bytes->size() < position + length) bytes->resize(position + length);
    std::memcpy(bytes->data() + position, data, length);
    position += length;
    return static_cast<zip_int64_t>(length);
  }

  bool SeekBytes(const zip_source_args_seek_t& seek) {
    // From position 100, SEEK_CUR with offset -30 gives 70; a seek before 0 fails, while one past
    // the end is allowed and the next write fills the gap with zero bytes through resize.
    const auto base = seek.whence == SEEK_SET   ? 0
                      : seek.whence == SEEK_CUR ? static_cast<zip_int64_t>(position)
                                                : static_cast<zip_int64_t>(bytes->size());
    if (base + seek.offset < 0) return false;
    position = static_cast<uint64_t>(base + seek.offset);
    return true;
  }

  static zip_int64_t Callback(void* self, void* data, zip_uint64_t length, zip_source_cmd_t command) {
    auto& target = *static_cast<Target*>(self);
    auto fail = [&](int zipCode, int systemCode) -> zip_int64_t {
      zip_error_set(&target.error, zipCode, systemCode);
      return -1;
    };
    switch (command) {
      case ZIP_SOURCE_SUPPORTS:
        return ZIP_SOURCE_SUPPORTS_WRITABLE;
      case ZIP_SOURCE_STAT:
        // Reporting that the target does not exist makes libzip treat it as a new archive and
        // never read from it.
        return fail(ZIP_ER_READ, ENOENT);
      case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&target.error, data, length);
      // Each write starts from the front: the string is cleared, the stream rewound.
      case ZIP_SOURCE_BEGIN_WRITE:
        if (target.bytes) {
          target.bytes->clear();
          target.position = 0;
          return 0;
        }
        return std::fseek(target.stream, 0, SEEK_SET) == 0 ? 0 : fail(ZIP_ER_SEEK, errno);
      case ZIP_SOURCE_WRITE:
        if (target.bytes) return target.WriteBytes(data, length);
        if (std::fwrite(data, 1, length, target.stream) != length) return fail(ZIP_ER_WRITE, errno);
        return static_cast<zip_int64_t>(length);
      case ZIP_SOURCE_SEEK_WRITE: {
        auto* seek = ZIP_SOURCE_GET_ARGS(zip_source_args_seek_t, data, length, &target.error);
        if (!seek) return -1;
        if (target.bytes) return target.SeekBytes(*seek) ? 0 : fail(ZIP_ER_SEEK, EINVAL);
        return ::fseeko(target.stream, static_cast<off_t>(seek->offset), seek->whence) == 0 ? 0
                                                                                            : fail(ZIP_ER_SEEK, errno);
      }
      case ZIP_SOURCE_TELL_WRITE: {
        if (target.bytes) return static_cast<zip_int64_t>(target.position);
        const off_t position = ::ftello(target.stream);
        return position < 0 ? fail(ZIP_ER_TELL, errno) : static_cast<zip_int64_t>(position);
      }
      case ZIP_SOURCE_COMMIT_WRITE:
        if (target.bytes) return 0;
        // Commit only flushes; closing the stream is left to its owner.
        return std::fflush(target.stream) == 0 ? 0 : fail(ZIP_ER_WRITE, errno);
      case ZIP_SOURCE_ROLLBACK_WRITE:
      case ZIP_SOURCE_REMOVE:
      case ZIP_SOURCE_CLOSE:
      case ZIP_SOURCE_FREE:
        return 0;
      case ZIP_SOURCE_ACCEPT_EMPTY:
        return 0;
      default:
        return fail(ZIP_ER_OPNOTSUPP, 0);
    }
  }
};

// An entry made while the archive is written. libzip asks for its sizes
// first, so the whole entry is made and deflated then (on all cores), and
// libzip copies the deflated bytes as they are. Exceptions must not cross
// libzip, so a failure is kept and thrown again from Close().
struct ZipWriter::Producer {
  // Called once per making of the part; it gives the bytes before deflating.
  std::function<std::unique_ptr<ByteSource>()> open;
  std::optional<DeflatedPart> part;  // from the first question until libzip has copied it
  zip_stat_t stat{};                 // kept for questions after the copy; valid once made
  std::size_t run = 0;     // reading position: the run
  std::size_t offset = 0;  // and the offset in it
  // Points at the writer's failure_, where the first exception thrown in any callback is kept.
  std::exception_ptr* failure;
  zip_error_t error;

  // Deflates the whole part on first use and records its sizes, CRC and method so libzip can take
  // the deflated bytes as they are.
  const DeflatedPart& Part() {
    if (!part) {
      part = DeflateInParallel(*open());
      zip_stat_init(&stat);
      stat.size = part->size;
      stat.comp_size = part->compressedSize;
      stat.crc = part->crc;
      stat.comp_method = ZIP_CM_DEFLATE;
      stat.valid = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_CRC | ZIP_STAT_COMP_METHOD;
    }
    return *part;
  }

  // Copies across the deflated runs: with runs of 5 and 3 bytes and a request of 6, it takes all 5
  // of run 0, moves to run 1 and takes 1, leaving offset at 1.
  zip_int64_t Read(char* out, zip_uint64_t length) {
    const DeflatedPart& deflated = Part();
    zip_uint64_t copied = 0;
    while (copied < length && run < deflated.runs.size()) {
      const std::string& bytes = deflated.runs[run];
      const std::size_t n = std::min<std::size_t>(bytes.size() - offset, length - copied);
      std::memcpy(out + copied, bytes.data() + offset, n);
      copied += n;
      offset += n;
      if (offset == bytes.size()) {
        ++run;
        offset = 0;
      }
    }
    return static_cast<zip_int64_t>(copied);
  }

  static zip_int64_t Callback(void* self, void* data, zip_uint64_t length, zip_source_cmd_t command) {
    auto& producer = *static_cast<Producer*>(self);
    try {
      switch (command) {
        case ZIP_SOURCE_SUPPORTS:
          return ZIP_SOURCE_SUPPORTS_READABLE;
        case ZIP_SOURCE_OPEN:
          // Opening makes the part if needed and rewinds to the first run.
          producer.Part();
          producer.run = 0;
          producer.offset = 0;
          return 0;
        case ZIP_SOURCE_READ:
          return producer.Read(static_cast<char*>(data), length);
        case ZIP_SOURCE_CLOSE:
          producer.part.reset();  // copied; made again should libzip read it again
          return 0;
        case ZIP_SOURCE_STAT: {
          auto* stat = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &producer.error);
          if (!stat) return -1;
          // A stat after the copy answers from the kept stat; only a stat before any making
          // deflates the part.
          if (producer.stat.valid == 0) producer.Part();
          *stat = producer.stat;
          return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_ERROR:
          return zip_error_to_data(&producer.error, data, length);
        case ZIP_SOURCE_FREE:
          return 0;
        default:
          zip_error_set(&producer.error, ZIP_ER_OPNOTSUPP, 0);
          return -1;
      }
    } catch (...) {
      // The first exception wins; libzip sees a cancelled operation, and Close rethrows the kept
      // exception.
      if (!*producer.failure) *producer.failure = std::current_exception();
      zip_error_set(&producer.error, ZIP_ER_CANCELLED, 0);
      return -1;
    }
  }
};

ZipWriter::ZipWriter(std::FILE* stream) : target_(std::make_unique<Target>()) {
  target_->stream = stream;
  OpenTarget();
}

ZipWriter::ZipWriter(std::string& bytes) : target_(std::make_unique<Target>()) {
  target_->bytes = &bytes;
  OpenTarget();
}

void ZipWriter::OpenTarget() {
  // The target's error must be ready before libzip can call the callback.
  zip_error_init(&target_->error);
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_function_create(&Target::Callback, target_.get(), &error);
  if (source) {
    // Truncating means nothing already in the target is kept.
    archive_ = zip_open_from_source(source, ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive_) zip_source_free(source);
  }
  const std::string reason = zip_error_strerror(&error);
  zip_error_fini(&error);
  if (!archive_) throw Failure("无法写入文件: " + reason);
}

ZipWriter::~ZipWriter() {
  // An archive not closed successfully is discarded, so none of its entries are written.
  if (archive_) zip_discard(archive_);
  for (auto& producer : producers_) zip_error_fini(&producer->error);
  zip_error_fini(&target_->error);
}

void ZipWriter::Check(int64_t result, const std::string& name) {
  if (result < 0) throw Failure("无法写入部件 " + name + ": " + zip_strerror(archive_));
}

void ZipWriter::Compress(int64_t index, const std::string& name) {
  // Set per entry after it is added; only AddBytes uses it.
  Check(zip_set_file_compression(archive_, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, kDeflateLevel), name);
}

void ZipWriter::Copy(ZipReader& from, int64_t index) {
  const std::string name = from.EntryName(index);
  // Names ending in '/' are added as directories, not copied as data.
  if (!name.empty() && name.back() == '/') {
    Check(zip_dir_add(archive_, name.c_str(), ZIP_FL_ENC_RAW), name);
    return;
  }
  // The source reads from the reader's archive when Close writes, so `from` must stay open until
  // then.
  zip_source_t* source = zip_source_zip(archive_, from.Handle(), static_cast<zip_uint64_t>(index), 0, 0, -1);
  if (!source) Check(-1, name);
  const zip_int64_t added = zip_file_add(archive_, name.c_str(), source, ZIP_FL_ENC_RAW);
  // libzip takes the source only when the add succeeds, so a failed add frees it here.
  if (added < 0) zip_source_free(source);
  Check(added, name);
}

void ZipWriter::AddBytes(const std::string& name, std::string bytes) {
  // A deque keeps each string's address stable as more are added, and the buffer source points
  // into it until Close.
  const std::string& kept = buffers_.emplace_back(std::move(bytes));
  zip_source_t* source = zip_source_buffer(archive_, kept.data(), kept.size(), 0);
  if (!source) Check(-1, name);
  const zip_int64_t added = zip_file_add(archive_, name.c_str(), source, ZIP_FL_ENC_UTF_8);
  if (added < 0) zip_source_free(source);
  Check(added, name);
  Compress(added, name);
}

void ZipWriter::AddStream(const std::string& name, std::function<std::unique_ptr<ByteSource>()> open) {
  // Each producer lives in its own allocation, so the pointer given to libzip stays valid while
  // more are added.
  auto& producer = *producers_.emplace_back(std::make_unique<Producer>());
  producer.open = std::move(open);
  producer.failure = &failure_;
  zip_error_init(&producer.error);
  zip_source_t* source = zip_source_function(archive_, &Producer::Callback, &producer);
  if (!source) Check(-1, name);
  const zip_int64_t added = zip_file_add(archive_, name.c_str(), source, ZIP_FL_ENC_UTF_8);
  if (added < 0) zip_source_free(source);
  Check(added, name);
}

void ZipWriter::Close() {
  // Clearing archive_ on success stops the destructor from discarding the written archive.
  if (zip_close(archive_) == 0) {
    archive_ = nullptr;
    return;
  }
  // An exception from a stream is preferred to libzip's cancellation message.
  if (failure_) std::rethrow_exception(failure_);
  throw Failure(std::string("无法写入文件: ") + zip_strerror(archive_));
}

}  // namespace vialtrak::host::xlsx
