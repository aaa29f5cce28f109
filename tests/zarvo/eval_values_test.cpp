// Full evaluation, complete values and the removal of library wrappers.
#include <gtest/gtest.h>

#include "eval_helpers.h"
#include "zarvo/eval/eval_values.h"

namespace qx::zarvo {
namespace {

using testing::Evaluator;
using testing::show;
using testing::T;

TEST(EvalAll, EvaluatesPrincipalSubtermsOfCanonicalForms) {
    struct Case {
        const char* term;
        int32_t budget;
        const char* expect;
        int32_t left;
    };
    const Case cases[] = {
        // No principal subterms: the term and the budget come back.
        {"lambda(x.add(1; 2))", 5, "lambda(x.add(1; 2))", 5},
        {"apply(f; add(1; 2))", 5, "apply(f; add(1; 2))", 5},
        {"!library(add(1; 2); !library())", 5, "!library(add(1; 2); !library())", 5},
        {"x", 5, "x", 5},
        // Left to right, the budget threaded through.
        {"pair(add(1; 2); add(3; 4))", 5, "pair(3; 7)", 3},
        {"pair(add(1; 2); add(3; 4))", 1, "pair(3; add(3; 4))", 0},
        {"pair(add(1; 2); 3)", 0, "pair(add(1; 2); 3)", 0},
        {"cons(add(1; 1); cons(add(2; 2); nil()))", -1, "cons(2; cons(4; nil()))", -3},
        {"inl(pair(add(1; 1); x))", -1, "inl(pair(2; x))", -2},
        {"equal(add(1; 1); add(1; 1); add(1; 1); add(1; 1))", -1, "equal(2; 2; 2; add(1; 1))", -4},
        {"product(add(1; 1); x.add(1; 1))", -1, "product(2; x.add(1; 1))", -2},
        // Evaluated through library wrappers; irreducible parts stay.
        {"pair(!library(add(1; 2); !library()); apply(f; 1))", -1, "pair(3; apply(f; 1))", -2},
        {"pair@t(1; 2)", -1, "pair(1; 2)", -1},
    };
    for (const auto& c : cases) {
        Evaluator ev;
        EvalResult r = ev.evalAll(T(c.term), c.budget);
        EXPECT_EQ(show(r.term), c.expect) << c.term;
        EXPECT_EQ(r.budget, c.left) << c.term;
    }
    Evaluator ev;
    EXPECT_THROW(ev.evalAll(T("equal(t; a)")), Subscript);
    EXPECT_THROW(ev.evalAll(T("pair(1)")), Subscript);
    EXPECT_THROW(ev.evalAll(T("product(x.a; b)")), Fail);
    EXPECT_THROW(ev.evalAll(T("pair(add(1); 2)")), Subscript);
}

TEST(EvalAll, IsCalledByCallByValueAllInTheLibraryOfTheValue) {
    Evaluator ev;
    // The pair is produced by g in its own library, where f is defined; its
    // parts are evaluated there.
    ev.lib = testing::chain({{"g(x)", "pair(f(x); f(x))"}, {"f(x)", "add(x; 1)"}});
    EXPECT_EQ(show(ev.eval(T("callbyvalueall(g(1); v.v)")).term), "pair(2; 2)");
}

TEST(CompleteValues, Table) {
    struct Case {
        const char* term;
        int answer;  // 1 true, 0 false, -1 fails
    };
    const Case cases[] = {
        {"5", 1},
        {"token{t:a}()", 1},
        {"lambda(x.apply(f; x))", 1},
        {"minus(5)", 1},
        {"minus(x)", 0},
        {"minus(a; b)", -1},
        {"minus{p:q}(5)", -1},
        {"minus(x.5)", -1},
        {"pair(1; x)", 0},
        {"pair(1; inl(2))", 1},
        {"function(int(); x.apply(f; x))", 1},
        {"function(x; .int())", 0},
        {"closure(pair(1; 2); u)", 1},
        {"closure(x)", 0},
        {"closure()", -1},
        {"closure(x.1)", -1},
        {"x", 0},
        {"apply(f; a)", 0},
        {"inl(apply(f; a))", 0},
        {"!library(1; !library())", 0},
        // The first body that is no value decides before a later malformed one.
        {"pair(x; minus(a; b))", 0},
        {"pair(minus(a; b); x)", -1},
    };
    for (const auto& c : cases) {
        int got;
        try {
            got = is_complete_primitive_value(T(c.term)) ? 1 : 0;
        } catch (const ZarvoMatch&) {
            got = -1;
        }
        EXPECT_EQ(got, c.answer) << c.term;
    }
    EXPECT_EQ(canonical_operators().size(), 23u);
    EXPECT_EQ(canonical_operators().front(), "pair");
    EXPECT_EQ(canonical_operators().back(), "tunion");
}

TEST(StripIlib, Table) {
    const std::pair<const char*, const char*> cases[] = {
        {"!library(pair(a; b); !library())", "pair(a; b)"},
        {"pair(!library(a; !library()); b)", "pair(a; b)"},
        {"!library(!library(u; !library(x; y; !library())); !library())", "u"},
        {"lambda(x.!library(u; !library()))", "lambda(x.u)"},
        {"!library(x,y.u)", "u"},
        {"foo@t(a; !library(b; c; d; e))", "foo(a; b)"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(show(strip_ilib(T(in))), out) << in;
    zarvo_term plain = T("pair(lambda(x.x); cons(1; nil()))");
    EXPECT_TRUE(strip_ilib(plain).sameNode(plain));
    EXPECT_THROW(strip_ilib(T("!library()")), EmptyListFailure);
    EXPECT_THROW(strip_ilib(T("pair(1; !library())")), EmptyListFailure);
}

TEST(EvalResults, CarryTheirLibrariesAndStripToValues) {
    Evaluator ev;
    ev.lib = testing::chain({{"two()", "2"}});
    // The wrapper in the result holds the library itself.
    EvalResult r = ev.eval(T("apply(lambda(x.pair(x; 1)); two())"));
    ASSERT_EQ(show(r.term), "pair(!library(two(); " + show(ev.lib) + "); 1)");
    EXPECT_TRUE(r.term.bterms()[0].body.bterms()[1].body.sameNode(ev.lib));
    EXPECT_EQ(show(ev.evalAll(r.term).term), "pair(2; 1)");
    EXPECT_EQ(show(strip_ilib(r.term)), "pair(two(); 1)");
}

}  // namespace
}  // namespace qx::zarvo
