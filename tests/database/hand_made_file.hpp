#pragma once
// Project database files put together byte by byte from the layout table,
// without the writer, so that the reader and the writer are each checked
// against the table and not against one another.
#include <array>
#include <bit>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vialtrak::testing {

// Little-endian: byte i of the field holds bits 8i to 8i + 7.
inline void PutLittleEndian(std::string& bytes, std::size_t offset, uint64_t value, int width) {
  if (bytes.size() < offset + width) bytes.resize(offset + width, '\0');
  for (int i = 0; i < width; ++i) bytes[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

inline uint64_t GetLittleEndian(std::string_view bytes, std::size_t offset, int width) {
  uint64_t value = 0;
  for (int i = 0; i < width; ++i) value |= uint64_t{static_cast<unsigned char>(bytes.at(offset + i))} << (8 * i);
  return value;
}

inline int32_t Int32At(std::string_view bytes, std::size_t offset) {
  return static_cast<int32_t>(static_cast<uint32_t>(GetLittleEndian(bytes, offset, 4)));
}

inline double RealAt(std::string_view bytes, std::size_t offset) {
  return std::bit_cast<double>(GetLittleEndian(bytes, offset, 8));
}

// The GBK bytes of "砾川弧衡专用数据库之@K线@A", the example header text.
inline const std::string kHeaderKxianA =
    "\xc0\xf9\xb4\xa8\xbb\xa1\xba\xe2\xd7\xa8\xd3\xc3\xca\xfd\xbe\xdd\xbf\xe2\xd6\xae\x40"
    "\x4b\xcf\xdf\x40\x41";

struct DirectoryRow {
  uint8_t id;
  int32_t start;
  int32_t size;
};

// One file as the layout table has it: tag at 0, version at 3, header field
// (272 bytes) at 7, directory (64 entries of 9 bytes) at 279, the scalar
// block at 855, the tables from 1355 on.
struct HandMadeFile {
  std::string tag = "SH!";
  int32_t version = 2;
  std::string header = kHeaderKxianA;  // GBK bytes, NUL-padded to the field
  std::array<double, 3> scalars{-1, 0, 0};
  std::vector<double> elementReals;  // 12 per element
  std::vector<double> curveReals;    // 13 per vertical curve
  std::vector<double> slopeReals;    // 3 per cross-slope row

  std::array<DirectoryRow, 64> Directory() const {
    const auto e = static_cast<int32_t>(8 * elementReals.size());
    const auto c = static_cast<int32_t>(8 * curveReals.size());
    const auto s = static_cast<int32_t>(8 * slopeReals.size());
    std::array<DirectoryRow, 64> rows{};
    rows[0] = {1, 856, 500};
    rows[1] = {2, 1356, e};
    rows[2] = {3, 1356 + e, c};
    rows[3] = {4, 1356 + e + c, s};
    for (int i = 4; i < 64; ++i) rows[i] = {static_cast<uint8_t>(i), 0, 0};
    return rows;
  }

  std::string Bytes() const { return Bytes(Directory()); }

  std::string Bytes(const std::array<DirectoryRow, 64>& directory) const {
    std::string bytes(1355, '\0');
    bytes.replace(0, tag.size(), tag);
    PutLittleEndian(bytes, 3, static_cast<uint32_t>(version), 4);
    bytes.replace(7, std::min<std::size_t>(header.size(), 272), header.substr(0, 272));
    for (int i = 0; i < 64; ++i) {
      const std::size_t at = 279 + 9 * i;
      bytes[at] = static_cast<char>(directory[i].id);
      PutLittleEndian(bytes, at + 1, static_cast<uint32_t>(directory[i].start), 4);
      PutLittleEndian(bytes, at + 5, static_cast<uint32_t>(directory[i].size), 4);
    }
    for (int i = 0; i < 3; ++i) PutLittleEndian(bytes, 855 + 8 * i, std::bit_cast<uint64_t>(scalars[i]), 8);
    for (const auto* table : {&elementReals, &curveReals, &slopeReals})
      for (double value : *table) PutLittleEndian(bytes, bytes.size(), std::bit_cast<uint64_t>(value), 8);
    return bytes;
  }
};

}  // namespace vialtrak::testing
