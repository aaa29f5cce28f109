// The evaluator on long evaluations, runaway ones and long lists.
#include <gtest/gtest.h>

#include "../common/test_sizes.h"
#include "eval_helpers.h"
#include "zarvo/eval/eval_print.h"
#include "zarvo/eval/eval_values.h"

namespace qx::zarvo {
namespace {

using testing::Evaluator;
using testing::show;
using testing::T;

// count(n) = callbyvalue(n; m. int_eq(m; 0; done(); count(m - 1))): four steps a level.
void defineCountdown(Evaluator& ev) {
    ev.define("count", "count(n)", "callbyvalue(n; m. int_eq(m; 0; done(); count(subtract(m; 1))))");
    ev.define("sum", "sum(n)", "callbyvalue(n; m. int_eq(m; 0; 0; add(m; sum(subtract(m; 1)))))");
    ev.define("upto", "upto(n)", "callbyvalue(n; m. int_eq(m; 0; nil(); cons(m; upto(subtract(m; 1)))))");
}

zarvo_term call(const std::string& f, int32_t n) {
    return mk_zarvo_term(f, {}, {plainBterm(mk_zarvo_integer_term(n))});
}

TEST(EvalLarge, AMillionNestedStepsEvaluate) {
    Evaluator ev;
    defineCountdown(ev);
    const int32_t levels = test::sized(250000, 25000), sumLevels = test::sized(60000, 6000);
    EvalResult r = ev.eval(call("count", levels));
    EXPECT_EQ(show(r.term), "done()");
    EXPECT_EQ(-1 - int64_t(r.budget), 4 * int64_t(levels) + 3);
    // Not a tail call: every level keeps its frames.
    EvalResult s = ev.eval(call("sum", sumLevels));
    EXPECT_EQ(show(s.term), std::to_string(int64_t(sumLevels) * (sumLevels + 1) / 2));
    // The budget still counts: it runs out in the middle, unreduced there.
    EvalResult cut = ev.eval(call("count", levels), 4 * levels + 1);
    EXPECT_EQ(cut.budget, 0);
    EXPECT_EQ(show(cut.term), "callbyvalue(0; m.int_eq(m; 0; done(); count(subtract(m; 1))))");
}

TEST(EvalLarge, ADefinitionThatUnfoldsToItselfStopsTooDeep) {
    Evaluator ev;
    if (test::kReducedSizes) ev.ctx.maxDepth = 1 << 18;
    ev.define("loop", "loop(x)", "loop(x)");
    try {
        ev.eval(T("loop(1)"));
        ADD_FAILURE() << "came back";
    } catch (const EvalTooDeep& e) {
        EXPECT_EQ(e.message, "evaluation too deep");
    }
}

TEST(EvalLarge, RunawayEvaluationsStopTooDeep) {
    Evaluator ev;
    ev.ctx.maxDepth = test::sized(1 << 20, 1 << 17);
    ev.ctx.maxFrames = test::sized(1 << 18, 1 << 15);
    ev.define("loop", "loop(x)", "loop(x)");
    ev.define("grow", "grow(x)", "add(grow(x); 1)");
    ev.define("nest", "nest(x)", "pair(1; nest(x))");
    ev.define("outer", "outer(x)", "less(1; 2; loop(x); 0)");
    // Neither the guard of the step that started it nor any other stops it.
    for (const char* t : {"loop(1)", "grow(1)", "outer(1)"}) {
        try {
            ev.eval(T(t));
            ADD_FAILURE() << t << " came back";
        } catch (const EvalTooDeep& e) {
            EXPECT_EQ(e.message, "evaluation too deep") << t;
        }
    }
    EvalResult n = ev.eval(T("nest(1)"));
    EXPECT_THROW(ev.evalAll(n.term), EvalTooDeep);
    // The same evaluation comes back when its budget ends first.
    EXPECT_EQ(show(ev.eval(T("loop(1)"), 1000).term), "loop(1)");
}

TEST(EvalLarge, LimitsAreTheContexts) {
    Evaluator ev;
    defineCountdown(ev);
    ev.ctx.maxDepth = 1000;
    EXPECT_EQ(show(ev.eval(call("count", 200)).term), "done()");
    EXPECT_THROW(ev.eval(call("count", 400)), EvalTooDeep);
    ev.ctx.maxDepth = kEvalMaxDepth;
    ev.ctx.maxFrames = 1000;
    EXPECT_EQ(show(ev.eval(call("count", 30000)).term), "done()");
    EXPECT_THROW(ev.eval(call("sum", 1000)), EvalTooDeep);
}

TEST(EvalLarge, FailuresLeaveThroughDeepNesting) {
    zarvo_term t = T("add(1)");
    for (int i = 0; i < 200000; ++i) t = mk_zarvo_term("add", {}, {plainBterm(t), plainBterm(mk_zarvo_integer_term(1))});
    Evaluator ev;
    EXPECT_THROW(ev.eval(t), Subscript);
}

// cons(e(1); cons(e(2); ... nil())) with e the given element maker.
template <class E>
zarvo_term list(int32_t n, E element) {
    zarvo_term l = T("nil()");
    for (int32_t i = n; i >= 1; --i)
        l = mk_zarvo_term("cons", {}, {plainBterm(element(i)), plainBterm(std::move(l))});
    return l;
}

TEST(EvalLarge, HundredThousandElementLists) {
    const int32_t n = test::sized(100000, 10000);
    Evaluator ev;
    defineCountdown(ev);
    // Evaluated element by element through EvalAll.
    auto sums = list(n, [](int32_t i) { return T("add(" + std::to_string(i) + "; 0)"); });
    EvalResult all = ev.evalAll(sums);
    EXPECT_EQ(-1 - int64_t(all.budget), n);
    std::string text = toStringEvalValue(all.term, {});
    EXPECT_TRUE(text.starts_with("[1; 2; 3; ") && text.ends_with("; " + std::to_string(n - 1) + "; " + std::to_string(n) + "]"));
    EXPECT_TRUE(is_complete_primitive_value(all.term));
    EXPECT_EQ(is_list(all.term)->size(), size_t(n));
    // A list that evaluation builds, compared as a whole.
    EvalResult built = ev.eval(call("upto", n));
    EvalResult full = ev.evalAll(built.term);
    zarvo_term down = list(n, [&](int32_t i) { return mk_zarvo_integer_term(n + 1 - i); });
    zarvo_term eq = mk_zarvo_term("eq_term", {}, {plainBterm(call("upto", n)), plainBterm(down)});
    EXPECT_EQ(show(ev.eval(eq).term), "inl(axiom())");
    EXPECT_EQ(toStringEvalValue(strip_ilib(full.term), {}), toStringEvalValue(down, {}));
    // Wrappers everywhere, stripped.
    auto wrapped = list(n, [](int32_t i) {
        return mk_zarvo_term("!library", {}, {plainBterm(mk_zarvo_integer_term(i)), plainBterm(T("!library()"))});
    });
    EXPECT_EQ(toStringEvalValue(strip_ilib(wrapped), {}), text);
    // An open list prints as a chain.
    zarvo_term open = T("x");
    for (int32_t i = n; i >= 1; --i)
        open = mk_zarvo_term("cons", {}, {plainBterm(mk_zarvo_integer_term(1)), plainBterm(std::move(open))});
    std::string chain = toStringEvalValue(open, {});
    EXPECT_EQ(chain.size(), size_t(n) * 4 + 1);
    EXPECT_TRUE(chain.ends_with("1 . 1 . x"));
}

TEST(EvalLarge, DeepTermsPrint) {
    zarvo_term pairs = T("0");
    zarvo_term apps = T("f");
    for (int i = 0; i < 100000; ++i) {
        pairs = mk_zarvo_term("pair", {}, {plainBterm(T("1")), plainBterm(pairs)});
        apps = mk_zarvo_apply_term(apps, T("x"));
    }
    std::string p, a(99999, '(');
    for (int i = 0; i < 100000; ++i) p += "(1,";
    p += "0" + std::string(100000, ')');
    a += "f x";
    for (int i = 1; i < 100000; ++i) a += ") x";
    EXPECT_EQ(toStringEvalValue(pairs, {}), p);
    EXPECT_EQ(toStringEvalValue(apps, {}), a);
    EXPECT_TRUE(strip_ilib(pairs).sameNode(pairs));
    EXPECT_FALSE(is_complete_primitive_value(apps));
}

TEST(EvalLarge, SubstitutionLeavesLibrariesAlone) {
    // The library's own free name y must not cause renaming, and the
    // binder y inside it must not be renamed when y is substituted.
    Evaluator ev;
    ev.lib = T("!library(f(y); lambda(y.y); !library())");
    EvalResult r = ev.eval(T("apply(apply(lambda(x.lambda(y.pair(x; y))); a); b)"));
    ASSERT_EQ(r.term.opname(), "pair");
    const zarvo_term& first = r.term.bterms()[0].body;
    const zarvo_term& second = r.term.bterms()[1].body;
    EXPECT_TRUE(first.bterms()[1].body.sameNode(ev.lib));
    EXPECT_TRUE(second.bterms()[1].body.sameNode(ev.lib));
    EXPECT_EQ(show(strip_ilib(r.term)), "pair(a; b)");
}

}  // namespace
}  // namespace qx::zarvo
