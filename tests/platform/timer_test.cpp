/*
 * Takes 1,001 clock readings, none smaller than the one before, then sleeps and checks the time
 * counted since the first.
 */
#include <gtest/gtest.h>

#include <thread>

#include "platform/timer.h"

using namespace qx;

TEST(RealTimer, ReadingsNeverGoBackAndMeasureRealTime) {
    int64_t start = realClockReading();
    int64_t last = start;
    for (int i = 0; i < 1000; ++i) {
        int64_t now = realClockReading();
        EXPECT_GE(now, last);
        last = now;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    int64_t elapsed = checkRealTimer(start);
    // In nanoseconds: the 20 ms sleep is 20,000,000.
    EXPECT_GE(elapsed, 20000000);
    EXPECT_LT(elapsed / 1000000000, 60);
    EXPECT_EQ(realClockReading() % 1000, 0);  // microseconds times 1,000
}
