#include "xlsx/parallel_deflate.hpp"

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

namespace vialtrak::host::xlsx {
namespace {

// Deflate looks back at most this far, so this much of the chunk before is
// all a chunk's compression can use of it.
constexpr std::size_t kWindow = std::size_t{32} << 10;
// At most this many chunks per worker wait or are being compressed, which
// bounds the memory beyond the compressed part itself.
constexpr std::size_t kChunksPerWorker = 2;
constexpr unsigned kMaxWorkers = 16;

// One raw deflate stream, reused from chunk to chunk.
class Deflater {
 public:
  explicit Deflater(int level) {
    if (deflateInit2(&stream_, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
      throw Failure("内存不足, 无法压缩工作表");
  }
  ~Deflater() { deflateEnd(&stream_); }
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;

  // The blocks of `chunk`, compressed as the continuation of `dictionary`:
  // ending on a byte boundary, or for the last chunk with the final block.
  std::string Run(std::string_view dictionary, std::string_view chunk, bool last) {
    deflateReset(&stream_);
    if (!dictionary.empty() &&
        deflateSetDictionary(&stream_, reinterpret_cast<const Bytef*>(dictionary.data()),
                             static_cast<uInt>(dictionary.size())) != Z_OK)
      throw Failure("压缩工作表时出错");
    stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(chunk.data()));
    stream_.avail_in = static_cast<uInt>(chunk.size());
    // The bound covers the final block; a sync flush adds a few bytes more.
    Reserve(deflateBound(&stream_, static_cast<uLong>(chunk.size())) + 64);
    std::size_t used = 0;
    for (;;) {
      stream_.next_out = reinterpret_cast<Bytef*>(out_.get() + used);
      stream_.avail_out = static_cast<uInt>(capacity_ - used);
      const int result = deflate(&stream_, last ? Z_FINISH : Z_SYNC_FLUSH);
      used = capacity_ - stream_.avail_out;
      if (result == Z_STREAM_ERROR) throw Failure("压缩工作表时出错");
      if (stream_.avail_out == 0) {
        Reserve(2 * capacity_);  // more to come
        continue;
      }
      if (last && result != Z_STREAM_END) throw Failure("压缩工作表时出错");
      break;
    }
    return std::string(out_.get(), used);
  }

 private:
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

  z_stream stream_{};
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
  Run run;
  run.bytes = deflater.Run(chunk.dictionary, chunk.Bytes(), chunk.last);
  run.crc = static_cast<uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(chunk.buffer.get()), static_cast<uInt>(chunk.size)));
  run.size = chunk.size;
  return run;
}

// Worker threads that compress the chunks handed to them, each into the
// slot of its place in the part. The chunks' buffers go round: a worker
// hands its buffer back for the reader to fill again. The destructor stops
// and joins the workers.
class DeflatePool {
 public:
  DeflatePool(int level, unsigned workers) : level_(level) {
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
      if (!inline_) inline_.emplace(level_);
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
        if (!deflater) deflater.emplace(level_);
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

  int level_;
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

DeflatedPart DeflateInParallel(ByteSource& source, int level, unsigned threads) {
  // Each chunk is read before the one before it is handed on, so that the
  // last chunk is known as such and ends the stream.
  Chunk current{{}, std::make_unique_for_overwrite<char[]>(kDeflateChunk), 0, false};
  current.size = ReadChunk(source, current.buffer.get());
  if (current.size < kDeflateChunk) {
    // One chunk: not worth a thread.
    current.last = true;
    Deflater deflater(level);
    return Joined({Compress(deflater, current)});
  }
  DeflatePool pool(level, WorkerCount(threads));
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
