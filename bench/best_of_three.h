// The timing loop of the two-size benchmarks: three rounds, the two sizes
// interleaved in each so that a slow spell of the machine hits both, and
// the fastest sample of each size kept.
#pragma once
#include <concepts>
#include <optional>
#include <utility>

namespace qx::bench {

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
    for (int round = 0; round < 3; ++round) {
        SmallSample a = small();
        LargeSample b = large();
        if (!s || secondsOf(a) < secondsOf(*s)) s = std::move(a);
        if (!l || secondsOf(b) < secondsOf(*l)) l = std::move(b);
    }
    return std::pair<SmallSample, LargeSample>{std::move(*s), std::move(*l)};
}

}  // namespace qx::bench
