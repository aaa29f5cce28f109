// The timing loop of the two-size benchmarks: three rounds, the two sizes
// interleaved in each so that a slow spell of the machine hits both, and
// the fastest sample of each size kept (one round in a smoke run).
#pragma once
#include <time.h>

#include <concepts>
#include <optional>
#include <utility>

#include "smoke.h"

namespace qx::bench {

// The calling thread's processor time: unlike the real time, it does not
// grow while a loaded machine runs other processes.
inline double threadSeconds() {
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

inline double secondsOf(double seconds) { return seconds; }

template <class Sample>
    requires requires(const Sample& s) {
        { s.seconds } -> std::convertible_to<double>;
    }
double secondsOf(const Sample& s) {
    return s.seconds;
}

// The fastest of three samples of small() and of large(), in this order.
template <class Small, class Large>
auto bestOfThree(Small&& small, Large&& large) {
    using SmallSample = decltype(small());
    using LargeSample = decltype(large());
    std::optional<SmallSample> s;
    std::optional<LargeSample> l;
    for (int round = 0, rounds = smokeRun() ? 1 : 3; round < rounds; ++round) {
        SmallSample a = small();
        LargeSample b = large();
        if (!s || secondsOf(a) < secondsOf(*s)) s = std::move(a);
        if (!l || secondsOf(b) < secondsOf(*l)) l = std::move(b);
    }
    return std::pair<SmallSample, LargeSample>{std::move(*s), std::move(*l)};
}

}  // namespace qx::bench
