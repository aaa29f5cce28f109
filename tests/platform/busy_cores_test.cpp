// The counts of cores and of other busy tasks that set how many helpers a
// check takes.
#include <gtest/gtest.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <string_view>
#include <thread>

#include "platform/process.h"

namespace qx {
namespace {

TEST(BusyCores, RunningTasksAreReadOffTheLoadLine) {
    struct Case {
        std::string_view text;
        std::optional<double> besidesReader;
    };
    const Case cases[] = {
        {"0.50 0.40 0.30 3/120 4567\n", 2.0},
        {"7.13 7.21 7.30 1/254 28442\n", 0.0},     // the reader alone
        {"12.00 9.00 8.00 17/900 1", 16.0},        // no newline
        {"0.50  0.40 0.30 5/120 4567\n", 4.0},     // a run of blanks
        {"0.50 0.40 0.30 0/120 4567\n", std::nullopt},  // no reader counted: not a kernel's line
        {"0.50 0.40 0.30 /120\n", std::nullopt},
        {"0.50 0.40 0.30 12\n", std::nullopt},
        {"0.50 0.40\n", std::nullopt},
        {"", std::nullopt},
        {"0.5 0.4 0.3 99999999999999999999/1 2\n", std::nullopt},  // too many digits
    };
    for (const Case& c : cases) EXPECT_EQ(runningBesidesReader(c.text), c.besidesReader) << c.text;
}

TEST(BusyCores, ThisMachineGivesACount) {
    const double busy = busyCores();
    EXPECT_GE(busy, 0.0);
    EXPECT_LT(busy, 1e6);
}

// A thread held to one core counts one, whatever the machine has; the
// count comes back with the mask.
TEST(UsableCores, FollowTheAffinityMask) {
    const size_t all = usableCores();
    EXPECT_GE(all, 1u);
    EXPECT_LE(all, size_t(std::max(1L, sysconf(_SC_NPROCESSORS_CONF))));
    std::thread([&] {
        cpu_set_t mask;
        CPU_ZERO(&mask);
        ASSERT_EQ(sched_getaffinity(0, sizeof mask, &mask), 0);
        int first = 0;
        while (!CPU_ISSET(first, &mask)) ++first;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(first, &one);
        ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
        EXPECT_EQ(usableCores(), 1u);
        ASSERT_EQ(sched_setaffinity(0, sizeof mask, &mask), 0);
        EXPECT_EQ(usableCores(), all);
    }).join();
}

}  // namespace
}  // namespace qx
