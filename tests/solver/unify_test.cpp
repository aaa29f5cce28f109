// Unification, binding and the errors they raise, on hand-built environments.
#include "../common/test_sizes.h"
#include "base/bigstack.h"
#include "constraints/print_env.h"
#include "solver_fixture.h"

namespace qx::test {
namespace {

// The third equation reaches List only through variable 1, so the test covers a chain of bindings:
// 3 to 1, 1 to List of 2, and 2 to Int.
TEST(Unify, EqualTypesSolveAndBindVariables) {
    SolverRun run;
    auto r = run.solve(seq({eq(tv(1), con("List", {tv(2)})), eq(tv(2), con("Int")), eq(tv(3), tv(1))}));
    UniEnv u = solved(r);
    EXPECT_EQ(headOf(u, 3), "List");
    // The wrappers have to be stripped before std::get, which throws if the node holds another
    // alternative.
    ItyP t = stripIty(substIty(tv(3), u));
    ItySeqP args = stripItyseq(std::get<ItyConApp>(t->v).seq);
    ASSERT_EQ(std::get<ItySeqSeq>(args->v).items.size(), 1u);
    EXPECT_EQ(headOf(u, 2), "Int");
}

// Labels 3 and 5 sit on the constructor names and come back as endpoints. Label 4 wraps the left
// type while 7 and 9 wrap the equation; these three form the label set.
TEST(Unify, ConstructorClashNamesTheRightTypeFirstWithTheLabelsMet) {
    SolverRun run;
    auto r = run.solve(dep(dep(eq(dep(con("Int", {}, 3), 4), con("Bool", {}, 5)), 7), 9));
    const auto& k = kindOf<ek::TYCONSCLASH>(r);
    EXPECT_EQ(k.first, (NamedEndpoint{"Bool", 5}));
    EXPECT_EQ(k.second, (NamedEndpoint{"Int", 3}));
    EXPECT_EQ(unsolvable(r).labels, labels({4, 7, 9}));
    EXPECT_EQ(unsolvable(r).id, 0);
}

TEST(Unify, AgreeingConstructorNames) {
    // Unit agrees with *, and Type with Prop, whichever side each stands on. A fresh run per pair
    // keeps the cases apart.
    for (auto [a, b] : std::vector<std::pair<const char*, const char*>>{
             {"Unit", "*"}, {"*", "Unit"}, {"Type", "Prop"}, {"Prop", "Type"}, {"Int", "Int"}}) {
        SolverRun run;
        solved(run.solve(eq(con(a), con(b))));
    }
    SolverRun run;
    // Type agrees with Prop but still clashes with an unrelated name.
    kindOf<ek::TYCONSCLASH>(run.solve(eq(con("Type"), con("Int"))));
}

// The two sides also differ in their number of arguments, two against one, so this fixes which
// error wins when both could be reported.
TEST(Unify, ArrowAgainstListIsAConstructorClashNotAnArityClash) {
    SolverRun run;
    kindOf<ek::TYCONSCLASH>(run.solve(eq(arrow(tv(1), tv(2)), con("List", {tv(3)}))));
}

TEST(Unify, ArityClashCarriesTheLabelsCollectedNotTheSequenceLabels) {
    SolverRun run;
    // Both sides are named T, so the names agree and the sequences are compared: two items against
    // three. Labels 11 and 12 show up in the endpoints only, and label 2 around the equation is
    // the whole label set.
    ItyP a = mkItyCon(mkItySeqSeq({tv(1), tv(2)}, 11), mkItyConNam("T", true, 0));
    ItyP b = mkItyCon(mkItySeqSeq({tv(3), tv(4), tv(5)}, 12), mkItyConNam("T", true, 0));
    auto r = run.solve(dep(eq(a, b), 2));
    const auto& k = kindOf<ek::ARITYCLASH>(r);
    // Reached from a constructor application: the right type's sequence first.
    EXPECT_EQ(k.first, (ArityEndpoint{3, 12}));
    EXPECT_EQ(k.second, (ArityEndpoint{2, 11}));
    EXPECT_EQ(unsolvable(r).labels, labels({2}));
}

// Variable 2 is first bound to List of variable 1. Equating 1 with 2 then asks for 1 = List of 1.
// The error needs the labels of both equations, 3 and 4, and label 5 found inside the bound type.
TEST(Unify, CircularityThroughAnEarlierBinding) {
    SolverRun run;
    auto r = run.solve(seq({dep(eq(tv(2), dep(con("List", {tv(1)}), 5)), 3), dep(eq(tv(1), tv(2)), 4)}));
    kindOf<ek::CIRCULARITY>(r);
    EXPECT_EQ(unsolvable(r).labels, labels({3, 4, 5}));
}

// The kind holds the label of the equality requirement, 5, and then that of the arrow, 8. Label 6
// around the equation goes to the label set alone.
TEST(Unify, EqualityVariableAgainstAFunctionType) {
    SolverRun run;
    auto r = run.solve(dep(eq(arrow(tv(2), tv(3), 8), tvEq(1, 5)), 6));
    EXPECT_EQ(kindOf<ek::EQTYPE>(r), (ek::EQTYPE{5, 8}));
    EXPECT_EQ(unsolvable(r).labels, labels({6}));
}

// An explicit variable with one quote cannot meet an equality requirement, while one with two
// quotes can.
TEST(Unify, EqualityVariableAgainstExplicitVariables) {
    SolverRun run;
    EXPECT_EQ(kindOf<ek::EQTYPE>(run.solve(eq(etv("'a", 4), tvEq(1, 5)))), (ek::EQTYPE{5, 4}));
    solved(run.solve(eq(etv("''a", 4), tvEq(1, 5))));
}

// The arrow contains the variable it is equated with and also breaks its equality requirement.
// Circularity is the error expected of the two.
TEST(Unify, CircularBindingOfAnEqualityVariableIsCircularity) {
    SolverRun run;
    kindOf<ek::CIRCULARITY>(run.solve(eq(arrow(tvEq(1, 5), tv(2), 8), tvEq(1, 5))));
}

// The equality requirement of one occurrence holds for the variable itself.
TEST(Unify, EqualityRequirementSurvivesAnUnmappedVariable) {
    {
        SolverRun run;  // the right variable is bound to the left one, which stays unmapped
        // The requirement is written on variable 2 with label 9, yet the arrow arrives through
        // variable 1. The error must still name 9, and it needs label 3 of the equation that
        // joined the two variables.
        auto r = run.solve(seq({dep(eq(tv(1), tvEq(2, 9)), 3), dep(eq(tv(1), arrow(tv(4), tv(5), 7)), 6)}));
        EXPECT_EQ(kindOf<ek::EQTYPE>(r), (ek::EQTYPE{9, 7}));
        EXPECT_EQ(unsolvable(r).labels, labels({3, 6}));
    }
    {
        SolverRun run;  // variables inside a bound type become equality variables
        // List itself is accepted, so the requirement passes on to its argument, variable 1. Real
        // then fails it in the second equation, giving 9 for the requirement and 8 for Real.
        auto r = run.solve(seq({dep(eq(con("List", {tv(1)}), tvEq(2, 9)), 3), dep(eq(tv(1), con("Real", {}, 8)), 6)}));
        EXPECT_EQ(kindOf<ek::EQTYPE>(r), (ek::EQTYPE{9, 8}));
        EXPECT_EQ(unsolvable(r).labels, labels({3, 6}));
    }
    {
        SolverRun run;  // no requirement: the same shape solves
        solved(run.solve(seq({eq(tv(1), tv(2)), eq(tv(1), arrow(tv(4), tv(5)))})));
    }
}

TEST(Unify, ExplicitTypeVariables) {
    SolverRun run;
    solved(run.solve(eq(etv("'a", 3), etv("'a", 8))));
    auto r = run.solve(dep(eq(etv("'a", 3), etv("'b", 8)), 1));
    // As with constructor clashes, the right side is the first endpoint: 'b with 8, then 'a with
    // 3.
    EXPECT_EQ(kindOf<ek::CTYVARCLASH>(r), (ek::CTYVARCLASH{{"'b", 8}, {"'a", 3}}));
    // The explicit variable is the first endpoint here although it stands on the left. Int is
    // reported with its own label 4, and the wrapper's label 6 goes to the label set.
    auto r2 = run.solve(eq(etv("'a", 3), mkItyCon(mkItySeqSeq({}, 4), mkItyConDep(mkItyConNam("Int", true, 4), 6))));
    EXPECT_EQ(kindOf<ek::ETYVARCLASH>(r2), (ek::ETYVARCLASH{{"'a", 3}, {"Int", 4}}));
    EXPECT_EQ(unsolvable(r2).labels, labels({6}));
    // A variable between them is bound to the explicit variable.
    auto r3 = run.solve(seq({eq(tv(1), etv("'a", 3)), eq(tv(1), con("Int", {}, 5))}));
    kindOf<ek::ETYVARCLASH>(r3);
}

// Each sort of generation error must come back as its own kind with the message kept.
TEST(Unify, ErrorEntriesOfGeneration) {
    struct Case {
        ErrSort sort;
        ErrorKind kind;
    } cases[] = {{ErrSort::SYNTAX, ek::SYNTAXERROR{"m"}},
                 {ErrSort::REBOUND, ek::UNREBOUNDABLE{"m"}},
                 {ErrSort::PARSE, ek::UNPARSABLE{"m"}}};
    for (const auto& c : cases) {
        SolverRun run;
        // The binding before the error has label 2, which must stay out of the result; only 3 and
        // 4 enclose the error.
        auto r = run.solve(seq({dep(bindMono("x", 1), 2), dep(dep(err("m", c.sort), 3), 4)}));
        EXPECT_EQ(unsolvable(r).kind, c.kind);
        EXPECT_EQ(unsolvable(r).labels, labels({3, 4}));
    }
}

TEST(Unify, AnErrorInsideAFileCarriesTheFileLabel) {
    SolverRun run;
    auto r = run.solve(mkEnv(EnvFil{dep(eq(con("Int"), con("Bool")), 3), 7}));
    EXPECT_EQ(unsolvable(r).labels, labels({3, 7}));
}

// A marker in the input ends the run with an exception instead of an error result that a caller
// could read.
TEST(Unify, MarkerInTheInputIsAnInternalFailure) {
    SolverRun run;
    EXPECT_THROW(run.solve(mkEnv(EnvMrk{1})), Impossible);
}

// The second run uses the same SolverRun, so a substitution left from the first would show up in
// its maps.
TEST(Unify, EveryRunStartsWithFreshMaps) {
    SolverRun run;
    solved(run.solve(eq(tv(1), con("Int"))));
    UniEnv u = solved(run.solve(envNul()));
    EXPECT_TRUE(u.run->uni.tyvarSubst.empty());
    EXPECT_TRUE(std::holds_alternative<EnvNul>(u.tyc.chain->v));
}

TEST(Unify, EnvironmentVariables) {
    SolverRun run;
    // A declaration's bindings reach later code only through its variable.
    EnvP decl = seq({mkEnv(EnvCst{CsEnv{5, dep(bindMono("x", 1), 2)}}), dep(mkEnv(EnvVar{5}), 3)});
    // Variable 4 gets the type of x, which is variable 1, so Int meets Bool. The labels trace the
    // path taken: 2 on the binding, 3 on the environment variable and 6 on the accessor.
    auto r = run.solve(seq({decl, dep(accVid("x", 4), 6), eq(tv(4), con("Int")), eq(tv(1), con("Bool"))}));
    EXPECT_EQ(unsolvable(r).labels, labels({2, 3, 6}));
    // An unresolved variable hides what lies behind it.
    solved(run.solve(seq({dep(mkEnv(EnvVar{9}), 1), dep(accVid("nothing", 4), 2)})));
    // CSENV(0, e) solves e without binding anything and leaves the context as it was.
    UniEnv u = solved(run.solve(mkEnv(EnvCst{CsEnv{0, seq({dep(bindMono("x", 1), 2), eq(tv(1), con("Int"))})}})));
    EXPECT_EQ(headOf(u, 1), "Int");
    EXPECT_TRUE(u.run->uni.envvarSubst.empty());
    EXPECT_TRUE(std::holds_alternative<EnvNul>(u.tyc.chain->v));
}

TEST(Unify, FreeIdentifiersAndAtoms) {
    SolverRun run;
    auto r = run.solve(dep(accVid("y", 1), 5));
    EXPECT_EQ(kindOf<ek::FREEID>(r), (ek::FREEID{"y"}));
    EXPECT_EQ(unsolvable(r).labels, labels({5}));
    // A missing atom has its own error kind, while missing type variables and type constructors
    // share FREEID with values.
    EXPECT_EQ(kindOf<ek::FREEATOMS>(run.solve(dep(mkEnv(EnvAcc{AccAtm{"HDR", 1}}), 5))), (ek::FREEATOMS{"HDR"}));
    EXPECT_EQ(kindOf<ek::FREEID>(run.solve(dep(mkEnv(EnvAcc{AccTyv{"'a", 1}}), 5))), (ek::FREEID{"'a"}));
    EXPECT_EQ(kindOf<ek::FREEID>(run.solve(dep(mkEnv(EnvAcc{AccTyc{"T", 1, 2}}), 5))), (ek::FREEID{"T"}));
    // A binder of another kind does not answer.
    EXPECT_EQ(kindOf<ek::FREEID>(run.solve(seq({dep(mkEnv(EnvBin{BindAtm{"y", VMono{1, {}}}, Origin::USERCODE}), 1),
                                                dep(accVid("y", 2), 3)}))),
              (ek::FREEID{"y"}));
}

TEST(Unify, NewestBindingAndScopeOrder) {
    SolverRun run;
    // x is bound twice: the second binding (Bool) answers.
    auto r = run.solve(seq({dep(bindMono("x", 1), 1), dep(bindMono("x", 2), 2), eq(tv(1), con("Int")),
                            eq(tv(2), con("Bool")), dep(accVid("x", 3), 3), dep(eq(tv(3), con("Int")), 4)}));
    EXPECT_EQ(unsolvable(r).labels, labels({2, 3, 4}));
    // An accessor before its binder does not find it.
    kindOf<ek::FREEID>(run.solve(seq({dep(accVid("x", 3), 3), dep(bindMono("x", 1), 1)})));
}

TEST(Unify, LocalScopes) {
    SolverRun run;
    // The first part of EnvLoc is visible to the second part only. Later code can reach b, whereas
    // a is gone once the local scope ends.
    EnvP loc = mkEnv(EnvLoc{dep(bindMono("a", 1), 1), seq({dep(accVid("a", 2), 2), dep(bindMono("b", 3), 3)})});
    solved(run.solve(seq({loc, dep(accVid("b", 4), 4)})));
    kindOf<ek::FREEID>(run.solve(seq({loc, dep(accVid("a", 4), 4)})));
}

TEST(Unify, BindersAreWrappedWithTheLabelsAroundThem) {
    SolverRun run;
    UniEnv u = solved(run.solve(dep(dep(bindMono("x", 1), 3), 5)));
    // The context chain is an application whose second side holds the newest entry, here the
    // wrapped binder.
    auto* a = std::get_if<EnvApp>(&u.tyc.chain->v);
    ASSERT_TRUE(a);
    auto [ls, body] = collapseEnv(a->second);
    EXPECT_EQ(ls, labels({3, 5}));
    // One node holds them all.
    EXPECT_EQ(std::get<EnvDeps>(a->second->v).labels, labels({3, 5}));
    EXPECT_TRUE(std::holds_alternative<EnvBin>(body->v));
    // It prints as the nest it stands for.
    EXPECT_EQ(toStringEnv(*a->second), toStringEnv(*applyDepsEnv(body, labels({3, 5}))));
}

// Long chains and deep nests: no recursion on their length.
TEST(Unify, LongEnvironmentsAndDeepTypes) {
    SolverRun run;
    // Each round adds three parts: x_i bound to variable i, a lookup of it into variable n + i,
    // and an equation making that Int. Every variable from 1 to n therefore ends as Int.
    const int n = sized(200000, 20000);
    std::vector<EnvP> parts;
    parts.reserve(3 * n);
    for (int i = 1; i <= n; ++i) {
        parts.push_back(dep(bindMono("x" + std::to_string(i), i), i));
        parts.push_back(dep(accVid("x" + std::to_string(i), n + i), i));
        parts.push_back(dep(eq(tv(n + i), con("Int")), i));
    }
    // Both ends of the list are Int by now, so this last equation must solve.
    parts.push_back(dep(eq(tv(1), tv(n)), 1));
    UniEnv u = solved(run.solve(seq(parts)));
    EXPECT_EQ(headOf(u, n), "Int");
    EnvP deepEnv = eq(tv(1), con("Int"));
    // The labels cycle through 1 to 50, so the nest gets deep while its set of distinct labels
    // stays small.
    for (int i = 0, wrappers = sized(100000, 10000); i < wrappers; ++i) deepEnv = dep(deepEnv, i % 50 + 1);
    solved(run.solve(deepEnv));
    // Deep types recurse on their depth, on the work thread's large stack.
    runWithLargeStack([&] {
        // Each pass puts the type so far inside one more List, giving 20000 levels around Int.
        ItyP deep = con("Int");
        for (int i = 0; i < 20000; ++i) deep = con("List", {deep});
        UniEnv u2 = solved(run.solve(seq({eq(tv(1), deep), eq(tv(2), deep), eq(tv(1), tv(2))})));
        EXPECT_EQ(headOf(u2, 2), "List");
        return 0;
    });
}

}  // namespace
}  // namespace qx::test
