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

}  // namespace
}  // namespace qx
