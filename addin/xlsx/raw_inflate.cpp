#include "xlsx/raw_inflate.hpp"

#include <algorithm>
#include <limits>
#include <utility>

#include "xlsx/vector_state.hpp"

namespace vialtrak::host::xlsx {
namespace {

constexpr std::size_t kInputChunk = std::size_t{256} << 10;

}  // namespace

RawInflater::RawInflater(Input input, uint32_t crc, uint64_t size)
    : input_(std::move(input)), crc_(crc), size_(size), buffer_(std::make_unique_for_overwrite<char[]>(kInputChunk)) {
  const UpperVectorStateGuard guard;
  isal_inflate_init(&state_);
  state_.crc_flag = ISAL_GZIP_NO_HDR;  // raw deflate, with the CRC-32 of what it gives
}

std::optional<std::size_t> RawInflater::Read(char* out, std::size_t size) {
  if (finished_) return 0;
  const UpperVectorStateGuard guard;
  const std::size_t room = std::min<std::size_t>(size, std::numeric_limits<uint32_t>::max());
  state_.next_out = reinterpret_cast<uint8_t*>(out);
  state_.avail_out = static_cast<uint32_t>(room);
  for (;;) {
    if (state_.avail_in == 0 && !inputEnded_) {
      const std::size_t n = input_(buffer_.get(), kInputChunk);
      inputEnded_ = n == 0;
      state_.next_in = reinterpret_cast<uint8_t*>(buffer_.get());
      state_.avail_in = static_cast<uint32_t>(n);
    }
    const uint32_t inputBefore = state_.avail_in;
    const uint32_t outputBefore = state_.avail_out;
    if (isal_inflate(&state_) < 0) return std::nullopt;
    if (state_.block_state == ISAL_BLOCK_FINISH) {
      finished_ = true;
      // Whatever follows the final block is no part of the data.
      if (inflated_ + (room - state_.avail_out) != size_ || state_.crc != crc_) return std::nullopt;
      break;
    }
    if (state_.avail_out == 0) break;
    // Inflate stops when it has used up its input; with none left, and
    // nothing more coming out, the data ended before its final block.
    const bool moved = state_.avail_in != inputBefore || state_.avail_out != outputBefore;
    if (!moved && (inputEnded_ || state_.avail_in != 0)) return std::nullopt;
  }
  inflated_ += room - state_.avail_out;
  return room - state_.avail_out;
}

}  // namespace vialtrak::host::xlsx
