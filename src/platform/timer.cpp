#include "platform/timer.h"

#include <sys/time.h>

#include <atomic>

#include "base/failures.h"

namespace qx {

int64_t realClockReading() {
    // The latest reading of the process: the clock of the whole run, not a
    // cell of any one stage.
    static std::atomic<int64_t> latest{0};
    struct timeval tv;
    if (::gettimeofday(&tv, nullptr) != 0) throw Fail("Time.now");
    int64_t now = int64_t(tv.tv_sec) * 1000000000 + int64_t(tv.tv_usec) * 1000;
    int64_t seen = latest.load(std::memory_order_relaxed);
    while (now > seen && !latest.compare_exchange_weak(seen, now, std::memory_order_relaxed)) {
    }
    return now > seen ? now : seen;
}

int64_t checkRealTimer(int64_t start) { return realClockReading() - start; }

}  // namespace qx
