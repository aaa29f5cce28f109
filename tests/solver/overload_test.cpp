// Or-types, instantiation and generalisation points on hand-built environments.
#include "solver_fixture.h"

namespace qx::test {
namespace {

// x : VODEC over the or-type of or-variable 50 with alternatives alts.
EnvP bindOverloaded(const std::string& id, ItyList alts, int32_t label) {
    // Or-variable 50 is bound by the scheme, so each use of the identifier gets a fresh or-type in
    // its place. Left out of the bound, it would be shared, and one use settling on Bool would bar
    // another from Int.
    Bound b;
    b.orVars = {50};
    return dep(bindVid(id, VOdec{mkBound(std::move(b)), 50, orType(std::move(alts), 50, label)}), label);
}

TEST(OrTypes, AConstructorPicksItsAlternative) {
    SolverRun run;
    // Variables 10 and 11 stand for the two uses of o. The equation after each use names one
    // constructor, and the alternative with that name is the one chosen: Bool for 10, Int for 11.
    auto r = run.solve(seq({bindOverloaded("o", {con("Int", {}, 1), con("Bool", {}, 2)}, 3), dep(accVid("o", 10), 4),
                            dep(eq(tv(10), con("Bool", {}, 5)), 6), dep(accVid("o", 11), 7),
                            dep(eq(tv(11), con("Int", {}, 8)), 9)}));
    UniEnv u = solved(r);
    EXPECT_EQ(headOf(u, 10), "Bool");
    EXPECT_EQ(headOf(u, 11), "Int");
    // Each occurrence got its own or-variable.
    ASSERT_EQ(u.run->labOr.count(4), 1u);
    ASSERT_EQ(u.run->labOr.count(7), 1u);
    // labOr is keyed by the label around a use, 4 and 7 here. The counts are asserted first
    // because at would throw on an absent key.
    EXPECT_NE(u.run->labOr.at(4).second, u.run->labOr.at(7).second);
}

TEST(OrTypes, AConstructorThatNoAlternativeOffers) {
    SolverRun run;
    auto r = run.solve(seq({bindOverloaded("o", {con("Int", {}, 1), con("Bool", {}, 2)}, 3), dep(accVid("o", 10), 4),
                            dep(eq(tv(10), con("Real", {}, 5)), 6)}));
    const auto& k = kindOf<ek::OVERLOAD>(r);
    EXPECT_EQ(k.typeConstructor, (NamedEndpoint{"Real", 5}));
    ASSERT_EQ(k.candidates.size(), 2u);  // the last examined first
    EXPECT_EQ(k.candidates[0], (NamedEndpoint{"Bool", 2}));
    EXPECT_EQ(k.candidates[1], (NamedEndpoint{"Int", 1}));
    // These are the labels around the binding, the use and the equation. Labels 1, 2 and 5 sit on
    // the constructors themselves and show up in the error kind instead.
    EXPECT_EQ(unsolvable(r).labels, labels({3, 4, 6}));
}

TEST(OrTypes, ADecidedOrTypeIsUnifiedWithItsChoice) {
    SolverRun run;
    auto r = run.solve(seq({bindOverloaded("o", {con("Int", {}, 1), con("Bool", {}, 2)}, 3), dep(accVid("o", 10), 4),
                            dep(eq(tv(10), con("Int")), 5), dep(eq(tv(10), con("Real")), 6)}));
    // The equation labelled 5 has already settled the or-type on Int, so Real meets a plain
    // constructor. Hence a constructor clash, where a still open or-type would have given
    // OVERLOAD.
    kindOf<ek::TYCONSCLASH>(r);
}

TEST(OrTypes, TwoOrTypesWithSeveralCommonNamesWaitForOneToBeDecided) {
    SolverRun run;
    // The two hold the same names in opposite order, so that a position in one is not the position
    // of the same name in the other.
    ItyP a = orType({con("Int"), con("Bool")}, 60), b = orType({con("Bool"), con("Int")}, 61);
    UniEnv u = solved(run.solve(seq({eq(tv(1), a), eq(tv(2), b), eq(tv(1), tv(2))})));
    EXPECT_EQ(u.ove->size(), 2u);
    // Int and Bool both remain possible on either side, so nothing is decided. The alternatives
    // are positions in the or-type, listed here from the last to the first.
    EXPECT_EQ(u.run->uni.orvarMap.at(60).alternatives, (std::vector<int32_t>{1, 0}));
    // Deciding one decides the other through the pending constraint.
    UniEnv u2 = solved(run.solve(seq({eq(tv(1), a), eq(tv(2), b), eq(tv(1), tv(2)), eq(tv(1), con("Int"))})));
    // Int is at position 0 of or-type 60 and at position 1 of or-type 61, so the same choice reads
    // {0} in one and {1} in the other. Variable 2 was equated with the second or-type alone, yet
    // it ends as Int.
    EXPECT_EQ(u2.run->uni.orvarMap.at(60).alternatives, (std::vector<int32_t>{0}));
    EXPECT_EQ(u2.run->uni.orvarMap.at(61).alternatives, (std::vector<int32_t>{1}));
    EXPECT_EQ(headOf(u2, 2), "Int");
}

TEST(OrTypes, AnExplicitTypeVariableAgainstAnOrTypeIsATypeError) {
    SolverRun run;
    ItyP o = orType({con("Int", {}, 1), con("Bool", {}, 2)}, 60);
    // The explicit variable is tried on either side of the equation. The error must name it with
    // its own label 7 both times, not the or-type it was compared with.
    EXPECT_EQ(kindOf<ek::OVERLOAD>(run.solve(eq(etv("'a", 7), o))).typeConstructor, (NamedEndpoint{"'a", 7}));
    EXPECT_EQ(kindOf<ek::OVERLOAD>(run.solve(eq(o, etv("'a", 7)))).typeConstructor, (NamedEndpoint{"'a", 7}));
    // Explicit variables and nested or-types among the alternatives.
    solved(run.solve(eq(etv("'a", 7), orType({con("Int"), etv("'a", 3)}, 61))));
    // Int is found inside or-type 62, which is itself an alternative of 61, so the search has to
    // go down into nested or-types.
    solved(run.solve(eq(con("Int"), orType({orType({con("Int")}, 62), con("Bool")}, 61))));
}

TEST(OrTypes, RepeatedConstructorNamesAmongAlternativesAreNotAnInternalFailure) {
    SolverRun run;
    ItyP a = orType({con("Int"), con("Int")}, 60), b = orType({con("Int"), con("Bool")}, 61);
    UniEnv u = solved(run.solve(eq(a, b)));
    // Int is the one common name, but it stands at positions 0 and 1 of or-type 60. The first
    // position is kept and the duplicate dropped.
    EXPECT_EQ(u.run->uni.orvarMap.at(60).alternatives, (std::vector<int32_t>{0}));
}

// A scheme's deferred overloading constraint is renamed with the scheme:
// each instance's own or-types are decided by it.
TEST(Instantiation, RenamesTheOverloadingConstraintsOfTheInstance) {
    SolverRun run;
    // Int is the one name in both sequences, so a constraint that equates them leaves no other
    // choice for either component of x.
    OrSeq a{mkItySeqSeq({con("Int"), con("Bool")}, 0), 50, 0}, b{mkItySeqSeq({con("Int"), con("Loc")}, 0), 51, 0};
    Bound bound;
    bound.orVars = {50, 51};
    auto deferred = std::make_shared<const Deferred>(Deferred{{}, {OverloadingConstraint{LabelSet(), a, b}}});
    EnvP x = dep(bindVid("x", VPoly{mkBound(std::move(bound)), con("*", {mkItyOr(a), mkItyOr(b)}), deferred}), 1);
    auto r = run.solve(seq({x, dep(accVid("x", 10), 2), eq(tv(10), con("*", {tv(11), tv(12)})),
                            dep(eq(tv(11), con("Bool")), 3)}));
    // The constraint settles the first component of the instance on Int, which Bool then
    // contradicts. If the constraint still spoke of 50 and 51, the instance's own or-type
    // {Int,Bool} would be open and would accept Bool.
    kindOf<ek::TYCONSCLASH>(r);
    solved(run.solve(seq({x, dep(accVid("x", 10), 2), eq(tv(10), con("*", {tv(11), tv(12)})), eq(tv(12), con("Int"))})));
}

TEST(Instantiation, PolymorphicAndMonomorphicBindings) {
    SolverRun run;
    // id : 'a -> 'a, generalised over 'a (variable 5).
    EnvP id = dep(bindPoly("id", arrow(tv(5), tv(5)), {5}), 1);
    solved(run.solve(seq({id, dep(accVid("id", 10), 2), eq(tv(10), arrow(con("Int"), tv(20))), dep(accVid("id", 11), 3),
                          eq(tv(11), arrow(con("Bool"), tv(21)))})));
    // The same type without a bound: one variable for both uses.
    EnvP mono = dep(bindPoly("id", arrow(tv(5), tv(5)), {}), 1);
    // The first use turns variable 5 into Int, and the second then compares that Int with Bool.
    kindOf<ek::TYCONSCLASH>(run.solve(seq({mono, dep(accVid("id", 10), 2), eq(tv(10), arrow(con("Int"), tv(20))),
                                          dep(accVid("id", 11), 3), eq(tv(11), arrow(con("Bool"), tv(21)))})));
}

TEST(Generalisation, ABindingMadeInsideAPointBecomesPolymorphic) {
    SolverRun run;
    // f = \x. x inside a generalisation point, then used at Int and Bool.
    EnvP f = pol(seq({dep(bindMono("f", 1), 1), dep(eq(tv(1), arrow(tv(2), tv(2))), 2)}), PolKind::CON);
    // The head comes first in the sequence because the uses of f after it look f up in what was
    // bound before them.
    auto uses = [](EnvP head) {
        return seq({std::move(head), dep(accVid("f", 10), 3), eq(tv(10), arrow(con("Int"), tv(20))), dep(accVid("f", 11), 4),
                    eq(tv(11), arrow(con("Bool"), tv(21)))});
    };
    UniEnv u = solved(run.solve(uses(f)));
    EXPECT_EQ(headOf(u, 20), "Int");
    EXPECT_EQ(headOf(u, 21), "Bool");
    // Without the point, f stays monomorphic.
    kindOf<ek::TYCONSCLASH>(run.solve(uses(seq({dep(bindMono("f", 1), 1), dep(eq(tv(1), arrow(tv(2), tv(2))), 2)}))));
    // A variable of a monomorphic binding still in scope is not generalised.
    EnvP g = seq({dep(bindMono("y", 30), 5),
                  pol(seq({dep(bindMono("f", 1), 1), dep(eq(tv(1), arrow(tv(2), tv(30))), 2)}), PolKind::NES)});
    // The uses differ in their results, since the result of f is variable 30, which y holds.
    // Variable 2, the argument, is not held by y, so uses that differed there would not test the
    // rule: Int and Bool must meet in 30.
    kindOf<ek::TYCONSCLASH>(run.solve(seq({g, dep(accVid("f", 10), 3), eq(tv(10), arrow(tv(40), con("Int"))),
                                          dep(accVid("f", 11), 4), eq(tv(11), arrow(tv(41), con("Bool")))})));
}

TEST(Generalisation, MarkersAndKinds) {
    SolverRun run;
    EnvP body = seq({dep(bindMono("f", 1), 1), dep(bindMono("g", 2), 2)});
    auto markers = [](const UniEnv& u) {
        int n = 0;
        // Counts the marker nodes with a work list. It goes down through EnvApp, EnvDep and
        // EnvDeps and treats other nodes as leaves. The raw pointers are borrowed from u, which
        // keeps the nodes alive during the walk.
        std::vector<const Env*> todo{u.tyc.chain.get()};
        while (!todo.empty()) {
            const Env* e = todo.back();
            todo.pop_back();
            if (std::holds_alternative<EnvMrk>(e->v)) ++n;
            if (auto* a = std::get_if<EnvApp>(&e->v)) {
                todo.push_back(a->first.get());
                todo.push_back(a->second.get());
            }
            if (auto* d = std::get_if<EnvDep>(&e->v)) todo.push_back(d->env.get());
            if (auto* d = std::get_if<EnvDeps>(&e->v)) todo.push_back(d->env.get());
        }
        return n;
    };
    UniEnv nes = solved(run.solve(pol(body, PolKind::NES)));
    EXPECT_EQ(markers(nes), 0);
    EXPECT_FALSE(nes.marker);
    UniEnv con = solved(run.solve(pol(body, PolKind::CON)));
    // The same body with its two bindings leaves two markers under CON and none under NES.
    EXPECT_EQ(markers(con), 2);
    ASSERT_TRUE(con.marker);
    // The generalised binders carry the labels of the point's bindings.
    VidSearch f = lookupVid(con.tyc, "f");
    // Asserted before the scheme is dereferenced below. f was bound as monomorphic on variable 1,
    // and the point has turned its scheme into a VPoly.
    ASSERT_EQ(f.kind, TycSearch::Kind::FOUND);
    EXPECT_TRUE(std::holds_alternative<VPoly>(*f.scheme));
}

TEST(Generalisation, TopLevelPointsRejectUndecidedOverloading) {
    SolverRun run;
    EnvP o = bindOverloaded("o", {con("Int"), con("Bool")}, 3);
    // The or-type of an undecided use stays in the binding's type.
    EnvP use = pol(seq({dep(bindMono("x", 1), 4), dep(accVid("o", 10), 5), dep(eq(tv(1), tv(10)), 6)}), PolKind::TOP);
    auto r = run.solve(seq({o, use}));
    kindOf<ek::TOPOVERLOAD>(r);
    // Label 3 is that of the overloaded binding, outside the point: the error has to reach back to
    // where the or-type came from. The same declarations under CON are accepted below.
    EXPECT_TRUE(unsolvable(r).labels.contains(3));
    solved(run.solve(seq({o, pol(seq({dep(bindMono("x", 1), 4), dep(accVid("o", 10), 5), dep(eq(tv(1), tv(10)), 6)}),
                                 PolKind::CON)})));
    // Two undecided or-types left equal at a top-level point.
    EnvP pending = pol(seq({dep(eq(orType({con("Int"), con("Bool")}, 60), orType({con("Bool"), con("Int")}, 61)), 7)}),
                       PolKind::TOP);
    // No binding is involved here, so the pending equation must be rejected on its own label.
    EXPECT_EQ(unsolvable(run.solve(pending)).labels, labels({7}));
    kindOf<ek::TOPOVERLOAD>(run.solve(pending));
}

TEST(Generalisation, OverloadCheckLooksThroughLabels) {
    SolverRun run;
    auto tycon = [](const std::string& name, ItyP body) {
        // A type function without parameters whose binder has label 1. A body that is a bare
        // variable passes the check, while a body that is the constructor T itself is refused.
        return dep(mkEnv(EnvBin{BindTyc{name, TypeFunction{std::move(body), mkItySeqSeq({}, 0), emptyBound()}},
                                Origin::USERCODE}),
                   1);
    };
    solved(run.solve(seq({tycon("T", tv(5)), dep(mkEnv(EnvOvl{"T"}), 2)})));
    auto r = run.solve(seq({tycon("T", con("T", {}, 1)), dep(mkEnv(EnvOvl{"T"}), 2)}));
    kindOf<ek::SYNTAXERROR>(r);
    // Label 1 is on both the binder and the constructor in the body, and 2 is on the EnvOvl. The
    // check has to see past label 1 to find the constructor.
    EXPECT_EQ(unsolvable(r).labels, labels({1, 2}));
}

}  // namespace
}  // namespace qx::test
