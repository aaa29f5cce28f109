// Eval: outcomes, step budget, the core rules and definition unfolding.
#include <gtest/gtest.h>

#include <climits>

#include "eval_helpers.h"
#include "zarvo/ascii/writer.h"

namespace qx::zarvo {
namespace {

using testing::Evaluator;
using testing::Show;
using testing::T;

struct Case {
    const char* lib;   // the evaluation library, "" for the empty one
    const char* term;
    int32_t budget;
    const char* expect;  // the library given is written L, its rest chains L1, L2 ...
    int32_t left;
};

// Names the library and its rest chains for Show.
Show namesFor(const zarvo_term& lib) {
    Show s;
    s.names[lib.node()] = "L";
    const zarvo_term* n = &lib;
    for (int i = 1; n->bterms().size() == 3; ++i) {
        n = &n->bterms()[2].body;
        s.names[n->node()] = "L" + std::to_string(i);
    }
    return s;
}

void runCases(const std::vector<Case>& cases, const char* mapLhs = nullptr, const char* mapRhs = nullptr) {
    for (const Case& c : cases) {
        Evaluator ev;
        if (*c.lib) ev.lib = T(c.lib);
        if (mapLhs) ev.define(T(mapLhs).opname(), mapLhs, mapRhs);
        EvalResult r = ev.eval(T(c.term), c.budget);
        EXPECT_EQ(namesFor(ev.lib)(r.term), c.expect) << c.term << " with budget " << c.budget;
        EXPECT_EQ(r.budget, c.left) << c.term << " with budget " << c.budget;
    }
}

const char* kFoo = "!library(foo(x; y); add(x; y); !library())";

TEST(EvalCore, UnfoldingAndBudget) {
    runCases({
        // One step unfolds, one adds.
        {kFoo, "foo(1; 2)", -1, "3", -3},
        {kFoo, "foo(1; 2)", 2, "3", 0},
        {kFoo, "foo(1; 2)", 1, "add(1; 2)", 0},
        {kFoo, "foo(1; 2)", 0, "foo(1; 2)", 0},
        // A failed match ends the search.
        {kFoo, "foo(1)", -1, "foo(1)", -1},
        {"!library(foo(x; pair(y; z)); x; !library())", "foo(1; pair(2; 3))", -1, "foo(1; pair(2; 3))", -1},
        // Unreduced costs nothing; a continuation needs b > 0 or b < 0 without overflow.
        {"", "add(1; 2)", 0, "add(1; 2)", 0},
        {"", "add(1; 2)", INT_MIN, "add(1; 2)", INT_MIN},
        {"", "add(1; 2)", INT_MIN + 1, "3", INT_MIN},
        {"", "add(add(1; 2); 3)", INT_MIN + 1, "add(3; 3)", INT_MIN},
        {kFoo, "foo(1; 2)", INT_MIN, "foo(1; 2)", INT_MIN},
        // A variable, and a term without rule or definition, are values at no cost.
        {"", "x", 0, "x", 0},
        {"", "pair(add(1; 2); 3)", 0, "pair(add(1; 2); 3)", 0},
        {"", "pair(1; 2)", -1, "pair(1; 2)", -1},
        // The library switch is free; the switched evaluation stops at its first step.
        {"", "!library(add(1; 2); !library())", 0, "add(1; 2)", 0},
        {"", "!library(add(1; 2); !library())", 5, "3", 4},
        {"", "!library(add(1; 2); !library(); x)", 5, "!library(add(1; 2); !library(); x)", 5},
        // No rule: an operator without a definition comes back exactly as given.
        {"", "evalall(add(1; 2))", -1, "evalall(add(1; 2))", -1},
        {"", "limited_type_case(add(1; 2); x)", -1, "limited_type_case(add(1; 2); x)", -2},
        {"", "TERMOF(add(1; 2))", -1, "TERMOF(add(1; 2))", -1},
        {"!library(TERMOF(x); x; !library())", "TERMOF(1)", -1, "TERMOF(1)", -1},
        // The opid is rebuilt with kind OPID in an unreduced term.
        {"", "add@t(1; x)", -1, "add(1; x)", -1},
    });
}

TEST(EvalCore, DefinitionSeesOnlyEarlierDefinitions) {
    runCases({
        {"!library(g(x); f(x); !library(f(x); x; !library()))", "g(1)", -1, "1", -3},
        // f is defined after g: not visible from g's place in the chain.
        {"!library(f(x); x; !library(g(x); f(x); !library()))", "g(1)", -1, "f(1)", -2},
    });
    // ... unless the definition map defines f.
    runCases({{"!library(f(x); x; !library(g(x); f(x); !library()))", "g(1)", -1, "1", -3}}, "f(x)", "x");
}

TEST(EvalCore, Matching) {
    runCases({
        // First- and second-order patterns; the last position of a name wins.
        {"!library(foo(x; y.variable{v:X}(y)); pair(x; variable{v:X}(c)); !library())", "foo(a; z.pair(z; b))", -1,
         "pair(a; pair(c; b))", -2},
        {"!library(foo(x; y.variable{v:X}(w)); x; !library())", "foo(a; z.b)", -1, "foo(a; z.b)", -1},
        {"!library(foo(x; x); x; !library())", "foo(1; 2)", -1, "2", -2},
        // A subterm that binds names does not fit a first-order variable.
        {"!library(foo(x); x; !library())", "foo(z.b)", -1, "foo(z.b)", -1},
        // Parameters play no part and are not carried over.
        {"!library(foo{obid:o}(x); pair(x; x); !library())", "foo(1)", -1, "pair(1; 1)", -2},
        {"!library(foo(x); pair(x; x); !library())", "foo{p:q}(1)", -1, "pair(1; 1)", -2},
        // A chain node with two subterms ends the walk as an empty one would.
        {"!library(a(); b())", "foo(1)", -1, "foo(1)", -1},
    });
    // The map is keyed by object name: found under another key it never unfolds.
    Evaluator ev;
    ev.define("bar", "foo(x)", "x");
    EXPECT_EQ(testing::show(ev.eval(T("foo(1)")).term), "foo(1)");
    ev.defs.clear();
    ev.define("foo", "bar(x)", "x");
    EvalResult r = ev.eval(T("foo(1)"));
    EXPECT_EQ(testing::show(r.term), "foo(1)");
    EXPECT_EQ(r.budget, -1);
    ev.defs.clear();
    ev.define("foo", "foo(x)", "add(x; 1)");
    EXPECT_EQ(testing::show(ev.eval(T("foo(1)")).term), "2");
}

TEST(EvalCore, MalformedChainNodeIsPrintedAndStops) {
    Evaluator ev;
    ev.lib = T("!library(g(x); x; !library(x.bad(); y; !library(h(x); x; !library())))");
    const zarvo_term& bad = ev.lib.bterms()[2].body;
    const std::string text = toStringAsciiTerm("", bad);
    // g lies before the node; its result 1 is looked up behind it, and 1
    // stays a value all the same.
    EvalResult g = ev.eval(T("g(1)"));
    EXPECT_EQ(testing::show(g.term), "1");
    EXPECT_EQ(g.budget, -2);
    EXPECT_EQ(ev.out.str(), text);
    ev.out.str("");
    EvalResult h = ev.eval(T("h(1)"));
    EXPECT_EQ(testing::show(h.term), "h(1)");
    EXPECT_EQ(h.budget, -1);
    EXPECT_EQ(ev.out.str(), text);
}

TEST(EvalCore, BindingFormsAndEliminators) {
    runCases({
        // The argument goes in unevaluated, wrapped with the caller's library.
        {kFoo, "apply(lambda(x.x); a)", -1, "a", -2},
        {kFoo, "apply(lambda(x.pair(x; x)); a)", -1, "pair(!library(a; L); !library(a; L))", -2},
        {"", "apply(f; a)", -1, "apply(f; a)", -1},
        {"", "apply(lambda(x.x))", -1, "apply(lambda(x.x))", -1},
        // ycomb unrolls only under a negative budget.
        {"", "apply(ycomb(); g)", -1, "apply(g; apply(ycomb(); g))", -2},
        {"", "apply(ycomb(); g)", 5, "apply(ycomb(); g)", 5},
        {"", "spread(pair(1; 2); x,y.add(x; y))", -1, "3", -3},
        {"", "spread(pair(1; 2); x,x.x)", -1, "1", -2},
        {"", "spread(inl(1); x,y.x)", -1, "spread(inl(1); x,y.x)", -1},
        {"", "decide(inl(5); x.x; y.0)", -1, "5", -2},
        {"", "decide(inr(5); x.0; y.pair(y; y))", -1, "pair(!library(5; L); !library(5; L))", -2},
        {"", "decide(pair(1; 2); x.x; y.0)", -1, "decide(pair(1; 2); x.x; y.0)", -1},
        {"", "list_ind(cons(1; nil()); 0; x,xs,r.add(x; r))", -1, "1", -4},
        {"", "list_ind(nil(); 0; x,xs,r.x)", -1, "0", -2},
        {"", "list_ind(pair(1; 2); 0; x,xs,r.x)", -1, "list_ind(pair(1; 2); 0; x,xs,r.x)", -1},
        {"", "ind(minus(2); x,y.y; 0; u,w.w)", -1, "0", -4},
        {"", "ind(2; x,y.y; 7; u,w.pair(u; w))", -1, "pair(2; ind(1; x,y.y; 7; u,w.pair(u; w)))", -2},
        {"", "ind(pair(1; 2); x,y.y; 0; u,w.w)", -1, "ind(pair(1; 2); x,y.y; 0; u,w.w)", -1},
        {"", "rec_ind(a; g,g.pair(g; g))", -1, "pair(a; a)", -2},
        {"", "rec_ind(3; f,z.pair(z; f))", -1, "pair(3; lambda(z.rec_ind(z; f,z.pair(z; f))))", -2},
        // callbyvalue binds a head-canonical value without going further.
        {"", "callbyvalue(inl(u); x.pair(x; x))", -1, "pair(!library(inl(u); L); !library(inl(u); L))", -2},
        {"", "callbyvalue(minus(3); x.x)", -1, "minus(3)", -2},
        {"", "callbyvalue(u; x.x)", -1, "callbyvalue(u; x.x)", -1},
        // callbyvalueall needs a complete value.
        {"", "callbyvalueall(inl(u); x.x)", -1, "callbyvalueall(inl(u); x.x)", -1},
        {"", "callbyvalueall(inl(add(1; 2)); x.x)", -1, "inl(3)", -3},
        // The abstraction rule evaluates all three and drops the conditions.
        {"", "!abstraction(add(1; 2); l; add(2; 2))", -1, "!abstraction(!condition_cons(); l; 4)", -3},
    });
}

TEST(EvalCore, PrincipalFailuresLeaveOnlyTheOutermostCall) {
    Evaluator ev;
    EXPECT_THROW(ev.eval(T("add(1)")), Subscript);
    EXPECT_THROW(ev.eval(T("apply()")), Subscript);
    EXPECT_THROW(ev.eval(T("!abstraction(a; b)")), Subscript);
    try {
        ev.eval(T("add(x.1; 2)"));
        ADD_FAILURE() << "no failure";
    } catch (const Fail& f) {
        EXPECT_EQ(f.message, "EvalList");
    }
    // Met while a principal subterm is evaluated, it still leaves.
    EXPECT_THROW(ev.eval(T("add(add(1); 3)")), Subscript);
}

TEST(EvalCore, AFailureInsideAContinuationGivesTheStepsTermBack) {
    runCases({
        {"!library(h(x); add(y.1; 2); !library())", "h(1)", 10, "h(1)", 10},
        {"!library(h(x); add(1); !library())", "h(1)", -1, "h(1)", -1},
        // Down a chain of continuations the innermost step takes the failure.
        {"!library(f1(x); f2(x); !library(f2(x); f3(x); !library(f3(x); add(y.1; x); !library())))", "f1(1)", -1,
         "f3(1)", -3},
        // The guard of the innermost step catches; the outer steps go on.
        {"!library(k(x); add(h(x); 1); !library(h(x); add(y.1; x); !library()))", "k(1)", -1,
         "add(h(1); 1)", -2},
    });
}

}  // namespace
}  // namespace qx::zarvo
