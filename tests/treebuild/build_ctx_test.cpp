#include <gtest/gtest.h>

#include <cstring>

#include "base/bigstack.h"
#include "base/failures.h"
#include "treebuild/build_ctx.h"

using namespace qx;

namespace {

// A builder-like recursion with a large frame that checks the stack room
// as the builders do; returns the depth it reached.
int descend(BuildCtx& ctx, int depth) {
    ensureStackRoom();
    if (depth > (1 << 30)) return depth;
    volatile char frame[4096];
    frame[0] = char(depth);
    const int reached = descend(ctx, depth + 1);
    return reached + frame[0] - frame[0];  // the frame stays live: no tail call
}

}  // namespace

TEST(BuildCtxStack, RecursionStopsWithStackExhaustedNotACrash) {
    bool exhausted = false;
    runWithLargeStack(
        [&] {
            TermCounters counters;
            ActionContext cells;
            BuildCtx ctx{counters, cells};
            try {
                descend(ctx, 0);
            } catch (const StackExhausted&) {
                exhausted = true;
            }
            // Back at the top the room is there again: the checks pass.
            ensureStackRoom();
            return 0;
        },
        size_t(24) << 20);
    EXPECT_TRUE(exhausted);
}
