#include "xlsx/parallel_deflate.hpp"

#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>
#include <zlib.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>

#include "engine/failure.hpp"
#include "xlsx/vector_state.hpp"

namespace vialtrak::host::xlsx {
namespace {

// Deflate looks back at most this far, so this much of the chunk before is
// all a chunk's compression can use of it.
constexpr std::size_t kWindow = std::size_t{32} << 10;
// At most this many chunks per worker wait or are being compressed, which
// bounds the memory beyond the compressed part itself.
constexpr std::size_t kChunksPerWorker = 2;
constexpr unsigned kMaxWorkers = 16;

// One raw deflate stream of ISA-L's deflate (igzip) at its
// level 1, reused from chunk to chunk: on sheet XML it is three to four
// times as fast as zlib's fastest level and compresses a little better.
class Deflater {
 public:
  Deflater() : levelBuffer_(std::make_unique_for_overwrite<uint8_t[]>(kLevelBufferSize)) {}

  // The blocks of `chunk`, compressed as the continuation of `dictionary`:
  // ending on a byte boundary, or for the last chunk with the final block.
  std::string Run(std::string_view dictionary, std::string_view chunk, bool last) {
    isal_deflate_init(&stream_);
    stream_.level = 1;
    stream_.level_buf = levelBuffer_.get();
    stream_.level_buf_size = kLevelBufferSize;
    stream_.gzip_flag = IGZIP_DEFLATE;
    if (!dictionary.empty() &&
        isal_deflate_set_dict(&stream_, reinterpret_cast<uint8_t*>(const_cast<char*>(dictionary.data())),
                              static_cast<uint32_t>(dictionary.size())) != COMP_OK)
      throw Failure("压缩工作表时出错");
    stream_.end_of_stream = last ? 1 : 0;
    stream_.flush = last ? NO_FLUSH : SYNC_FLUSH;
    stream_.next_in = reinterpret_cast<uint8_t*>(const_cast<char*>(chunk.data()));
    stream_.avail_in = static_cast<uint32_t>(chunk.size());
    // Stored blocks bound what deflate writes for any input.
    Reserve(chunk.size() + chunk.size() / 8 + 1024);
    std::size_t used = 0;
    for (;;) {
      stream_.next_out = reinterpret_cast<uint8_t*>(out_.get() + used);
      stream_.avail_out = static_cast<uint32_t>(capacity_ - used);
      if (isal_deflate(&stream_) != COMP_OK) throw Failure("压缩工作表时出错");
      const std::size_t before = used;
      used = capacity_ - stream_.avail_out;
      // All is written once input is used up and room is left over; the
      // last chunk also needs the stream to have ended.
      const bool written = stream_.avail_in == 0 && stream_.avail_out > 0;
      if (written && (!last || stream_.internal_state.state == ZSTATE_END)) break;
      if (stream_.avail_out == 0)
        Reserve(2 * capacity_);
      else if (used == before)
        throw Failure("压缩工作表时出错");
    }
    return std::string(out_.get(), used);
  }

 private:
  static constexpr uint32_t kLevelBufferSize = ISAL_DEF_LVL1_DEFAULT;

  // Room for `size` bytes of output, keeping what is there. The buffer is
  // kept from chunk to chunk: fresh memory for every chunk would cost more
  // in page faults than a copy of the result.
  void Reserve(std::size_t size) {
    if (size <= capacity_) return;
    auto bigger = std::make_unique_for_overwrite<char[]>(size);
    if (out_) std::copy_n(out_.get(), capacity_, bigger.get());
    out_ = std::move(bigger);
    capacity_ = size;
  }

  isal_zstream stream_{};
  std::unique_ptr<uint8_t[]> levelBuffer_;
  std::unique_ptr<char[]> out_;
  std::size_t capacity_ = 0;
};

// A chunk of the source in a buffer of kDeflateChunk bytes.
struct Chunk {
  std::string dictionary;  // the end of the chunk before
  std::unique_ptr<char[]> buffer;
  std::size_t size = 0;
  bool last = false;

  std::string_view Bytes() const { return {buffer.get(), size}; }
};

struct Run {
  std::string bytes;
  uint32_t crc = 0;
  uint64_t size = 0;
};

Run Compress(Deflater& deflater, const Chunk& chunk) {
  const UpperVectorStateGuard guard;  // a part of one chunk is compressed on the calling thread
  Run run;
  run.bytes = deflater.Run(chunk.dictionary, chunk.Bytes(), chunk.last);
  run.crc = crc32_gzip_refl(0, reinterpret_cast<const unsigned char*>(chunk.buffer.get()), chunk.size);
  run.size = chunk.size;
  return run;
}

// Worker threads that compress the chunks handed to them, each into the
// slot of its place in the part. The chunks' buffers go round: a worker
// hands its buffer back for the reader to fill again. The destructor stops
// and joins the workers.
class DeflatePool {
 public:
  explicit DeflatePool(unsigned workers) {
    try {
      for (unsigned i = 0; i < workers; ++i) workers_.emplace_back([this] { Work(); });
    } catch (const std::system_error&) {
      // Fewer threads than asked for; with none, Submit compresses itself.
    }
    limit_ = kChunksPerWorker * std::max<std::size_t>(workers_.size(), 1);
  }

  ~DeflatePool() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    chunkReady_.notify_all();
    for (std::thread& worker : workers_) worker.join();
  }

  DeflatePool(const DeflatePool&) = delete;
  DeflatePool& operator=(const DeflatePool&) = delete;

  // An empty buffer of kDeflateChunk bytes, one handed back or a new one.
  std::unique_ptr<char[]> Buffer() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (spare_.empty()) return std::make_unique_for_overwrite<char[]>(kDeflateChunk);
    std::unique_ptr<char[]> buffer = std::move(spare_.back());
    spare_.pop_back();
    return buffer;
  }

  void Submit(Chunk chunk) {
    if (workers_.empty()) {
      if (!inline_) inline_.emplace();
      runs_.push_back(Compress(*inline_, chunk));
      spare_.push_back(std::move(chunk.buffer));
      return;
    }
    std::unique_lock<std::mutex> lock(mutex_);
    slotFree_.wait(lock, [&] { return pending_ < limit_ || failure_; });
    if (failure_) std::rethrow_exception(failure_);
    queue_.push_back({runs_.size(), std::move(chunk)});
    runs_.emplace_back();
    ++pending_;
    lock.unlock();
    chunkReady_.notify_one();
  }

  // The runs in order, once every chunk is compressed.
  std::vector<Run> Finish() {
    std::unique_lock<std::mutex> lock(mutex_);
    slotFree_.wait(lock, [&] { return pending_ == 0 || failure_; });
    if (failure_) std::rethrow_exception(failure_);
    return std::move(runs_);
  }

 private:
  struct Job {
    std::size_t slot;
    Chunk chunk;
  };

  void Work() {
    std::optional<Deflater> deflater;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      chunkReady_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
      if (queue_.empty()) return;  // stopping
      Job job = std::move(queue_.front());
      queue_.pop_front();
      lock.unlock();
      Run run;
      std::exception_ptr failure;
      try {
        if (!deflater) deflater.emplace();
        run = Compress(*deflater, job.chunk);
      } catch (...) {
        failure = std::current_exception();
      }
      lock.lock();
      if (failure && !failure_) failure_ = failure;
      runs_[job.slot] = std::move(run);
      spare_.push_back(std::move(job.chunk.buffer));
      --pending_;
      slotFree_.notify_all();
    }
  }

  std::vector<std::thread> workers_;
  std::size_t limit_ = 0;
  std::optional<Deflater> inline_;
  std::mutex mutex_;
  std::condition_variable chunkReady_;
  std::condition_variable slotFree_;
  std::deque<Job> queue_;
  std::vector<Run> runs_;  // one slot per chunk submitted
  std::vector<std::unique_ptr<char[]>> spare_;
  std::size_t pending_ = 0;
  bool stopping_ = false;
  std::exception_ptr failure_;
};

// Fills `buffer` with up to kDeflateChunk bytes of the source; fewer only
// at its end.
std::size_t ReadChunk(ByteSource& source, char* buffer) {
  std::size_t filled = 0;
  while (filled < kDeflateChunk) {
    const std::size_t n = source.Read(buffer + filled, kDeflateChunk - filled);
    if (n == 0) break;
    filled += n;
  }
  return filled;
}

unsigned WorkerCount(unsigned threads) {
  if (threads == 0) threads = std::thread::hardware_concurrency();
  return std::clamp(threads, 1u, kMaxWorkers);
}

DeflatedPart Joined(std::vector<Run> runs) {
  DeflatedPart part;
  for (Run& run : runs) {
    part.crc = static_cast<uint32_t>(crc32_combine(part.crc, run.crc, static_cast<z_off_t>(run.size)));
    part.size += run.size;
    part.compressedSize += run.bytes.size();
    part.runs.push_back(std::move(run.bytes));
  }
  return part;
}

}  // namespace

DeflatedPart DeflateInParallel(ByteSource& source, unsigned threads) {
  // Each chunk is read before the one before it is handed on, so that the
  // last chunk is known as such and ends the stream.
  Chunk current{{}, std::make_unique_for_overwrite<char[]>(kDeflateChunk), 0, false};
  current.size = ReadChunk(source, current.buffer.get());
  if (current.size < kDeflateChunk) {
    // One chunk: not worth a thread.
    current.last = true;
    Deflater deflater;
    return Joined({Compress(deflater, current)});
  }
  DeflatePool pool(WorkerCount(threads));
  for (;;) {
    Chunk next{std::string(current.Bytes().substr(kDeflateChunk - kWindow)), pool.Buffer(), 0, false};
    next.size = ReadChunk(source, next.buffer.get());
    current.last = next.size == 0;
    pool.Submit(std::move(current));
    if (next.size == 0) break;
    current = std::move(next);
    if (current.size < kDeflateChunk) {
      current.last = true;
      pool.Submit(std::move(current));
      break;
    }
  }
  return Joined(pool.Finish());
}

}  // namespace vialtrak::host::xlsx
