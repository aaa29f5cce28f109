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

// A shared table: what the helpers add, this process and the other helpers
// find; a key keeps its first value; numbers drawn anywhere differ; a key
// that differs in one word, or only in its length, is another key; once
// its room is spent, nothing more goes in and what is in stays.
TEST(SharedTable, HelpersFindWhatOthersAddedAndKeepTheFirstValue) {
    SharedTable table(size_t(1) << 16);
    ASSERT_TRUE(table.usable());
    auto key = [](int32_t n) { return std::vector<int32_t>{n, -1, n * 7}; };
    auto h = [](const std::vector<int32_t>& k) { return SharedTable::hashOf(k); };
    // Request "a N": add key(N) with a drawn number; "f N": find key(N).
    WorkerPool pool(2, [&](const std::string& request) -> std::optional<std::string> {
        const int32_t n = std::stoi(request.substr(2));
        const std::vector<int32_t> k = key(n);
        std::optional<int32_t> v =
            request[0] == 'a' ? table.insert(k, h(k), 1000 + table.draw()) : table.find(k, h(k));
        return v ? std::to_string(*v) : "none";
    });
    ASSERT_EQ(pool.size(), 2u);
    auto ask = [&](size_t w, const std::string& q) {
        EXPECT_TRUE(pool.send(w, q, 0));
        std::vector<WorkerPool::Reply> replies = pool.next(w);
        return replies.size() == 1 && replies[0].answer ? *replies[0].answer : std::string("lost");
    };
    const std::string first = ask(0, "a 5");
    EXPECT_NE(first, "none");
    EXPECT_EQ(ask(1, "f 5"), first);
    EXPECT_EQ(ask(1, "a 5"), first);  // the first value stays
    EXPECT_NE(ask(1, "a 6"), first);  // drawn anew
    const std::vector<int32_t> five = key(5), six = key(6);
    EXPECT_EQ(table.find(five, h(five)), std::stoi(first));
    EXPECT_TRUE(table.find(six, h(six)).has_value());
    EXPECT_EQ(ask(0, "f 7"), "none");
    // Keys equal but for a word, or a prefix of another, with the same hash
    // given: told apart by their words.
    const std::vector<int32_t> a{1, 2, 3}, b{1, 2, 4}, c{1, 2};
    EXPECT_EQ(table.insert(a, 42, 1), 1);
    EXPECT_FALSE(table.find(b, 42).has_value());
    EXPECT_FALSE(table.find(c, 42).has_value());
    EXPECT_EQ(table.insert(b, 42, 2), 2);
    EXPECT_EQ(table.insert(c, 42, 3), 3);
    EXPECT_EQ(table.find(a, 42), 1);
    // Filled to the end of its room: later keys are refused, earlier ones
    // still found.
    int32_t added = 0;
    for (int32_t n = 100; n < 100000; ++n) {
        const std::vector<int32_t> k = key(n);
        if (!table.insert(k, h(k), n)) break;
        ++added;
    }
    EXPECT_GT(added, 100);
    EXPECT_LT(added, 100000 - 100);
    const std::vector<int32_t> last = key(100 + added + 1);
    EXPECT_FALSE(table.insert(last, h(last), 1).has_value());
    EXPECT_EQ(table.find(five, h(five)), std::stoi(first));
    const std::vector<int32_t> early = key(100);
    EXPECT_EQ(table.find(early, h(early)), 100);
}

}  // namespace
}  // namespace qx
