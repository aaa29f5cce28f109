/*
 * Tests the term node and small utilities next to it. The kind and class tables are checked
 * against each other, the printer against exact texts, and node storage through handle counts and
 * through changes to the caller's data after a node is made. Chains of 200000 and more nodes show
 * that printing and freeing do not use the call stack per level. The last two tests cover the
 * counter's upper limit and the list formatter.
 */
#include <gtest/gtest.h>

#include "base/format.h"
#include "syntax/term.h"

using namespace qx;

TEST(TermKinds, ClassOfKindFollowsTheTable) {
    struct Case { uint8_t kind; uint8_t cls; const char* kname; const char* cname; };
    const Case cases[] = {
        {FILE_F, Cls::FILE, "FILE_F", "FILE"},       {DOTS_D, Cls::DOTS, "DOTS_D", "DOTS"},
        {TYPE_DEP, Cls::TYPE, "TYPE_DEP", "TYPE"},   {PAT_APP, Cls::PAT, "PAT_APP", "PAT"},
        {ATPAT_ID, Cls::ATPAT, "ATPAT_ID", "ATPAT"}, {SCON_INT, Cls::SCON, "SCON_INT", "SCON"},
        {DEC_LET, Cls::DEC, "DEC_LET", "DEC"},       {MRULE_M, Cls::MRULE, "MRULE_M", "MRULE"},
        {TYPEVAR_VAR, Cls::TYPEVAR, "TYPEVAR_VAR", "TYPEVAR"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(classOfKind(c.kind), c.cls) << c.kname;
        EXPECT_EQ(kindName(c.kind), c.kname);
        EXPECT_EQ(className(c.cls), c.cname);
    }
    // Kinds above 118, the last one the next test walks, fall back to the file entries instead of
    // reading past the table.
    EXPECT_EQ(classOfKind(119), Cls::FILE);
    EXPECT_EQ(classOfKind(255), Cls::FILE);
    EXPECT_EQ(kindName(200), "FILE_F");
    EXPECT_EQ(className(28), "FILE");
}

TEST(TermKinds, EveryKindNameStartsWithItsClassName) {
    for (int k = 1; k <= 118; ++k) {
        std::string kn(kindName(uint8_t(k)));
        std::string cn(className(classOfKind(uint8_t(k))));
        // The underscore is part of the comparison because one class name can begin another: TYPE
        // is a prefix of TYPEVAR_VAR, but TYPE_ is not.
        EXPECT_EQ(kn.substr(0, cn.size() + 1), cn + "_") << kn;
    }
}

TEST(TermPrinter, PrintsEveryFieldOfLeavesNodesAndHoles) {
    TermP leaf = mk_term(ID_VID, 7, "abc", {{{2, 3}, {2, 5}}}, {}, {});
    EXPECT_EQ(toString_term(leaf),
              "N{kind=(ID,ID_VID),label=7,value=abc,regions=[(2.3,2.5)],parents=[],children=[]}");
    TermP node = mk_term(ATEXP_ID, 8, "", {}, {{{2, 2}, {2, 2}}}, {leaf});
    EXPECT_EQ(toString_term(node),
              "N{kind=(ATEXP,ATEXP_ID),label=8,value=,regions=[],parents=[(2.2,2.2)],children=["
              "N{kind=(ID,ID_VID),label=7,value=abc,regions=[(2.3,2.5)],parents=[],children=[]}]}");
    // The value holds the printer's own delimiters and a line feed. They come out unescaped, so
    // the text cannot be split reliably at commas or brackets. The leaf is shared by both child
    // slots and is printed in full twice.
    TermP two = mk_term(FILE_F, 1, "a,b}]\nc", {{{1, 1}, {1, 2}}, {{3, 4}, {5, 6}}}, {}, {leaf, leaf});
    EXPECT_EQ(toString_term(two),
              "N{kind=(FILE,FILE_F),label=1,value=a,b}]\nc,regions=[(1.1,1.2),(3.4,5.6)],parents=[],"
              "children=[" + toString_term(leaf) + "," + toString_term(leaf) + "]}");
    TermP hole = mk_term(DOTS_D, 0, "", {}, {}, {});
    EXPECT_EQ(toString_term(hole), "N{kind=(DOTS,DOTS_D),label=0,value=,regions=[],parents=[],children=[]}");
}

TEST(TermPrinter, DeepTreesPrintAndDieWithoutRecursion) {
    TermP t = mk_term(SCON_INT, 1, "1", {}, {}, {});
    const int depth = 200000;
    for (int i = 0; i < depth; ++i) t = mk_term(EXP_ATEXP, i + 2, "", {}, {}, {t});
    std::string s = toString_term(t);
    // Each level adds the same fixed text plus the digits of its own label, and a single child
    // needs no comma. The labels run from 2 to 200001, which makes 1088900 digits: 8 + 180 + 2700
    // + 36000 + 450000 + 600012 for one to six digits.
    EXPECT_EQ(s.size(), size_t(depth) * (std::string("N{kind=(EXP,EXP_ATEXP),label=,value=,regions=[],parents=[],children=[]}").size()) +
                            [&] { size_t n = 0; for (int i = 0; i < depth; ++i) n += std::to_string(i + 2).size(); return n; }() +
                            toString_term(mk_term(SCON_INT, 1, "1", {}, {}, {})).size());
    // This was the only handle, so the whole chain is freed here; a destructor that recursed into
    // children would need a stack frame or more for each of 200001 nodes.
    t.reset();
}

TEST(TermStorage, ListsAreReadInPlaceAndCopiedOut) {
    const RegionList regions = {{{1, 1}, {1, 3}}, {{2, 1}, {2, 4}}};
    TermP a = mk_term(ID_VID, 1, "a", regions, {}, {});
    TermP b = mk_term(ID_VID, 2, std::string(40, 'b'), {}, {{{3, 3}, {3, 3}}}, {});
    TermList kids = {a, b};
    // The list is moved in, not copied. The count of 2 checked below depends on it: a copy would
    // leave kids as a third holder of a.
    TermP n = mk_term(EXP_APP, 3, "", {{{1, 1}, {3, 3}}}, regions, std::move(kids));
    EXPECT_EQ(n->cls, Cls::EXP);
    EXPECT_EQ(n->children.size(), 2u);
    EXPECT_EQ(n->children[0], a);
    EXPECT_EQ(n->children.back(), b);
    EXPECT_EQ(n->parents, regions);
    EXPECT_EQ(a->regions, n->parents);
    EXPECT_EQ(b->value, std::string(40, 'b'));
    EXPECT_EQ(a.use_count(), 2);  // here and under n
    // Copies out are lists of their own.
    RegionList copy = n->parents;
    copy.push_back({{9, 9}, {9, 9}});
    EXPECT_EQ(n->parents.size(), 2u);
    TermList children = n->children;
    EXPECT_EQ(a.use_count(), 3);
    children.clear();
    // A node rebuilt from another keeps its class and lists.
    TermP odd = mk_term_of_class(Cls::ATEXP, EXP_APP, 4, "v", n->regions, n->parents, n->children);
    // The class passed in wins over the table: the table puts EXP_APP in EXP, as n shows, yet this
    // node reports ATEXP.
    EXPECT_EQ(odd->cls, Cls::ATEXP);
    EXPECT_EQ(odd->kind, EXP_APP);
    EXPECT_EQ(odd->value, "v");
    EXPECT_TRUE(odd->regions == n->regions && odd->parents == n->parents && odd->children == n->children);
}

TEST(TermStorage, ValuesAreCopiedFromTheViewAndChildrenMovedFromAnArray) {
    // The value is a view of the caller's bytes: the node keeps a copy
    // (short or long, NUL bytes among them) after the bytes change.
    std::string shortText("a\0b", 3), longText(50, 'q');
    TermP s = mk_term(ID_VID, 1, shortText, {}, {}, {});
    TermP l = mk_term(ID_VID, 2, std::string_view(longText).substr(1), {}, {}, {});
    shortText.assign("zzz");
    // The new text has the same length, so it normally reuses the same buffer, and a node that had
    // kept the view would now read r instead of q.
    longText.assign(50, 'r');
    EXPECT_EQ(s->value, std::string_view("a\0b", 3));
    EXPECT_EQ(l->value, std::string(49, 'q'));
    // Children moved from an array of the caller's: the array is left
    // empty and the node is the only holder.
    TermP kids[] = {s, l};
    TermP n = mk_term(EXP_APP, 3, "", {}, {}, ChildrenArg::movedFrom(kids));
    EXPECT_EQ(kids[0], nullptr);
    EXPECT_EQ(kids[1], nullptr);
    EXPECT_EQ(n->children[0], s);
    EXPECT_EQ(s.use_count(), 2);  // here and under n
    s.reset();
    l.reset();
    EXPECT_EQ(n->children[0]->value, std::string_view("a\0b", 3));
    // With l reset and the array emptied by the move, the node's own slot is the one holder left.
    EXPECT_EQ(n->children[1].use_count(), 1);
}

TEST(TermStorage, SharedSubtreesOutliveOneHolder) {
    // A long chain shared by two trees: dropping one leaves the other whole,
    // and the last drop frees the chain without recursion.
    TermP chain = mk_term(SCON_INT, 1, "1", {}, {}, {});
    for (int i = 0; i < 300000; ++i) chain = mk_term(EXP_ATEXP, i + 2, "", {}, {}, {chain});
    // This tree holds the chain twice, so dropping it must release two holds and still free
    // nothing, because right has one more.
    TermP left = mk_term(EXP_APP, 0, "", {}, {}, {chain, chain});
    TermP right = mk_term(ATEXP_TUPLE, 0, "", {}, {}, {chain});
    chain.reset();
    left.reset();
    const Term* t = right.get();
    int depth = 0;
    while (!t->children.empty()) {
        t = t->children[0].get();
        ++depth;
    }
    // One step goes from right into the chain and 300000 more lead down to the literal.
    EXPECT_EQ(depth, 300001);
    EXPECT_EQ(t->value, "1");
    right.reset();
    EXPECT_FALSE(right);
}

TEST(Counters, TakeAndOverflow) {
    Counter c;
    EXPECT_EQ(c.take(), 1);
    EXPECT_EQ(c.take(), 2);
    c.reset(2147483647);
    // The counter would have to move on to 2147483648, which does not fit, so take throws before
    // changing anything and the largest value is never handed out.
    EXPECT_THROW(c.take(), Overflow);
    EXPECT_EQ(c.peek(), 2147483647);
}

TEST(Format, StylesAndEdges) {
    using S = FormatStyle;
    // The closing text comes before the opening one, in the rows as in the arguments of format;
    // swapped, the first row would want ][ instead of [].
    struct Case { std::vector<std::string> items; std::string sep; S style; std::string close, open, want; };
    const Case cases[] = {
        {{}, ",", S::BackQuoted, "]", "[", "[]"},
        {{"a"}, ";", S::BackQuoted, "]", "[", "[`a`]"},
        {{"x", "y"}, ",", S::ColonV, "", "", "x:v,y:v"},
        {{"a", "b"}, " * ", S::Parenthesised, "", "", "(a) * (b)"},
        {{"a", "b"}, ",", S::S0, ")", "(", "(a,b)"},
        {{"a", "b"}, ",", S::S12, "}", "{", "{a,b}"},
        {{""}, "", S::Parenthesised, "", "", "()"},
        {{""}, "", S::BackQuoted, "", "", "``"},
        {{"a", "b", "c"}, "```", S::S8, "", "", "a```b```c"},
    };
    for (const auto& c : cases) EXPECT_EQ(format(c.items, c.sep, c.style, c.close, c.open), c.want);
}
