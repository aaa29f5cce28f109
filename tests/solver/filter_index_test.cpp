// The filter through an index of the environment against the plain filter.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <vector>

#include "../common/constraint_env.h"
#include "../common/corpus_files.h"
#include "../common/parse_helpers.h"
#include "../common/test_sizes.h"
#include "base/bigstack.h"
#include "constraints/print_env.h"
#include "solver/filter.h"

namespace qx {
namespace {

// Corpus programs, filtered under small kept sets (as a minimisation keeps
// them: a run of neighbouring labels and a few far ones) and large ones (as
// the search keeps them: every label, or most of them) with a few labels
// removed, some of them binders, whose dummies a set moves to its front,
// and files: the same environment, and the same fresh variables drawn.
// Each index serves many filters, so that its parts made once are reused,
// and a minimisation's steps, which reuse what most parts filtered to in the
// step before.
TEST(FilterIndex, FiltersAsThePlainWalkDoes) {
    const std::vector<std::filesystem::path> files = test::corpusFiles();
    ASSERT_FALSE(files.empty());
    int compared = 0, differing = 0;
    for (size_t i = 0; i < files.size(); i += size_t(test::sized(2, 9))) {
        runWithLargeStack([&] {
            std::string console;
            const TermP tree = test::parseFiles({files[i].string()}, console);
            ConstraintCounters counters;
            const EnvP env = test::constraintEnv(tree, counters);
            const std::vector<int32_t> labels = getLabEnv(env).toVector();
            FilterIndex index(env);
            std::mt19937 rng(uint32_t(i) + 1);
            for (int k = 0; k < test::sized(120, 30); ++k) {
                std::vector<int32_t> kept;
                const size_t from = rng() % labels.size(), run = rng() % 120;
                for (size_t j = from; j < std::min(labels.size(), from + run); ++j)
                    if (rng() % 4 != 0) kept.push_back(labels[j]);
                for (int j = int(rng() % 6); j > 0; --j) kept.push_back(labels[rng() % labels.size()]);
                if (k % 10 == 0) kept = labels;  // every label: the index holds no part to pass
                if (k % 10 == 5) {
                    // Most labels, with gaps: large kept sets are looked up
                    // by other means than small ones.
                    kept.clear();
                    for (size_t j = 0; j < labels.size(); ++j)
                        if (rng() % 8 != 0) kept.push_back(labels[j]);
                }
                std::vector<int32_t> removed;
                for (int j = int(rng() % 4); j > 0; --j)
                    removed.push_back(rng() % 2 ? kept.empty() ? 1 : kept[rng() % kept.size()]
                                                : labels[rng() % labels.size()]);
                const LabelSet r = LabelSet::fromLabels(removed), kp = LabelSet::fromLabels(kept);
                ConstraintCounters a = counters, b = counters;
                const EnvP plain = filterEnv(r, env, kp, a);
                const EnvP indexed = filterEnv(r, env, kp, b, index);
                ++compared;
                if (toStringEnv(*plain) != toStringEnv(*indexed) || !(a.read() == b.read())) ++differing;
                EXPECT_EQ(toStringEnv(*plain), toStringEnv(*indexed)) << files[i] << " draw " << k;
                EXPECT_TRUE(a.read() == b.read()) << files[i] << " draw " << k;
            }
            // A minimisation's steps: each removes one label of a base and
            // keeps the others, so that most parts are as in the step
            // before; now and then the base narrows.
            std::vector<int32_t> base;
            const size_t from = rng() % labels.size();
            for (size_t j = from; j < std::min(labels.size(), from + 200); ++j)
                if (rng() % 3 != 0) base.push_back(labels[j]);
            for (size_t j = 0; j < base.size(); ++j) {
                if (rng() % 16 == 0) base.erase(base.begin() + long(rng() % base.size()));
                if (j >= base.size()) break;
                const LabelSet r = LabelSet::singleton(base[j]);
                const LabelSet kp = LabelSet::fromLabels(base).without(base[j]);
                ConstraintCounters a = counters, b = counters;
                const std::string plain = toStringEnv(*filterEnv(r, env, kp, a));
                const std::string indexed = toStringEnv(*filterEnv(r, env, kp, b, index));
                ++compared;
                if (plain != indexed) ++differing;
                EXPECT_EQ(plain, indexed) << files[i] << " step " << j;
            }
            return 0;
        });
    }
    EXPECT_GT(compared, 0);
    EXPECT_EQ(differing, 0);
}

// A sequence leaves out an element that filters to nothing, however deep
// the nest of sets that makes it, and keeps a nest that holds a part, with
// and without the index.
TEST(FilterIndex, SequencesLeaveOutNestsOfSetsThatFilterToNothing) {
    auto var = [](int32_t v, int32_t label) { return mkEnvDep(mkEnv(EnvVar{v}), label); };
    // Sets nested 40 deep, each with a part of its own label (100 up) and
    // the nest below it, between the parts of labels 1 and 2.
    EnvP nest = var(1, 100);
    for (int32_t d = 1; d <= 40; ++d) nest = mkEnv(EnvSet{std::vector<EnvP>{var(d + 1, 100 + d), nest}});
    const EnvP env = list2env({nest, var(50, 1), nest, var(51, 2)});
    const std::string alone = toStringEnv(*list2env({var(50, 1), var(51, 2)}));
    for (const bool keepOne : {false, true}) {
        const LabelSet kept = keepOne ? LabelSet::fromLabels({1, 2, 120}) : LabelSet::fromLabels({1, 2});
        ConstraintCounters a, b;
        FilterIndex index(env);
        const std::string plain = toStringEnv(*filterEnv(LabelSet(), env, kept, a));
        EXPECT_EQ(plain, toStringEnv(*filterEnv(LabelSet(), env, kept, b, index)));
        if (keepOne)
            EXPECT_NE(plain, alone);
        else
            EXPECT_EQ(plain, alone);
    }
}

}  // namespace
}  // namespace qx
