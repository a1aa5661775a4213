/*
 * Keeps the bytes of one database file in a single in-memory string that the Put and Get methods
 * address by 1-based positions, with integers and reals encoded little-endian and texts converted
 * to and from GBK. Open reads a regular file whole into that string, while Create attaches an
 * atomic target that Close fills with the bytes and commits, so nothing reaches the disk before
 * Close. The record methods flatten an Element, VerticalCurve or CrossSlopeRow into a fixed array
 * of doubles stored 8 bytes apart. Every Get first checks that the whole piece lies inside the
 * bytes and throws ShortFile otherwise, and every Put grows the string with zero bytes when it
 * writes past the end.
 */
#include "database/binary.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <bit>
#include <cerrno>
#include <cstring>
#include <utility>

#include "host/atomic_file.hpp"
#include "host/gbk.hpp"

namespace vialtrak::database::binary {
namespace {

// A file descriptor that closes itself.
class ReadOnlyFile {
 public:
  // O_CLOEXEC keeps the descriptor out of any process started by exec; a failed open leaves fd_
  // negative, which Open checks through Descriptor().
  explicit ReadOnlyFile(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
  ~ReadOnlyFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
  int Descriptor() const { return fd_; }

 private:
  int fd_;
};

Failure ReadFailure(const std::string& path, const char* reason) {
  return Failure("无法读取文件 " + path + ": " + reason);
}

// Little-endian: byte i holds bits 8i to 8i + 7.
void EncodeUnsigned(char* out, uint64_t value, int byteCount) {
  // Only the low byteCount bytes are kept, for example value 0x0102 with byteCount 4 gives the
  // bytes 02 01 00 00.
  for (int i = 0; i < byteCount; ++i) out[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

uint64_t DecodeUnsigned(std::string_view in) {
  uint64_t value = 0;
  // The length of `in` sets how many bytes are read; each byte goes through unsigned char first so
  // that a byte of 0x80 or more cannot sign-extend into the upper bits.
  for (std::size_t i = 0; i < in.size(); ++i) value |= uint64_t{static_cast<unsigned char>(in[i])} << (8 * i);
  return value;
}

// The doubles of each record, in their order in the file.
std::array<double, 12> Fields(const Element& e) {
  // Twelve doubles of 8 bytes make the 96 bytes of kElementRecordBytes, and this order is the
  // order in the file.
  return {e.StartAzimuth, e.Length,       e.StartCurvature, e.EndCurvature, e.StartPoint.X, e.StartPoint.Y,
          e.StartPoint.Z, e.StartStation, e.EndPoint.X,     e.EndPoint.Y,   e.EndPoint.Z,   e.EndStation};
}

Element ElementOf(const std::array<double, 12>& f) {
  return {f[0], f[1], f[2], f[3], {f[4], f[5], f[6]}, f[7], {f[8], f[9], f[10]}, f[11]};
}

// Thirteen doubles, the 104 bytes of kCurveRecordBytes.
std::array<double, 13> Fields(const VerticalCurve& c) {
  return {c.Station1,       c.Elevation1, c.Station2, c.Elevation2, c.Station3, c.Elevation3, c.BeginStation,
          c.BeginElevation, c.EndStation, c.Radius,   c.GradeIn,    c.GradeOut, c.GradeChange};
}

VerticalCurve CurveOf(const std::array<double, 13>& f) {
  return {f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8], f[9], f[10], f[11], f[12]};
}

// Three doubles, the 24 bytes of kSlopeRecordBytes.
std::array<double, 3> Fields(const CrossSlopeRow& r) { return {r.Station, r.LeftSlope, r.RightSlope}; }

CrossSlopeRow SlopeRowOf(const std::array<double, 3>& f) { return {f[0], f[1], f[2]}; }

template <std::size_t N>
void PutReals(DatabaseFile& file, const std::array<double, N>& fields, int64_t position) {
  // Field i goes to position + 8i, so the fields follow one another with no gap.
  for (std::size_t i = 0; i < N; ++i) file.PutReal(fields[i], position + 8 * static_cast<int64_t>(i));
}

template <std::size_t N>
std::array<double, N> GetReals(const DatabaseFile& file, int64_t position) {
  std::array<double, N> fields{};
  for (std::size_t i = 0; i < N; ++i) fields[i] = file.GetReal(position + 8 * static_cast<int64_t>(i));
  return fields;
}

}  // namespace

DatabaseFile::DatabaseFile(std::string bytes) : bytes_(std::move(bytes)) {}
DatabaseFile::DatabaseFile(DatabaseFile&&) noexcept = default;
DatabaseFile& DatabaseFile::operator=(DatabaseFile&&) noexcept = default;
DatabaseFile::~DatabaseFile() = default;

DatabaseFile DatabaseFile::Create(const std::string& path) {
  DatabaseFile file;
  file.target_ = std::make_unique<host::AtomicFile>(path);
  return file;
}

DatabaseFile DatabaseFile::Open(const std::string& path) {
  const ReadOnlyFile file(path);
  if (file.Descriptor() < 0) throw ReadFailure(path, std::strerror(errno));
  struct stat status {};
  if (::fstat(file.Descriptor(), &status) != 0) throw ReadFailure(path, std::strerror(errno));
  if (!S_ISREG(status.st_mode)) throw ReadFailure(path, "不是普通文件");
  // Read no more than the size the file has now, even if it grows meanwhile.
  std::string bytes(static_cast<std::size_t>(status.st_size), '\0');
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t got = ::read(file.Descriptor(), bytes.data() + done, bytes.size() - done);
    // A read interrupted by a signal before it transferred anything is retried rather than
    // reported.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) throw ReadFailure(path, std::strerror(errno));
    if (got == 0) break;  // the file shrank while it was read
    done += static_cast<std::size_t>(got);
  }
  // Drops the unread tail, so a file that shrank leaves no trailing zero bytes.
  bytes.resize(done);
  return DatabaseFile(std::move(bytes));
}

void DatabaseFile::Close() {
  // A file from Open or from the bytes constructor has no target, so Close does nothing for it,
  // and resetting target_ makes a second Close do nothing too.
  if (!target_) return;
  target_->Write(bytes_);
  target_->Commit();
  target_.reset();
}

void DatabaseFile::PutBytes(std::string_view bytes, int64_t position) {
  // Positions count from 1, so 0 and negative positions name no byte.
  if (position < 1) throw Failure("数据库文件的写入位置无效: " + std::to_string(position));
  const auto offset = static_cast<std::size_t>(position - 1);
  // Writing beyond the end pads the gap with zeros: 8 bytes at position 11 of a 4-byte file grow
  // it to 18 bytes, with bytes 5 to 10 zero.
  if (bytes_.size() < offset + bytes.size()) bytes_.resize(offset + bytes.size(), '\0');
  std::memcpy(bytes_.data() + offset, bytes.data(), bytes.size());
}

std::string_view DatabaseFile::GetBytes(int64_t byteCount, int64_t position) const {
  // Written as a subtraction, which cannot overflow since Size() and byteCount are both at least
  // 0. In a 10-byte file, 4 bytes at position 7 pass (6 > 6 is false), while 4 bytes at position 8
  // throw (7 > 6).
  if (position < 1 || byteCount < 0 || position - 1 > Size() - byteCount) {
    throw ShortFile("数据库文件在读取第 " + std::to_string(position) + " 字节起的 " + std::to_string(byteCount) +
                    " 字节时已结束(文件长 " + std::to_string(Size()) + " 字节)");
  }
  // The view points into bytes_ and is valid only until a later Put resizes the string.
  return std::string_view(bytes_).substr(static_cast<std::size_t>(position - 1), static_cast<std::size_t>(byteCount));
}

void DatabaseFile::PutText(std::string_view text, int64_t position) { PutBytes(host::Utf8ToGbk(text), position); }

std::string DatabaseFile::GetText(int64_t byteCount, int64_t position) const {
  return host::GbkToUtf8(GetBytes(byteCount, position));
}

void DatabaseFile::PutInt32(int32_t value, int64_t position) {
  char bytes[4];
  // The cast keeps the two's-complement bit pattern, so a negative value comes back unchanged
  // through the casts in GetInt32.
  EncodeUnsigned(bytes, static_cast<uint32_t>(value), 4);
  PutBytes({bytes, 4}, position);
}

int32_t DatabaseFile::GetInt32(int64_t position) const {
  return static_cast<int32_t>(static_cast<uint32_t>(DecodeUnsigned(GetBytes(4, position))));
}

void DatabaseFile::PutReal(double value, int64_t position) {
  char bytes[8];
  // bit_cast stores the exact bits of the double, so a read gives back the same value, NaNs and
  // signed zeros included.
  EncodeUnsigned(bytes, std::bit_cast<uint64_t>(value), 8);
  PutBytes({bytes, 8}, position);
}

double DatabaseFile::GetReal(int64_t position) const {
  return std::bit_cast<double>(DecodeUnsigned(GetBytes(8, position)));
}

// BlockId at 0, BlockStart at 1, BlockSize at 5.
void DatabaseFile::PutEntry(const DirectoryEntry& entry, int64_t position) {
  PutBytes(std::string(1, static_cast<char>(entry.BlockId)), position);
  PutInt32(entry.BlockStart, position + 1);
  PutInt32(entry.BlockSize, position + 5);
}

DirectoryEntry DatabaseFile::GetEntry(int64_t position) const {
  GetBytes(kEntryBytes, position);  // the whole entry lies inside the file
  return {static_cast<uint8_t>(GetBytes(1, position)[0]), GetInt32(position + 1), GetInt32(position + 5)};
}

void DatabaseFile::PutElementRecord(const Element& element, int64_t position) {
  PutReals(*this, Fields(element), position);
}

Element DatabaseFile::GetElementRecord(int64_t position) const {
  // Checks all 96 bytes at once, so a truncated record throws ShortFile naming its full length
  // before any field is read.
  GetBytes(kElementRecordBytes, position);
  return ElementOf(GetReals<12>(*this, position));
}

void DatabaseFile::PutCurveRecord(const VerticalCurve& curve, int64_t position) {
  PutReals(*this, Fields(curve), position);
}

VerticalCurve DatabaseFile::GetCurveRecord(int64_t position) const {
  GetBytes(kCurveRecordBytes, position);
  return CurveOf(GetReals<13>(*this, position));
}

void DatabaseFile::PutSlopeRecord(const CrossSlopeRow& row, int64_t position) {
  PutReals(*this, Fields(row), position);
}

CrossSlopeRow DatabaseFile::GetSlopeRecord(int64_t position) const {
  GetBytes(kSlopeRecordBytes, position);
  return SlopeRowOf(GetReals<3>(*this, position));
}

}  // namespace vialtrak::database::binary
