/*
 * Turns short texts of blank-separated words into expression and pattern trees and checks how
 * operators and applications group. The fixity table in the Fixture's cells decides the grouping,
 * and tests add operators to it before they build. A sequence that cannot be resolved yields a
 * single DOTS_D node over the whole region and leaves a message in the infix error cell. Patterns
 * share the scheme but accept "." as their only operator. Expected labels also show how far an
 * abandoned attempt had got.
 */
#include <gtest/gtest.h>

#include "base/failures.h"
#include "exp_test_util.h"
#include "parser/actions/force.h"
#include "treebuild/builders.h"
#include "treebuild/exp_infix.h"

using namespace qx;
using namespace qx::test;

namespace {

// The deferred value is a temporary and is gone before building starts, so the builder must own
// all it needs.
TermP expOf(Fixture& f, const std::string& text, RegionList parents = {}) {
    ExpB b = forceExp(*infixThunk(text));
    return buildExp(*b, parents, f.ctx);
}

// Patterns skip the forcing step and start from the items directly. The text needs at least one
// word, because the first and the last item give the region.
TermP patOf(Fixture& f, const std::string& text, RegionList parents = {}) {
    auto items = words(text);
    return buildPatInfix(items, items.front().region.from, items.back().region.to, parents, f.ctx);
}

}  // namespace

TEST(ExpInfix, PrecedenceAndAssociativity) {
    struct Case { const char* text; const char* want; };
    // Application binds tighter than the operators, and words such as msg, send and base act as
    // plain identifiers. The usual operators are known without being declared; just "lft" is added
    // by the test.
    const Case cases[] = {
        {"x", "x"},
        {"a + b * c", "(a + (b * c))"},
        {"a * b + c", "((a * b) + c)"},
        {"a - b + c", "((a - b) + c)"},
        {"a - b - c", "((a - b) - c)"},
        {"a . b . c", "(a . (b . c))"},
        {"a . b ++ c", "(a . (b ++ c))"},
        {"x = y + 1", "(x = (y + 1))"},
        {"f x + g y", "((f x) + (g y))"},
        {"f x y", "((f x) y)"},
        {"msg x", "(msg x)"},
        {"send base output", "((send base) output)"},
        {"a || b until c", "((a || b) until c)"},
        {"a ? b ?? c", "((a ? b) ?? c)"},
        // A left-associative operator of one level is reduced before a
        // right-associative one of that level.
        {"a lft b . c", "((a lft b) . c)"},
        {"a . b lft c", "(a . (b lft c))"},
    };
    for (const auto& c : cases) {
        Fixture f;
        f.cells.fixityScopes.addInfixOperator(5, "lft");
        TermP t = expOf(f, c.text);
        EXPECT_EQ(brief(*t), c.want) << c.text;
        // A correct tree is not enough: a resolved sequence must also leave the error cell empty.
        EXPECT_FALSE(f.cells.infixErrorCell) << c.text;
    }
}

TEST(ExpInfix, RegionsParentsAndLabels) {
    Fixture f;
    RegionList p{reg(9, 9, 9, 9)};
    TermP t = expOf(f, "a + b", p);
    EXPECT_EQ(toString_term(t),
              "N{kind=(EXP,EXP_OP),label=7,value=+,regions=[(1.3,1.3)],parents=[(9.9,9.9)],children=["
              "N{kind=(EXP,EXP_ATEXP),label=3,value=,regions=[],parents=[(1.2,1.2)],children=["
              "N{kind=(ATEXP,ATEXP_ID),label=2,value=,regions=[],parents=[],children=["
              "N{kind=(ID,ID_VID),label=1,value=a,regions=[(1.1,1.1)],parents=[],children=[]}]}]},"
              "N{kind=(EXP,EXP_ATEXP),label=6,value=,regions=[],parents=[(1.4,1.4)],children=["
              "N{kind=(ATEXP,ATEXP_ID),label=5,value=,regions=[],parents=[],children=["
              "N{kind=(ID,ID_VID),label=4,value=b,regions=[(1.5,1.5)],parents=[],children=[]}]}]}]}");

    // Applications nest to the left; each EXP_APP carries the gap before its
    // argument, only the outermost the handed-down parents.
    Fixture g;
    TermP app = expOf(g, "f  x y", p);
    EXPECT_EQ(shape(*app), "EXP_APP[EXP_APP[EXP_ATEXP[ATEXP_ID[ID_VID(f)]],ATEXP_ID[ID_VID(x)]],ATEXP_ID[ID_VID(y)]]");
    // The function takes three labels and each argument two, plus one for each application: f 1 to
    // 3, x 4 to 5, the inner application 6, y 7 to 8, the outer one 9.
    EXPECT_EQ(app->label, 9);
    EXPECT_EQ(app->regions, (RegionList{reg(1, 5, 1, 5)}));
    EXPECT_EQ(app->parents, p);
    EXPECT_EQ(app->children[0]->regions, (RegionList{reg(1, 2, 1, 3)}));
    EXPECT_TRUE(app->children[0]->parents.empty());
    EXPECT_TRUE(app->children[0]->children[0]->parents.empty());

    // The inner operand of a - b - c inherits the gap before the second "-";
    // the right operand of a . b . c the gap after the first ".".
    Fixture h;
    TermP l = expOf(h, "a - b  - c");
    // In this text b stands at column 5 and the second "-" at column 8, which leaves 6 to 7.
    EXPECT_EQ(l->children[0]->parents, (RegionList{reg(1, 6, 1, 7)}));
    Fixture k;
    TermP r = expOf(k, "a .  b . c");
    EXPECT_EQ(r->children[1]->parents, (RegionList{reg(1, 4, 1, 5)}));
}

TEST(ExpInfix, FailuresBecomeDotsWithTheWholeRegion) {
    struct Case { const char* text; const char* message; };
    const Case cases[] = {
        {"a +", ""}, {"+ a", ""}, {"a + * b", ""}, {"+", ""}, {"- a", ""},
        {"a p12 b", ""},  // a precedence outside 0..9 is never reduced
    };
    for (const auto& c : cases) {
        Fixture f;
        // The operator is accepted when it is declared with level 12; the failure appears when a
        // sequence uses it.
        f.cells.fixityScopes.addInfixOperator(12, "p12");
        RegionList p{reg(9, 9, 9, 9)};
        TermP t = expOf(f, c.text, p);
        auto items = words(c.text);
        RegionList whole{{items.front().region.from, items.back().region.to}};
        EXPECT_EQ(t->kind, DOTS_D) << c.text;
        EXPECT_EQ(t->regions, whole);
        // The handed-down parents are dropped on failure, though a successful tree puts them on
        // its root.
        EXPECT_TRUE(t->parents.empty());
        EXPECT_TRUE(t->children.empty());
        ASSERT_TRUE(f.cells.infixErrorCell) << c.text;
        EXPECT_EQ(f.cells.infixErrorCell->message, c.message);
        EXPECT_EQ(f.cells.infixErrorCell->regions, whole);
    }
    // The labels of an abandoned attempt stay used; a later failure replaces
    // the recorded one.
    Fixture f;
    f.cells.fixityScopes.addInfixOperator(12, "p12");
    // The sequence contains a valid "+" as well, but resolution covers all the items before any
    // term is made, so the failure node gets label 1.
    TermP t = expOf(f, "a + b p12 c");
    EXPECT_EQ(t->kind, DOTS_D);
    EXPECT_EQ(t->label, 1);  // resolution fails before any operand is built
    TermP u = expOf(f, "+");
    EXPECT_EQ(u->label, 2);
    EXPECT_EQ(f.cells.infixErrorCell->regions, (RegionList{reg(1, 1, 1, 1)}));
    // An operator word that ends up as an operand is met only by the tree
    // walk, after the operand before it has taken its three labels.
    Fixture g;
    TermP v = expOf(g, "a + + + b");
    EXPECT_EQ(v->kind, DOTS_D);
    // The operand a has used labels 1 to 3 by then, and they are not given back.
    EXPECT_EQ(v->label, 4);
}

TEST(ExpInfix, DeclaredOperatorsAndScopes) {
    Fixture f;
    // An undeclared word is no operator, so the sequence is read as an application with two
    // arguments.
    EXPECT_EQ(brief(*expOf(f, "a plus b")), "((a plus) b)");
    int32_t s = f.cells.fixityScopes.openScope();
    // The inner scope redefines "+" as right-associative and above "plus". Closing the scope by
    // its id brings back the left-associative one, as the last line shows.
    f.cells.fixityScopes.addInfixrOperator(7, "+");
    f.cells.fixityScopes.addInfixOperator(6, "plus");
    EXPECT_EQ(brief(*expOf(f, "a plus b + c + d")), "(a plus (b + (c + d)))");
    f.cells.fixityScopes.closeScope(s);
    EXPECT_EQ(brief(*expOf(f, "a + b + c")), "((a + b) + c)");
}

TEST(PatInfix, ConsAndApplications) {
    struct Case { const char* text; const char* want; };
    const Case cases[] = {
        {"x", "x"},
        {"x . xs", "(x . xs)"},
        {"a . b . c", "(a . (b . c))"},
        {"f x . g y", "((f x) . (g y))"},
        {"msg", "msg"},
    };
    for (const auto& c : cases) {
        Fixture f;
        EXPECT_EQ(brief(*patOf(f, c.text)), c.want) << c.text;
        EXPECT_FALSE(f.cells.infixErrorCell);
    }
    // The function part of a pattern application is the bare leaf; the
    // wrappers made on the way keep their labels.
    Fixture f;
    RegionList p{reg(9, 9, 9, 9)};
    // The identifier f keeps label 1, the two wrappers made for it used 2 and 3, x takes 4 and 5,
    // and the application gets 6. The labels missing from the tree are expected.
    TermP t = patOf(f, "f x", p);
    EXPECT_EQ(toString_term(t),
              "N{kind=(PAT,PAT_APP),label=6,value=,regions=[(1.2,1.2)],parents=[(9.9,9.9)],children=["
              "N{kind=(ID,ID_VID),label=1,value=f,regions=[(1.1,1.1)],parents=[],children=[]},"
              "N{kind=(ATPAT,ATPAT_ID),label=5,value=,regions=[],parents=[],children=["
              "N{kind=(ID,ID_VID),label=4,value=x,regions=[(1.3,1.3)],parents=[],children=[]}]}]}");
    Fixture g;
    TermP c = patOf(g, "x . xs", p);
    EXPECT_EQ(c->kind, PAT_CONS);
    EXPECT_EQ(c->regions, (RegionList{reg(1, 3, 1, 3)}));
    EXPECT_EQ(c->children[0]->parents, (RegionList{reg(1, 2, 1, 2)}));
    EXPECT_EQ(c->children[1]->parents, (RegionList{reg(1, 4, 1, 4)}));
    EXPECT_EQ(c->label, 7);
}

TEST(PatInfix, Failures) {
    struct Case { const char* text; const char* message; int32_t label; };
    // The label tells when each failure is noticed. A misplaced "." fails before any operand is
    // built, giving 1. A wrong operator is noticed after its operands: x and y use 1 to 6, giving
    // 7. In "f x y" the application f x takes labels up to 6 and y up to 8 before the function
    // position is refused, giving 9.
    const Case cases[] = {
        {"x + y", ". is the only binary operator allowed in patterns", 7},
        {"x ++ y", ". is the only binary operator allowed in patterns", 7},
        {"x . y + z", ". is the only binary operator allowed in patterns", 10},
        {". x", "", 1}, {"x .", "", 1}, {"x . . y", "", 1}, {"+", "", 1},
        {"f x y", "only an identifier can be at a function position in a pattern", 9},
    };
    for (const auto& c : cases) {
        Fixture f;
        TermP t = patOf(f, c.text, {reg(9, 9, 9, 9)});
        auto items = words(c.text);
        EXPECT_EQ(t->kind, DOTS_D) << c.text;
        EXPECT_EQ(t->label, c.label) << c.text;
        EXPECT_TRUE(t->parents.empty());
        ASSERT_TRUE(f.cells.infixErrorCell);
        EXPECT_EQ(f.cells.infixErrorCell->message, c.message) << c.text;
        EXPECT_EQ(f.cells.infixErrorCell->regions,
                  (RegionList{{items.front().region.from, items.back().region.to}}));
    }
}

TEST(ExpInfix, LongSequencesNeedNoDeepStack) {
    // 100,001 items: forced from a right-nested chain of deferred values,
    // resolved into a left-deep operator tree and built, all on the test
    // thread's ordinary stack.
    const int n = 50001;
    std::string text = "x";
    // n operands and n - 1 operators make the 100,001 items, nested to the left because "-" is
    // left-associative.
    for (int i = 1; i < n; ++i) text += " - x";
    Fixture f;
    TermP t = expOf(f, text);
    EXPECT_EQ(t->kind, EXP_OP);
    EXPECT_EQ(t->label, 3 * n + (n - 1));
    const Term* leftmost = t.get();
    while (leftmost->kind == EXP_OP) leftmost = leftmost->children[0].get();
    // The deepest operand is the first in the source and is built first, so it holds labels 1 to 3
    // however long the chain is.
    EXPECT_EQ(leftmost->label, 3);

    std::string app = "f";
    for (int i = 1; i < 100000; ++i) app += " x";
    Fixture g;
    TermP a = expOf(g, app);
    EXPECT_EQ(a->kind, EXP_APP);
    // Three labels for f, then three for each of the 99,999 arguments: two for the argument and
    // one for its application.
    EXPECT_EQ(a->label, 3 + 3 * 99999);

    std::string pat = "x";
    // The "." chain nests to the right, so this covers the opposite direction to the "-" chain,
    // with the same label count.
    for (int i = 1; i < n; ++i) pat += " . x";
    Fixture h;
    TermP p = patOf(h, pat);
    EXPECT_EQ(p->kind, PAT_CONS);
    EXPECT_EQ(p->label, 3 * n + (n - 1));
}
