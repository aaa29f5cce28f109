/*
 * Tests the basic operations on internal types, bounds, environments and counters. Dependency
 * labels are the main theme: they are put around a value by the apply functions, taken off the top
 * by the extract functions, collected at any depth by getDepsIty and removed by the strip
 * functions. Results are mostly compared as printed text, but pointers are compared where an
 * operation must return its argument unchanged. The last test repeats the walks on very large
 * values, to show that length alone does not use up the call stack.
 */
#include <gtest/gtest.h>

#include <vector>

#include "../common/test_sizes.h"
#include "base/bigstack.h"
#include "constraints/counters.h"
#include "constraints/env.h"
#include "ity_show.h"

using namespace qx;
using qx::test::showCon;
using qx::test::showIty;
using qx::test::showSeq;

namespace {

ItyP v(int32_t n) { return mkItyVar(n, kNeq); }
// One label serves both the argument sequence and the constructor, so intTy(3) prints as
// "Int@3/T[]@3".
ItyP intTy(int32_t l = 0) { return mkItyCon(mkItySeqSeq({}, l), mkItyConNam("Int", true, l)); }
EnvP lab(int32_t l) { return mkEnv(EnvLab{l, l}); }

}  // namespace

TEST(Ity, ArrowAndWrappers) {
    EXPECT_EQ(showIty(mkArrowIty(0, v(1), intTy())), "->@0/F[V1,Int@0/T[]@0]@0");
    EXPECT_EQ(showIty(mkArrowIty(9, intTy(3), v(2))), "->@9/F[Int@3/T[]@3,V2]@9");

    // Wrapping puts the smallest label innermost; extraction takes the top only.
    LabelSet ls = LabelSet::fromLabels({8, 3, 5});
    // The labels are given unsorted as 8, 3, 5, but the nest follows their order as a set: 3 is
    // next to the variable and 8 is outermost.
    ItyP w = applyDepsIty(v(3), ls);
    EXPECT_EQ(showIty(w), "D8(D5(D3(V3)))");
    // An empty set adds no wrapper and returns the same pointer.
    EXPECT_EQ(applyDepsIty(w, LabelSet{}), w);
    auto [top, bare] = extractDepsIty(w);
    EXPECT_EQ(top, ls);
    EXPECT_EQ(showIty(bare), "V3");
    EXPECT_EQ(showSeq(applyDepsItyseq(mkItySeqVar(4), LabelSet::fromLabels({1, 2}))), "D2(D1(S4))");
    EXPECT_EQ(showCon(applyDepsItycon(mkItyConNam("T", false, 6), LabelSet::singleton(7))), "D7(T@6/F)");

    ItySeqP plain = mkItySeqSeq({v(1)}, 4);
    // With no wrapper on top, extraction gives an empty set and the same pointer. The sequence's
    // own label 4 is not a dependency.
    auto [none, same] = extractDepsItyseq(plain);
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(same, plain);
    // Two stacked wrappers, 2 inside 6, are gathered into one set. Label 9 sits on an element
    // below the sequence, so it is left in place.
    auto [two, inner] = extractDepsItyseq(mkItySeqDep(mkItySeqDep(mkItySeqSeq({mkItyDep(v(1), 9)}, 4), 2), 6));
    EXPECT_EQ(two, LabelSet::fromLabels({2, 6}));
    EXPECT_EQ(showSeq(inner), "[D9(V1)]@4");  // deeper labels stay
}

// A wrapper holds its whole set: one node, shown and collected as the nest
// it stands for; wrappers on wrappers stay apart, duplicates included.
TEST(Ity, SetWrappersStandForNests) {
    LabelSet ls = LabelSet::fromLabels({8, 3, 5});
    ItyP w = applyDepsIty(v(3), ls);
    const auto* d = std::get_if<ItyDep>(&w->v);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->labels, ls);
    // The variable is the direct child, so the three labels take one node and not three.
    EXPECT_TRUE(std::holds_alternative<ItyVar>(d->ity->v));
    // From the inside: {3,5,8} on V3, then 5, then 5 again, then {1,9}. Printing keeps all seven
    // labels, while extraction gives a set in which 5 occurs once.
    ItyP twice = applyDepsIty(applyDepsIty(mkItyDep(w, 5), LabelSet::singleton(5)), LabelSet::fromLabels({1, 9}));
    EXPECT_EQ(showIty(twice), "D9(D1(D5(D5(D8(D5(D3(V3)))))))");
    EXPECT_EQ(extractDepsIty(twice).first, LabelSet::fromLabels({1, 3, 5, 8, 9}));
    // Collection goes into the arguments of the arrow, so 2 and 40 from the result type join the
    // labels of the first argument.
    EXPECT_EQ(getDepsIty(mkArrowIty(0, twice, applyDepsIty(intTy(), LabelSet::fromLabels({2, 40})))),
              LabelSet::fromLabels({1, 2, 3, 5, 8, 9, 40}));
}

// Only values with a variable or an or-type inside are open to substitution.
TEST(Ity, OpenValues) {
    ItyP list = mkItyCon(mkItySeqSeq({intTy()}, 1), mkItyConNam("list", true, 1));
    EXPECT_FALSE(intTy()->open);
    // A wrapper takes the flag of what it holds; a label alone does not open a value.
    EXPECT_FALSE(mkItyDep(list, 4)->open);
    EXPECT_FALSE(mkItyEtv("'a", 2)->open);
    EXPECT_TRUE(v(1)->open);
    EXPECT_TRUE(mkArrowIty(0, list, mkItyDep(v(2), 3))->open);
    EXPECT_TRUE(mkItyCon(mkItySeqVar(5), mkItyConNam("T", true, 1))->open);
    // Open although the alternative inside it is a plain Int: the or-type itself is still to be
    // decided.
    EXPECT_TRUE(mkItyOr(OrSeq{mkItySeqSeq({intTy()}, 0), 7, 0})->open);
    EXPECT_FALSE(mkItySeqDep(mkItySeqSeq({list, intTy()}, 0), 3)->open);
}

TEST(Ity, StripAndDeps) {
    EXPECT_EQ(showIty(stripIty(mkItyDep(mkItyDep(v(3), 7), 8))), "V3");
    // Constructor and sequence keep their own labels; every wrapper goes, also
    // inside or-types, and the or-type keeps its ints.
    ItyP t = mkItyDep(mkItyCon(mkItySeqDep(mkItySeqSeq({mkItyDep(mkItyVar(2, EqStatus::eq(5)), 1),
                                                        mkItyOr(OrSeq{mkItySeqDep(mkItySeqSeq({intTy(4)}, 4), 3),
                                                                      7, 11})},
                                                       12),
                                           13),
                                 mkItyConDep(mkItyConDep(mkItyConNam("Pair", true, 14), 15), 16)),
                      17);
    EXPECT_EQ(showIty(stripIty(t)), "Pair@14/T[V2e5,OR(7,11,[Int@4/T[]@4]@4)]@12");
    EXPECT_EQ(showSeq(stripItyseq(mkItySeqDep(mkItySeqVar(3), 1))), "S3");
    EXPECT_EQ(showCon(stripItycon(mkItyConDep(mkItyConNam("A", true, 2), 3))), "A@2/T");
    // Just the wrapper labels count. Labels 4, 12 and 14 belong to sequences and constructors, 5
    // to an equality status, and 7 and 11 to the or-type, so they are absent here and survive
    // stripping above.
    EXPECT_EQ(getDepsIty(t), LabelSet::fromLabels({1, 3, 13, 15, 16, 17}));
    EXPECT_TRUE(getDepsIty(stripIty(t)).empty());
    EXPECT_TRUE(getDepsIty(mkItyEtv("'a", 4)).empty());

    // Position look-up keeps the ITYSEQDEP labels, not the sequence's own.
    ItySeqP s = mkItySeqDep(mkItySeqSeq({v(1), v(2)}, 9), 5);
    // Positions count from 0, so 1 picks V2. A position past the end, a negative one, or a
    // sequence that is still a variable gives no value.
    EXPECT_EQ(showIty(*nthItyseq(1, s)), "D5(V2)");
    EXPECT_FALSE(nthItyseq(2, s).has_value());
    EXPECT_FALSE(nthItyseq(-1, s).has_value());
    EXPECT_FALSE(nthItyseq(0, mkItySeqVar(1)).has_value());
}

TEST(Ity, EqStatusAndBounds) {
    EXPECT_FALSE(kNeq.isEq());
    EXPECT_TRUE(kEq0.isEq());
    EXPECT_EQ(kEq0.label, 0);
    // Two equality statuses with different labels are different values, although both say that
    // equality is required.
    EXPECT_NE(EqStatus::eq(3), kEq0);

    // An empty bound is represented by one shared object, and merging with it returns the other
    // operand itself without building a new bound.
    EXPECT_EQ(mkBound(Bound{}), emptyBound());
    BoundP a = mkBound(Bound{{1}, {"'a"}, {}});
    BoundP b = mkBound(Bound{{2}, {}, {5, 3}});
    EXPECT_EQ(mergeBound(a, emptyBound()), a);
    EXPECT_EQ(mergeBound(emptyBound(), b), b);
    BoundP m = mergeBound(a, b);
    EXPECT_EQ(*m, (Bound{{1, 2}, {"'a"}, {3, 5}}));
    EXPECT_EQ(std::vector<int32_t>(m->tyVars.rbegin(), m->tyVars.rend()), (std::vector<int32_t>{5, 3}));
}

TEST(Env, List2envAndNullEnvironments) {
    EXPECT_TRUE(std::holds_alternative<EnvNul>(list2env({})->v));
    EnvP e1 = lab(1), e2 = lab(2), e3 = lab(3);
    EXPECT_EQ(list2env({e1}), e1);
    // Gives APP(e1, APP(e2, e3)), holding the very same element pointers.
    EnvP three = list2env({e1, e2, e3});
    const auto& a = std::get<EnvApp>(three->v);
    EXPECT_EQ(a.first, e1);
    const auto& b = std::get<EnvApp>(a.second->v);
    EXPECT_EQ(b.first, e2);
    EXPECT_EQ(b.second, e3);  // no ENVNUL at the end
    // ENVNUL elements stay in the sequence.
    EXPECT_TRUE(std::holds_alternative<EnvApp>(list2env({envNul(), envNul()})->v));

    EXPECT_TRUE(isNullEnv(envNul()));
    // A set with no members counts as null, as do sequences and sets whose members are all null,
    // at any nesting.
    EXPECT_TRUE(isNullEnv(mkEnv(EnvSet{})));
    EXPECT_TRUE(isNullEnv(list2env({envNul(), mkEnv(EnvSet{{envNul(), list2env({envNul(), envNul()})}})})));
    EXPECT_FALSE(isNullEnv(list2env({envNul(), mkEnv(EnvVar{1})})));
    // A wrapper, a local environment or a constraint is not null, even when what it holds is.
    EXPECT_FALSE(isNullEnv(mkEnv(EnvSet{{envNul(), mkEnvDep(envNul(), 1)}})));
    EXPECT_FALSE(isNullEnv(mkEnv(EnvLoc{envNul(), envNul()})));
    EXPECT_FALSE(isNullEnv(mkEnv(EnvCst{CsEnv{0, envNul()}})));

    EXPECT_EQ(applyDepsEnv(e1, LabelSet{}), e1);
    // Environments get one DEP node per label, unlike types, whose wrapper holds the whole set.
    // The order is the same: 4 outside, 2 inside.
    EnvP w = applyDepsEnv(e1, LabelSet::fromLabels({4, 2}));
    const auto& outer = std::get<EnvDep>(w->v);
    EXPECT_EQ(outer.label, 4);
    EXPECT_EQ(std::get<EnvDep>(outer.env->v).label, 2);
}

TEST(Counters, FreshNumbersAndOverflow) {
    ConstraintCounters cs;
    EXPECT_EQ(cs.freshTyvar(), 1);
    EXPECT_EQ(cs.freshTyvar(), 2);
    // Each sort of variable has its own counter, so this starts at 1 after two type variables were
    // drawn.
    EXPECT_EQ(cs.freshSeqvar(), 1);
    EXPECT_EQ(cs.freshEnvvar(), 1);
    EXPECT_EQ(cs.freshOrvar(), 1);
    EXPECT_EQ(cs.freshMarker(), 1);
    cs.orvarCounter.reset(INT32_MAX);
    EXPECT_THROW(cs.freshOrvar(), Overflow);  // never wraps to a negative number
    EXPECT_EQ(cs.orvarCounter.peek(), INT32_MAX);
    // Reset brings back the exhausted counter too.
    cs.reset();
    EXPECT_EQ(cs.freshTyvar(), 1);
    EXPECT_EQ(cs.freshOrvar(), 1);
}

// Long chains and deep nesting of every sort are built, walked and freed
// without recursion on their length; walks that recurse on nesting depth run
// on the work stack, as in the program.
TEST(Env, LongAndDeepStructures) {
    const int kN = test::sized(200000, 20000);
    std::vector<EnvP> many;
    many.reserve(kN);
    for (int i = 0; i < kN; ++i)
        many.push_back(mkEnvDep(mkEnv(EnvBin{BindVid{"x", VMono{i, LabelSet{}}}, Origin::USERCODE}), i));
    EnvP chain = list2env(many);
    // The chain must hold the last references, or the later reset would not free it all at once.
    many.clear();
    EXPECT_FALSE(isNullEnv(chain));
    // A left-nested chain, as the solver's binder environment grows.
    EnvP left = envNul();
    for (int i = 0; i < kN; ++i) left = mkEnv(EnvApp{left, envNul()});
    EXPECT_TRUE(isNullEnv(left));
    EnvP deepDep = lab(1);
    // Two nodes per step, a POL inside a DEP, so the nesting is twice kN deep.
    for (int i = 0; i < kN; ++i) deepDep = mkEnvDep(mkEnv(EnvPol{deepDep, PolKind::NES}), i);
    EnvP set = mkEnv(EnvSet{std::vector<EnvP>(kN, envNul())});
    EXPECT_TRUE(isNullEnv(set));
    chain.reset();
    left.reset();
    deepDep.reset();
    set.reset();

    ItyP t = v(0);
    // Each level wraps the previous type in a constructor application and adds an or-type beside
    // it. The three wrappers of level i share the label i, so the whole type has exactly kN
    // distinct labels.
    for (int i = 0; i < kN; ++i)
        t = mkItyDep(mkItyCon(mkItySeqDep(mkItySeqSeq({t, mkItyOr(OrSeq{mkItySeqVar(i), i, i})}, i), i),
                              mkItyConDep(mkItyConNam("L", false, i), i)),
                     i);
    ItyP deps = v(1);
    for (int i = 0; i < kN; ++i) deps = mkItyDep(deps, i);
    // Plain wrapper chains are walked here on the ordinary stack, however long; the type t, nested
    // through its arguments, needs the work stack below.
    EXPECT_EQ(getDepsIty(deps).size(), size_t(kN));
    EXPECT_EQ(showIty(stripIty(deps)), "V1");
    int rc = runWithLargeStack([&] {
        ItyP s = stripIty(t);
        // The outcome is returned as 0 or 1 and checked outside, once the run on the work stack
        // has ended.
        return getDepsIty(s).empty() && getDepsIty(t).size() == size_t(kN) ? 0 : 1;
    });
    EXPECT_EQ(rc, 0);
    t.reset();
    deps.reset();
}
