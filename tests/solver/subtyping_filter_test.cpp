// Subtyping constraints (left <= right) and the environment filter.
#include "../common/test_sizes.h"
#include "solver/solver_impl.h"
#include "solver_fixture.h"

namespace qx::test {
namespace {

EnvP subNam(const std::string& a, const std::string& b) {
    return mkEnv(EnvSub{SubNam{mkItyConNam(a, true, 1), mkItyConNam(b, true, 2)}});
}

TEST(Subtyping, ConstructorTable) {
    struct Case {
        const char *lo, *hi;
        bool ok;
    } cases[] = {{"Nat", "Int", true},  {"Int", "Nat", false}, {"List", "Bag", true}, {"Bag", "List", false},
                 {"Unit", "*", true},   {"*", "Unit", true},   {"Loc", "Loc", true},  {"Int", "Bool", false}};
    for (const auto& c : cases) {
        SolverRun run;
        auto r = run.solve(subNam(c.lo, c.hi), true);
        EXPECT_EQ(std::holds_alternative<Solved>(r), c.ok) << c.lo << " <= " << c.hi;
    }
    SolverRun run;
    EXPECT_EQ(kindOf<ek::TYCONSCLASH>(run.solve(subNam("Int", "Nat"), true)).first, (NamedEndpoint{"Int", 1}));
    // Switched off: the equality of the two.
    kindOf<ek::TYCONSCLASH>(run.solve(subNam("Nat", "Int"), false));
}

TEST(Subtyping, TypesAndArrows) {
    SolverRun run;
    solved(run.solve(sub(con("Nat"), con("Int")), true));
    kindOf<ek::TYCONSCLASH>(run.solve(sub(con("Int"), con("Nat")), true));
    // Int -> Nat <= Nat -> Int: argument contravariant, result covariant.
    solved(run.solve(sub(arrow(con("Int"), con("Nat")), arrow(con("Nat"), con("Int"))), true));
    kindOf<ek::TYCONSCLASH>(run.solve(sub(arrow(con("Nat"), con("Int")), arrow(con("Int"), con("Nat"))), true));
    kindOf<ek::ARITYCLASH>(run.solve(sub(con("*", {tv(1), tv(2)}), con("*", {tv(3), tv(4), tv(5)})), true));
    EXPECT_THROW(run.solve(mkEnv(EnvSub{SubImp{mkItySeqSeq({tv(1), tv(2)}, 0), mkItySeqSeq({tv(3), tv(4), tv(5)}, 0)}}), true),
                 Impossible);
}

TEST(Subtyping, BoundsOfVariables) {
    SolverRun run;
    // Nat below 5: recorded, not bound (Nat has a supertype).
    UniEnv u = solved(run.solve(sub(con("Nat"), tv(5)), true));
    EXPECT_EQ(headOf(u, 5), "var");
    // Then 5 below Int: Nat <= Int follows and holds; below Loc it does not.
    solved(run.solve(seq({sub(con("Nat"), tv(5)), sub(tv(5), con("Int"))}), true));
    kindOf<ek::TYCONSCLASH>(run.solve(seq({sub(con("Nat"), tv(5)), sub(tv(5), con("Loc"))}), true));
    // Int below 5: 5 is an Int (nothing is above Int).
    UniEnv u2 = solved(run.solve(sub(con("Int"), tv(5)), true));
    EXPECT_EQ(headOf(u2, 5), "Int");
    // Two variables bounding each other become equal.
    UniEnv u3 = solved(run.solve(seq({sub(tv(3), tv(4)), sub(tv(4), tv(3)), eq(tv(3), con("Bool"))}), true));
    EXPECT_EQ(headOf(u3, 4), "Bool");
    // Variable 0 never gets a bound.
    UniEnv u4 = solved(run.solve(sub(con("Nat"), tv(0)), true));
    EXPECT_TRUE(u4.run->tyvarLower.empty());
    // A bound is woken when its variable is bound.
    kindOf<ek::TYCONSCLASH>(run.solve(seq({sub(con("Int"), tv(7)), eq(tv(7), con("Nat"))}), true));
    // Nat below an or-type is accepted without a check (the or-type may
    // become a supertype of Nat).
    solved(run.solve(sub(con("Nat"), orType({con("Int"), con("Bool")}, 60)), true));
    // An explicit type variable against a constructed type is the clash of
    // their equality, not an internal failure.
    kindOf<ek::ETYVARCLASH>(run.solve(sub(etv("'a", 3), con("Int")), true));
    kindOf<ek::CTYVARCLASH>(run.solve(sub(etv("'a", 3), etv("'b", 4)), true));
}

// An arrow always has two arguments: an unbound argument sequence of an
// arrow is made of two fresh variables at once (no bound is recorded on it,
// which a later binding would wake as a plain covariant sequence), with the
// labels of the wrappers it met.
TEST(Subtyping, ArrowSequencesAreBuiltUp) {
    auto imp = [](ItySeqP lo, ItySeqP hi) { return mkEnv(EnvSub{SubImp{std::move(lo), std::move(hi)}}); };
    ItySeqP wrapped = mkItySeqDep(mkItySeqSeq({con("Int"), con("Int")}, 0), 7);
    SolverRun run;
    UniEnv u = solved(run.solve(imp(wrapped, mkItySeqVar(50)), true));
    EXPECT_TRUE(u.run->seqvarLower.empty());
    auto b = resolveSeqvar(*u.run, 50);
    ASSERT_TRUE(b);
    ASSERT_TRUE(std::holds_alternative<ItySeqSeq>(b->target->v));
    EXPECT_EQ(std::get<ItySeqSeq>(b->target->v).items.size(), 2u);
    EXPECT_TRUE(b->labels.contains(7));
    // The result is covariant: Int -> Int below (50) -> ... below Bool -> Bool
    // fails with the wrapper's label.
    auto r = run.solve(seq({imp(wrapped, mkItySeqVar(50)), imp(mkItySeqVar(50), mkItySeqSeq({con("Bool"), con("Bool")}, 0))}),
                       true);
    kindOf<ek::TYCONSCLASH>(r);
    EXPECT_TRUE(unsolvable(r).labels.contains(7));
    // The argument stays contravariant through a sequence variable:
    // (a1 -> Int) <= (51) <= (a2 -> Int) needs a2 <= a1.
    auto arg = [&](const char* a1, const char* a2) {
        return run.solve(seq({imp(mkItySeqSeq({con(a1), con("Int")}, 0), mkItySeqVar(51)),
                              imp(mkItySeqVar(51), mkItySeqSeq({con(a2), con("Int")}, 0))}),
                         true);
    };
    solved(arg("Int", "Nat"));
    kindOf<ek::TYCONSCLASH>(arg("Nat", "Int"));
    // Two unbound sequences: both built up, and related part by part.
    UniEnv u2 = solved(run.solve(imp(mkItySeqVar(52), mkItySeqVar(53)), true));
    EXPECT_TRUE(resolveSeqvar(*u2.run, 52) && resolveSeqvar(*u2.run, 53));
}

// A bound that a variable already has, or that has become the variable
// itself, entails nothing new: recording it again would hand transitivity the
// same constraints for ever. Here 39 is bound to 30 while 30 <= 39 is
// recorded, so 30 has itself as an upper bound.
TEST(Subtyping, RepeatedBoundsAreRecordedOnce) {
    SolverRun run;
    UniEnv u = solved(run.solve(seq({sub(tv(30), tv(39)), eq(tv(30), tv(39)), sub(tv(41), tv(30)), sub(tv(41), tv(39))}), true));
    ASSERT_EQ(u.run->tyvarLower.count(30), 1u);
    EXPECT_EQ(u.run->tyvarLower.at(30).size(), 1u);
    UniEnv u2 = solved(run.solve(seq({sub(con("Nat"), tv(5)), sub(dep(con("Nat"), 4), tv(5))}), true));
    EXPECT_EQ(u2.run->tyvarLower.at(5).size(), 1u);
}

// Whether a variable bound is recorded already is read off an index of the
// variables the list's bounds stand for; the index has to follow a bound to
// the variable it is bound to after the index was made, and tell equality
// variables from the others.
TEST(Subtyping, RepeatedVariableBoundsAreFoundThroughLaterBindings) {
    SolverRun run;
    // 41 <= 30 is in the index of 30 before 41 is bound to 50 (or 50 to 41):
    // 50 <= 30 is then the bound 30 has.
    UniEnv u = solved(run.solve(
        seq({sub(tv(41), tv(30)), sub(tv(42), tv(30)), eq(tv(41), tv(50)), sub(tv(50), tv(30)), sub(tv(41), tv(30))}),
        true));
    EXPECT_EQ(u.run->tyvarLower.at(30).size(), 2u);
    // An equality variable is another bound than the same variable without.
    UniEnv u2 = solved(run.solve(seq({sub(tvEq(41, 3), tv(30)), sub(tv(41), tv(30)), sub(tv(41), tv(30))}), true));
    EXPECT_EQ(u2.run->tyvarLower.at(30).size(), 2u);
    // The same for sequence variables.
    auto seqSub = [](int32_t a, int32_t b) { return mkEnv(EnvSub{SubSeq{mkItySeqVar(a), mkItySeqVar(b)}}); };
    auto seqEq = [](int32_t a, int32_t b) { return mkEnv(EnvCst{CsSeq{mkItySeqVar(a), mkItySeqVar(b)}}); };
    UniEnv u3 = solved(run.solve(seq({seqSub(41, 30), seqSub(42, 30), seqEq(41, 50), seqSub(50, 30)}), true));
    EXPECT_EQ(u3.run->seqvarLower.at(30).size(), 2u);
}

// Subtyping relates types of one shape; a variable related to a type that
// holds it, or holds a variable that bounds relate to it, has no finite
// type: a circularity, with the labels of the bounds that relate them.
TEST(Subtyping, ShapesThatHoldThemselvesAreCircular) {
    SolverRun run;
    // Self-application: 1 -> 2 below 1.
    kindOf<ek::CIRCULARITY>(run.solve(dep(sub(arrow(tv(1), tv(2)), tv(1)), 5), true));
    EXPECT_TRUE(unsolvable(run.solve(dep(sub(arrow(tv(1), tv(2)), tv(1)), 5), true)).labels.contains(5));
    // A bound that builds nothing up (List has a supertype) is circular too.
    kindOf<ek::CIRCULARITY>(run.solve(sub(con("List", {tv(1)}), tv(1)), true));
    // Through a bound between variables, in either order.
    EnvP link = dep(sub(tv(1), tv(2)), 5);
    EnvP list = dep(sub(tv(2), con("List", {tv(1)})), 6);
    for (const EnvP& e : {seq({link, list}), seq({list, link})}) {
        auto r = run.solve(e, true);
        kindOf<ek::CIRCULARITY>(r);
        EXPECT_TRUE(unsolvable(r).labels.contains(5) && unsolvable(r).labels.contains(6));
    }
    // Unrelated variables are not: 3 below List 1, 1 below 2.
    solved(run.solve(seq({link, sub(tv(3), con("List", {tv(1)}))}), true));
    // An or-type has the shape of one alternative, not of all of them.
    solved(run.solve(sub(tv(1), orType({tv(1), con("Int")}, 60)), true));
}

// An error's labels are those of every constraint that made it: solving only
// the parts with those labels meets an error again.
void errorReproduces(SolverRun& run, const EnvP& e) {
    const SolveResult first = run.solve(e, true);
    unsolvable(run.solve(filterEnv(LabelSet(), e, unsolvable(first).labels, run.counters), true));
}

// Two variables that bound each other are made equal: the equality needs
// both bounds, whichever order they come in.
TEST(Subtyping, ErrorsKeepTheLabelsOfBoundCycles) {
    SolverRun run;
    EnvP up = dep(sub(tv(1), tv(2)), 5), down = dep(sub(tv(2), tv(1)), 6);
    EnvP isInt = dep(eq(tv(1), con("Int")), 7), isNat = dep(eq(tv(2), con("Nat")), 8);
    for (const EnvP& e : {seq({up, down, isInt, isNat}), seq({down, up, isNat, isInt})}) {
        errorReproduces(run, e);
        EXPECT_EQ(unsolvable(run.solve(e, true)).labels, labels({5, 6, 7, 8}));
    }
    // 1 bound to Int first makes 2 an Int through the first bound alone.
    EXPECT_EQ(unsolvable(run.solve(seq({isInt, up, down, isNat}), true)).labels, labels({5, 7, 8}));
    // The same for sequence variables.
    auto seqSub = [](int32_t a, int32_t b) {
        return mkEnv(EnvSub{SubSeq{mkItySeqVar(a), mkItySeqVar(b)}});
    };
    EnvP sUp = dep(seqSub(20, 21), 5), sDown = dep(seqSub(21, 20), 6);
    EnvP one = dep(eq(mkItyCon(mkItySeqVar(20), mkItyConNam("List", true, 0)), con("List", {con("Int")})), 7);
    EnvP two = dep(eq(mkItyCon(mkItySeqVar(21), mkItyConNam("List", true, 0)), con("List", {con("Nat")})), 8);
    errorReproduces(run, seq({sUp, sDown, one, two}));
    EXPECT_EQ(unsolvable(run.solve(seq({sUp, sDown, one, two}), true)).labels, labels({5, 6, 7, 8}));
}

// A bound that the closing of a binder's type takes into its scheme is there
// because the type leads to its variable: the constraint carries the labels
// of the wrappers and bindings on that way (9 and 4 here), besides its own
// (5), so that an error of an instance names the constraints that made the
// type reach the variable.
TEST(Subtyping, SchemeConstraintsCarryTheWayToTheirVariable) {
    SolverRun run;
    UniEnv u = solved(run.solve(seq({dep(eq(tv(1), tv(3)), 4), dep(sub(tv(3), tv(2)), 5)}), true));
    Solver solver(run.settings, run.counters);
    CloseVisited visited;
    auto [type, constraints] = closeIty(dep(tv(1), 9), u, visited, PolKind::TOP, solver);
    // 3 <= 2 as a bound of each of the two.
    ASSERT_EQ(constraints.size(), 2u);
    for (const Subtyping& s : constraints) {
        const auto& c = std::get<SubIty>(s);
        EXPECT_EQ(unionOf(getDepsIty(c.left), getDepsIty(c.right)), labels({4, 5, 9}));
    }
    // Without bounds there is nothing to carry.
    CloseVisited again;
    EXPECT_TRUE(closeIty(dep(tv(7), 9), u, again, PolKind::TOP, solver).second.empty());
}

// A variable that must admit equality carries the requirement in the scheme
// wherever it occurs, its gathered bounds included: an instance's variable
// knows it only from the statuses of its occurrences, and a bound that lacked
// it could bind the variable unchecked before one that has it. Here 1 must
// admit equality (because of 4), and is below 2 through a bound made by an
// occurrence without the requirement (5).
TEST(Subtyping, SchemeBoundsKeepTheEqualityOfTheirVariable) {
    SolverRun run;
    UniEnv u = solved(run.solve(seq({dep(eq(tvEq(1, 7), tv(3)), 4), dep(sub(tv(1), tv(2)), 5)}), true));
    ASSERT_TRUE(u.run->eqRequired.count(1));
    Solver solver(run.settings, run.counters);
    // Reached through the bound of 2 and as the type itself.
    for (int32_t from : {2, 1}) {
        CloseVisited visited;
        auto [type, constraints] = closeIty(dep(tv(from), 9), u, visited, PolKind::TOP, solver);
        // 1 <= 2 as a bound of each of the two.
        ASSERT_EQ(constraints.size(), 2u) << from;
        for (const Subtyping& s : constraints) {
            const ItyP& lo = std::get<SubIty>(s).left;
            const auto& v = std::get<ItyVar>(stripIty(lo)->v);
            EXPECT_EQ(v.var, 1);
            EXPECT_EQ(v.eq, EqStatus::eq(7)) << from;
            EXPECT_TRUE(getDepsIty(lo).contains(4)) << from;
        }
    }
}

// ---- filtering ----

EnvP bin(int32_t var) { return bindMono("x", var); }

TEST(Filter, LabelledParts) {
    ConstraintCounters c;
    EnvP e = dep(dep(bin(1), 5), 3);
    EXPECT_EQ(filterEnv(labels({}), e, labels({3, 5}), c), e);
    EXPECT_TRUE(std::holds_alternative<EnvNul>(filterEnv(labels({}), e, labels({3}), c)->v));
    EnvP d = filterEnv(labels({5}), e, labels({3}), c);
    auto* b = std::get_if<EnvBin>(&d->v);
    ASSERT_TRUE(b);
    EXPECT_EQ(std::get<VMono>(std::get<BindVid>(b->binder()).scheme).var, 0);
    EXPECT_TRUE(isDumEnv(d));
    EXPECT_EQ(std::get<EnvVar>(filterEnv(labels({4}), dep(mkEnv(EnvVar{7}), 4), labels({}), c)->v).var, 0);
    EXPECT_TRUE(std::holds_alternative<EnvNul>(filterEnv(labels({4}), dep(accVid("x", 1), 4), labels({}), c)->v));
    EXPECT_THROW(filterEnv(labels({4}), dep(envNul(), 4), labels({}), c), Impossible);
    EXPECT_EQ(filterEnv(labels({}), dep(envNul(), 4), labels({4}), c)->v.index(), EnvForm(EnvDep{}).index());
    EXPECT_THROW(filterEnv(labels({}), bin(1), labels({}), c), Impossible);
}

TEST(Filter, FilesSequencesAndSets) {
    ConstraintCounters c;
    c.envvarCounter.reset(40);
    EnvP f = mkEnv(EnvFil{dep(bin(1), 2), 1});
    EXPECT_TRUE(std::holds_alternative<EnvFil>(filterEnv(labels({}), f, labels({1, 2}), c)->v));
    EXPECT_EQ(std::get<EnvVar>(filterEnv(labels({1}), f, labels({1, 2}), c)->v).var, 40);
    EXPECT_EQ(std::get<EnvVar>(filterEnv(labels({1}), f, labels({}), c)->v).var, 41);
    EXPECT_TRUE(std::holds_alternative<EnvNul>(filterEnv(labels({}), f, labels({2}), c)->v));
    EnvP kept = dep(accVid("x", 3), 3);
    EXPECT_EQ(filterEnv(labels({}), seq({dep(bin(1), 2), kept}), labels({3}), c), kept);
    EnvP a = dep(accVid("x", 3), 3), b = dep(bin(1), 4), cc = dep(accVid("y", 5), 5);
    EnvP set = filterEnv(labels({4}), mkEnv(EnvSet{{a, b, cc}}), labels({3, 5}), c);
    const auto& envs = std::get<EnvSet>(set->v).envs;
    ASSERT_EQ(envs.size(), 3u);
    EXPECT_TRUE(isDumEnv(envs[0]));
    EXPECT_EQ(envs[1], a);
    EXPECT_EQ(envs[2], cc);
    // Long sequences cost no recursion.
    std::vector<EnvP> parts;
    for (int i = 0, n = sized(200000, 20000); i < n; ++i) parts.push_back(dep(bin(1), i % 7 + 1));
    EnvP chain = seq(parts);
    EXPECT_EQ(getLabEnv(chain), labels({1, 2, 3, 4, 5, 6, 7}));
    EnvP r = filterEnv(labels({}), chain, labels({1, 2, 3, 4, 5, 6}), c);
    EXPECT_FALSE(isNullEnv(r));
}

TEST(Filter, LabelQueries) {
    EXPECT_TRUE(getLabEnv(envNul()).empty());
    EXPECT_EQ(getLabEnv(mkEnv(EnvCst{CsEnv{7, dep(envNul(), 3)}})), labels({3}));
    EXPECT_EQ(getLabEnv(mkEnv(EnvFil{dep(mkEnv(EnvLab{1, 1}), 2), 1})), labels({1, 2}));
    EXPECT_FALSE(isDumEnv(envNul()));
    EXPECT_TRUE(isDumEnv(mkEnv(EnvSet{{}})));
    EXPECT_FALSE(isDumEnv(seq({mkEnv(EnvVar{0}), envNul()})));
    EXPECT_TRUE(isDumEnv(mkEnv(EnvLoc{accVid("x", 1), mkEnv(EnvVar{0})})));
    EXPECT_FALSE(isDumEnv(mkEnv(EnvFil{mkEnv(EnvVar{0}), 1})));
}

// A removed binder stays bound to nothing: its accessors add no constraint.
TEST(Filter, DummiesSolveWithoutConstraints) {
    SolverRun run;
    EnvP e = seq({dep(bin(1), 2), dep(eq(tv(1), con("Int")), 3), dep(accVid("x", 4), 4), dep(eq(tv(4), con("Bool")), 5)});
    kindOf<ek::TYCONSCLASH>(run.solve(e));
    LabelSet all = getLabEnv(e);
    solved(run.solve(filterEnv(labels({2}), e, all, run.counters)));
}

}  // namespace
}  // namespace qx::test
