#pragma once
// A part deflated on all the processor's cores while it is being made. The
// source is read on the calling thread in chunks; worker threads compress
// the chunks at the same time, each as a run of deflate blocks that ends on
// a byte boundary (a sync flush) and starts from the last 32 KiB of the
// chunk before as its dictionary, so that the runs joined in order are one
// raw deflate stream, compressed about as well as by one stream. The bytes
// depend only on the source (and the processor's instruction set, which
// picks the deflate's code), never on how the threads were scheduled.
//
// Saving a long sheet is dominated by deflate; this lets the sheet's XML be
// made and compressed at the same time, and the compression use every core.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "xlsx/xml.hpp"

namespace vialtrak::host::xlsx {

struct DeflatedPart {
  std::vector<std::string> runs;  // the raw deflate stream, in pieces
  uint64_t size = 0;              // bytes before compression
  uint64_t compressedSize = 0;
  uint32_t crc = 0;               // CRC-32 of the bytes before compression
};

// Reads `source` to its end and deflates it on up to `threads` worker
// threads (0: one per core). A Failure thrown by the source is thrown again
// here, after the workers have stopped.
DeflatedPart DeflateInParallel(ByteSource& source, unsigned threads = 0);

// The size of the chunks the source is read and compressed in.
inline constexpr std::size_t kDeflateChunk = std::size_t{1} << 20;

}  // namespace vialtrak::host::xlsx
