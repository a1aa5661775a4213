#include "commands/parallel_blocks.hpp"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace vialtrak::commands {
namespace {

// More threads than this gain nothing on the lists people measure.
constexpr std::size_t kMaxThreads = 16;

// The blocks of one loop, shared by the threads that run them.
class SharedBlocks {
 public:
  SharedBlocks(std::size_t count, std::size_t blockSize, const BlockWork& work)
      : count_(count), blockSize_(blockSize), blocks_((count + blockSize - 1) / blockSize), work_(work) {}

  std::size_t Blocks() const { return blocks_; }

  // Runs the next block; false when none is left or one has failed.
  bool RunNext() {
    if (stopped_.load(std::memory_order_relaxed)) return false;
    const std::size_t block = next_.fetch_add(1);
    if (block >= blocks_) return false;
    const std::size_t first = block * blockSize_;
    const std::size_t last = std::min(count_, first + blockSize_);
    try {
      work_(first, last);
      finished_.fetch_add(last - first);
    } catch (...) {
      Fail(block, std::current_exception());
    }
    return true;
  }

  // Lets no further block start, as the calling thread is leaving.
  void Stop() { stopped_ = true; }

  std::size_t Finished() const { return finished_.load(); }

  // Throws the failure of the first failing block, if any.
  void RethrowFailure() {
    const std::lock_guard lock(mutex_);
    if (failure_) std::rethrow_exception(failure_);
  }

 private:
  void Fail(std::size_t block, std::exception_ptr failure) {
    const std::lock_guard lock(mutex_);
    // Every block before this one was taken before it and runs to its end,
    // so the lowest failing block is known once all threads are done.
    if (!failure_ || block < failedBlock_) {
      failedBlock_ = block;
      failure_ = std::move(failure);
    }
    stopped_ = true;
  }

  const std::size_t count_;
  const std::size_t blockSize_;
  const std::size_t blocks_;
  const BlockWork& work_;
  std::atomic<std::size_t> next_{0};
  std::atomic<std::size_t> finished_{0};
  std::atomic<bool> stopped_{false};
  std::mutex mutex_;
  std::size_t failedBlock_ = 0;
  std::exception_ptr failure_;
};

// Joins the workers however the calling thread leaves.
class Workers {
 public:
  explicit Workers(SharedBlocks& blocks) : blocks_(blocks) {}
  ~Workers() {
    blocks_.Stop();
    Join();
  }
  Workers(const Workers&) = delete;
  Workers& operator=(const Workers&) = delete;

  void Start(std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
      try {
        threads_.emplace_back([this] {
          while (blocks_.RunNext()) {
          }
        });
      } catch (const std::system_error&) {
        return;  // no more threads to be had: those started do the work
      }
    }
  }

  void Join() {
    for (std::thread& thread : threads_) thread.join();
    threads_.clear();
  }

 private:
  SharedBlocks& blocks_;
  std::vector<std::thread> threads_;
};

}  // namespace

void ForEachBlock(std::size_t count, std::size_t blockSize, const BlockWork& work, const BlocksDone& done) {
  if (count == 0) return;
  SharedBlocks blocks(count, std::max<std::size_t>(blockSize, 1), work);
  const std::size_t cores = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, kMaxThreads);
  {
    Workers workers(blocks);
    workers.Start(std::min(cores, blocks.Blocks()) - 1);
    while (blocks.RunNext()) done(blocks.Finished());
    workers.Join();
  }
  blocks.RethrowFailure();
  done(blocks.Finished());
}

}  // namespace vialtrak::commands
