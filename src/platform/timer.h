// The real-time clock of the time limit and of the timing lines.
#pragma once
#include <cstdint>

namespace qx {

// A reading of the system's time of day in nanoseconds (seconds times
// 1,000,000,000 plus microseconds times 1,000). Readings never go
// backwards within a run: one earlier than the latest so far is replaced
// by the latest. Raises Fail "Time.now" when the clock cannot be read.
int64_t realClockReading();

// The real time elapsed since a start reading, in nanoseconds: a fresh
// reading minus the start.
int64_t checkRealTimer(int64_t start);

}  // namespace qx
