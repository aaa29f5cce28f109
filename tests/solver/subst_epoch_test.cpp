// Substitution stops at values stamped in the current epoch of a run. These
// tests bind a variable inside a value after that value was substituted and
// stamped: the stale stamp must not hide the new binding from substitution
// or from the occurs check.
#include "base/bigstack.h"
#include "solver_fixture.h"

namespace qx::test {
namespace {

ItyP tcon(const std::string& name, ItySeqP args) { return mkItyCon(std::move(args), mkItyConNam(name, true, 0)); }

// v1 is bound to a value holding a variable x of each kind, and x is bound
// afterwards so that v1's value holds v3; binding v3 to v1 is then circular.
TEST(SubstEpoch, ABindingInsideAnEarlierBindingIsSeenByTheOccursCheck) {
    struct Case {
        const char* what;
        EnvP first, second;
    };
    const ItyP overSeqvar = tcon("T", mkItySeqVar(7));
    const Case cases[] = {
        {"type variable", eq(tv(1), con("List", {tv(2)})), eq(tv(2), arrow(tv(3), tv(4)))},
        {"sequence variable", eq(tv(1), overSeqvar), eq(overSeqvar, tcon("T", mkItySeqSeq({tv(3)}, 0)))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SolverRun run;
        auto r = run.solve(seq({dep(c.first, 3), dep(c.second, 4), dep(eq(tv(3), tv(1)), 5)}));
        kindOf<ek::CIRCULARITY>(r);
        EXPECT_EQ(unsolvable(r).labels, labels({3, 4, 5}));
    }
}

// An or-type is bound while undecided and decided afterwards, with nothing
// else bound: what v1 and a later copy of it stand for is the choice.
TEST(SubstEpoch, AnOrTypeDecidedAfterItWasBoundIsResolved) {
    SolverRun run;
    ItyP o = orType({con("Int"), con("Bool")}, 60);
    UniEnv u = solved(run.solve(seq({eq(tv(1), o), eq(tv(1), con("Bool")), eq(tv(3), tv(1))})));
    EXPECT_EQ(headOf(u, 1), "Bool");
    EXPECT_EQ(headOf(u, 3), "Bool");
}

// Values are shared between runs: what one run stamped means nothing in the
// next, where the variable inside is bound from the start.
TEST(SubstEpoch, AStampOfAnotherRunDoesNotCount) {
    const ItyP shared = con("List", {tv(2)});
    {
        SolverRun run;
        solved(run.solve(eq(tv(1), shared)));
    }
    SolverRun run;
    kindOf<ek::CIRCULARITY>(run.solve(seq({eq(tv(2), arrow(tv(3), tv(4))), eq(tv(1), shared), eq(tv(3), tv(1))})));
}

// A nest bound from the inside out, as a nest of functions is: each level's
// binding holds the one below it. Binding the innermost argument afterwards
// must reach every level.
TEST(SubstEpoch, ALateBindingAtTheBottomOfADeepNest) {
    runWithLargeStack([] {
        const int n = 3000;
        const int32_t arg0 = 10000;  // level k: v(k+1) = arg(k) -> v(k+2)
        auto nest = [&] {
            std::vector<EnvP> parts{eq(tv(n + 1), con("Int"))};
            for (int k = n - 1; k >= 0; --k) parts.push_back(eq(tv(k + 1), arrow(tv(arg0 + k), tv(k + 2))));
            return parts;
        };
        {
            SolverRun run;
            std::vector<EnvP> parts = nest();
            parts.push_back(dep(eq(tv(arg0 + n - 1), tv(1)), 9));
            auto r = run.solve(seq(parts));
            kindOf<ek::CIRCULARITY>(r);
            EXPECT_EQ(unsolvable(r).labels, labels({9}));
        }
        SolverRun run;
        std::vector<EnvP> parts = nest();
        parts.push_back(eq(tv(arg0 + n - 1), con("Bool")));
        parts.push_back(eq(tv(20000), tv(1)));
        UniEnv u = solved(run.solve(seq(parts)));
        // The arguments of a function type, none for anything else.
        auto argsOf = [](const ItyP& t) -> const ItyList* {
            auto* c = std::get_if<ItyConApp>(&t->v);
            return c ? &std::get<ItySeqSeq>(c->seq->v).items : nullptr;
        };
        ItyP t = stripIty(substIty(tv(20000), u));
        for (int k = 0; k < n - 1 && argsOf(t); ++k) t = (*argsOf(t))[1];
        const ItyList* last = argsOf(t);
        EXPECT_TRUE(last && argsOf((*last)[0]) && argsOf((*last)[1]));
        if (!last || !argsOf((*last)[0]) || !argsOf((*last)[1])) return 0;
        EXPECT_EQ(std::get<ItyConNam>(std::get<ItyConApp>((*last)[0]->v).con->v).name, "Bool");
        EXPECT_EQ(std::get<ItyConNam>(std::get<ItyConApp>((*last)[1]->v).con->v).name, "Int");
        return 0;
    });
}

}  // namespace
}  // namespace qx::test
