#pragma once
// Runs a loop over many independent items on every core, in blocks, so that
// a long list of measured points is computed in a fraction of the time.
#include <cstddef>
#include <functional>

namespace vialtrak::commands {

// Items of one block: [first, last).
using BlockWork = std::function<void(std::size_t first, std::size_t last)>;
// Called on the calling thread after each block it ran, with the number of
// items finished on all threads so far.
using BlocksDone = std::function<void(std::size_t finished)>;

// Runs `work` on every block of `blockSize` items of `count`, on the calling
// thread and on worker threads, one per further core. `work` must only read
// what the blocks share. Blocks are taken in order, so when blocks fail, the
// failure of the first failing block is thrown, as a loop over the items in
// order would throw it; after a failure no further block starts. `done` runs
// on the calling thread alone, so it may talk to the host.
void ForEachBlock(std::size_t count, std::size_t blockSize, const BlockWork& work, const BlocksDone& done);

}  // namespace vialtrak::commands
