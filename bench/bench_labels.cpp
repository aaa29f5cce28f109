// Label-set operations in the patterns of a solver run, against a plain
// sorted vector that copies on every change, as a baseline:
//  - walk: a dependency set grows by one label per wrapper entered, and the
//    set before the step stays in use (nesting depth d, all prefixes kept);
//  - peel: labels arrive in falling order, as wrappers are taken off a type
//    from the outside in;
//  - unite: a few labels are united into a large set on every step.
// Prints the milliseconds of each pattern for both representations. It only
// reports: the two are compared by reading the table, and no figure is
// judged.
//
// usage: bench_labels [--smoke]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iterator>
#include <vector>

#include "smoke.h"
#include "syntax/label_set.h"

namespace {

using Clock = std::chrono::steady_clock;
using Vec = std::vector<int32_t>;

Vec vecWith(const Vec& v, int32_t l) {
    Vec r;
    r.reserve(v.size() + 1);
    auto it = std::lower_bound(v.begin(), v.end(), l);
    r.insert(r.end(), v.begin(), it);
    if (it == v.end() || *it != l) r.push_back(l);
    r.insert(r.end(), it, v.end());
    return r;
}

Vec vecUnion(const Vec& a, const Vec& b) {
    Vec r;
    r.reserve(a.size() + b.size());
    std::set_union(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(r));
    return r;
}

template <class F>
double ms(F f) {
    auto t0 = Clock::now();
    f();
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

volatile size_t sink;

}  // namespace

int main(int argc, char** argv) {
    using qx::LabelSet;
    using qx::bench::sized;
    qx::bench::takeSmokeOption(argc, argv);
    std::printf("%-34s %12s %12s\n", "pattern", "LabelSet ms", "vector ms");
    for (int32_t d : {10, sized(1000, 100), sized(20000, 200)}) {
        const int32_t rounds = sized(200000, 2000) / d;
        double t = ms([&] {
            for (int32_t r = 0; r < rounds; ++r) {
                std::vector<LabelSet> kept{LabelSet{}};
                for (int32_t i = 0; i < d; ++i) kept.push_back(kept.back().with(i * 7 % 100003));
                sink = kept.back().size();
            }
        });
        double v = ms([&] {
            for (int32_t r = 0; r < rounds; ++r) {
                std::vector<Vec> kept{Vec{}};
                for (int32_t i = 0; i < d; ++i) kept.push_back(vecWith(kept.back(), i * 7 % 100003));
                sink = kept.back().size();
            }
        });
        char name[64];
        std::snprintf(name, sizeof name, "walk depth %d (x%d)", d, rounds);
        std::printf("%-34s %12.1f %12.1f\n", name, t, v);
    }
    for (int32_t n : {sized(1000, 100), sized(100000, 1000)}) {
        double t = ms([&] {
            LabelSet s;
            for (int32_t l = n; l > 0; --l) s.insert(l);
            sink = s.size();
        });
        double v = ms([&] {
            Vec s;
            for (int32_t l = n; l > 0; --l) s = vecWith(s, l);
            sink = s.size();
        });
        char name[64];
        std::snprintf(name, sizeof name, "peel %d labels", n);
        std::printf("%-34s %12.1f %12.1f\n", name, t, v);
    }
    for (int32_t n : {sized(1000, 100), sized(100000, 1000)}) {
        double t = ms([&] {
            LabelSet s;
            for (int32_t i = 0; i < n; ++i) s = unionOf(s, LabelSet::fromLabels({i, i + 5, 2 * n - i}));
            sink = s.size();
        });
        double v = ms([&] {
            Vec s;
            for (int32_t i = 0; i < n; ++i) {
                Vec small{i, i + 5, 2 * n - i};
                std::sort(small.begin(), small.end());
                s = vecUnion(s, small);
            }
            sink = s.size();
        });
        char name[64];
        std::snprintf(name, sizeof name, "unite 3 into growing, %d steps", n);
        std::printf("%-34s %12.1f %12.1f\n", name, t, v);
    }
    return 0;
}
