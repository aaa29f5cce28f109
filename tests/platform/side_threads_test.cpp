// Blocks of items spread over side threads: each item is worked once, by a
// thread of the numbers asked for, and a side thread's stack check measures
// its own stack.
#include "platform/side_threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "base/depth_guard.h"

namespace qx {
namespace {

TEST(SideThreads, EveryItemIsWorkedOnceInBlocksOfTheSizeAsked) {
    struct Case {
        size_t n, block, threads;
    };
    for (const Case& c : std::vector<Case>{{0, 64, 4}, {1, 64, 4}, {64, 64, 4}, {65, 64, 4}, {10000, 64, 8},
                                           {10000, 7, 3}, {500, 64, 1}, {500, 0, 2}}) {
        SCOPED_TRACE(::testing::Message() << c.n << " items, blocks of " << c.block << ", " << c.threads);
        std::unique_ptr<std::atomic<int>[]> seen(new std::atomic<int>[c.n + 1]());
        std::atomic<bool> badBlock{false}, badThread{false};
        forBlocksOnThreads(c.n, c.block, c.threads, size_t(8) << 20, [&](size_t thread, size_t from, size_t to) {
            const size_t block = c.block == 0 ? 1 : c.block;
            if (from % block != 0 || to <= from || to - from > block || to > c.n) badBlock = true;
            if (thread >= std::max<size_t>(c.threads, 1)) badThread = true;
            for (size_t i = from; i < to; ++i) seen[i].fetch_add(1);
        });
        EXPECT_FALSE(badBlock);
        EXPECT_FALSE(badThread);
        for (size_t i = 0; i < c.n; ++i) ASSERT_EQ(seen[i].load(), 1) << "item " << i;
    }
}

TEST(SideThreads, SideThreadsRunBesideTheCaller) {
    // Each block waits until another thread has started one: with a single
    // thread the wait would never end, so it gives up after a while.
    std::atomic<int> started{0};
    std::set<size_t> threads;
    std::mutex m;
    forBlocksOnThreads(4, 1, 4, size_t(8) << 20, [&](size_t thread, size_t, size_t) {
        {
            std::lock_guard<std::mutex> lock(m);
            threads.insert(thread);
        }
        started.fetch_add(1);
        for (int i = 0; i < 2000 && started.load() < 2; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    // (Which threads take the blocks is not fixed: the side threads may
    // take them all before the caller looks.)
    EXPECT_GE(threads.size(), 2u);
}

// Recurses until the stack check says stop; the depth reached. (Each frame
// stays alive across the call below it, so that the recursion is one.)
[[gnu::noinline]] size_t deepest(size_t depth) {
    char frame[256];
    asm volatile("" : : "r"(frame) : "memory");
    try {
        ensureStackRoom();
    } catch (const StackExhausted&) {
        return depth;
    }
    const size_t reached = deepest(depth + 1);
    asm volatile("" : : "r"(frame) : "memory");
    return reached;
}

TEST(SideThreads, TheStackCheckStopsASideThreadBeforeItsStackEnds) {
    std::vector<size_t> reached(4, 0);
    forBlocksOnThreads(4, 1, 4, size_t(16) << 20, [&](size_t, size_t from, size_t) { reached[from] = deepest(0); });
    for (size_t d : reached) EXPECT_GT(d, 1000u);
}

}  // namespace
}  // namespace qx
