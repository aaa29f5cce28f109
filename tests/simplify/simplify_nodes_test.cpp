// What the simplifier keeps, rebuilds and makes anew, which labels it takes,
// and its failures on shapes that the parser never builds.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "../syntax/tree_helpers.h"
#include "render.h"
#include "simplify/pattern_let.h"
#include "simplify/simplify.h"
#include "simplify/simplify_exp.h"
#include "simplify/subst.h"
#include "simplify_helpers.h"

using namespace qx;

namespace {

// The binding of the i-th declaration of the only file.
const Term& bindingOf(const TermP& prog, size_t i) { return *prog->children[0]->children[i]->children[0]; }

TEST(SimplifyNodes, FunctionBindingKeepsItsNodesAndLabelsOnlyTheBinders) {
    TranslationCells cells;
    test::Parsed p = test::parseSource("let f x y = x;;\nlet g (x : Int) : Int = x;;\nparameter q : Int;;\n");
    // The next free label once parsing is done, hence the first one the pass can draw.
    const int32_t first = p.counters.label.peek();
    test::Outcome o = test::simplifyProgram(cells, p);
    ASSERT_EQ(o.failure, "");
    const TermP& inDec = p.tree->children[0]->children[0];
    const TermP& outDec = o.tree->children[0]->children[0];
    const Term& inBind = *inDec->children[0];
    const Term& outBind = *outDec->children[0];
    // Comparing two TermP compares pointers, so these checks tell a shared node from a rebuilt one
    // with equal content.
    EXPECT_NE(inDec, outDec);
    EXPECT_EQ(outDec->label, inDec->label);
    EXPECT_EQ(outDec->regions, inDec->regions);
    EXPECT_EQ(outBind.label, inBind.label);
    EXPECT_EQ(outBind.regions, inBind.regions);
    EXPECT_EQ(outBind.children[0], inBind.children[0]);  // the name leaf itself
    // The parameters have moved into lambdas. Both bindings now hold the one constant node of the
    // cells, not copies of it.
    EXPECT_EQ(outBind.children[1], cells.emptyParamNode);
    EXPECT_EQ(bindingOf(o.tree, 1).children[1], cells.emptyParamNode);
    // y is wrapped first: its three binder nodes take the first labels.
    const Term& outer = *outBind.children[2];
    // f x y = x has become \x. \y. x, so the lambda for y is the body of the lambda for x.
    const Term& inner = *outer.children[1];
    // Lists the labels from the identifier leaf outwards through ATPAT_ID to PAT_ATPAT, the order
    // in which they are drawn, followed by the bound name.
    auto binderLabels = [](const Term& lambda) {
        const Term& pat = *lambda.children[0];
        const Term& at = *pat.children[0];
        return std::to_string(at.children[0]->label) + "," + std::to_string(at.label) + "," +
               std::to_string(pat.label) + " " + at.children[0]->value;
    };
    // The lambda itself is a new node with label 0; only the nodes of its binder draw labels.
    EXPECT_EQ(outer.label, 0);
    EXPECT_EQ(binderLabels(inner), std::to_string(first) + "," + std::to_string(first + 1) + "," +
                                       std::to_string(first + 2) + " y");
    EXPECT_EQ(binderLabels(outer), std::to_string(first + 3) + "," + std::to_string(first + 4) + "," +
                                       std::to_string(first + 5) + " x");
    // The body: rebuilt above the identifier leaf, which is the input's own.
    const Term& inBody = *inBind.children[2];
    const Term& outBody = *inner.children[1];
    EXPECT_EQ(outBody.label, inBody.label);
    EXPECT_EQ(outBody.children[0]->children[0], inBody.children[0]->children[0]);
    // A typed binding becomes a new binding; a parameter declaration is kept.
    EXPECT_EQ(bindingOf(o.tree, 1).label, 0);
    // The same pointer, so the declaration was passed through and not copied.
    EXPECT_EQ(o.tree->children[0]->children[2], p.tree->children[0]->children[2]);
    // Three parameters in all, x and y of f and x of g, with three labels each, make nine. Nothing
    // else in the pass may draw a label.
    EXPECT_EQ(o.nextLabel, first + 9);
}

TEST(SimplifyNodes, WhereBecomesALetWithTheWheresRegions) {
    TranslationCells cells;
    test::Parsed p = test::parseSource("let q = (x) where x = 1;;\n");
    test::Outcome o = test::simplifyProgram(cells, p);
    ASSERT_EQ(o.failure, "");
    const Term& where = *bindingOf(p.tree, 0).children[2];
    const Term& let = *bindingOf(o.tree, 0).children[2];
    ASSERT_EQ(where.kind, EXP_WHERE);
    ASSERT_EQ(let.kind, EXP_LET);
    EXPECT_EQ(let.label, 0);
    EXPECT_EQ(let.regions, where.regions);
    // Without this, the comparison above would also hold if both region lists were empty.
    EXPECT_FALSE(let.regions.empty());
}

TEST(SimplifyNodes, PatternDeclarationValues) {
    TranslationCells cells;
    test::Parsed p = test::parseSource("let (x) = e;;\nlet (a, b) = e;;\nimport i;;\n");
    test::Outcome o = test::simplifyProgram(cells, p);
    ASSERT_EQ(o.failure, "");
    const std::string& first = bindingOf(p.tree, 0).value;
    const std::string& second = bindingOf(p.tree, 1).value;
    // A prefix test: rfind with start position 0 can match only at the beginning.
    EXPECT_EQ(first.rfind("_new", 0), 0u);
    EXPECT_NE(first, second);
    const TermList& decs = o.tree->children[0]->children;
    // (x) gives one declaration, (a, b) gives three, namely the pair's value and one for each
    // name, and the import stays: 1 + 3 + 1 = 5. So index 0 belongs to the first pattern, 1 to 3
    // to the second, and 4 to the import.
    ASSERT_EQ(decs.size(), 5u);
    // The value's binding carries the pattern binding's value; the others none.
    EXPECT_EQ(decs[0]->children[0]->value, first);
    EXPECT_EQ(decs[1]->children[0]->value, second);
    EXPECT_EQ(decs[2]->children[0]->value, "");
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(decs[i]->label, 0);
    EXPECT_EQ(decs[4], p.tree->children[0]->children[2]);
}

// Runs f on the work stack with fresh cells that are set up as in a pass.
test::Outcome inPass(const std::function<TermP(SimplifyContext&)>& f, VidSet parameters = {}) {
    TranslationCells cells;
    // simplifyExp and patToLet are called directly in these tests, without simplify to set the
    // cells up, and drawing a name from an unset stream fails. The empty program adds no
    // identifiers.
    resetFreshNames(cells.freshNames, *cells.emptyProgNode);
    // Names in this set are the ones that pattern binders must give up, so a test chooses here
    // which binders get renamed.
    cells.declaredParameters = std::move(parameters);
    Counter labels(100);
    return test::runSimplifier(cells, labels, f);
}

// An empty result means both that nothing failed and that nothing was printed.
std::string failureOf(const test::Outcome& o) { return o.failure + (o.printed.empty() ? "" : " after " + o.printed); }

TEST(SimplifyFailures, WrongTermFormatAfterTheNodesText) {
    test::Trees t;
    const TermP dec = t.let(t.bindDec("f", {}, t.var("x")));
    const std::string text = toString_term(dec);
    auto exp = [&](TermP n) { return failureOf(inPass([n](SimplifyContext& c) { return simplifyExp(c, n); })); };
    auto prog = [&](TermP n) { return failureOf(inPass([n](SimplifyContext& c) { return simplify(c, n); })); };
    const std::string wrong = "Impossible \"wrong term format\" after ";
    // simplifyExp refuses a declaration, and just below a bare binding, and prints the very node
    // it was given.
    EXPECT_EQ(exp(dec), wrong + text);
    EXPECT_EQ(exp(dec->children[0]), wrong + toString_term(dec->children[0]));
    // MRULE_M has a pattern and a body; the extra third child makes the shape unknown.
    const TermP rule3 = t.node(MRULE_M, {t.pvar("a"), t.var("a"), t.var("b")});
    EXPECT_EQ(exp(rule3), wrong + toString_term(rule3));
    const TermP atoms = t.node(ATOMS_ATOMS, {t.vid("a")});
    EXPECT_EQ(exp(atoms), wrong + toString_term(atoms));
    const TermP atomsl = t.node(ATOMSL_L, {t.vid("a")});
    EXPECT_EQ(exp(atomsl), wrong + toString_term(atomsl));
    const TermP odd = mk_term_of_class(uint8_t(30), uint8_t(200), 7, "", {}, {}, {});
    EXPECT_EQ(exp(odd), wrong + toString_term(odd));
    const TermP bind2 = t.node(BIND_DEC, {t.vid("f"), t.var("x")});
    const TermP letOfBind2 = t.node(EXP_LET, {bind2, t.var("x")});
    // The printed text is that of the binding, not of the let around it: the node reported is the
    // one whose shape did not fit.
    EXPECT_EQ(exp(letOfBind2), wrong + toString_term(bind2));

    // From here on simplify is called, and each level checks its own nodes: a file in place of the
    // program, a DEC_LET with two children, an expression among the declarations, a declaration
    // among the files. Again the misplaced node is printed, not the whole program.
    const TermP notProg = t.file({});
    EXPECT_EQ(prog(notProg), wrong + toString_term(notProg));
    const TermP dec2 = t.node(DEC_LET, {t.bindDec("f", {}, t.var("x")), t.var("y")});
    EXPECT_EQ(prog(t.prog({t.file({dec2})})), wrong + toString_term(dec2));
    const TermP notDec = t.var("x");
    EXPECT_EQ(prog(t.prog({t.file({notDec})})), wrong + toString_term(notDec));
    const TermP notFile = t.let(t.bindDec("g", {}, t.var("x")));
    EXPECT_EQ(prog(t.prog({notFile})), wrong + toString_term(notFile));
}

TEST(SimplifyFailures, OtherMessages) {
    test::Trees t;
    auto exp = [&](TermP n) { return failureOf(inPass([n](SimplifyContext& c) { return simplifyExp(c, n); })); };
    auto prog = [&](TermP n) { return failureOf(inPass([n](SimplifyContext& c) { return simplify(c, n); })); };
    // Tuple expressions are turned into nested pairs, which takes two components at least.
    EXPECT_EQ(exp(t.node(ATEXP_TUPLE, {t.var("x")})), "Impossible \"a tuple should at least be a pair\"");
    // A one-component tuple pattern is rebuilt, not refused.
    EXPECT_EQ(failureOf(inPass([&](SimplifyContext& c) { return simplifyExp(c, t.node(ATPAT_TUPLE, {t.pvar("x")})); })),
              "");
    // ATPAT_ID holds an expression here where the identifier leaf belongs.
    EXPECT_EQ(exp(t.node(EXP_LAMBDA, {t.node(PAT_ATPAT, {t.node(ATPAT_ID, {t.var("x")})}), t.var("x")})),
              "Impossible \"term is not an identifier\"");
    // The middle child of a BIND_DEC must be a parameter node; here it is a variable.
    EXPECT_EQ(exp(t.node(EXP_LET, {t.node(BIND_DEC, {t.vid("f"), t.var("p"), t.var("x")}), t.var("f")})),
              "Impossible \"unexpected term\"");
    // Parameter declarations are checked before any declaration is rewritten.
    const TermP badFirst = t.node(DEC_LET, {});
    // badFirst is malformed too and comes first in the file, yet the message is about the
    // DEC_PARAM, which has one child instead of two. That shows the order: parameters first,
    // rewriting afterwards.
    EXPECT_EQ(prog(t.prog({t.file({badFirst, t.node(DEC_PARAM, {t.vid("p")})})})),
              "Impossible \"term is supposed to have 2 children\"");
    // Each parameter kind has its own child count: two for DEC_PARAM, three for DEC_TYPARAM, four
    // for DEC_ETPARAM.
    EXPECT_EQ(prog(t.prog({t.file({t.node(DEC_TYPARAM, {t.tycon("T")})})})),
              "Impossible \"term is supposed to have 3 children\"");
    EXPECT_EQ(prog(t.prog({t.file({t.node(DEC_ETPARAM, {t.tycon("T")})})})),
              "Impossible \"term is supposed to have 4 children\"");
    // The count is right this time, so the check goes on to the first child, which must be an
    // identifier leaf.
    EXPECT_EQ(prog(t.prog({t.file({t.node(DEC_PARAM, {t.var("p"), t.typeInt()})})})),
              "Impossible \"term is not an identifier\"");
}

TEST(SimplifyFailures, PatternsThatALetCannotTakeApart) {
    test::Trees t;
    // Asks for a let that matches pat against the variable s, with b as the body.
    auto let = [&](TermP pat) {
        return failureOf(inPass([&](SimplifyContext& c) { return patToLet(c, t.var("b"), pat, t.var("s")); }));
    };
    const TermP typed = t.node(PAT_TYPED, {t.pvar("x"), t.typeInt()});
    // This message comes with a line break after the node's text, unlike the "wrong term format"
    // failures above.
    EXPECT_EQ(let(typed), "Impossible \"we should have get rid of all explicit type constraints\" after " +
                              toString_term(typed) + "\n");
    // List and constant patterns raise Impossible, while the empty tuple, ATPAT_STRUC and PAT_APP
    // below raise Unimplemented. The exception type is part of what is expected.
    EXPECT_EQ(let(t.node(ATPAT_LIST, {})), "Impossible \"\"");
    EXPECT_EQ(let(t.node(ATPAT_SCON, {})), "Impossible \"\"");
    EXPECT_EQ(let(t.node(ATPAT_TUPLE, {})), "Unimplemented \"\"");
    EXPECT_EQ(let(t.node(ATPAT_STRUC, {t.vid("x")})), "Unimplemented \"\"");
    EXPECT_EQ(let(t.node(PAT_APP, {t.vid("c"), t.atpvar("x")})), "Unimplemented \"\"");
    EXPECT_EQ(let(t.node(ATPAT_ID, {t.var("x")})), "Impossible \"term is not an identifier\"");
    const TermP noChild = t.node(ATPAT_ID, {});
    EXPECT_EQ(let(noChild), "Impossible \"term is not a pattern\" after " + toString_term(noChild) + "\n");
}

// patToLet on its own, with the parameter-name set given.
std::string letText(TermP pat, VidSet parameters, const std::string& bodyVar = "b") {
    test::Trees t;
    test::Outcome o = inPass([&](SimplifyContext& c) { return patToLet(c, t.var(bodyVar), pat, t.var("s")); },
                             std::move(parameters));
    // Gives the failure alone; what was printed before it is dropped, unlike in failureOf.
    return o.failure.empty() ? test::render(o.tree) : o.failure;
}

TEST(PatternLets, IdentifiersWildcardsAndParameterNames) {
    test::Trees t;
    // A pattern that is a single identifier keeps its name even if a parameter has the same one;
    // renaming happens only inside tuples.
    EXPECT_EQ(letText(t.node(ATPAT_PAREN, {t.pvar("p")}), {"p"}), "let p = s in b");
    // A wildcard binds nothing, so no let is made and s disappears.
    EXPECT_EQ(letText(t.node(ATPAT_WILD), {}), "b");
    EXPECT_EQ(letText(t.node(PAT_ATPAT, {t.node(ATPAT_ID, {t.tycon("T")})}), {}), "let T = s in b");
    auto pair = [&](TermP a, TermP b) { return t.node(PAT_ATPAT, {t.node(ATPAT_TUPLE, {a, b})}); };
    // In a pair the wildcard still needs a name to fill its place, and gets z.
    EXPECT_EQ(letText(pair(t.pvar("a"), t.node(ATPAT_WILD)), {}), "let (a, z) = s in b");
    // p is a parameter name, so the binder becomes z and the p in the body follows it. The
    // parentheses around z come from the substitution.
    EXPECT_EQ(letText(pair(t.pvar("p"), t.pvar("q")), {"p"}, "p"), "let (z, q) = s in (z)");
    EXPECT_EQ(letText(pair(t.pvar("p"), t.pvar("q")), {"p", "q"}), "let (z, z) = s in b");
    // z first stands for the whole inner pair, and a second let then takes it apart.
    EXPECT_EQ(letText(pair(t.pvar("a"), pair(t.pvar("b"), t.pvar("c"))), {}, "d"),
              "let (a, z) = s in let (b, c) = z in d");
    // The cons pattern is only a component here, but its failure ends the whole translation.
    EXPECT_EQ(letText(pair(t.pvar("a"), t.node(PAT_CONS, {t.pvar("x"), t.pvar("xs")}, ".")), {}),
              "Unimplemented \"\"");
}

// substIdentsTerm on the expression of `let t = SOURCE;;`, x and f mapped to
// the variables E and F.
std::string substText(const std::string& source) {
    test::Parsed p = test::parseSource("let t = " + source + ";;\n");
    // The expression is taken from the parsed tree without simplifying it, so forms such as where
    // are still there to be substituted into.
    const TermP e = bindingOf(p.tree, 0).children[2];
    std::ostringstream out;
    SubstMap sigma{{"x", test::Trees().var("E")}, {"f", test::Trees().var("F")}};
    try {
        return test::render(substIdentsTerm(e, sigma, out));
    } catch (const Impossible& i) {
        return "Impossible \"" + i.message + "\" after " + out.str();
    }
}

TEST(Substitution, FreeOccurrencesOnlyAndBindersRespected) {
    // The replacement arrives in parentheses, which marks replaced occurrences in all the results
    // below.
    EXPECT_EQ(substText("x + y"), "(E) + y");
    EXPECT_EQ(substText("\\x . x"), "\\x. x");
    EXPECT_EQ(substText("\\y . x"), "\\y. (E)");
    // A plain let does not bind x in its own right-hand side, so that x is free and replaced,
    // while the x after "in" is bound.
    EXPECT_EQ(substText("let x = x in x"), "let x = (E) in x");
    // letrec also binds x in the right-hand side, so nothing is free here.
    EXPECT_EQ(substText("letrec x = x in x"), "letrec x = x in x");
    // The parentheses around the first x are the source's own: that x is bound by the where, and
    // only the right-hand side is replaced. render has no form for where, hence the generic text.
    EXPECT_EQ(substText("(x) where x = x"), "EXP_WHERE[(x), x = (E)]");
    // Three scopes meet: the parameter hides x in the right-hand side, f is still free there and
    // replaced, and the last f is bound by the let.
    EXPECT_EQ(substText("let f x = x + f in f"), "let f x = x + (F) in f");
    // Each rule binds for itself: x is hidden in the first rule but free in the second, and the
    // examined expression lies outside both.
    EXPECT_EQ(substText("case x of x => x of y => x"), "case (E) of x => x of y => (E)");
    // The pattern binds x and y in what follows it, so only f is replaced.
    EXPECT_EQ(substText("e >> (x, y) >> x + f"), "e >>= \\(x, y). x + (F)");
}

TEST(Substitution, MalformedNodes) {
    test::Trees t;
    std::ostringstream out;
    SubstMap sigma{{"x", t.var("E")}};
    // The leaf has the text x, which is mapped, but it is a type constructor, and the text alone
    // does not make it a variable.
    EXPECT_EQ(test::impossibleText([&] { substIdentsTerm(t.node(ATEXP_ID, {t.tycon("x")}), sigma, out); }),
              "wrong term format");
    // This failure prints nothing. The same stream is used again below, where the comparison needs
    // it to have been empty.
    EXPECT_EQ(out.str(), "");
    const TermP odd = t.node(BIND_DEC, {t.vid("x")});
    EXPECT_EQ(test::impossibleText([&] { substIdentsTerm(t.node(EXP_LET, {odd, t.var("x")}), sigma, out); }),
              "term has an unexpected format");
    // Only the one-child binding is printed, not the let that holds it.
    EXPECT_EQ(out.str(), toString_term(odd));
    // A lambda of another shape takes the general rule.
    EXPECT_EQ(test::render(substIdentsTerm(t.node(EXP_LAMBDA, {t.pvar("x"), t.var("x"), t.var("x")}), sigma, out)),
              "EXP_LAMBDA[x, (E), (E)]");
}

}  // namespace
