/*
 * Checks expressions in two steps: deferred rule values are forced into items or builders, and the
 * builders are turned into labelled terms with regions and parents. Most tests nest rule values by
 * hand and pass them through forceExp or forceExpItems, and then, where terms matter, through
 * buildExp with a Fixture that supplies the counters. The composition test fills its builder
 * directly and skips forcing. Labels count up within one Fixture, so each expected label also
 * fixes the build order. The last test leaves expressions aside and checks that a fixity scope is
 * closed on normal and on failing exits.
 */
#include <gtest/gtest.h>

#include "base/bigstack.h"
#include "base/failures.h"
#include "exp_test_util.h"
#include "parser/actions/force.h"
#include "treebuild/builders.h"
#include "treebuild/exp_scope.h"

using namespace qx;
using namespace qx::test;

namespace {

// One identifier as an expression at (line, col).
ThunkP ident(const std::string& x, int32_t line, int32_t col) { return infixThunk(x, line, col); }

// The forced result is thrown away; the message of the first failure is what counts, and it shows
// which child was reached first. Exceptions other than Impossible pass through to the test
// framework.
std::string failureOf(const ThunkP& t) {
    try {
        forceExp(*t);
    } catch (const Impossible& e) {
        return e.message;
    }
    return "no failure";
}

}  // namespace

TEST(ExpActions, ItemSequenceKeepsSourceOrderAndTokenRegions) {
    // f send y ? z: rules 164, 167, 164, 178, 149.
    ThunkP z = rule(149, {txt("z", {2, 5}, {2, 5})});
    ThunkP q = rule(178, {tk({2, 3}, {2, 3}), nt(z)});
    ThunkP y = rule(164, {txt("y", {2, 1}, {2, 1}), nt(q)});
    ThunkP s = rule(167, {tk({1, 3}, {1, 6}), nt(y)});
    ThunkP f = rule(164, {txt("f", {1, 1}, {1, 1}), nt(s)});
    auto items = forceExpItems(*f);
    ASSERT_EQ(items.size(), 5u);
    const char* want[] = {"f", "send", "y", "?", "z"};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(items[i].kind, ExpItem::Word);
        EXPECT_EQ(items[i].word, want[i]);
    }
    EXPECT_EQ(items[1].region, reg(1, 3, 1, 6));
    EXPECT_EQ(items[4].region, reg(2, 5, 2, 5));
    // Every word rule gives its own word.
    const char* ending[] = {"msg", "base", "send", "broadcast", "internal", "output", "input",
                            "=", "*", "+", ".", "@", "++"};
    // The table is indexed by r - 150, so its order is the order of the rule numbers: 150 gives
    // "msg", 157 gives "=" and 162 gives "++".
    for (int r = 150; r <= 162; ++r)
        EXPECT_EQ(forceExpItems(*rule(r, {tk({1, 1}, {1, 1})}))[0].word, ending[r - 150]);
    auto qq = forceExpItems(*rule(179, {tk({1, 1}, {1, 2}), nt(z)}));
    EXPECT_EQ(qq[0].word, "??");
}

// Word items share the token's text, so they stay whole once the deferred
// values are gone, and copies stay whole once the original is.
TEST(ExpActions, WordItemsOutliveTheirDeferredValues) {
    ExpItems items;
    {
        // The name has 40 characters, enough to live outside a string object's inline buffer, so a
        // word that merely pointed into a freed token would not keep its text.
        ThunkP b = rule(149, {txt("a-name-longer-than-a-short-string-buffer", {1, 5}, {1, 44})});
        ThunkP f = rule(164, {txt("f", {1, 1}, {1, 1}), nt(rule(174, {tk({1, 3}, {1, 3}), nt(b)}))});
        items = forceExpItems(*f);
    }
    ExpItems copy;
    {
        ExpItems original = items;
        // Clearing the source before the second copy, and destroying the first copy right after
        // it, leaves the last copy as the only holder of the items.
        items = ExpItems();
        copy = original;
    }
    ASSERT_EQ(copy.size(), 3u);
    EXPECT_EQ(copy[0].word, "f");
    EXPECT_EQ(copy[1].word, "+");
    EXPECT_EQ(copy[2].word, "a-name-longer-than-a-short-string-buffer");
    // A token word views its own shared text; a fixed word holds none.
    ASSERT_TRUE(copy[2].word.token());
    // Equal addresses prove that the view reads the shared string and not a private copy of its
    // characters.
    EXPECT_EQ(copy[2].word.view().data(), copy[2].word.token()->data());
    EXPECT_FALSE(copy[1].word.token());
}

TEST(ExpActions, ChildrenAreForcedInSourceOrder) {
    // A failure of the first child surfaces before any later child is forced.
    ThunkP bad1 = rule(1, {});
    ThunkP bad2 = rule(2, {});
    Position p{1, 1};
    // Both operands are invalid with different rule numbers, so the number in the message tells
    // which one was forced first. Forcing the right side first would report 2.
    EXPECT_EQ(failureOf(rule(193, {nt(rule(182, {nt(bad1, p, p), tk(p, p), nt(bad2, p, p)}))})),
              "not a rule of exp: 1");
    EXPECT_EQ(failureOf(rule(198, {nt(bad1, p, p), tk(p, p), nt(bad2, p, p)})), "not a rule of exp: 1");
    ThunkP x = ident("x", 1, 1);
    // The condition is valid here, so the failure has to come from the then branch before the else
    // branch is touched.
    EXPECT_EQ(failureOf(rule(196, {tk(p, p), nt(x, p, p), tk(p, p), nt(bad1, p, p), tk(p, p), nt(bad2, p, p)})),
              "not a rule of exp: 1");
    EXPECT_EQ(failureOf(rule(203, {tk(p, p), nt(bad1, p, p), nt(bad2)})), "not a rule of exp: 1");
    EXPECT_EQ(failureOf(rule(17, {})), "not a rule of exp: 17");
}

TEST(ExpActions, ConjunctionsNestAndKeepTheirPositions) {
    // a & b or c, grouped as the grammar groups it: (a & b) or c.
    ThunkP a = ident("a", 1, 1), b = ident("b", 1, 5), c = ident("c", 1, 10);
    ThunkP andab = rule(193, {nt(rule(182, {nt(a, {1, 1}, {1, 1}), tk({1, 3}, {1, 3}), nt(b, {1, 5}, {1, 5})}))});
    // The left operand is handed over with the span of the whole conjunction, 1 to 5. Its right
    // end is what the gap before "or" is measured from.
    ThunkP orx = rule(193, {nt(rule(183, {nt(andab, {1, 1}, {1, 5}), tk({1, 7}, {1, 8}), nt(c, {1, 10}, {1, 10})}))});
    ExpB e = forceExp(*orx);
    ASSERT_EQ(e->kind, ExpBuilder::Or);
    const auto& o = std::get<ExpBinary>(e->v);
    EXPECT_EQ(o.left->kind, ExpBuilder::And);
    EXPECT_EQ(o.right->kind, ExpBuilder::Infix);
    EXPECT_EQ(o.leftEnd, (Position{1, 5}));
    EXPECT_EQ(o.opLeft, (Position{1, 7}));
    EXPECT_EQ(o.opRight, (Position{1, 8}));
    EXPECT_EQ(o.rightStart, (Position{1, 10}));

    Fixture f;
    TermP t = buildExp(*e, {reg(7, 7, 7, 7)}, f.ctx);
    EXPECT_EQ(shape(*t), "EXP_OR[EXP_AND[EXP_ATEXP[ATEXP_ID[ID_VID(a)]],EXP_ATEXP[ATEXP_ID[ID_VID(b)]]],"
                         "EXP_ATEXP[ATEXP_ID[ID_VID(c)]]]");
    // Each operand takes three labels and each operator one after its operands: a 1 to 3, b 4 to
    // 6, the conjunction 7, c 8 to 10, the disjunction 11.
    EXPECT_EQ(t->label, 11);
    EXPECT_EQ(t->regions, (RegionList{reg(1, 7, 1, 8)}));
    EXPECT_EQ(t->parents, (RegionList{reg(7, 7, 7, 7)}));
    EXPECT_EQ(t->children[0]->parents, (RegionList{reg(1, 6, 1, 6)}));
    EXPECT_EQ(t->children[1]->parents, (RegionList{reg(1, 9, 1, 9)}));
    EXPECT_EQ(t->children[0]->children[0]->parents, (RegionList{reg(1, 2, 1, 2)}));
    EXPECT_EQ(t->children[0]->label, 7);
}

TEST(ExpActions, LongOperatorChainsNeedNoDeepStack) {
    // x & x or x & ... with 100,000 operators, one operand per line,
    // right-nested as the grammar nests them; forced and built on the test
    // thread's ordinary stack.
    const int n = 100000;
    ThunkP acc = ident("x", n + 1, 1);
    for (int i = n; i >= 1; --i) {
        ThunkP op = rule(i % 2 ? 182 : 183, {nt(ident("x", i, 1), {i, 1}, {i, 1}), tk({i, 3}, {i, 3 + (i % 2 ? 0 : 1)}),
                                             nt(acc, {i + 1, 1}, {n + 1, 1})});
        acc = rule(193, {nt(op)});
    }
    ExpB e = forceExp(*acc);
    // Dropping the deferred chain here tests its teardown on the ordinary stack, and also that
    // building needs nothing from it any more.
    acc.reset();
    Fixture f;
    TermP t = buildExp(*e, {}, f.ctx);
    e.reset();
    EXPECT_EQ(t->kind, EXP_AND);
    // There are n + 1 operands with three labels each and n operators with one, so the root gets
    // 300,003 + 100,000 = 400,003.
    EXPECT_EQ(t->label, 3 * (n + 1) + n);
    EXPECT_EQ(t->children[0]->label, 3);
    EXPECT_EQ(t->children[1]->kind, EXP_OR);
    EXPECT_EQ(t->children[1]->label, t->label - 1);
    EXPECT_EQ(t->children[1]->parents, (RegionList{reg(1, 4, 1, 4)}));
    const Term* last = t.get();
    while (last->kind != EXP_ATEXP) last = last->children[1].get();
    // The last operand still ends at three labels per operand, so every operand is labelled before
    // the first operator gets its label.
    EXPECT_EQ(last->label, 3 * (n + 1));
}

TEST(ExpActions, DeepNestingWorksOnTheLargeStack) {
    // if c then (if c then ... else e) else e, 10,000 levels.
    int rc = runWithLargeStack([] {
        // The nesting sits in the then branch, where forcing and building recurse, so all of it,
        // teardown included, stays inside this lambda. The distinct return codes tell which check
        // failed.
        const int depth = 10000;
        ThunkP acc = ident("z", depth + 1, 1);
        for (int i = depth; i >= 1; --i) {
            acc = rule(196, {tk({i, 1}, {i, 2}), nt(ident("c", i, 4), {i, 4}, {i, 4}), tk({i, 6}, {i, 9}),
                             nt(acc, {i + 1, 1}, {depth + 1, 1}), tk({i, 11}, {i, 14}),
                             nt(ident("e", i, 16), {i, 16}, {i, 16})});
        }
        ExpB e = forceExp(*acc);
        Fixture f;
        TermP t = buildExp(*e, {}, f.ctx);
        // Each level has a condition and an else operand, and z is the one at the bottom: 3 *
        // 20,001 labels for operands plus 10,000 for the conditionals, 70,003 in all.
        if (t->kind != EXP_ITE || t->label != 3 * (2 * depth + 1) + depth) return 1;
        if (t->regions != RegionList{reg(1, 1, 1, 2), reg(1, 6, 1, 9), reg(1, 11, 1, 14)}) return 2;
        // The condition inherits the gap after "if" and the gap before "then".
        if (t->children[0]->parents != RegionList{reg(1, 3, 1, 3), reg(1, 5, 1, 5)}) return 3;
        if (t->children[2]->parents != RegionList{reg(1, 15, 1, 15)}) return 4;
        return 0;
    });
    EXPECT_EQ(rc, 0);
}

TEST(ExpBuilders, CompositionLettersRegionsAndChildren) {
    auto head = [](const char* x, int32_t col) {
        CompHead h;
        h.kind = CompHead::Ident;
        h.ident = {VidValue::Plain, x, {1, col}, {1, col}};
        return h;
    };
    // f | x ; Prior ( self ) ? g |
    // 1   5 7 9     15  20 22 24 26
    ExpComp c;
    c.head = head("f", 1);
    c.kind = CompKind::Pipe;
    c.kindLeft = {1, 3};
    c.kindRight = {1, 3};
    c.headEnd = {1, 1};
    // The one listed argument is x at column 5, followed by its separator at column 7.
    c.args.cons.push_back({head("x", 5), {1, 5}, {1, 7}, {1, 7}});
    c.args.end = CompArgsValue::PriorInit;
    c.args.priorLeft = {1, 9};
    c.args.priorRight = {1, 13};
    c.args.lparenLeft = c.args.lparenRight = {1, 15};
    c.args.selfLeft = {1, 17};
    c.args.selfRight = {1, 20};
    c.args.rparenLeft = c.args.rparenRight = {1, 22};
    // The question mark contributes its end column and no region of its own. The gap before the
    // last head starts after it: 24 + 1 to 26 - 1.
    c.args.classoptRight = {1, 24};
    c.args.initLeft = {1, 26};
    c.args.last = head("g", 26);
    c.closeLeft = c.closeRight = {1, 28};
    {
        Fixture f;
        ExpBuilder b(ExpBuilder::Comp, ExpComp(c));
        TermP t = buildExp(b, {}, f.ctx);
        // The value joins two parts: "PO" for a Prior ending with an initial head, then "FC" for
        // the plain pipe. The table below varies the two independently.
        EXPECT_EQ(t->value, "POFC");
        EXPECT_EQ(t->regions, (RegionList{reg(1, 3, 1, 3), reg(1, 7, 1, 7), reg(1, 9, 1, 13), reg(1, 15, 1, 15),
                                          reg(1, 17, 1, 20), reg(1, 22, 1, 22), reg(1, 28, 1, 28)}));
        EXPECT_EQ(shape(*t), "EXP_COMP(POFC)[ATEXP_ID[ID_VID(f)],ATEXP_ID[ID_VID(x)],ATEXP_ID[ID_VID(g)]]");
        EXPECT_EQ(t->label, 7);
        EXPECT_EQ(t->children[0]->parents, (RegionList{reg(1, 2, 1, 2)}));
        // The parent gap of a listed argument is the one after it, before its separator: 5 + 1 to
        // 7 - 1.
        EXPECT_EQ(t->children[1]->parents, (RegionList{reg(1, 6, 1, 6)}));
        EXPECT_EQ(t->children[2]->parents, (RegionList{reg(1, 25, 1, 25)}));
        EXPECT_TRUE(t->children[0]->children[0]->parents.empty());
    }
    // The letters of every kind and ending.
    struct Case { CompKind kind; CompArgsValue::End end; bool cons; const char* value; size_t children, regions; };
    // The counts add up from parts. The head gives one child; a listed argument and a last head
    // give one more each. The kind token and the closing token give two regions, a separator adds
    // one and a Prior ending adds four, so Prior with a listed argument has 2 + 1 + 4 = 7.
    const Case cases[] = {
        {CompKind::Pipe, CompArgsValue::None, false, "FC", 1, 2},
        {CompKind::LiftPipe, CompArgsValue::One, false, "F", 2, 2},
        {CompKind::AtPipe, CompArgsValue::None, true, "", 2, 3},
        {CompKind::LiftPipe, CompArgsValue::Prior, true, "PF", 2, 7},
        {CompKind::AtPipe, CompArgsValue::PriorInit, false, "PO", 2, 6},
        {CompKind::Pipe, CompArgsValue::One, true, "FC", 3, 3},
    };
    for (const auto& k : cases) {
        // The copy keeps every field filled, including those its ending does not use. The expected
        // counts therefore also check that the builder goes by the ending and ignores leftovers.
        ExpComp d = c;
        d.kind = k.kind;
        d.args.end = k.end;
        if (!k.cons) d.args.cons.clear();
        Fixture f;
        ExpBuilder b(ExpBuilder::Comp, std::move(d));
        TermP t = buildExp(b, {}, f.ctx);
        EXPECT_EQ(t->value, k.value);
        EXPECT_EQ(t->children.size(), k.children) << k.value;
        EXPECT_EQ(t->regions.size(), k.regions) << k.value;
        if (k.end == CompArgsValue::One) {
            EXPECT_TRUE(t->children.back()->parents.empty());
        }
    }
}

TEST(ExpBuilders, CaseWithBagPatterns) {
    // case x of {} => y of { } => z
    // 1    6 8  11 14 17 19  23 26 29
    ThunkP r2 = rule(188, {tk({1, 19}, {1, 20}), nt(rule(184, {tk({1, 22}, {1, 22}), tk({1, 24}, {1, 24})}), {1, 22}, {1, 24}),
                           tk({1, 26}, {1, 27}), nt(ident("z", 1, 29), {1, 29}, {1, 29})});
    ThunkP r1 = rule(188, {tk({1, 8}, {1, 9}), nt(rule(184, {tk({1, 11}, {1, 11}), tk({1, 12}, {1, 12})}), {1, 11}, {1, 12}),
                           tk({1, 14}, {1, 15}), nt(ident("y", 1, 17), {1, 17}, {1, 17})});
    // Rule 190 holds a match rule and the rest, rule 189 the last one. Forcing flattens them into
    // a list of two.
    ThunkP match = rule(191, {nt(rule(190, {nt(r1), nt(rule(189, {nt(r2)}))}))});
    ThunkP c = rule(203, {tk({1, 1}, {1, 4}), nt(ident("x", 1, 6), {1, 6}, {1, 6}), nt(match)});
    ExpB e = forceExp(*c);
    ASSERT_EQ(std::get<ExpCase>(e->v).match.size(), 2u);
    Fixture f;
    TermP t = buildExp(*e, {reg(5, 5, 5, 5)}, f.ctx);
    EXPECT_EQ(shape(*t), "EXP_CASE[EXP_ATEXP[ATEXP_ID[ID_VID(x)]],MATCH_M[MRULE_M[CASEPAT_EMBAG,EXP_ATEXP[ATEXP_ID[ID_VID(y)]]],"
                         "MRULE_M[CASEPAT_EMBAG,EXP_ATEXP[ATEXP_ID[ID_VID(z)]]]]]");
    // The labels follow the source: x 1 to 3, the first rule 4 to 8, the second 9 to 13, the match
    // 14 and the whole case 15.
    EXPECT_EQ(t->label, 15);
    EXPECT_EQ(t->children[1]->label, 14);
    EXPECT_EQ(t->regions, (RegionList{reg(1, 1, 1, 4)}));
    EXPECT_EQ(t->children[0]->parents, (RegionList{reg(1, 5, 1, 5)}));
    const Term& m2 = *t->children[1]->children[1];
    EXPECT_EQ(m2.label, 13);
    // The "of" token belongs to the match rule it introduces and not to the case expression, whose
    // one region is the "case" token.
    EXPECT_EQ(m2.regions, (RegionList{reg(1, 19, 1, 20), reg(1, 26, 1, 27)}));
    EXPECT_TRUE(m2.parents.empty());
    EXPECT_EQ(m2.children[0]->regions, (RegionList{reg(1, 22, 1, 22), reg(1, 24, 1, 24)}));
    // The bag pattern takes the gaps on both sides, 21 before it and 25 after it, while the blank
    // between its braces at 23 is nobody's.
    EXPECT_EQ(m2.children[0]->parents, (RegionList{reg(1, 21, 1, 21), reg(1, 25, 1, 25)}));
    EXPECT_EQ(m2.children[1]->parents, (RegionList{reg(1, 28, 1, 28)}));
    EXPECT_EQ(t->children[1]->children[0]->children[0]->label, 4);
}

TEST(ExpBuilders, ScopeOfALetIsClosedOnEveryExit) {
    FixityEnv env;
    // Asking for the next id does not use one up: after the two guarded scopes below, the value
    // has moved by exactly two. Ids are not reused when a scope closes.
    const int32_t next = env.nextScopeId();
    {
        ScopeGuard g(env);
        env.addInfixOperator(3, "plus");
        EXPECT_TRUE(env.isInfixOperator("plus"));
        // After an explicit close the destructor must do nothing more, otherwise the outermost
        // scope, which the next check counts, would be lost as well.
        g.close();
    }
    EXPECT_EQ(env.scopes().size(), 1u);
    // A failure while the binding or the body is built drops the scope and
    // the operators the binding had declared.
    try {
        ScopeGuard g(env);
        env.addInfixOperator(3, "plus");
        // The throw skips close, so the guard's destructor has to remove the scope during
        // unwinding, together with "plus" declared in it.
        throw Fail("building failed");
    } catch (const Fail&) {
    }
    EXPECT_EQ(env.scopes().size(), 1u);
    EXPECT_FALSE(env.isInfixOperator("plus"));
    EXPECT_EQ(env.nextScopeId(), next + 2);
    // A broken nesting is still reported on the normal path, and the scope
    // on top, not ours, is left alone.
    try {
        ScopeGuard g(env);
        env.openScope();
        g.close();
        ADD_FAILURE() << "no failure";
    } catch (const Impossible& e) {
        EXPECT_STREQ(e.what(), "leaving another scope?!");
    }
    // The outermost scope, the guard's and the inner one all remain, so the destructor left them
    // alone too after the failed close.
    EXPECT_EQ(env.scopes().size(), 3u);
}
