/*
 * Shares out numbered blocks through one atomic counter, which the caller and its side threads
 * advance until it passes the block count. A slow block therefore holds up only the thread running
 * it, while the others keep taking blocks.
 */
#include "platform/side_threads.h"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <vector>

namespace qx {

namespace {

struct Blocks {
    size_t n, block, count;
    const std::function<void(size_t, size_t, size_t)>* work;
    std::atomic<size_t> next{0};
};

struct Side {
    Blocks* blocks;
    size_t thread;
};

void drain(Blocks& b, size_t thread) {
    for (;;) {
        const size_t k = b.next.fetch_add(1, std::memory_order_relaxed);
        if (k >= b.count) return;
        (*b.work)(thread, k * b.block, std::min(b.n, (k + 1) * b.block));
    }
}

void* run(void* p) {
    auto* side = static_cast<Side*>(p);
    drain(*side->blocks, side->thread);
    return nullptr;
}

}  // namespace

void forBlocksOnThreads(size_t n, size_t block, size_t threads, size_t stackBytes,
                        const std::function<void(size_t, size_t, size_t)>& work) {
    Blocks b;
    b.n = n;
    b.block = std::max<size_t>(block, 1);
    // Rounds up: 10 items in blocks of 4 make 3 blocks, the last covering items 8 and 9.
    b.count = (n + b.block - 1) / b.block;
    b.work = &work;
    const size_t extra = threads > 1 && b.count > 1 ? std::min(threads - 1, b.count - 1) : 0;
    // Sized in full beforehand, because each thread keeps a pointer to its element.
    std::vector<Side> sides(extra);
    std::vector<pthread_t> started;
    started.reserve(extra);
    pthread_attr_t attr;
    if (extra > 0 && pthread_attr_init(&attr) == 0) {
        if (pthread_attr_setstacksize(&attr, stackBytes) == 0)
            for (size_t k = 0; k < extra; ++k) {
                sides[k] = Side{&b, k + 1};
                pthread_t th;
                // Blocks are not assigned to threads in advance, so those already running and the
                // caller finish everything.
                if (pthread_create(&th, &attr, run, &sides[k]) != 0) break;
                started.push_back(th);
            }
        pthread_attr_destroy(&attr);
    }
    drain(b, 0);
    // b and sides live in this frame, so it must not return before every started thread has ended.
    for (pthread_t th : started) pthread_join(th, nullptr);
}

}  // namespace qx
