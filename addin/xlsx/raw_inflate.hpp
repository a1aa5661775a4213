#pragma once
// The raw deflate data of a zip entry, inflated by ISA-L: about twice as
// fast as zlib's inflate, which libzip would use, and opening a workbook is
// mostly inflating and reading its sheets. At the end the bytes are checked
// against the CRC-32 and the size the archive declares, as libzip checks
// them.
#include <isa-l/igzip_lib.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace vialtrak::host::xlsx {

class RawInflater {
 public:
  // Gives up to `size` compressed bytes into `out`; 0 at their end.
  using Input = std::function<std::size_t(char* out, std::size_t size)>;

  RawInflater(Input input, uint32_t crc, uint64_t size);

  // Up to `size` inflated bytes into `out`, 0 at the end; nullopt when the
  // data is no valid deflate stream, ends early, or does not match the CRC
  // or the size.
  std::optional<std::size_t> Read(char* out, std::size_t size);

 private:
  Input input_;
  uint32_t crc_;
  uint64_t size_;
  std::unique_ptr<char[]> buffer_;  // compressed bytes read ahead
  uint64_t inflated_ = 0;  // given out by earlier calls
  bool inputEnded_ = false;
  bool finished_ = false;
  inflate_state state_;
};

}  // namespace vialtrak::host::xlsx
