#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "base/pool.h"

using namespace qx;

TEST(BlockPool, BlocksOfEverySizeAreDistinctAlignedAndKeepTheirBytes) {
    // Sizes across every class and beyond the largest; enough blocks to
    // span many chunks; half given back and taken again between.
    struct Block {
        unsigned char* p;
        size_t bytes;
    };
    std::vector<Block> blocks;
    for (int round = 0; round < 3; ++round) {
        for (size_t i = 0; i < 60000; ++i) {
            const size_t bytes = 1 + (i * 37) % 500;
            auto* p = static_cast<unsigned char*>(BlockPool::take(bytes));
            // As aligned as the size allows: to 16 bytes when the size
            // rounds up to a multiple of 16, to 8 otherwise.
            const size_t align = (bytes + 7) / 8 % 2 == 0 ? 16 : 8;
            ASSERT_EQ(reinterpret_cast<uintptr_t>(p) % align, 0u) << bytes;
            std::memset(p, int(bytes & 0xff), bytes);
            blocks.push_back({p, bytes});
        }
        for (size_t i = 0; i < blocks.size(); i += 2) BlockPool::give(blocks[i].p, blocks[i].bytes);
        std::vector<Block> kept;
        for (size_t i = 1; i < blocks.size(); i += 2) kept.push_back(blocks[i]);
        blocks = std::move(kept);
    }
    std::set<unsigned char*> seen;
    for (const Block& b : blocks) {
        EXPECT_TRUE(seen.insert(b.p).second);
        for (size_t k = 0; k < b.bytes; ++k) ASSERT_EQ(b.p[k], (unsigned char)(b.bytes & 0xff));
    }
    for (const Block& b : blocks) BlockPool::give(b.p, b.bytes);
}

TEST(BlockPool, PooledSharedValuesAreMadeAndFreed) {
    struct Value {
        std::vector<int> items;
        explicit Value(int n) : items(size_t(n), n) {}
    };
    std::vector<std::shared_ptr<const Value>> values;
    for (int i = 0; i < 100000; ++i) values.push_back(makePooledShared<const Value>(i % 7));
    for (int i = 0; i < 100000; ++i) ASSERT_EQ(values[size_t(i)]->items.size(), size_t(i % 7));
    values.clear();
    auto again = makePooledShared<Value>(3);
    EXPECT_EQ(again->items, (std::vector<int>{3, 3, 3}));
}

TEST(BlockPool, BlocksGivenBackByOtherValuesNeverServeTreeNodes) {
    if (!pool::kPooled) GTEST_SKIP() << "sanitizer builds take every block from the heap";
    // The parser's values come and go beside the nodes: a block they give
    // back must never hold a node, or one declaration's nodes would scatter.
    constexpr size_t kBytes = 64;
    std::vector<void*> general, tree;
    std::set<void*> givenBack;
    for (int i = 0; i < 1000; ++i) general.push_back(BlockPool::take(kBytes));
    for (int i = 0; i < 3000; ++i) {
        givenBack.insert(general.back());
        BlockPool::give(general.back(), kBytes);
        general.pop_back();
        tree.push_back(TreeBlockPool::take(kBytes));
        general.push_back(BlockPool::take(kBytes));
    }
    for (void* t : tree) EXPECT_EQ(givenBack.count(t), 0u);
    const std::set<void*> treeSet(tree.begin(), tree.end());
    EXPECT_EQ(treeSet.size(), tree.size());
    for (void* g : general) EXPECT_EQ(treeSet.count(g), 0u);
    for (void* t : tree) TreeBlockPool::give(t, kBytes);
    for (void* g : general) BlockPool::give(g, kBytes);
}

// Every mapping is a region that a fork of the process copies one by one:
// the chunks of a large program lie in a few regions, and chunks given back
// and taken again add none.
TEST(BlockPool, ManyChunksLieInFewRegions) {
    if (!pool::kPooled) GTEST_SKIP() << "sanitizer builds take every block from the heap";
    auto regions = [] {
        std::ifstream maps("/proc/self/maps");
        size_t n = 0;
        for (std::string line; std::getline(maps, line);) ++n;
        return n;
    };
    // Blocks of one class, 512 bytes each: 512 to a chunk of 256 KiB, about
    // 600 chunks, freed and taken again twice.
    constexpr size_t kBytes = 512, kBlocks = 300000;
    const size_t before = regions();
    for (int round = 0; round < 3; ++round) {
        std::vector<void*> blocks;
        for (size_t i = 0; i < kBlocks; ++i) {
            blocks.push_back(BlockPool::take(kBytes));
            std::memset(blocks.back(), int(i), 8);
        }
        for (void* p : blocks) BlockPool::give(p, kBytes);
    }
    EXPECT_LT(regions(), before + 32);
}
