// Hitting sets of error label sets, against a brute-force enumeration.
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

}  // namespace
}  // namespace qx
