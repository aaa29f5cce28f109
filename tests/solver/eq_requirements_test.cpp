// The table of equality requirements by type variable: a variable has a
// requirement exactly when one was made for it, whatever the word of the
// bit that stands for it and for variables far apart, and the first one
// made for a variable stays.
#include <gtest/gtest.h>

#include "solver/uni_env.h"

namespace qx {
namespace {

TEST(EqRequirements, AVariableHasTheFirstRequirementMadeForIt) {
    EqRequirements r;
    const int32_t required[] = {1, 63, 64, 65, 4'000'000, -5, 0};
    for (int32_t v : required) r.require(v, EqRequirement{v + 10, LabelSet::singleton(7)});
    r.require(64, EqRequirement{999, LabelSet()});
    for (int32_t v : required) {
        const EqRequirement* q = r.find(v);
        ASSERT_NE(q, nullptr) << v;
        EXPECT_EQ(q->label, v + 10) << v;
        EXPECT_EQ(q->deps, LabelSet::singleton(7)) << v;
        EXPECT_TRUE(r.count(v)) << v;
    }
    for (int32_t v : {2, 62, 66, 127, 128, 3'999'999, 4'000'001, 2'000'000'000, -4, -6}) {
        EXPECT_EQ(r.find(v), nullptr) << v;
        EXPECT_FALSE(r.count(v)) << v;
    }
    EXPECT_FALSE(EqRequirements().count(3));
}

}  // namespace
}  // namespace qx
