// Declarations, types, arguments and patterns on hand-made deferred values:
// what the forcing yields and what the builders make of it.
#include <gtest/gtest.h>

#include <memory>

#include "base/bigstack.h"
#include "base/failures.h"
#include "grammar/action_context.h"
#include "grammar/dec_values.h"
#include "parser/actions/force.h"
#include "treebuild/build_ctx.h"
#include "treebuild/builders.h"

using namespace qx;

namespace {

Position P(int col) { return {1, col}; }
// A capture carries flags saying which of its other fields count. This one has both ends but no
// value, as for a keyword or punctuation token whose text is already fixed by its rule.
Capture lr(int l, int r) { return {Capture::Left | Capture::Right, nullptr, {}, P(l), P(r)}; }
Capture left(int l) { return {Capture::Left, nullptr, {}, P(l), {}}; }
Capture right(int r) { return {Capture::Right, nullptr, {}, {}, P(r)}; }
// The text sits in a pooled, shared constant string, unlike a child capture, which puts its thunk
// in the second field and leaves the text empty.
Capture text(std::string s, int l, int r) {
    return {Capture::Value | Capture::Left | Capture::Right, nullptr, makePooled<const std::string>(std::move(s)), P(l), P(r)};
}
Capture child(ThunkP t) { return {Capture::Value, std::move(t), {}, {}, {}}; }
Capture childLR(ThunkP t, int l, int r) {
    return {Capture::Value | Capture::Left | Capture::Right, std::move(t), {}, P(l), P(r)};
}
Capture childL(ThunkP t, int l) { return {Capture::Value | Capture::Left, std::move(t), {}, P(l), {}}; }
Capture childR(ThunkP t, int r) { return {Capture::Value | Capture::Right, std::move(t), {}, {}, P(r)}; }
// The rule number is narrowed to int16_t, and it alone decides how the captures are read, so their
// order must match what the forcing code expects for that rule. The cells stay null except where a
// test passes them, as the infix declarations do.
ThunkP th(int rule, std::vector<Capture> caps, ActionContext* cells = nullptr) {
    return makePooledErased<RuleThunk>(int16_t(rule), std::move(caps), cells);
}

// Both ends of a region are inclusive, hence the minus one: "plus" at column 9 covers 9 to 12.
ThunkP vid(const std::string& s, int l) {
    return th(99, {child(th(101, {text(s, l, l + int(s.size()) - 1)}))});
}
// A bare type constructor as a whole type.
ThunkP conTy(const std::string& s, int l) {
    // Rule 215 over 115 names the constructor. Rules 209 and 205 then wrap it without captures of
    // their own for position, so a caller that needs the ends adds them with childLR or childL.
    ThunkP con = th(215, {child(th(115, {text(s, l, l + int(s.size()) - 1)}))});
    return th(205, {child(th(209, {child(con)}))});
}

// The context is initialised from the counters and cells declared before it, so the member order
// matters. A fresh Ctx starts labels at 1, which is why the expected strings can spell out
// absolute labels.
struct Ctx {
    TermCounters counters;
    ActionContext cells;
    BuildCtx ctx{counters, cells};
};

// Kinds, labels and leaf values of a subtree, children in brackets.
std::string shape(const Term& t) {
    // The label is printed right after the kind, so an expected string checks the order in which
    // nodes were built as well as the tree. The walk recurses, so the tests with long or deep
    // trees do not use it.
    std::string s(kindName(t.kind));
    s += std::to_string(t.label);
    if (!t.value.empty()) s += ":" + t.value;
    if (!t.children.empty()) {
        s += "(";
        for (size_t i = 0; i < t.children.size(); ++i) {
            if (i) s += ",";
            s += shape(*t.children[i]);
        }
        s += ")";
    }
    return s;
}

RegionList cols(std::initializer_list<std::pair<int, int>> rs) {
    RegionList out;
    for (auto [a, b] : rs) out.push_back({P(a), P(b)});
    return out;
}

// Only Impossible is caught; another exception reaches the test framework. The prefix keeps a
// failure with an empty message ("Impossible:") distinct from a call that returned normally.
template <class F>
std::string impossibleText(F&& f) {
    try {
        f();
    } catch (const Impossible& e) {
        return "Impossible:" + e.message;
    }
    return "<no failure>";
}

}  // namespace

TEST(DecPrecedence, DecimalReading) {
    struct Case { const char* text; int32_t want; };
    // Reading stops at the first character that is not a digit, so "0x1F" gives 0. The tilde is
    // the minus sign, and a leading blank and a plus are accepted.
    const Case ok[] = {{"0", 0},          {"9", 9},           {"007", 7},
                       {"0x1F", 0},       {"12", 12},         {"2147483647", 2147483647},
                       {"~5", -5},        {"~2147483648", INT32_MIN}, {" +3", 3}};
    for (const Case& c : ok) EXPECT_EQ(readPrecedenceText(c.text), c.want) << c.text;
    // These either have no digit where one is needed or leave the int32 range by as little as one:
    // 2147483648 fails although 2147483647 and ~2147483648 are both read. The message is empty in
    // every case.
    for (const char* bad : {"2147483648", "99999999999999999999", "", "x1", "~", "~2147483649"})
        EXPECT_EQ(impossibleText([&] { readPrecedenceText(bad); }), "Impossible:") << bad;
    // Rule 60 has no captures and stands for an omitted precedence, which counts as 0.
    EXPECT_EQ(readPrecedence(*th(60, {})), 0);
    EXPECT_EQ(readPrecedence(*th(58, {text("6", 7, 7)})), 6);
}

TEST(DecTypes, AppliedConstructorLabelsAndRegion) {
    // Int List
    Ctx k;
    ThunkP inner = th(215, {child(th(115, {text("Int", 1, 3)}))});
    // The argument brings its right end and the constructor its left start; the region of the
    // application is derived from these two columns.
    ThunkP app = th(214, {childR(th(223, {child(inner)}), 3), childL(th(115, {text("List", 5, 8)}), 5)});
    TyB ty = forceTy(*th(205, {child(th(209, {child(app)}))}));
    TermP t = buildTy(*ty, cols({{9, 9}}), k.ctx);
    // The labels show the build order: the identifier of the outer constructor takes 1 before the
    // argument takes 2 to 4, then the sequence takes 5 and the whole type 6.
    EXPECT_EQ(shape(*t), "TYPE_TYCON6(ID_TYCON1:List,TYPESEQ_ONE5(TYPE_TYCON4(ID_TYCON2:Int,TYPESEQ_EM3)))");
    // This region runs from the last column of "Int" to the first of "List", both included. The
    // gaps tested for products below exclude the neighbouring tokens instead.
    EXPECT_EQ(t->regions, cols({{3, 5}}));
    EXPECT_EQ(t->parents, cols({{9, 9}}));
}

TEST(DecTypes, ProductGapsAndArrow) {
    // a * b * c -> 'd   (a at 1, * at 3, b at 5, * at 7, c at 9, -> 11-12, 'd 14-15)
    Ctx k;
    // Start and end are the same column here, so this helper fits one-letter names only.
    auto con = [](const std::string& s, int l) { return th(215, {child(th(115, {text(s, l, l)}))}); };
    // The factors are nested to the right, a * (b * c), yet they must come out as one tuple with
    // three children.
    ThunkP prod = th(210, {childR(con("a", 1), 1), lr(3, 3),
                           childL(th(210, {childR(con("b", 5), 5), lr(7, 7),
                                           childL(th(209, {child(con("c", 9))}), 9)}), 5)});
    ThunkP var = th(213, {child(th(211, {child(th(113, {child(th(114, {text("'d", 14, 15)}))}))}))});
    ThunkP range = th(205, {child(th(209, {child(var)}))});
    // The gaps around the arrow follow from these columns: 9 + 1 to 11 - 1 gives 10 for the left
    // side, and 12 + 1 to 14 - 1 gives 13 for the right.
    TyB ty = forceTy(*th(206, {childR(prod, 9), lr(11, 12), childL(range, 14)}));
    TermP t = buildTy(*ty, {}, k.ctx);
    EXPECT_EQ(shape(*t),
              "TYPE_ARROW14(TYPE_TUPLE10(TYPE_TYCON3(ID_TYCON1:a,TYPESEQ_EM2),TYPE_TYCON6(ID_TYCON4:b,TYPESEQ_EM5),"
              "TYPE_TYCON9(ID_TYCON7:c,TYPESEQ_EM8)),TYPE_VAR13(TYPEVAR_VAR12(ID_TYVAR11:'d)))");
    const Term& tuple = *t->children[0];
    EXPECT_EQ(tuple.regions, cols({{3, 3}, {7, 7}}));
    EXPECT_EQ(tuple.parents, cols({{10, 10}}));
    // Every factor but the last gets the text before its "*", the last the
    // text after the last "*"; the text after the first "*" is nobody's.
    EXPECT_EQ(tuple.children[0]->parents, cols({{2, 2}}));
    EXPECT_EQ(tuple.children[1]->parents, cols({{6, 6}}));
    EXPECT_EQ(tuple.children[2]->parents, cols({{8, 8}}));
    EXPECT_EQ(t->children[1]->parents, cols({{13, 13}}));
    EXPECT_EQ(t->regions, cols({{11, 12}}));
}

TEST(DecConstants, TypeMakesATypeConstructor) {
    // constant T : Type
    Ctx k;
    // Rule 63 covers both kinds of constant. The type decides which is built: the name Type makes
    // a type constructor, while Int in the third case below gives an ordinary constant from the
    // same captures.
    ThunkP dec = th(63, {lr(1, 8), childLR(vid("T", 10), 10, 10), lr(12, 12), childLR(conTy("Type", 14), 14, 17)});
    TermP d = buildDec(*forceDec(*dec), k.ctx);
    // The type is built first and takes labels 1 to 3, although it is the last child. Code that
    // builds children in tree order would change every label here.
    EXPECT_EQ(shape(*d), "DEC_TYCON6(TYPEVARSEQ_EM4,ID_TYCON5:T,TYPE_TYCON3(ID_TYCON1:Type,TYPESEQ_EM2))");
    // The third region is the span of the type itself, 14 to 17, next to the keyword and the
    // colon.
    EXPECT_EQ(d->regions, cols({{1, 8}, {12, 12}, {14, 17}}));
    // The empty type variable sequence has no text, so it takes the gap between the keyword and
    // the name as its region: 8 + 1 to 10 - 1.
    EXPECT_EQ(d->children[0]->regions, cols({{9, 9}}));
    EXPECT_EQ(d->children[2]->parents, cols({{13, 13}}));

    // parameter x : Int
    Ctx k2;
    ThunkP par = th(70, {lr(1, 9), childLR(vid("x", 11), 11, 11), lr(13, 13), childLR(conTy("Int", 15), 15, 17)});
    TermP p = buildDec(*forceDec(*par), k2.ctx);
    EXPECT_EQ(shape(*p), "DEC_PARAM5(ID_VID4:x,TYPE_TYCON3(ID_TYCON1:Int,TYPESEQ_EM2))");
    // A parameter's name gets the gaps on both sides, 10 before it and 12 after it. The name of a
    // constant, checked below, gets just the one before it.
    EXPECT_EQ(p->children[0]->parents, cols({{10, 10}, {12, 12}}));

    // constant c : Int
    Ctx k3;
    ThunkP c = th(63, {lr(1, 8), childLR(vid("c", 10), 10, 10), lr(12, 12), childLR(conTy("Int", 14), 14, 16)});
    TermP cn = buildDec(*forceDec(*c), k3.ctx);
    EXPECT_EQ(shape(*cn), "DEC_CONS6(ID_VID4:c,ARGS_EM5,TYPE_TYCON3(ID_TYCON1:Int,TYPESEQ_EM2))");
    EXPECT_EQ(cn->children[0]->parents, cols({{9, 9}}));
}

TEST(DecConstants, EqualityTypeConstructor) {
    // constant T, f : Int
    Ctx k;
    // Rule 68 holds its first name as a bare type constructor with a left end, and its second name
    // with no position at all. That is why the second name ends up with empty parents.
    ThunkP dec = th(68, {lr(1, 8), childL(th(115, {text("T", 10, 10)}), 10), lr(11, 11), child(vid("f", 13)),
                         lr(15, 15), childL(conTy("Int", 17), 17)});
    TermP d = buildDec(*forceDec(*dec), k.ctx);
    // Here labels follow source order, names before the type, unlike rule 63 where the type comes
    // first.
    EXPECT_EQ(shape(*d), "DEC_EQTYCON7(TYPEVARSEQ_EM1,ID_TYCON2:T,ID_VID3:f,TYPE_TYCON6(ID_TYCON4:Int,TYPESEQ_EM5))");
    EXPECT_EQ(d->children[0]->regions, cols({{9, 9}}));
    EXPECT_EQ(d->children[2]->value, "f");
    EXPECT_TRUE(d->children[2]->parents.empty());
    EXPECT_EQ(d->regions, cols({{1, 8}, {11, 11}, {15, 15}}));
}

TEST(DecArguments, ListsLabelsAndRegions) {
    // constant f (x : Int; op : Bool; g [] : Int) : Int
    //          1         2         3         4         5
    // 1234567890123456789012345678901234567890123456789012
    // constant f (x : Int; op : Bool; g [] : Int) : Int
    Ctx k;
    ThunkP argX = th(46, {child(th(48, {childR(vid("x", 13), 13), lr(15, 15), childL(conTy("Int", 17), 17)}))});
    // Rule 49 captures no name, just the token's place at 22 to 23; the text "op" is supplied by
    // the rule.
    ThunkP argOp = th(46, {child(th(49, {lr(22, 23), lr(25, 25), childL(conTy("Bool", 27), 27)}))});
    ThunkP argG = th(47, {child(vid("g", 33)), child(th(56, {lr(35, 35), lr(36, 36)})), lr(38, 38),
                          childL(conTy("Int", 40), 40)});
    // Rule 51 is an item, a separator and the rest; rule 50 closes the chain with the last item.
    ThunkP items = th(51, {child(argX), lr(20, 20),
                           child(th(51, {child(argOp), lr(31, 31), child(th(50, {child(argG)}))}))});
    ThunkP args = th(55, {lr(12, 12), child(items), lr(43, 43)});
    ThunkP dec = th(64, {lr(1, 8), childL(vid("f", 10), 10), child(args), lr(45, 45), childL(conTy("Int", 47), 47)});
    TermP d = buildDec(*forceDec(*dec), k.ctx);
    // The place of the argument list in the label order depends on the item. For x and op the
    // empty list is labelled after the type (6 after 3 to 5), while for g the bracketed list takes
    // 15 before the type takes 16 to 18.
    EXPECT_EQ(shape(*d),
              "DEC_CONS24(ID_VID1:f,ARGS_PSEQ20("
              "ARG_A7(ID_VID2:x,ARGS_EM6,TYPE_TYCON5(ID_TYCON3:Int,TYPESEQ_EM4)),"
              "ARG_A13(ID_VID8:op,ARGS_EM12,TYPE_TYCON11(ID_TYCON9:Bool,TYPESEQ_EM10)),"
              "ARG_A19(ID_VID14:g,ARGS_LSEQ15,TYPE_TYCON18(ID_TYCON16:Int,TYPESEQ_EM17))),"
              "TYPE_TYCON23(ID_TYCON21:Int,TYPESEQ_EM22))");
    const Term& pseq = *d->children[1];
    // The sequence owns the opening parenthesis, the separators and the closing parenthesis in
    // source order, so n items give n + 1 regions.
    EXPECT_EQ(pseq.regions, cols({{12, 12}, {20, 20}, {31, 31}, {43, 43}}));
    const Term& ax = *pseq.children[0];
    EXPECT_EQ(ax.regions, cols({{15, 15}}));
    EXPECT_EQ(ax.children[0]->parents, cols({{14, 14}}));
    EXPECT_EQ(ax.children[2]->parents, cols({{16, 16}}));
    const Term& aop = *pseq.children[1];
    EXPECT_EQ(aop.children[0]->value, "op");
    EXPECT_EQ(aop.children[0]->regions, cols({{22, 23}}));
    EXPECT_EQ(aop.children[0]->parents, cols({{24, 24}}));
    const Term& ag = *pseq.children[2];
    EXPECT_EQ(ag.children[1]->kind, ARGS_LSEQ);
    EXPECT_EQ(ag.children[1]->regions, cols({{35, 35}, {36, 36}}));
    // The name was captured without an end, so there is no gap to compute, although columns 34 and
    // 37 are blank in the source.
    EXPECT_TRUE(ag.children[0]->parents.empty());
}

TEST(DecInfix, DeclaresAfterItsLeaf) {
    // infix 5 plus
    Ctx k;
    // The cells are passed because this declaration has to record its fixity there, where the
    // lookup below finds it.
    ThunkP dec = th(78, {lr(1, 5), child(th(58, {text("5", 7, 7)})), childL(vid("plus", 9), 9)}, &k.cells);
    TermP d = buildDec(*forceDec(*dec), k.ctx);
    EXPECT_EQ(shape(*d), "DEC_INFIX2:L(ID_VID1:plus)");
    // The gap runs from the end of the keyword to the start of the name, 5 + 1 to 9 - 1. The
    // precedence digit at column 7 falls inside it and gets no region of its own.
    EXPECT_EQ(d->children[0]->parents, cols({{6, 8}}));
    // The second number is the associativity: 1 for infix, and 0 for the infixr declaration below,
    // whose missing precedence gives 0 as well.
    EXPECT_EQ(k.cells.fixityScopes.lookupFixity("plus"), (Fixity{5, 1}));

    ThunkP decr = th(79, {lr(1, 6), child(th(60, {})), childL(vid("cons", 8), 8)}, &k.cells);
    TermP r = buildDec(*forceDec(*decr), k.ctx);
    EXPECT_EQ(r->value, "R");
    EXPECT_EQ(k.cells.fixityScopes.lookupFixity("cons"), (Fixity{0, 0}));

    // A precedence out of range fails before the identifier is forced.
    ThunkP bad = th(78, {lr(1, 5), child(th(59, {text("2147483648", 7, 16)})), childL(th(99, {}), 18)}, &k.cells);
    EXPECT_EQ(impossibleText([&] { forceDec(*bad); }), "Impossible:");
}

TEST(DecPatterns, AtomicForms) {
    // One context serves all the forms in this test, so labels run on from one tree to the next, 1
    // to 5. A form added in the middle shifts those after it.
    Ctx k;
    TermP w = buildAtpat(*forceAtpat(*th(269, {lr(3, 3)})), cols({{4, 4}}), k.ctx);
    EXPECT_EQ(shape(*w), "ATPAT_WILD1");
    EXPECT_EQ(w->regions, cols({{3, 3}}));
    EXPECT_EQ(w->parents, cols({{4, 4}}));
    // An empty tuple merges its two ends into a single region, 1 to 3, while the empty list below
    // keeps one region for each bracket.
    TermP e = buildAtpat(*forceAtpat(*th(273, {left(1), right(3)})), {}, k.ctx);
    EXPECT_EQ(shape(*e), "ATPAT_TUPLE2");
    EXPECT_EQ(e->regions, cols({{1, 3}}));
    // struct : base
    ThunkP base = th(99, {child(th(103, {lr(10, 13)}))});
    TermP s = buildAtpat(*forceAtpat(*th(276, {lr(1, 6), lr(8, 8), childL(base, 10)})), {}, k.ctx);
    EXPECT_EQ(shape(*s), "ATPAT_STRUC4(ID_VID3:base)");
    EXPECT_EQ(s->regions, cols({{1, 6}, {8, 8}}));
    EXPECT_EQ(s->children[0]->parents, cols({{9, 9}}));
    // [] : the empty list constant
    TermP l = buildAtpat(*forceAtpat(*th(272, {left(1), child(th(277, {})), left(2)})), {}, k.ctx);
    EXPECT_EQ(shape(*l), "ATPAT_LIST5");
    EXPECT_EQ(l->regions, cols({{1, 1}, {2, 2}}));
}

TEST(DecPatterns, ItemSequencesKeepSourceOrder) {
    // x . (a, b) ? y : words, operators and atomic patterns as items
    ActionContext cells;
    auto a = [](const char* s, int c) { return th(230, {child(th(266, {childLR(th(238, {text(s, c, c)}), c, c)}))}); };
    // The tuple carries positions of its own so that, as one item among words, it can still report
    // the region 5 to 10.
    ThunkP tuple = th(274, {left(5), child(th(267, {childR(a("a", 6), 6), lr(7, 7), childL(a("b", 9), 9)})), left(10)});
    ThunkP items = th(251, {text("x", 1, 1),
                            child(th(261, {lr(3, 3),
                                           child(th(265, {childLR(tuple, 5, 10),
                                                          child(th(263, {lr(12, 12), child(th(238, {text("y", 14, 14)}))}))}))}))});
    // The cells travel with the rule 266 value and must reach the builder as the same pointer. The
    // positions 1 and 14 come from the capture around the items, not from the items themselves.
    PatB p = forcePat(*th(230, {child(th(266, {childLR(items, 1, 14)}, &cells))}));
    ASSERT_EQ(p->kind, PatBuilder::Infix);
    EXPECT_EQ(p->cells, &cells);
    EXPECT_EQ(p->left, P(1));
    EXPECT_EQ(p->right, P(14));
    ASSERT_EQ(p->items.size(), 5u);
    // The tuple is an item of another kind and has no word, so its slot expects the empty string.
    const char* words[] = {"x", ".", "", "?", "y"};
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(p->items[i].word, words[i]);
    EXPECT_EQ(p->items[2].kind, ExpItem::Atpat);
    EXPECT_EQ(p->items[2].region, (Region{P(5), P(10)}));
    ASSERT_EQ(p->items[2].atpat->elems.size(), 2u);
    EXPECT_EQ(p->items[2].atpat->elems[1]->items[0].word, "b");
}

TEST(DecLongLists, ForcedWithoutRecursion) {
    // A pattern tuple of 100,000 wildcards and a constant with 100,000
    // arguments are forced by loops, and torn down without recursion.
    const int n = 100000;
    auto wildPat = [](int c) {
        return th(230, {child(th(266, {childLR(th(250, {childLR(th(269, {lr(c, c)}), c, c)}), c, c)}))});
    };
    ThunkP rest = th(267, {childR(wildPat(1), 1), lr(2, 2), childL(wildPat(3), 3)});
    // The start value holds two patterns and each round puts one in front, so n - 2 rounds give n.
    // Moving the old chain in leaves the new value as its owner.
    for (int i = 0; i < n - 2; ++i) rest = th(268, {childR(wildPat(1), 1), left(2), child(std::move(rest))});
    AtpatB tup = forceAtpat(*th(274, {left(1), child(std::move(rest)), left(4)}));
    EXPECT_EQ(tup->elems.size(), size_t(n));
    EXPECT_EQ(tup->seps.size(), size_t(n - 1));
    {
        // The inner block destroys the tree and its context before the declaration part starts, so
        // both teardowns are exercised within the test.
        Ctx k;
        TermP t = buildAtpat(*tup, {}, k.ctx);
        EXPECT_EQ(t->children.size(), size_t(n));
        // Two parentheses and n - 1 commas make n + 1 regions.
        EXPECT_EQ(t->regions.size(), size_t(n + 1));
    }

    auto arg = [] { return th(46, {child(th(48, {childR(vid("x", 1), 1), lr(2, 2), childL(conTy("Int", 3), 3)}))}); };
    ThunkP items = th(50, {child(arg())});
    // Rule 50 supplies the last argument and n - 1 rounds of rule 51 the others, which again gives
    // n.
    for (int i = 0; i < n - 1; ++i) items = th(51, {child(arg()), lr(4, 4), child(std::move(items))});
    ThunkP dec = th(64, {lr(1, 8), childL(vid("f", 10), 10), child(th(55, {lr(1, 1), child(std::move(items)), lr(5, 5)})),
                         lr(6, 6), childL(conTy("Int", 7), 7)});
    DecB d = forceDec(*dec);
    EXPECT_EQ(d->args->items.size(), size_t(n));
    Ctx k;
    TermP t = buildDec(*d, k.ctx);
    EXPECT_EQ(t->children[1]->children.size(), size_t(n));
    EXPECT_EQ(t->children[1]->regions.size(), size_t(n + 1));
}

TEST(DecDeepNesting, ParenthesisedPatternsAndTypes) {
    // 10,000 levels of ( ... ) around a wildcard and around a type; the
    // work recurses on the nesting, so it runs on the large stack.
    const int depth = 10000;
    // Everything deep is local to the lambda, so the destructors run on the large stack too. The
    // outcome goes back as a return code, and the single assertion stays outside.
    const int rc = runWithLargeStack([&] {
        ThunkP pat = th(269, {lr(1, 1)});
        for (int i = 0; i < depth; ++i) {
            ThunkP inner = th(230, {child(th(266, {childLR(th(250, {childLR(pat, 2, 2)}), 2, 2)}))});
            pat = th(275, {lr(1, 1), childLR(inner, 2, 2), left(3)});
        }
        ThunkP ty = conTy("Int", 2);
        for (int i = 0; i < depth; ++i)
            ty = th(205, {child(th(209, {child(th(213, {child(th(212, {lr(1, 1), childLR(ty, 2, 2), left(3)}))}))}))});
        Ctx k;
        TermP p = buildAtpat(*forceAtpat(*pat), {}, k.ctx);
        TermP t = buildTy(*forceTy(*ty), {}, k.ctx);
        int pd = 0, td = 0;
        // Following first children down, each pattern level adds two steps, the parenthesised
        // atomic pattern and the pattern inside it, and the final wildcard none. Each type level
        // adds one step, and the innermost constructor adds one more to its identifier: 20,000 and
        // 10,001.
        for (const Term* n = p.get(); !n->children.empty(); n = n->children[0].get()) ++pd;
        for (const Term* n = t.get(); !n->children.empty(); n = n->children[0].get()) ++td;
        return pd == 2 * depth && td == depth + 1 ? 0 : 1;
    });
    EXPECT_EQ(rc, 0);
}

TEST(DecForcing, RulesOfOtherNonterminalsAreRefused) {
    ThunkP other = th(269, {lr(1, 1)});
    // Rule 61 is a declaration and rule 269 a wildcard, so each function below is given a value
    // from outside its own nonterminal. The message must name the nonterminal that was asked for
    // and the rule that was found.
    ThunkP dec = th(61, {lr(1, 3), child(other)});
    EXPECT_EQ(impossibleText([&] { forceDec(*other); }), "Impossible:dec: unexpected rule 269");
    EXPECT_EQ(impossibleText([&] { forceBind(*dec); }), "Impossible:bind: unexpected rule 61");
    EXPECT_EQ(impossibleText([&] { forcePat(*dec); }), "Impossible:pat: unexpected rule 61");
    EXPECT_EQ(impossibleText([&] { forceAtpat(*dec); }), "Impossible:atpat: unexpected rule 61");
    EXPECT_EQ(impossibleText([&] { forceTy(*other); }), "Impossible:ty: unexpected rule 269");
    EXPECT_EQ(impossibleText([&] { forceTypeseq(*other); }), "Impossible:typeseq: unexpected rule 269");
    EXPECT_EQ(impossibleText([&] { forceVid(*other); }), "Impossible:vid: unexpected rule 269");
    EXPECT_EQ(impossibleText([&] { forceIdent(*other); }), "Impossible:ident: unexpected rule 269");
    EXPECT_EQ(impossibleText([&] { readPrecedence(*other); }), "Impossible:prec: unexpected rule 269");
}
