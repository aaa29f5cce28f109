// Work on many independent items spread over a few threads for the time of
// one call. The rest of the program runs on one thread: the pools of tree
// nodes and their holder counts take no locks, so the work given here may
// only read shared data and write what belongs to its own items (or to its
// own thread), never make or drop a pooled object.
#pragma once
#include <cstddef>
#include <functional>

namespace qx {

// Splits the items below n into blocks of `block` (the last one shorter)
// and runs work(thread, from, to) on each, on the calling thread (thread 0)
// and on up to threads - 1 side threads (numbered from 1), each taking the
// next block in turn; returns once every block is done. Fewer threads run
// where the system will not make more (the caller alone at worst). The
// side threads have stacks of stackBytes, which the stack check measures as
// it does the caller's. work must not throw.
void forBlocksOnThreads(size_t n, size_t block, size_t threads, size_t stackBytes,
                        const std::function<void(size_t thread, size_t from, size_t to)>& work);

}  // namespace qx
