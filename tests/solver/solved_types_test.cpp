/*
 * Exercises substItyExcept, which replaces the bound variables of a type, and searchNthScheme,
 * which walks an environment for the nth binding of an identifier. Each test fills a Uni by hand
 * instead of running the solver, so the substitution and or-type choices are exactly those written
 * here. Results are compared as text from showIty, where D5(...) is a wrapper with label 5 and @
 * comes before a label.
 */
#include <gtest/gtest.h>

#include "../constraints/ity_show.h"
#include "base/failures.h"
#include "solver/solved_types.h"

using namespace qx;
using qx::test::showIty;

namespace {

ItyP v(int32_t n) { return mkItyVar(n, kNeq); }
ItyP con(const std::string& name, ItyList args = {}, int32_t l = 0) {
    return mkItyCon(mkItySeqSeq(std::move(args), l), mkItyConNam(name, true, l));
}
EnvP vid(const std::string& x, Scheme s) { return mkEnv(EnvBin{BindVid{x, std::move(s)}, Origin::USERCODE}); }
EnvP app(EnvP a, EnvP b) { return mkEnv(EnvApp{std::move(a), std::move(b)}); }

// Folds the three outcomes into one string, so that an expectation checks the outcome, its count
// and the type together.
std::string found(const SchemeSearch& r) {
    if (std::holds_alternative<SchemeStop>(r)) return "stop";
    if (const auto* c = std::get_if<SchemeContinue>(&r)) return "continue " + std::to_string(c->count);
    const auto& f = std::get<SchemeFound>(r);
    return "found " + std::to_string(f.count) + " " + showIty(f.scheme.ity);
}

}  // namespace

TEST(SubstItyExcept, ChainsExclusionsAndOrTypes) {
    Uni u;
    u.tyvarSubst[1] = mkItyDep(v(2), 5);  // 1 -> 2 -> List 3
    u.tyvarSubst[2] = con("List", {v(3)});
    u.tyvarSubst[4] = con("Int");
    u.seqvarSubst[7] = mkItySeqSeq({v(4)}, 8);
    u.orvarMap[9] = OrChoice{LabelSet::fromLabels({20, 21}), {1}};
    u.orvarMap[10] = OrChoice{LabelSet{}, {0, 1}};

    // Label 6 is the argument's own wrapper, and 5 comes from the binding of 1. The walk goes on
    // through 2 to List, whose argument 3 is unbound and stays V3.
    EXPECT_EQ(showIty(substItyExcept({}, mkItyDep(v(1), 6), u)), "D6(D5(List@0/T[V3]@0))");
    EXPECT_EQ(showIty(substItyExcept({1}, v(1), u)), "V1");  // excluded although bound
    EXPECT_EQ(showIty(substItyExcept({}, v(99), u)), "V99");
    // Constructors lose their wrappers; sequence variables are followed.
    ItyP t = mkItyCon(mkItySeqDep(mkItySeqVar(7), 2), mkItyConDep(mkItyConNam("T", false, 3), 4));
    // Wrapper 4 around the name is dropped, but wrapper 2 around the sequence stays as D2.
    // Variable 7 leads to the sequence labelled 8, whose item 4 becomes Int.
    EXPECT_EQ(showIty(substItyExcept({}, t, u)), "T@3/FD2([Int@0/T[]@0]@8)");
    // One allowed alternative resolves the or-type, wrapped in the choice's labels.
    ItySeqP alts = mkItySeqSeq({con("Int"), v(1)}, 11);
    // Index 1 picks v(1), not Int, and that is substituted in turn; 20 and 21 become nested
    // wrappers.
    EXPECT_EQ(showIty(substItyExcept({}, mkItyOr(OrSeq{alts, 9, 12}), u)), "D21(D20(D5(List@0/T[V3]@0)))");
    // Two alternatives are still allowed, so the or-type stays, yet its alternatives are
    // substituted.
    EXPECT_EQ(showIty(substItyExcept({}, mkItyOr(OrSeq{alts, 10, 12}), u)),
              "OR(10,12,[Int@0/T[]@0,D5(List@0/T[V3]@0)]@11)");
    u.orvarMap[9].alternatives = {5};  // out of range: kept as an or-type
    EXPECT_EQ(showIty(substItyExcept({}, mkItyOr(OrSeq{alts, 9, 12}), u)),
              "OR(9,12,[Int@0/T[]@0,D5(List@0/T[V3]@0)]@11)");
}

TEST(SearchNthScheme, AnswersInWalkOrder) {
    Uni u;
    u.tyvarSubst[5] = con("Bool");
    BoundP b = mkBound(Bound{{}, {}, {1}});
    EnvP first = mkEnvDep(vid("x", VPoly{b, mkArrowIty(0, v(1), v(2)), emptyDeferred()}), 3);
    EnvP second = vid("x", VMono{5, LabelSet::fromLabels({7})});
    EnvP env = app(app(first, vid("y", VMono{1, {}})), second);
    u.tyvarSubst[2] = con("Int");

    // Variable 1 is quantified and has no entry in tyvarSubst, so it stays V1, while 2 becomes
    // Int.
    EXPECT_EQ(found(searchNthScheme(env, u, "x", 1)), "found 1 ->@0/F[V1,Int@0/T[]@0]@0");
    EXPECT_EQ(found(searchNthScheme(env, u, "x", 2)), "found 1 D7(Bool@0/T[]@0)");
    // Only two bindings of x exist. The last one is returned with the count still wanted there: 3
    // less the one match before it, so 2.
    EXPECT_EQ(found(searchNthScheme(env, u, "x", 3)), "found 2 D7(Bool@0/T[]@0)");
    // Without a match the count comes back unused, ready for a search further on.
    EXPECT_EQ(found(searchNthScheme(env, u, "z", 1)), "continue 1");
    // An environment variable ends the walk before second is reached; the marker below is passed
    // over.
    EXPECT_EQ(found(searchNthScheme(app(mkEnv(EnvVar{1}), second), u, "x", 1)), "stop");
    EXPECT_EQ(found(searchNthScheme(app(mkEnv(EnvMrk{1}), second), u, "x", 1)), "found 1 D7(Bool@0/T[]@0)");
    SchemeSearch one = searchNthScheme(second, u, "x", 1);
    const auto& f = std::get<SchemeFound>(one);
    EXPECT_TRUE(f.scheme.bound->empty());
    EXPECT_TRUE(f.scheme.deferred->empty());

    EXPECT_THROW(
        {
            try {
                searchNthScheme(app(envNul(), mkEnv(EnvLab{1, 1})), u, "x", 1);
            } catch (const Impossible& e) {
                EXPECT_EQ(e.message, "Unexpected solving environment");
                // Rethrown so that EXPECT_THROW still sees the exception after its message was
                // checked.
                throw;
            }
        },
        Impossible);
    EXPECT_THROW(
        {
            try {
                searchNthScheme(app(second, second), u, "x", 0);
            } catch (const Impossible& e) {
                EXPECT_EQ(e.message, "We cannot search for the nth scheme for n < 1");
                throw;
            }
        },
        Impossible);
}

TEST(SearchNthScheme, LongSolvedEnvironment) {
    // The binder environment of a solver run grows at its end: a left-nested chain.
    Uni u;
    EnvP env = envNul();
    // Odd i bind x, which makes 100000 bindings, the last at i = 199999. A walk recursing once per
    // application would need 200000 frames.
    for (int i = 0; i < 200000; ++i) env = app(env, mkEnvDep(vid(i % 2 ? "x" : "y", VMono{i, {}}), i));
    EXPECT_EQ(found(searchNthScheme(env, u, "x", 100000)), "found 1 V199999");
    // One binding short: the last one is found with a count above 1.
    EXPECT_EQ(found(searchNthScheme(env, u, "x", 100001)), "found 2 V199999");
}
