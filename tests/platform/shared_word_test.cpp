// A shared word: what this process stores after its helpers started is what
// they read, unlike the rest of its state, which they keep as it was.
#include "platform/shared_word.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/worker_pool.h"

namespace qx {
namespace {

TEST(SharedWord, HelpersReadWhatIsStoredAfterTheyStarted) {
    SharedWord word;
    uint32_t own = 1;
    EXPECT_EQ(word.load(), 0u);
    WorkerPool pool(2, [&](const std::string&) -> std::optional<std::string> {
        return std::to_string(word.load()) + "," + std::to_string(own);
    });
    ASSERT_EQ(pool.size(), 2u);
    for (uint32_t v : {7u, 8u}) {
        word.store(v);
        own = v;
        for (size_t w = 0; w < pool.size(); ++w) {
            ASSERT_TRUE(pool.send(w, "q", w));
            std::vector<WorkerPool::Reply> replies = pool.next(w);
            ASSERT_EQ(replies.size(), 1u);
            EXPECT_EQ(replies[0].answer, std::to_string(v) + ",1");
        }
    }
}

// Shared bits the same way, numbered modulo their count: a bit set or
// cleared after the helpers started is what they read, and numbers a whole
// count apart share one.
TEST(SharedBits, HelpersReadWhatIsSetAfterTheyStarted) {
    SharedBits bits(128);
    WorkerPool pool(1, [&](const std::string& request) -> std::optional<std::string> {
        return bits.test(std::stoull(request)) ? "1" : "0";
    });
    ASSERT_EQ(pool.size(), 1u);
    auto helperSees = [&](uint64_t i) {
        EXPECT_TRUE(pool.send(0, std::to_string(i), i));
        std::vector<WorkerPool::Reply> replies = pool.next(0);
        return replies.size() == 1 && replies[0].answer == std::string("1");
    };
    for (uint64_t i : {0u, 63u, 64u, 127u}) EXPECT_FALSE(helperSees(i)) << i;
    bits.set(63);
    bits.set(64);
    EXPECT_TRUE(helperSees(63));
    EXPECT_TRUE(helperSees(64));
    EXPECT_TRUE(helperSees(64 + 128));
    EXPECT_FALSE(helperSees(62));
    EXPECT_FALSE(helperSees(65));
    bits.clear(64 + 128);
    EXPECT_FALSE(helperSees(64));
    EXPECT_TRUE(helperSees(63));
    EXPECT_TRUE(bits.test(63));
    EXPECT_FALSE(bits.test(64));
}

}  // namespace
}  // namespace qx
