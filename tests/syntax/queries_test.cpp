/*
 * Tests two queries over syntax trees: getImports, which gathers the identifier names under import
 * declarations, and getDecIdent, which rebuilds a tree with just the declarations that a list of
 * names selects. The trees are built by hand with test::Trees, so malformed shapes can be made as
 * well. The last test feeds the names found by the first query to the second.
 */
#include <gtest/gtest.h>

#include "base/failures.h"
#include "syntax/queries.h"
#include "tree_helpers.h"

using namespace qx;
using Strings = std::vector<std::string>;

TEST(GetImports, ListsImportsInProgramOrderWithRepetitions) {
    test::Trees b;
    TermP body = b.var("y");
    TermP p = b.prog({b.file({b.import({"a", "b"}), b.let(b.bindDec("x", {}, body))}),
                      b.file({b.import({"b"})})});
    EXPECT_EQ(getImports(*p), (Strings{"a", "b", "b"}));

    test::Trees c;
    EXPECT_EQ(getImports(*c.prog({c.file({c.cons("a"), c.let(c.bindDec("x", {}, c.var("a")))})})),
              Strings{});
    EXPECT_EQ(getImports(*c.import({})), Strings{});
    // All three identifier kinds are accepted.
    EXPECT_EQ(getImports(*c.node(DEC_IMPORT, {c.tycon("T"), c.tyvar("'a"), c.vid("v")})),
              (Strings{"T", "'a", "v"}));
}

TEST(GetImports, ImportsInsideOtherDeclarationsAreNotSearched) {
    test::Trees b;
    // A declaration of another kind that (oddly) holds an import.
    TermP odd = b.node(DEC_MAIN, {b.import({"hidden"})});
    // A non-declaration node that holds one is searched.
    TermP wrapped = b.node(DOTS_D, {b.import({"seen"})});
    // Both inner nodes are imports, so the parent decides: the walk stops at DEC_MAIN, a
    // declaration, but goes on through DOTS_D.
    EXPECT_EQ(getImports(*b.prog({b.file({odd, wrapped})})), Strings{"seen"});
}

TEST(GetImports, NonIdentifierChildFails) {
    test::Trees b;
    TermP bad1 = b.node(DEC_IMPORT, {b.vid("a"), b.var("b")});
    // An identifier kind is not enough: this ID_VID has a child, and an identifier must be a leaf.
    TermP bad2 = b.node(DEC_IMPORT, {b.node(ID_VID, {b.vid("c")}, "b")});
    for (const TermP& bad : {bad1, bad2})
        EXPECT_EQ(test::impossibleText([&] { getImports(*b.prog({b.file({bad})})); }), "term is not an identifier");
}

TEST(GetDecIdent, SelectsImportedConstantsAndKeepsTheSkeleton) {
    test::Trees b;
    TermP consA = b.cons("a");
    TermP consB = b.cons("b");
    TermP ocons = b.node(DEC_OCONS, {b.vid("o"), b.node(ARGS_EM), b.typeInt(), b.node(TYPEVARSEQ_EM),
                                     b.node(TYPESEQSET_SET)});
    TermP tyc = b.tyconDec("T");
    // Each of these two is selected by one of its names alone: u is in the list below but U is
    // not, and V is in it but v is not.
    TermP eqByValue = b.eqtycon("U", "u");
    TermP eqByTycon = b.eqtycon("V", "v");
    TermP consTwo = b.node(DEC_CONS, {b.vid("a"), b.node(ARGS_EM)});  // wrong shape: dropped
    TermP letA = b.let(b.bindDec("a", {}, b.var("z")));
    TermP f1 = b.file({consA, consB, ocons, tyc, consTwo, letA}, "lib1");
    TermP f2 = b.file({eqByValue, eqByTycon, b.import({"a"})}, "lib2");
    // Trees::node leaves regions and parents empty, so the root is made directly, with lists that
    // must survive the rebuild.
    TermP root = mk_term(PROG_P, 99, "v", {{{1, 1}, {1, 2}}}, {{{3, 3}, {3, 3}}}, {f1, f2});

    // consB goes because b is not listed. letA binds a and the import in lib2 names a, yet both go
    // too: their kinds are not selected by name. zzz matches nothing and is no error.
    auto r = getDecIdent(root, {"a", "o", "T", "u", "V", "zzz"});
    ASSERT_TRUE(r.has_value());
    const Term& p = **r;
    EXPECT_EQ(p.kind, PROG_P);
    EXPECT_EQ(p.label, 99);
    EXPECT_EQ(p.value, "v");
    EXPECT_EQ(p.regions, root->regions);
    EXPECT_EQ(p.parents, root->parents);
    ASSERT_EQ(p.children.size(), 2u);
    EXPECT_EQ(p.children[0]->label, f1->label);
    EXPECT_EQ(p.children[0]->value, "lib1");
    EXPECT_EQ(p.children[0]->children, (TermList{consA, ocons, tyc}));
    EXPECT_EQ(p.children[1]->children, (TermList{eqByValue, eqByTycon}));
}

TEST(GetDecIdent, EmptyImportListKeepsEmptyFiles) {
    test::Trees b;
    // A library that did not parse holds only DEC_PARSE declarations.
    TermP parseErr = b.node(DEC_PARSE, {}, "syntax error");
    TermP root = b.prog({b.file({b.cons("a")}), b.file({parseErr})});
    // The size of the list doubles as the expected count: no names keep 0 declarations of the
    // first file, the one name a keeps 1. The second file stays as an empty node in both rounds.
    for (const Strings& imports : {Strings{}, Strings{"a"}}) {
        auto r = getDecIdent(root, imports);
        ASSERT_TRUE(r.has_value());
        ASSERT_EQ((*r)->children.size(), 2u);
        EXPECT_EQ((*r)->children[0]->children.size(), imports.size());
        EXPECT_TRUE((*r)->children[1]->children.empty());
        EXPECT_EQ((*r)->children[1]->kind, FILE_F);
    }
    // Identifiers compare exactly.
    EXPECT_TRUE((*getDecIdent(root, {"A", "a "}))->children[0]->children.empty());
}

TEST(GetDecIdent, DeclarationAtTheRoot) {
    test::Trees b;
    TermP c = b.cons("a");
    // With a declaration as the root there is no skeleton to keep, so the answer is that
    // declaration or nullopt.
    EXPECT_EQ(*getDecIdent(c, {"a"}), c);
    EXPECT_FALSE(getDecIdent(c, {"b"}).has_value());
    EXPECT_FALSE(getDecIdent(b.let(b.bindDec("a", {}, b.var("a"))), {"a"}).has_value());
}

TEST(GetDecIdent, NameThatIsNotAnIdentifierFails) {
    test::Trees b;
    // The type constructor of a DEC_EQTYCON is checked even when its value name matches.
    TermP eq = b.node(DEC_EQTYCON, {b.node(TYPEVARSEQ_EM), b.typeInt(), b.vid("u"), b.typeInt()});
    TermP cons = b.node(DEC_CONS, {b.atvar("a"), b.node(ARGS_EM), b.typeInt()});
    TermP tyc = b.node(DEC_TYCON, {b.node(TYPEVARSEQ_EM), b.node(ID_TYCON, {b.vid("x")}, "T"), b.typeInt()});
    for (const TermP& bad : {eq, cons, tyc})
        EXPECT_EQ(test::impossibleText([&] { getDecIdent(b.prog({b.file({bad})}), {"u", "a", "T"}); }),
                  "term is not an identifier");
    // A wrong number of children is checked first and drops the declaration silently.
    TermP short5 = b.node(DEC_OCONS, {b.atvar("o")});
    EXPECT_TRUE((*getDecIdent(b.file({short5}), {"o"}))->children.empty());
}

// Long lists and deep nesting are walked without recursion (this runs on the
// test thread's ordinary stack).
TEST(Queries, LongProgramsAndDeepTrees) {
    test::Trees b;
    const int n = 200000;
    TermList decs;
    decs.reserve(n);
    // An even i imports the constant that the next round declares: i = 0 imports c1 and i = 1
    // declares c1. This gives 100000 imports with one constant each, so a linear scan of the names
    // per constant would cost billions of comparisons.
    for (int i = 0; i < n; ++i) decs.push_back(i % 2 ? b.cons("c" + std::to_string(i)) : b.import({"c" + std::to_string(i + 1)}));
    TermP root = b.prog({b.file(std::move(decs))});
    Strings imports = getImports(*root);
    ASSERT_EQ(imports.size(), size_t(n / 2));
    auto r = getDecIdent(root, imports);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ((*r)->children[0]->children.size(), size_t(n / 2));

    TermP deep = b.import({"z"});
    for (int i = 0; i < n; ++i) deep = b.node(EXP_ATEXP, {b.node(ATEXP_PAREN, {deep})});
    EXPECT_EQ(getImports(*deep), Strings{"z"});
    auto dr = getDecIdent(deep, {});
    ASSERT_TRUE(dr.has_value());
    // The empty list drops the import at the bottom, but the EXP_ATEXP and ATEXP_PAREN nodes above
    // it are not declarations and stay.
    EXPECT_EQ((*dr)->children[0]->children.size(), 1u);
}
