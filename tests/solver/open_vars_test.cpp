// The numbers of summaries' open variables and the replacement of a type
// function's free variables.
#include "solver/open_vars.h"

#include <gtest/gtest.h>

namespace qx {
namespace {

TEST(OpenVars, NumbersAreTheUnitsOwnAndBelowEveryCounter) {
    for (int32_t unit : {0, 1, 7, 100000}) {
        for (size_t k = 0; k < size_t(kOpenPerUnit); ++k) {
            const std::optional<int32_t> v = openVar(unit, k);
            ASSERT_TRUE(v);
            EXPECT_LT(*v, 0);
            EXPECT_TRUE(isOpenVarOf(unit, *v));
            EXPECT_FALSE(isOpenVarOf(unit + 1, *v));
            EXPECT_EQ(openIndex(*v), k);
        }
        EXPECT_FALSE(openVar(unit, size_t(kOpenPerUnit)));
    }
    // Past what the numbers hold, and for no unit, there are none.
    EXPECT_FALSE(openVar(INT32_MAX, 0));
    EXPECT_FALSE(openVar(-1, 0));
    EXPECT_FALSE(isOpenVarOf(-1, -1));
    EXPECT_FALSE(isOpenVarOf(0, 5));
}

TEST(OpenVars, FreeVariablesAreReplacedAndBoundOnesKept) {
    auto bound = std::make_shared<Bound>();
    bound->tyVars.insert(1);
    const ItyP pair = mkItyCon(mkItySeqSeq({mkItyVar(1, kNeq), mkItyVar(2, kNeq)}, 0), mkItyConNam("*", true, 0));
    const ItyP intType = mkItyCon(mkItySeqSeq({}, 0), mkItyConNam("Int", true, 0));
    int asked = 0;
    const FreeVarMap toInt{[&](const ItyVar& v) {
                               ++asked;
                               EXPECT_EQ(v.var, 2);
                               return intType;
                           },
                           [](int32_t) { return ItySeqP(); }};
    const ItyP out = mapFreeVars(pair, *bound, toInt);
    ASSERT_TRUE(out);
    EXPECT_EQ(asked, 1);
    const auto& seq = std::get<ItySeqSeq>(std::get<ItyConApp>(out->v).seq->v);
    EXPECT_EQ(std::get<ItyVar>(seq.items[0]->v).var, 1);
    EXPECT_EQ(seq.items[1], intType);
    // Nothing free: the value itself; a refused variable, a free sequence
    // variable or a free explicit type variable: none.
    EXPECT_EQ(mapFreeVars(intType, *bound, toInt), intType);
    const FreeVarMap refuse{[](const ItyVar&) { return ItyP(); }, [](int32_t) { return ItySeqP(); }};
    EXPECT_FALSE(mapFreeVars(pair, *bound, refuse));
    EXPECT_FALSE(mapFreeVars(mkItySeqVar(3), *bound, refuse));
    EXPECT_FALSE(mapFreeVars(mkItyEtv("'a", 0), *bound, refuse));
}

}  // namespace
}  // namespace qx
