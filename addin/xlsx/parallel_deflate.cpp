#include "xlsx/parallel_deflate.hpp"

#include <zlib.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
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
    std::string out(deflateBound(&stream_, static_cast<uLong>(chunk.size())) + 64, '\0');
    std::size_t used = 0;
    for (;;) {
      stream_.next_out = reinterpret_cast<Bytef*>(out.data() + used);
      stream_.avail_out = static_cast<uInt>(out.size() - used);
      const int result = deflate(&stream_, last ? Z_FINISH : Z_SYNC_FLUSH);
      used = out.size() - stream_.avail_out;
      if (result == Z_STREAM_ERROR) throw Failure("压缩工作表时出错");
      if (stream_.avail_out == 0) {
        out.resize(out.size() * 2);  // more to come
        continue;
      }
      if (last && result != Z_STREAM_END) throw Failure("压缩工作表时出错");
      break;
    }
    out.resize(used);
    return out;
  }

 private:
  z_stream stream_{};
};

struct Chunk {
  std::string dictionary;
  std::string bytes;
  bool last = false;
};

struct Run {
  std::string bytes;
  uint32_t crc = 0;
  uint64_t size = 0;
};

Run Compress(Deflater& deflater, const Chunk& chunk) {
  Run run;
  run.bytes = deflater.Run(chunk.dictionary, chunk.bytes, chunk.last);
  run.crc = static_cast<uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(chunk.bytes.data()), static_cast<uInt>(chunk.bytes.size())));
  run.size = chunk.bytes.size();
  return run;
}

// Worker threads that compress the chunks handed to them, each into the
// slot of its place in the part. The destructor stops and joins them.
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

  void Submit(Chunk chunk) {
    if (workers_.empty()) {
      if (!inline_) inline_.emplace(level_);
      runs_.push_back(Compress(*inline_, chunk));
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
      job.chunk = {};
      lock.lock();
      if (failure && !failure_) failure_ = failure;
      runs_[job.slot] = std::move(run);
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
  std::size_t pending_ = 0;
  bool stopping_ = false;
  std::exception_ptr failure_;
};

// Up to kDeflateChunk bytes of the source; fewer only at its end.
std::string ReadChunk(ByteSource& source) {
  std::string chunk(kDeflateChunk, '\0');
  std::size_t filled = 0;
  while (filled < chunk.size()) {
    const std::size_t n = source.Read(chunk.data() + filled, chunk.size() - filled);
    if (n == 0) break;
    filled += n;
  }
  chunk.resize(filled);
  return chunk;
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
  std::string current = ReadChunk(source);
  std::string next = current.size() == kDeflateChunk ? ReadChunk(source) : std::string();
  if (next.empty()) {
    // One chunk: not worth a thread.
    Deflater deflater(level);
    return Joined({Compress(deflater, Chunk{{}, std::move(current), true})});
  }
  DeflatePool pool(level, WorkerCount(threads));
  std::string dictionary;
  for (;;) {
    const bool last = next.empty();
    std::string tail = last ? std::string() : current.substr(current.size() - kWindow);
    pool.Submit(Chunk{std::move(dictionary), std::move(current), last});
    if (last) break;
    dictionary = std::move(tail);
    current = std::move(next);
    next = current.size() == kDeflateChunk ? ReadChunk(source) : std::string();
  }
  return Joined(pool.Finish());
}

}  // namespace vialtrak::host::xlsx
