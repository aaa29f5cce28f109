/*
 * Checks the walk that maps each free value identifier of a syntax tree to the labels of its
 * occurrences, and the simpler one that collects value identifiers whether bound or not. Trees are
 * built by hand with test::Trees, and most results are turned into text by show and showSet before
 * they are compared. Expected labels are read back from the leaves of the built trees, so a test
 * must keep a handle on each leaf it expects to see reported. For bindings and declarations the
 * walk returns a pair: the identifiers reported and the bound set that holds afterwards.
 */
#include <gtest/gtest.h>

#include "../common/test_sizes.h"
#include "syntax/free_ids.h"
#include "tree_helpers.h"

using namespace qx;

namespace {

// "f:3,5 x:4"
std::string show(const IdMap& m) {
    // Entries come out in the order of the map and labels in the order of their set, and the
    // expected strings rely on both. An empty map gives an empty string.
    std::string r;
    for (const auto& [id, labels] : m) {
        if (!r.empty()) r += ' ';
        r += id + ':';
        // The comma needs its own flag, reset for each identifier, because r already holds the
        // name and colon when the first label is added.
        bool first = true;
        for (int32_t l : labels) {
            if (!first) r += ',';
            first = false;
            r += std::to_string(l);
        }
    }
    return r;
}

// Names are joined by single spaces with none at the ends, so an empty set compares equal to "".
std::string showSet(const VidSet& s) {
    std::string r;
    for (const auto& x : s) r += (r.empty() ? "" : " ") + x;
    return r;
}

// The label of the ID_VID leaf of a variable expression, as text.
std::string lab(const TermP& var) { return std::to_string(var->children[0]->children[0]->label); }

// This shares its name with the C library function; the tree argument selects this overload.
std::string free(const TermP& t, const VidSet& bound = {}) { return show(freeIdsTerm(*t, bound)); }

}  // namespace

TEST(GetVIdents, CollectsEveryValueIdentifierOnce) {
    test::Trees b;
    // Type constructors and type variables are not value identifiers, so both trees give an empty
    // set.
    EXPECT_EQ(showSet(getVIdentsTerm(*b.node(TYPE_TYCON, {b.node(TYPESEQ_EM), b.tycon("Int")}))), "");
    EXPECT_EQ(showSet(getVIdentsTerm(*b.node(TYPE_VAR, {b.node(TYPEVAR_VAR, {b.tyvar("'a")})}))), "");
    // Patterns, expressions and constructor names all count; repeats once.
    TermP pat = b.node(PAT_APP, {b.vid("cons"), b.node(ATPAT_TUPLE, {b.atpvar("x"), b.atpvar("y"), b.atpvar("x")})});
    // The lambda binds x, y and cons, and they are collected all the same: this walk ignores
    // scope.
    EXPECT_EQ(showSet(getVIdentsTerm(*b.lam(pat, b.app(b.var("f"), b.atvar("x"))))), "cons f x y");
    // The children of an ID_VID node are not visited.
    EXPECT_EQ(showSet(getVIdentsTerm(*b.node(ID_VID, {b.vid("inner")}, "outer"))), "outer");
}

TEST(FreeIds, OccurrencesAndTheBoundSet) {
    test::Trees b;
    TermP f = b.var("f");
    TermP x = b.atvar("x");
    TermP fx = b.app(f, x);
    // An atomic variable has its ID_VID leaf one level down, not two, so lab does not fit and the
    // label is read directly.
    EXPECT_EQ(free(fx), "f:" + lab(f) + " x:" + std::to_string(x->children[0]->label));

    TermP f2 = b.var("f");
    // The subtree fx is used again here, so its leaves keep their labels, and f now has two
    // occurrences. The expected text puts the label of f before that of f2, in the order they were
    // built.
    TermP twice = b.node(ATEXP_TUPLE, {b.paren(fx), b.paren(f2)});
    EXPECT_EQ(free(twice), "f:" + lab(f) + "," + lab(f2) + " x:" + std::to_string(x->children[0]->label));
    // Bound identifiers add nothing, however deep.
    TermP deep = twice;
    // Fifty more levels on top of the same tree check that the bound set is passed all the way
    // down.
    for (int i = 0; i < 50; ++i) deep = b.node(EXP_ATEXP, {b.paren(deep)});
    EXPECT_EQ(free(deep, {"f", "x"}), "");
    EXPECT_EQ(free(deep, {"f"}), "x:" + std::to_string(x->children[0]->label));
    // No identifier is special; type and constructor leaves are not value identifiers.
    TermP nil = b.var("nil");
    TermP typed = b.node(EXP_TYPED, {nil, b.node(TYPE_TYCON, {b.node(TYPESEQ_EM), b.tycon("List")})});
    EXPECT_EQ(free(typed), "nil:" + lab(nil));
    // A constant holds no identifier, so nothing is reported.
    EXPECT_EQ(free(b.node(ATEXP_SCON, {b.node(SCON_INT, {}, "1")})), "");
}

TEST(FreeIds, LambdaAndMatchPatternsBind) {
    test::Trees b;
    TermP y = b.atvar("y");
    TermP lam = b.lam(b.pvar("x"), b.app(b.var("x"), y));
    // The pattern covers the x in the body, so only y is left.
    EXPECT_EQ(free(lam), "y:" + std::to_string(y->children[0]->label));
    // A match rule binds constructor names of its pattern too.
    TermP rule = b.node(MRULE_M, {b.node(PAT_APP, {b.vid("inl"), b.atpvar("v")}),
                                  b.app(b.app(b.var("inl"), b.atvar("v")), b.atvar("w"))});
    // The body applies (inl v) to w, so the second child of the outer application is the w leaf.
    TermP w = rule->children[1]->children[1];
    TermP kase = b.node(EXP_CASE, {b.var("v"), b.node(MATCH_M, {rule})});
    // The v being examined lies outside the rule and is free, while the v in the rule's body is
    // bound by its pattern. The rule also binds inl, which leaves w as its only free name.
    EXPECT_EQ(free(kase), "v:" + lab(kase->children[0]) + " w:" + std::to_string(w->children[0]->label));
}

TEST(FreeIds, FunctionBindings) {
    test::Trees b;
    TermP callF = b.var("f");
    // This is f x = f x. The parameter x is bound in the body either way, but f is bound there
    // only when the first argument of freeVIdsBinders, the recursive flag, is true.
    TermP bind = b.bindDec("f", {b.vid("x")}, b.app(callF, b.atvar("x")));
    auto [m, after] = freeVIdsBinders(false, *bind, {"z"});
    EXPECT_EQ(show(m), "f:" + lab(callF));
    // The bound set afterwards keeps the incoming z and gains f. The parameter x does not leave
    // the binding.
    EXPECT_EQ(showSet(after), "f z");
    auto [mr, afterR] = freeVIdsBinders(true, *bind, {});
    EXPECT_EQ(show(mr), "");
    EXPECT_EQ(showSet(afterR), "f");
    // Wrapping the binding in a declaration gives the same two results, so let and letrec must set
    // the flag differently.
    EXPECT_EQ(free(b.let(bind)), "f:" + lab(callF));
    EXPECT_EQ(free(b.letrec(bind)), "");

    // A pattern binding sees its own identifiers only when recursive.
    TermP useA = b.var("a");
    TermP pbind = b.node(BIND_PAT, {b.node(PAT_ATPAT, {b.node(ATPAT_TUPLE, {b.atpvar("a"), b.atpvar("c")})}), useA});
    EXPECT_EQ(show(freeVIdsBinders(false, *pbind, {}).first), "a:" + lab(useA));
    EXPECT_EQ(show(freeVIdsBinders(true, *pbind, {}).first), "");
    // Both names of the tuple pattern are bound for what follows, though the right side used only
    // a.
    EXPECT_EQ(showSet(freeVIdsBinders(false, *pbind, {}).second), "a c");
}

TEST(FreeIds, InfixOperatorBindings) {
    test::Trees b;
    // Each call builds new leaves, so the two bindings below do not share labels.
    auto body = [&] {
        return b.node(EXP_OP, {b.var("plus"), b.var("l"), b.var("r"), b.var("k")});
    };
    // The children are the operator, its left and right parameters and the body. Both parameters
    // are bound in the body, which leaves k and, without recursion, the operator itself.
    TermP iop = b.node(BIND_IOP, {b.vid("plus"), b.atpvar("l"), b.atpvar("r"), body()}, "L");
    TermP e = iop->children[3];
    auto [m, after] = freeVIdsBinders(false, *iop, {});
    EXPECT_EQ(show(m), "k:" + lab(e->children[3]) + " plus:" + lab(e->children[0]));
    // Only the operator is bound afterwards; l and r end with the body.
    EXPECT_EQ(showSet(after), "plus");
    EXPECT_EQ(show(freeVIdsBinders(true, *iop, {}).first), "k:" + lab(e->children[3]));

    // This form has an extra child before the body, at index 3. Its variable must not be reported,
    // and the body moves to index 4.
    TermP tiop = b.node(BIND_TIOP, {b.vid("plus"), b.atpvar("l"), b.atpvar("r"), b.var("ignored"), body()}, "R");
    TermP te = tiop->children[4];
    EXPECT_EQ(show(freeVIdsBinders(true, *tiop, {}).first), "k:" + lab(te->children[3]));
    // Here too the child before the body is skipped, and p inside PARAM_P binds the p in the body.
    TermP tdec = b.node(BIND_TDEC, {b.vid("g"), b.node(PARAM_P, {b.vid("p")}), b.var("ignored"), b.var("p")});
    EXPECT_EQ(show(freeVIdsBinders(false, *tdec, {}).first), "");
    EXPECT_EQ(showSet(freeVIdsBinders(false, *tdec, {}).second), "g");
}

TEST(FreeIds, SequencingLetAndWhere) {
    test::Trees b;
    TermP first = b.var("p");
    // The pattern in the middle binds for the third child only. The p in the first child is
    // evaluated outside it and stays free.
    TermP seq = b.node(EXP_BINDING, {first, b.pvar("p"), b.var("p")});
    EXPECT_EQ(free(seq), "p:" + lab(first));

    // let x = y in x y: the binding's free y, the body's y; x bound in the body.
    TermP y1 = b.var("y");
    TermP y2 = b.atvar("y");
    TermP let = b.node(EXP_LET, {b.bindDec("x", {}, y1), b.app(b.var("x"), y2)});
    EXPECT_EQ(free(let), "y:" + lab(y1) + "," + std::to_string(y2->children[0]->label));
    // The same binding under letrec sees x in its own body.
    TermP selfX = b.var("x");
    // The selfX leaf serves both trees, so only the node class differs: letrec binds it, and plain
    // let reports it with the same label.
    TermP letr = b.node(EXP_LETR, {b.bindDec("x", {}, selfX), b.var("x")});
    EXPECT_EQ(free(letr), "");
    TermP letNonRec = b.node(EXP_LET, {b.bindDec("x", {}, selfX), b.var("x")});
    EXPECT_EQ(free(letNonRec), "x:" + lab(selfX));

    // f x where f = g: f bound in the body, the binding's g reported.
    TermP g = b.var("g");
    TermP x = b.atvar("x");
    // The body comes before the binding among the children, the reverse of EXP_LET, yet f must
    // still be bound in it.
    TermP where = b.node(EXP_WHERE, {b.node(ATEXP_PAREN, {b.app(b.var("f"), x)}), b.bindDec("f", {}, g)});
    EXPECT_EQ(free(where), "g:" + lab(g) + " x:" + std::to_string(x->children[0]->label));
}

TEST(FreeIds, DeclarationSequencesRunFromTheLast) {
    test::Trees b;
    // d1 defines a, d2 uses a: a is free. d1 uses c, d2 defines c: c is not.
    TermP useA = b.var("a");
    TermP useC = b.var("c");
    TermP d1 = b.let(b.bindDec("a", {}, useC));
    TermP d2 = b.let(b.bindDec("c", {}, useA));
    // The walk starts at d2, which reports a and binds c. When it reaches d1, c is already bound,
    // and the a defined there comes too late for d2.
    EXPECT_EQ(free(b.node(PROG_P, {d1, d2})), "a:" + lab(useA));
    // A file walks each declaration under the same bound set.
    EXPECT_EQ(free(b.file({d1, d2})), "a:" + lab(useA) + " c:" + lab(useC));
    // A PROG_P over files is not a declaration sequence.
    EXPECT_EQ(test::impossibleText([&] { freeIdsTerm(*b.prog({b.file({d1})}), {}); }), "wrong term format");
    // An empty program is valid and reports nothing.
    EXPECT_EQ(free(b.node(PROG_P)), "");
}

TEST(FreeIds, DeclarationsThatBindWithoutReporting) {
    test::Trees b;
    // One use of each name declared below, plus T and other. A name missing from the result was
    // bound by some declaration.
    TermP useAll = b.node(ATEXP_TUPLE, {b.var("i"), b.var("k"), b.var("pm"), b.var("o"), b.var("infx"),
                                        b.var("m1"), b.var("m2"), b.var("m3"), b.var("T"), b.var("other")});
    TermP main = b.node(DEC_MAIN, {useAll});
    // This name is declared nowhere, so it must be reported in any case and shows that the walk
    // reached the uses.
    TermP other = useAll->children[9];
    // Later declarations bind for earlier ones, so the use comes first.
    TermList decs = {
        main,
        b.import({"i"}),
        b.cons("k"),
        b.node(DEC_PARAM, {b.vid("pm"), b.typeInt()}),
        b.node(DEC_OCONS, {b.vid("o"), b.node(ARGS_EM), b.typeInt(), b.node(TYPEVARSEQ_EM), b.node(TYPESEQSET_SET)}),
        b.node(DEC_INFIX, {b.vid("infx")}),
        b.node(DEC_MSGS, {b.node(TATOM_C, {b.vid("m1"), b.node(ATOMS_LIST), b.typeInt()}),
                          b.node(TATOM_L, {b.vid("m2"), b.var("unwalked"), b.node(ATOMS_LIST), b.typeInt()}),
                          b.node(TATOM_G, {b.node(ATOMS_LIST), b.typeInt(),
                                           b.node(ATOMELTS_ELTS, {b.node(ATOMELT_BASEL, {b.vid("m3"), b.var("unwalked2")}),
                                                                  b.node(ATOMELT_SEND, {b.vid("m3")})})})}),
        // These neither report nor bind.
        b.node(DEC_TYPEOF, {b.vid("T")}),
        b.node(DEC_SPEC, {b.vid("T")}),
        b.node(DEC_PARSE, {b.vid("T")}, "error"),
        b.tyconDec("T"),
        b.eqtycon("T", "T"),
        b.node(DEC_TYFUN, {b.node(TYPEVARSEQ_EM), b.tycon("T"), b.var("T")}),
    };
    TermP prog = b.node(PROG_P, decs);
    // T stays free although several declarations mention it, since none of them binds it as a
    // value. It precedes other because capitals sort before small letters.
    EXPECT_EQ(free(prog), "T:" + lab(useAll->children[8]) + " other:" + lab(other));
    // Entry 6 is the DEC_MSGS declaration. Its m3 stands in two atom elements but is held once in
    // the set.
    auto [m, after] = freeIdsDec({}, *decs[6]);
    EXPECT_EQ(show(m), "");
    EXPECT_EQ(showSet(after), "m1 m2 m3");
    // Entry 5 is the infix declaration: it adds its own name and keeps the q it was given.
    EXPECT_EQ(showSet(freeIdsDec({"q"}, *decs[5]).second), "infx q");
    // Entry 11 is the eqtycon declaration, which leaves the bound set empty.
    EXPECT_EQ(showSet(freeIdsDec({}, *decs[11]).second), "");
    // Outside a declaration, typed atoms and atom elements are walked.
    EXPECT_EQ(show(freeIdsTerm(*decs[6]->children[1], {})), "unwalked:" + lab(decs[6]->children[1]->children[1]));
}

TEST(FreeIds, MalformedTrees) {
    test::Trees b;
    // Returns the text of the internal failure, so the cases can tell a wrong class from a wrong
    // number of children.
    auto fails = [](const TermP& t) { return test::impossibleText([&] { freeIdsTerm(*t, {}); }); };
    struct Case {
        TermP t;
        const char* msg;
    };
    // The counts are exact: a let with three children is refused just as a lambda with one is.
    // Messages give the number the class expects, not the number found.
    const Case cases[] = {
        {b.node(EXP_ATEXP, {b.atpvar("x")}), "wrong term format"},
        {b.node(TYPEVAR_VAR, {b.tyvar("'a")}), "wrong term format"},
        {b.node(EXP_LET, {b.bindDec("x", {}, b.var("y")), b.var("x"), b.var("x")}), "term is supposed to have 2 children"},
        {b.node(EXP_LAMBDA, {b.pvar("x")}), "term is supposed to have 2 children"},
        {b.node(MRULE_M, {}), "term is supposed to have 2 children"},
        {b.node(EXP_BINDING, {b.var("x"), b.pvar("x")}), "term is supposed to have 3 children"},
        {b.node(DEC_MAIN, {}), "term is supposed to have 1 children"},
        {b.node(DEC_CONS, {b.vid("c")}), "term is supposed to have 3 children"},
        {b.node(DEC_OCONS, {b.vid("c")}), "term is supposed to have 5 children"},
        {b.node(DEC_PARAM, {b.vid("c")}), "term is supposed to have 2 children"},
        {b.node(BIND_TIOP, {b.vid("c")}), "term is supposed to have 5 children"},
        {b.node(BIND_IOP, {b.vid("c")}), "term is supposed to have 4 children"},
        {b.node(BIND_PAT, {b.vid("c")}), "term is supposed to have 2 children"},
        {b.node(TATOM_L, {b.vid("c")}), "term is supposed to have 4 children"},
        {b.node(DEC_LET, {b.var("x")}), "wrong term format"},
        {b.node(DEC_MSGS, {b.cons("c")}), "wrong term format"},
        {b.node(DEC_MSGS, {b.node(TATOM_G, {b.node(ATOMS_LIST), b.typeInt(), b.node(ATOMS_LIST)})}), "wrong term format"},
        {b.node(DEC_MSGS, {b.node(TATOM_G, {b.node(ATOMS_LIST), b.typeInt(), b.node(ATOMELTS_ELTS, {b.vid("m")})})}),
         "wrong term format"},
        {b.node(DEC_MSGS, {b.node(TATOM_G, {b.node(ATOMS_LIST), b.typeInt(),
                                            b.node(ATOMELTS_ELTS, {b.node(ATOMELT_BASE, {})})})}),
         "term is supposed to have 1 children"},
        {b.node(DEC_MSGS, {b.node(TATOM_C, {b.vid("m")})}), "term is supposed to have 3 children"},
    };
    // The printed tree identifies the failing case, as all cases share this one check.
    for (const auto& c : cases) EXPECT_EQ(fails(c.t), c.msg) << toString_term(c.t);
    // Both entry points also refuse a plain expression passed to them directly.
    EXPECT_EQ(test::impossibleText([&] { freeIdsDec({}, *b.var("x")); }), "wrong term format");
    EXPECT_EQ(test::impossibleText([&] { freeVIdsBinders(false, *b.var("x"), {}); }), "wrong term format");
    // Classes whose children are never visited may hold anything.
    EXPECT_EQ(free(b.node(PAT_ATPAT, {b.node(ATPAT_ID, {b.vid("x")})})), "");
}

TEST(FreeIds, MergeIdMaps) {
    IdMap a{{"x", LabelSet::fromLabels({1, 3})}, {"y", LabelSet::fromLabels({2})}};
    IdMap b{{"x", LabelSet::fromLabels({2, 3})}, {"z", LabelSet::fromLabels({9})}};
    // x has label 3 in both maps and keeps it once: 1,3 joined with 2,3 gives 1,2,3. Names found
    // in one map only are carried over as they are.
    EXPECT_EQ(show(mergeIdMaps(a, b)), "x:1,2,3 y:2 z:9");
    // Neither the order of the arguments nor an empty map may change the result.
    EXPECT_EQ(mergeIdMaps(a, b), mergeIdMaps(b, a));
    EXPECT_EQ(mergeIdMaps(a, {}), a);
}

// Long declaration lists and long or deep expressions, on the test thread's
// ordinary stack.
TEST(FreeIds, LargeTrees) {
    test::Trees b;
    const int decs = test::sized(200000, 20000);
    TermList ds;
    ds.reserve(decs);
    // Each declaration uses the name the next one defines, and the last uses "top".
    for (int i = 0; i < decs; ++i)
        ds.push_back(b.let(b.bindDec("v" + std::to_string(i), {}, b.var(i + 1 < decs ? "v" + std::to_string(i + 1) : "top"))));
    TermP prog = b.node(PROG_P, ds);
    // Declaration i uses v(i+1), which the walk has already bound because it starts at the end.
    // Only the last use, top, has no declaration.
    EXPECT_EQ(show(freeIdsTerm(*prog, {})), "top:" + lab(ds.back()->children[0]->children[2]));
    // In a file the declarations do not bind for each other, so each contributes one name: v1 up
    // to the last v, plus top.
    EXPECT_EQ(freeIdsTerm(*b.file(ds), {}).size(), size_t(decs));
    // Defined names count here too: all decs names from v0 on, plus top.
    EXPECT_EQ(getVIdentsTerm(*prog).size(), size_t(decs) + 1);

    const int items = test::sized(100000, 10000);
    TermP app = b.var("f");
    // Each pass makes the tree so far the function of a new application, so it nests to the left,
    // items levels deep. Even passes add f and odd ones x; the head adds one more f. With 10000
    // items that makes 5001 and 5000.
    for (int i = 0; i < items; ++i) app = b.app(app, b.atvar(i % 2 ? "x" : "f"));
    IdMap m = freeIdsTerm(*app, {});
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m["f"].size(), size_t(items / 2 + 1));
    EXPECT_EQ(m["x"].size(), size_t(items / 2));
    // Nested lambdas each binding a new name, the innermost body using them all.
    TermList uses;
    for (int i = 0; i < items; ++i) uses.push_back(b.var("p" + std::to_string(i)));
    TermP body = b.node(ATEXP_TUPLE, uses);
    TermP lam = b.node(EXP_ATEXP, {body});
    // Running from the last index down puts p0 outermost. The test happens before the decrement,
    // so index 0 is still wrapped.
    for (int i = items; i-- > 0;) lam = b.lam(b.pvar("p" + std::to_string(i)), lam);
    EXPECT_TRUE(freeIdsTerm(*lam, {}).empty());
    // Taking off the outer lambda frees p0 alone; the other names are still bound further in.
    EXPECT_EQ(freeIdsTerm(*lam->children[1], {}).size(), 1u);
}
