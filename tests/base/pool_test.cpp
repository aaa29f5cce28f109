// The pooled allocator: freed blocks are reused, also by the threads that
// come after the one that freed them.
#include "base/pool.h"

#include <gtest/gtest.h>

#include <thread>

namespace qx {
namespace {

TEST(Pool, FreedBlocksAreReused) {
    if (!pool::kPooled) GTEST_SKIP() << "sanitizer build: every block is allocated on its own";
    void* keeper = pool::allocate(40);  // keeps the chunk in use
    void* a = pool::allocate(40);
    pool::deallocate(a, 40);
    EXPECT_EQ(pool::allocate(40), a);  // the same size class
    pool::deallocate(a, 40);
    pool::deallocate(keeper, 40);
    // Large requests bypass the pool and still work.
    void* big = pool::allocate(pool::kMaxBlock + 1);
    pool::deallocate(big, pool::kMaxBlock + 1);
}

TEST(Pool, BlocksOfAnEndedThreadPassToTheNext) {
    if (!pool::kPooled) GTEST_SKIP() << "sanitizer build: every block is allocated on its own";
    // A size class no other test touches on these threads.
    constexpr size_t kSize = 232;
    void* keeper = pool::allocate(kSize);  // keeps the chunk in use
    void* freed = nullptr;
    std::thread([&] {
        freed = pool::allocate(kSize);
        pool::deallocate(freed, kSize);
    }).join();
    void* again = nullptr;
    std::thread([&] {
        again = pool::allocate(kSize);
        pool::deallocate(again, kSize);
    }).join();
    EXPECT_EQ(again, freed);
    pool::deallocate(keeper, kSize);
}

TEST(Pool, SharedNodesCountTheirOwners) {
    Shared<const int> p = makePooled<const int>(7);
    Shared<const int> q = p;
    EXPECT_EQ(*q, 7);
    EXPECT_EQ(p.use_count(), 2);
    q.reset();
    EXPECT_EQ(p.use_count(), 1);
}

}  // namespace
}  // namespace qx
