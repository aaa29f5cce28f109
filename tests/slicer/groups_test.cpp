// Hitting sets of error label sets, against a brute-force enumeration; the
// set of units the groups keep their roots in, against std::set.
#include "slicer/groups.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <vector>

namespace qx {
namespace {

// Every minimal set of labels 1..n that hits each error, by trying all.
std::set<std::vector<int32_t>> bruteMinimalHittingSets(const std::vector<LabelSet>& errors, int32_t n) {
    std::vector<uint32_t> hitting;
    for (uint32_t m = 0; m < (1u << n); ++m) {
        const bool hitsAll = std::all_of(errors.begin(), errors.end(), [&](const LabelSet& e) {
            return std::any_of(e.begin(), e.end(), [&](int32_t l) { return l != 0 && (m >> (l - 1)) & 1; });
        });
        if (hitsAll) hitting.push_back(m);
    }
    std::set<std::vector<int32_t>> minimal;
    for (uint32_t m : hitting) {
        const bool isMinimal = std::none_of(hitting.begin(), hitting.end(),
                                            [&](uint32_t o) { return o != m && (o & m) == o; });
        if (!isMinimal) continue;
        std::vector<int32_t> labels;
        for (int32_t l = 1; l <= n; ++l)
            if ((m >> (l - 1)) & 1) labels.push_back(l);
        minimal.insert(labels);
    }
    return minimal;
}

// Families with overlapping and disjoint errors, some holding label 0 (the
// built-in environment, never in a hitting set), some repeated: the sets
// given are exactly the minimal ones, and none are given exactly where they
// (or those of the first errors) number more than asked for.
TEST(MinimalHittingSets, AreTheMinimalOnesOrNoneWhenTooMany) {
    std::mt19937 rng(7);
    const int32_t n = 12;
    for (int round = 0; round < 400; ++round) {
        std::vector<LabelSet> errors;
        const int count = 1 + int(rng() % 5);
        for (int i = 0; i < count; ++i) {
            if (i > 0 && rng() % 8 == 0) {
                errors.push_back(errors[rng() % errors.size()]);
                continue;
            }
            std::vector<int32_t> labels;
            if (rng() % 4 == 0) labels.push_back(0);
            const int size = 1 + int(rng() % 5);
            for (int k = 0; k < size; ++k) labels.push_back(1 + int32_t(rng() % n));
            errors.push_back(LabelSet::fromLabels(std::move(labels)));
        }
        const std::set<std::vector<int32_t>> expected = bruteMinimalHittingSets(errors, n);
        // They are built one error at a time: too many for the first errors
        // alone gives none as well.
        size_t mostOnTheWay = 0;
        for (size_t k = 1; k <= errors.size(); ++k)
            mostOnTheWay = std::max(
                mostOnTheWay,
                bruteMinimalHittingSets(std::vector<LabelSet>(errors.begin(), errors.begin() + long(k)), n).size());
        for (size_t most : {size_t(1), size_t(3), size_t(8), size_t(30), size_t(1000)}) {
            const std::optional<std::vector<LabelSet>> got = minimalHittingSets(errors, most);
            if (mostOnTheWay > most) {
                if (expected.size() > most) {
                    EXPECT_FALSE(got) << "round " << round << ", most " << most;
                }
                continue;
            }
            ASSERT_TRUE(got) << "round " << round << ", most " << most;
            std::set<std::vector<int32_t>> gotSets;
            for (const LabelSet& h : *got) gotSets.insert(h.toVector());
            EXPECT_EQ(gotSets, expected) << "round " << round << ", most " << most;
            EXPECT_EQ(got->size(), expected.size()) << "round " << round;
        }
    }
}

// Random inserts and erases, on both sides of word boundaries and far past
// the room reserved: the members, their order, the count and each lookup
// are those of a std::set, also for iterations that stop part way.
TEST(UnitSet, BehavesAsAnOrderedSet) {
    std::mt19937 rng(7);
    for (uint32_t range : {1u, 63u, 64u, 65u, 200u, 1000u}) {
        UnitSet bits;
        bits.reserve(range / 2);
        std::set<uint32_t> ref;
        for (int step = 0; step < 2000; ++step) {
            const uint32_t u = rng() % range;
            if (rng() % 3 == 0) {
                bits.erase(u);
                ref.erase(u);
            } else {
                bits.insert(u);
                ref.insert(u);
            }
            ASSERT_EQ(bits.size(), ref.size());
            ASSERT_EQ(bits.empty(), ref.empty());
            ASSERT_EQ(bits.count(u), ref.count(u));
        }
        EXPECT_EQ(std::vector<uint32_t>(bits.begin(), bits.end()), std::vector<uint32_t>(ref.begin(), ref.end()));
        const uint32_t last = range / 2;
        std::vector<uint32_t> upTo, refUpTo;
        for (auto it = bits.begin(); it != bits.end() && *it <= last; ++it) upTo.push_back(*it);
        for (auto it = ref.begin(); it != ref.end() && *it <= last; ++it) refUpTo.push_back(*it);
        EXPECT_EQ(upTo, refUpTo);
        if (!ref.empty()) {
            EXPECT_EQ(*bits.begin(), *ref.begin());
        }
    }
    UnitSet none;
    EXPECT_TRUE(none.begin() == none.end());
    EXPECT_EQ(none.count(5), 0u);
    none.erase(5);
    EXPECT_TRUE(none.empty());
}

}  // namespace
}  // namespace qx
