// The count of other busy tasks that sets how many helpers a check takes.
#include <gtest/gtest.h>

#include <optional>
#include <string_view>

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

}  // namespace
}  // namespace qx
