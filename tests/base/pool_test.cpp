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

// A node whose destruction is seen, with tail padding for the count.
struct Tracked {
    static inline int destroyed = 0;
    int64_t a;
    bool b;
    Tracked(int64_t x, int64_t y) : a(x + y), b(true) {}
    ~Tracked() { ++destroyed; }
    Tracked(const Tracked&) = delete;
    Tracked& operator=(const Tracked&) = delete;
};

TEST(Pool, SharedNodesAreDestroyedWithTheirLastHolder) {
    Tracked::destroyed = 0;
    {
        Shared<Tracked> made = makePooled<Tracked>(5, 6);
        Shared<const Tracked> p = made;  // const added
        Shared<const Tracked> q = std::move(made);
        EXPECT_FALSE(made);
        EXPECT_EQ(p.get(), q.get());
        EXPECT_EQ(p.use_count(), 2);
        p = p;  // self-assignment keeps the node
        q = nullptr;
        EXPECT_EQ(p.use_count(), 1);
        EXPECT_EQ(p->a, 11);
        EXPECT_EQ(Tracked::destroyed, 0);
        Shared<const Tracked> other = makePooled<const Tracked>(1, 2);
        p = other;  // the first node loses its last holder
        EXPECT_EQ(Tracked::destroyed, 1);
        EXPECT_EQ(p, other);
    }
    EXPECT_EQ(Tracked::destroyed, 2);
    // The count takes the node's tail padding: no room of its own.
    EXPECT_EQ(sizeof(pool::Counted<Tracked>), sizeof(Tracked));
}

TEST(Pool, OutOfLineValuesAreSharedAndEmptyByDefault) {
    OutOfLine<std::vector<int>> none;
    EXPECT_TRUE(none.empty());
    OutOfLine<std::vector<int>> some{1, 2, 3};
    OutOfLine<std::vector<int>> copy = some;
    EXPECT_EQ(&copy.get(), &some.get());
    EXPECT_EQ(copy.sole(), nullptr);  // two holders: not to be taken apart
    EXPECT_EQ(some[2], 3);
    OutOfLine<std::string> text = "abc";
    EXPECT_TRUE(text == std::string("abc"));
    EXPECT_NE(text.sole(), nullptr);
}

}  // namespace
}  // namespace qx
