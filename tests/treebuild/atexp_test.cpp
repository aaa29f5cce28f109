// Atomic expressions and atom lists on hand-made deferred values: what the
// forcing yields and what the builders make of it.
#include <gtest/gtest.h>

#include <memory>

#include "base/bigstack.h"
#include "grammar/action_context.h"
#include "grammar/atexp_values.h"
#include "grammar/parse_error.h"
#include "parser/actions/force.h"
#include "treebuild/build_ctx.h"
#include "treebuild/builders.h"

using namespace qx;

namespace {

// A capture with positions but no value, as the tests use for keywords and punctuation. The flags
// say which fields are filled.
Capture lr(Position l, Position r) { return {Capture::Left | Capture::Right, nullptr, {}, l, r}; }
Capture textLr(std::string s, Position l, Position r) {
    return {Capture::Value | Capture::Left | Capture::Right, nullptr, makePooled<const std::string>(std::move(s)), l, r};
}
Capture child(ThunkP t) { return {Capture::Value, std::move(t), {}, {}, {}}; }
// Carries the operand's left position as well, from which the minus rule works out the gap before
// its operand.
Capture childL(ThunkP t, Position l) { return {Capture::Value | Capture::Left, std::move(t), {}, l, {}}; }
// The rule number selects how the forcing functions read the captures, so their number and order
// must fit that rule. For example, 148 takes the tilde first and then its operand.
ThunkP th(int rule, std::vector<Capture> caps) {
    return makePooledErased<RuleThunk>(int16_t(rule), std::move(caps), nullptr);
}
ThunkP num(std::string s, Position l, Position r) { return th(91, {textLr(std::move(s), l, r)}); }

// `ctx` is built from the two members above it, so they must stay declared before it. Each Ctx
// starts its own label count at 1, which is why the tests can expect exact labels.
struct Ctx {
    TermCounters counters;
    ActionContext cells;
    BuildCtx ctx{counters, cells};
};

RegionList one(int line, int from, int to) { return {{{line, from}, {line, to}}}; }

}  // namespace

TEST(AtexpConstants, KindsLabelsAndWrapper) {
    struct Case { int rule; const char* text; TermKind kind; };
    const Case cases[] = {{91, "42", SCON_INT},  {92, "~3", SCON_INT},     {93, "1.5", SCON_REAL},
                          {94, "a", SCON_ATOM},  {95, "s", SCON_STRING}, {96, "", SCON_ATOMS}};
    for (const Case& c : cases) {
        Ctx k;
        // Rules 91 to 96 make the constant, and 132 wraps it as an atomic expression.
        ThunkP t = th(132, {child(th(c.rule, {textLr(c.text, {1, 3}, {1, 4})}))});
        RegionList parents = one(1, 1, 2);
        TermP n = buildAtexp(*forceAtexp(*t), parents, k.ctx);
        EXPECT_EQ(n->kind, ATEXP_SCON);
        // The leaf is built first and takes label 1, so the wrapper gets 2. The given parents land
        // on the wrapper, while the token's region stays with the leaf.
        EXPECT_EQ(n->label, 2);
        EXPECT_TRUE(n->regions.empty());
        EXPECT_EQ(n->parents, parents);
        ASSERT_EQ(n->children.size(), 1u);
        const Term& leaf = *n->children[0];
        EXPECT_EQ(leaf.kind, c.kind);
        EXPECT_EQ(leaf.label, 1);
        EXPECT_EQ(leaf.value, c.text);
        EXPECT_EQ(leaf.regions, one(1, 3, 4));
        EXPECT_TRUE(leaf.parents.empty());
    }
}

TEST(AtexpConstants, EmptyAtomFailsBeforeAnyLabel) {
    Ctx k;
    ThunkP t = th(132, {child(th(94, {textLr("", {2, 5}, {2, 6})}))});
    try {
        buildAtexp(*forceAtexp(*t), {}, k.ctx);
        FAIL() << "no failure";
    } catch (const ParseError& e) {
        EXPECT_EQ(e.message, "Empty atoms are not allowed");
        EXPECT_EQ(e.regions, (RegionList{{{2, 5}, {2, 6}}}));
    }
    // The counter still stands at its first value, so the failure came before a label was taken.
    EXPECT_EQ(k.counters.label.peek(), 1);
}

TEST(AtexpAtoms, TokenSplitsAtBlanksOnly) {
    struct Case { std::string text; std::string value; };
    // A run of blanks counts as one separator and blanks at the ends vanish, so "  a   b " gives
    // the atoms a and b, joined by three backquotes. A tab does not split and stays inside its
    // atom.
    const Case cases[] = {{"  a   b ", "a```b"}, {"a\tb", "a\tb"}, {"x", "x"}, {"a b c", "a```b```c"}};
    for (const Case& c : cases) {
        Ctx k;
        TermP n = buildAtoms(*forceAtoms(*th(13, {textLr(c.text, {1, 5}, {1, 20})})), k.ctx);
        EXPECT_EQ(n->kind, ATOMS_ATOMS);
        EXPECT_EQ(n->value, c.value);
        EXPECT_EQ(n->regions, (RegionList{{{1, 5}, {1, 20}}}));
        EXPECT_TRUE(n->parents.empty());
    }
    for (std::string empty : {"", "   "}) {
        Ctx k;
        try {
            buildAtoms(*forceAtoms(*th(13, {textLr(empty, {3, 1}, {3, 6})})), k.ctx);
            FAIL() << "no failure";
        } catch (const ParseError& e) {
            EXPECT_EQ(e.message, "Empty list of atoms using double backquotes are not allowed");
            EXPECT_EQ(e.regions, (RegionList{{{3, 1}, {3, 6}}}));
        }
        EXPECT_EQ(k.counters.label.peek(), 1);
    }
}

TEST(AtexpAtoms, BracketedListRegionsAndValue) {
    // [`a b`;`c`;`` `] written as [ `a b` ; `c` ; `d` ] on line 1.
    ThunkP seq = th(11, {textLr("d", {1, 17}, {1, 19})});
    // The list is put together from its end: rule 11 holds the last atom, and each rule 12 puts an
    // atom and its semicolon in front of the rest.
    seq = th(12, {textLr("c", {1, 11}, {1, 13}), lr({1, 15}, {1, 15}), child(seq)});
    seq = th(12, {textLr("a b", {1, 3}, {1, 7}), lr({1, 9}, {1, 9}), child(seq)});
    ThunkP atoms = th(14, {lr({1, 1}, {1, 1}), child(seq), lr({1, 21}, {1, 21})});
    Ctx k;
    TermP n = buildAtoms(*forceAtoms(*atoms), k.ctx);
    EXPECT_EQ(n->kind, ATOMS_LIST);
    // Within a bracketed list the blank in "a b" does not split: it stays one atom, and the
    // backquotes join only the three elements.
    EXPECT_EQ(n->value, "a b```c```d");
    // Regions follow source order, with elements and semicolons alternating between the brackets:
    // 3 + 2 + 2 = 7.
    EXPECT_EQ(n->regions, (RegionList{{{1, 1}, {1, 1}}, {{1, 3}, {1, 7}}, {{1, 9}, {1, 9}},
                                      {{1, 11}, {1, 13}}, {{1, 15}, {1, 15}},
                                      {{1, 17}, {1, 19}}, {{1, 21}, {1, 21}}}));
    EXPECT_EQ(n->label, 1);
}

TEST(AtexpForms, EmptyTupleAndGet) {
    Ctx k;
    // "(  )" at column 1: one region over both parentheses.
    TermP e = buildAtexp(*forceAtexp(*th(134, {lr({1, 1}, {}), lr({}, {1, 4})})), {}, k.ctx);
    EXPECT_EQ(e->kind, ATEXP_TUPLE);
    EXPECT_EQ(e->regions, one(1, 1, 4));
    EXPECT_TRUE(e->children.empty());

    // get ``a`` : the atoms node first, the keyword's region only.
    ThunkP get = th(144, {lr({2, 1}, {2, 3}), child(th(13, {textLr("a", {2, 5}, {2, 9})}))});
    RegionList parents = one(2, 10, 10);
    TermP g = buildAtexp(*forceAtexp(*get), parents, k.ctx);
    EXPECT_EQ(g->kind, ATEXP_GET);
    // The counter is shared with the tuple above, which took label 1. The atoms node then takes 2
    // and the get node 3.
    EXPECT_EQ(g->label, 3);
    EXPECT_EQ(g->regions, one(2, 1, 3));
    EXPECT_EQ(g->parents, parents);
    ASSERT_EQ(g->children.size(), 1u);
    EXPECT_EQ(g->children[0]->kind, ATOMS_ATOMS);
    EXPECT_EQ(g->children[0]->label, 2);
}

TEST(AtexpForms, NestedMinusTenThousandDeep) {
    // ~~~...~1 with one "~" per column; the operand's parents are the text
    // between the tilde and it (none here).
    const int depth = 10000;
    // The return value tells which check failed: 1 for a region or a gap, 2 for the depth or the
    // innermost kind, 3 for the labels.
    int rc = runWithLargeStack([&] {
        ThunkP t = th(132, {child(num("1", {1, depth + 1}, {1, depth + 1}))});
        // Counting down wraps from the inside out, so the tilde in column 1 ends up outermost.
        // Each operand starts at c + 1, right after its tilde, which leaves no gap.
        for (int c = depth; c >= 1; --c) t = th(148, {lr({1, c}, {1, c}), childL(t, {1, c + 1})});
        AtexpB b = forceAtexp(*t);
        Ctx k;
        TermP n = buildAtexp(*b, {}, k.ctx);
        const Term* cur = n.get();
        int levels = 0;
        while (cur->kind == ATEXP_MINUS) {
            // Level 0 must lie in column 1 and level 9999 in column 10000.
            if (cur->regions != one(1, levels + 1, levels + 1) || !cur->children[0]->parents.empty())
                return 1;
            cur = cur->children[0].get();
            ++levels;
        }
        if (levels != depth || cur->kind != ATEXP_SCON) return 2;
        // Labels are given from the inside out: the leaf has 1, the constant's node 2 and the
        // minus nodes 3 to 10002, so the outermost has depth + 2.
        if (n->label != depth + 2 || cur->label != 2) return 3;
        return 0;
    });
    EXPECT_EQ(rc, 0);
}

TEST(AtexpForms, MinusHandsTheGapToItsOperand) {
    Ctx k;
    ThunkP t = th(148, {lr({1, 1}, {1, 1}), childL(th(132, {child(num("5", {1, 4}, {1, 4}))}), {1, 4})});
    TermP n = buildAtexp(*forceAtexp(*t), {}, k.ctx);
    // The gap runs from the column after the tilde to the one before the operand: with the tilde
    // in 1 and the operand in 4, columns 2 to 3.
    EXPECT_EQ(n->children[0]->parents, one(1, 2, 3));
}

TEST(AtexpForms, ValuesOfOtherRulesAreRejected) {
    // 131 and 149 lie just outside the rules 132 to 148 that this file forces as atomic
    // expressions, and 91 is a bare constant, accepted only beneath 132.
    for (int rule : {131, 149, 91}) {
        EXPECT_THROW(forceAtexp(*th(rule, {lr({1, 1}, {1, 1})})), Impossible) << rule;
    }
    // Rule 15 belongs to a sequence of atom lists, so forceAtomsl can reach it through rule 18,
    // but it is not an atom list itself.
    EXPECT_THROW(forceAtoms(*th(15, {})), Impossible);
}

TEST(AtexpLists, AtomListsOfBase) {
    EXPECT_EQ(forceAtomsl(*th(17, {})).kind, AtomslValue::Empty);

    AtomslValue br = forceAtomsl(*th(19, {lr({1, 2}, {1, 2}), lr({1, 4}, {1, 4})}));
    EXPECT_EQ(br.kind, AtomslValue::Brackets);
    EXPECT_EQ(br.rbracket, (Region{{1, 4}, {1, 4}}));

    // 100,000 lists separated by ";": one element per list, one ";" fewer.
    const int n = 100000;
    // This is the last list of the sequence. The loop puts the numbers n - 1 down to 1 in front of
    // it, so the forced order can be checked: "1" comes first and "a" last.
    ThunkP seq = th(15, {child(th(13, {textLr("a", {1, 1}, {1, 5})}))});
    for (int i = n - 1; i >= 1; --i)
        seq = th(16, {child(th(13, {textLr(std::to_string(i), {1, 1}, {1, 5})})), lr({2, i}, {2, i}), child(seq)});
    // The chain of 100,000 links is forced from the test's own stack, without runWithLargeStack
    // around the call.
    AtomslValue l = forceAtomsl(*th(18, {child(seq)}));
    ASSERT_EQ(l.kind, AtomslValue::Lists);
    ASSERT_EQ(l.lists.size(), size_t(n));
    ASSERT_EQ(l.semicolons.size(), size_t(n - 1));
    EXPECT_EQ(l.lists[0]->text, "1");
    EXPECT_EQ(l.lists[n - 1]->text, "a");
    // The last semicolon is the first one made, at i = n - 1, so it sits at index n - 2 with
    // column 99999.
    EXPECT_EQ(l.semicolons[n - 2], (Region{{2, n - 1}, {2, n - 1}}));
}

TEST(AtexpLists, TypeVariableSequences) {
    // The name is nested in two rules, 114 inside 113, and its token spans col to col + 1. A
    // variable at column 3 therefore ends at 4.
    auto tvar = [](std::string s, int col) {
        ThunkP tyvar = th(114, {textLr(std::move(s), {1, col}, {1, col + 1})});
        return child(th(113, {child(tyvar)}));
    };
    TypevarseqValue one = forceTypevarseq(*th(221, {tvar("'a", 3)}));
    EXPECT_EQ(one.kind, TypevarseqValue::One);
    ASSERT_EQ(one.vars.size(), 1u);
    EXPECT_EQ(one.vars[0].text, "'a");
    EXPECT_EQ(one.vars[0].right, (Position{1, 4}));

    // ('a, 'b ,'c): the inner comma keeps its left position only, the last
    // comma both.
    ThunkP items = th(217, {tvar("'b", 6), lr({1, 9}, {1, 9}), tvar("'c", 10)});
    items = th(218, {tvar("'a", 2), {Capture::Left, nullptr, {}, {1, 4}, {}}, child(items)});
    TypevarseqValue seq = forceTypevarseq(*th(222, {lr({1, 1}, {}), child(items), lr({1, 12}, {})}));
    EXPECT_EQ(seq.kind, TypevarseqValue::Seq);
    ASSERT_EQ(seq.vars.size(), 3u);
    EXPECT_EQ(seq.vars[2].text, "'c");
    // A comma is one column wide, so the left position alone is enough for the inner one: its
    // region comes out as 4 to 4, in the same form as the last comma's.
    EXPECT_EQ(seq.commas, (RegionList{{{1, 4}, {1, 4}}, {{1, 9}, {1, 9}}}));
    EXPECT_EQ(seq.lparenLeft, (Position{1, 1}));
    EXPECT_EQ(seq.rparenLeft, (Position{1, 12}));
}

TEST(AtexpLists, NoTypedAtoms) {
    EXPECT_TRUE(forceTatoms(*th(44, {})).empty());
}
