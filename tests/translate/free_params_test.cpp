// The declared parameters that a simplified body uses: binders that hide
// them, walks in order, and the shapes that must have been rewritten.
#include <gtest/gtest.h>

#include <set>

#include "base/bigstack.h"
#include "library_objects_helpers.h"

using namespace qx;
using namespace qx::test;
using simp::fresh;
using simp::idPat;
using simp::varExp;

namespace {

TermP lambda(const std::string& x, TermP body) { return fresh(EXP_LAMBDA, {idPat(x), std::move(body)}); }
// The empty PARAM_P is required: a binding that still has parameters is rejected, as the row
// "function binding left" shows.
TermP bindDec(const std::string& x, TermP e) {
    return fresh(BIND_DEC, {simp::vidLeaf(x), fresh(PARAM_P), std::move(e)});
}
TermP let(TermP binding, TermP body) { return fresh(EXP_LET, {std::move(binding), std::move(body)}); }
TermP letrec(TermP binding, TermP body) { return fresh(EXP_LETR, {std::move(binding), std::move(body)}); }
TermP tuplePat(std::vector<std::string> xs) {
    TermList es;
    for (auto& x : xs) es.push_back(idPat(x));
    return fresh(PAT_ATPAT, {fresh(ATPAT_TUPLE, std::move(es))});
}
TermP pair(TermP a, TermP b) { return fresh(EXP_ATEXP, {fresh(ATEXP_TUPLE, {std::move(a), std::move(b)})}); }

// A multiset keeps repeated uses apart but ignores their order. An empty failure means that the
// walk raised no Impossible.
struct Walked {
    std::multiset<std::string> names;
    std::string failure;
    std::string printed;
};

Walked walk(const TermP& body, const std::vector<std::string>& params = {"p", "q"}) {
    tr::ParameterTypes types;
    for (const auto& p : params) types[p] = polyOf(base("Int"));
    std::ostringstream out;
    Walked w;
    try {
        for (auto& n : tr::freeParamsTerm(*body, types, out)) w.names.insert(n);
    } catch (const Impossible& e) {
        w.failure = e.message;
    }
    // Read after the catch, so that output written before a failure is kept too.
    w.printed = out.str();
    return w;
}

using Names = std::multiset<std::string>;

}  // namespace

TEST(FreeParams, BindersHideParametersInTheirScopesOnly) {
    struct Case {
        const char* what;
        TermP body;
        Names expected;
    };
    // A rule's pattern does not bind here, so p is reported twice, once from the pattern and once
    // from the rule's body.
    TermP caseOnP = fresh(EXP_CASE, {varExp("x"), fresh(MATCH_M, {fresh(MRULE_M, {idPat("p"), varExp("p")})})});
    // In let p = p in p the right side lies outside the scope, so one p is reported; under letrec
    // the right side is inside it and its p is hidden. EXP_BINDING works like let: the first child
    // is outside, the third inside. The last two rows test leaving a scope: after an inner lambda
    // over p ends, an outer one must still hide p, so simply removing the name on exit would be
    // wrong, while with no outer one p is free again.
    std::vector<Case> cases{
        {"parameter", varExp("p"), {"p"}},
        {"other identifier", varExp("y"), {}},
        {"type constructor of a parameter's name", fresh(ID_TYCON, {}, "p"), {}},
        {"type variable of a parameter's name", fresh(ID_TYVAR, {}, "p"), {}},
        {"lambda binds p", lambda("p", varExp("p")), {}},
        {"lambda binds q", lambda("q", varExp("p")), {"p"}},
        {"let p = p in p", let(bindDec("p", varExp("p")), varExp("p")), {"p"}},
        {"letrec p = p in q", letrec(bindDec("p", varExp("p")), varExp("q")), {"q"}},
        {"binding: first free, second bound",
         fresh(EXP_BINDING, {varExp("p"), idPat("p"), varExp("p")}), {"p"}},
        {"let () = q in p", let(fresh(BIND_PAT, {tuplePat({}), varExp("q")}), varExp("p")), {"p", "q"}},
        {"let (p, q) = (p, q) in (p, q)",
         let(fresh(BIND_PAT, {tuplePat({"p", "q"}), pair(varExp("p"), varExp("q"))}), pair(varExp("p"), varExp("q"))),
         {"p", "q"}},
        {"a case rule's pattern is a use", caseOnP, {"p", "p"}},
        {"binding again inside a scope", lambda("p", pair(lambda("p", varExp("p")), varExp("p"))), {}},
        {"scope ends", pair(lambda("p", varExp("p")), varExp("p")), {"p"}},
    };
    for (const auto& c : cases) EXPECT_EQ(walk(c.body).names, c.expected) << c.what;
    // The same body reports nothing once p is not declared: the table of types decides what counts
    // as a parameter.
    EXPECT_EQ(walk(varExp("p"), {}).names, Names{});
}

TEST(FreeParams, ShapesThatShouldHaveBeenRewritten) {
    struct Case {
        const char* what;
        TermP body;
        std::string failure;
        bool dump;
    };
    TermP withParams = let(fresh(BIND_DEC, {simp::vidLeaf("f"), fresh(PARAM_P, {idPat("y")}), varExp("p")}), varExp("f"));
    // A tuple pattern is accepted under let, as the test above shows, but not under letrec.
    TermP patLetrec = letrec(fresh(BIND_PAT, {tuplePat({"a"}), varExp("p")}), varExp("p"));
    TermP badPat = let(fresh(BIND_PAT, {fresh(PAT_ATPAT, {fresh(ATPAT_WILD)}), varExp("p")}), varExp("p"));
    TermP notIdent = let(fresh(BIND_DEC, {varExp("f"), fresh(PARAM_P), varExp("p")}), varExp("f"));
    TermP lambdaPat = fresh(EXP_LAMBDA, {tuplePat({"a"}), varExp("p")});
    std::vector<Case> cases{
        {"function binding left", withParams, "this term should have been transformed", false},
        {"pattern under letrec", patLetrec, "this term should have been transformed", false},
        {"wildcard pattern", badPat, "this term should have been transformed", true},
        {"binder not an identifier", notIdent, "term is not an identifier", false},
        {"lambda over a tuple", lambdaPat, "", false},
    };
    for (const auto& c : cases) {
        Walked w = walk(c.body);
        EXPECT_EQ(w.failure, c.failure) << c.what;
        // Output is expected where dump is set and also where no failure is: the lambda over a
        // tuple prints but does not throw.
        EXPECT_EQ(!w.printed.empty(), c.dump || c.failure.empty()) << c.what;
    }
    // What is printed is the inner ATPAT_WILD, not the PAT_ATPAT around it. The expected text
    // comes from a second node, so the match relies on fresh giving equal labels to nodes of equal
    // shape.
    EXPECT_EQ(walk(badPat).printed, toString_term(*fresh(ATPAT_WILD)) + "\n");
    EXPECT_EQ(walk(lambdaPat).printed.substr(0, 2), "2\n");
}

TEST(FreeParams, LongListsAndDeepNesting) {
    // A list of 100,000 elements as the simplifier leaves it: a spine of
    // applications of the list constructor.
    TermP list = varExp("nil");
    // p stands at i = 0, 1000, ..., 99000, which is 100 places, and each use adds its own entry.
    for (int i = 0; i < 100000; ++i)
        list = fresh(EXP_APP, {varExp("::"), pair(i % 1000 == 0 ? varExp("p") : varExp("y"), list)});
    EXPECT_EQ(walk(list).names.size(), 100u);

    TermP deep = varExp("p");
    // Even rounds add a let whose right side uses q, odd ones a lambda, 5000 of each. None of the
    // binders is named p or q, so the innermost p is still free at the top.
    for (int i = 0; i < 10000; ++i) deep = i % 2 ? lambda("z" + std::to_string(i), deep) : let(bindDec("w", varExp("q")), deep);
    Walked w = walk(deep);
    EXPECT_EQ(w.names.count("q"), 5000u);
    EXPECT_EQ(w.names.count("p"), 1u);
}
