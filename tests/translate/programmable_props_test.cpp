// The classes reachable in a value of a type: propositions, the fresh
// variables they are quantified over and the names drawn.
#include <gtest/gtest.h>

#include "library_objects_helpers.h"

using namespace qx;
using namespace qx::test;
using zarvo::zarvo_term;

namespace {

// Each subterm goes in through plainBterm, so a term built here binds no variables. Terms that
// need binders, as in ClassT and Two, call mk_zarvo_term themselves.
zarvo_term T(std::string op, std::vector<zarvo_term> subs = {}, std::vector<zarvo::zarvo_parameter> ps = {}) {
    std::vector<zarvo::zarvo_bterm> b;
    for (auto& s : subs) b.push_back(zarvo::plainBterm(std::move(s)));
    return zarvo::mk_zarvo_term(std::move(op), std::move(ps), std::move(b));
}
zarvo_term V(std::string n) { return zarvo::mk_zarvo_variable_term(std::move(n)); }
zarvo_term Msg() { return T("Message", {}, {{"l", "i"}}); }
// The value type is the second subterm and sits under the binders e and es. MalformedTypes leaves
// these binders out, through T("eclass", {Msg(), i}), and expects dest_eclass to fail.
zarvo_term ClassT(zarvo_term v) {
    return zarvo::mk_zarvo_term("eclass", {{"l", "i'"}},
                                {zarvo::plainBterm(Msg()), zarvo::zarvo_bterm{std::move(v), {"e", "es"}}});
}
// Only the second subterm is bound. The valid cases keep the default for `bound`; passing "y"
// instead gives a shape that MalformedTypes expects dest_product or dest_function to refuse.
zarvo_term Two(const char* op, zarvo_term a, zarvo_term b, std::string bound = "") {
    return zarvo::mk_zarvo_term(op, {}, {zarvo::plainBterm(std::move(a)), zarvo::zarvo_bterm{std::move(b), {bound}}});
}
zarvo_term Fn(zarvo_term a, zarvo_term b) { return Two("function", std::move(a), std::move(b)); }
zarvo_term Prod(zarvo_term a, zarvo_term b) { return Two("product", std::move(a), std::move(b)); }
zarvo_term Apply(zarvo_term f, std::string a) { return T("apply", {std::move(f), V(std::move(a))}); }
zarvo_term Pi(int i, zarvo_term x) { return T(i == 1 ? "pi1" : "pi2", {std::move(x)}); }

// The propositions as "P|N" texts and the quantifiers as "D v".
struct Shown {
    std::vector<std::string> names, quantifiers, propositions;
    friend bool operator==(const Shown&, const Shown&) = default;
};

std::string prop(const char* op, zarvo_term c, zarvo_term x) {
    return flat(T(op, {Msg(), std::move(c), std::move(x)}, {{"l", "i'"}}));
}
// Both propositions are built over the same class type and the same expression, so one string
// checks that the two halves of a result pair agree.
std::string pairOf(zarvo_term c, zarvo_term x) {
    return prop("programmable", c, x) + "|" + prop("normal-locally-programmable", c, x);
}

// Flattens the result to strings so that a whole case is compared with one ==. The call starts
// with the name "kept" already in its list, which shows that drawn names are added after the ones
// passed in.
Shown show(const zarvo_term& type) {
    FreshNameCells cells;
    cells.idStream = IdStream{};
    // With za and zc taken, the first name drawn is zb and the second zd, which are the names in
    // the expected results.
    cells.usedIdentifiers = {"za", "zc"};  // newId passes over these
    tr::ProgrammableProps r = tr::mkProgrammableProps({"kept"}, type, V("X"), cells);
    Shown s;
    for (const auto& n : r.names) s.names.push_back(n);
    for (const auto& [d, v] : r.quantifiers) s.quantifiers.push_back(flat(d) + " " + v);
    for (const auto& [p, n] : r.propositions) s.propositions.push_back(flat(p) + "|" + flat(n));
    return s;
}

}  // namespace

TEST(ProgrammableProps, ClassesThroughProductsAndFunctionResults) {
    const zarvo_term i = T("int"), b = T("bool");
    const std::string I = flat(i), B = flat(b);
    struct Case {
        const char* what;
        zarvo_term type;
        Shown expected;
    };
    // For two arguments, int draws zb and bool draws zd, so the names read zb, zd while the
    // quantifiers come innermost first: bool zd, int zb. A function draws its name even when no
    // class is found behind it, but its quantifier is then left out. A list is not searched, nor
    // is the value type of a class.
    std::vector<Case> cases{
        {"base type", i, {{"kept"}, {}, {}}},
        {"list of classes", T("list", {ClassT(i)}), {{"kept"}, {}, {}}},
        {"class", ClassT(i), {{"kept"}, {}, {pairOf(i, V("X"))}}},
        {"class of classes", ClassT(ClassT(i)), {{"kept"}, {}, {pairOf(ClassT(i), V("X"))}}},
        {"function to a class", Fn(i, ClassT(b)), {{"kept", "zb"}, {I + " zb"}, {pairOf(b, Apply(V("X"), "zb"))}}},
        {"two arguments", Fn(i, Fn(b, ClassT(b))),
         {{"kept", "zb", "zd"}, {B + " zd", I + " zb"}, {pairOf(b, Apply(Apply(V("X"), "zb"), "zd"))}}},
        {"product of classes", Prod(ClassT(i), ClassT(b)),
         {{"kept"}, {}, {pairOf(i, Pi(1, V("X"))), pairOf(b, Pi(2, V("X")))}}},
        {"product of functions", Prod(Fn(i, ClassT(i)), Fn(b, ClassT(i))),
         {{"kept", "zb", "zd"}, {I + " zb", B + " zd"},
          {pairOf(i, Apply(Pi(1, V("X")), "zb")), pairOf(i, Apply(Pi(2, V("X")), "zd"))}}},
        {"function to a base type", Fn(i, i), {{"kept", "zb"}, {}, {}}},
        {"function to a product", Fn(i, Prod(i, ClassT(b))),
         {{"kept", "zb"}, {I + " zb"}, {pairOf(b, Pi(2, Apply(V("X"), "zb")))}}},
        {"function inside without a class", Fn(i, Prod(Fn(b, i), ClassT(b))),
         {{"kept", "zb", "zd"}, {I + " zb"}, {pairOf(b, Pi(2, Apply(V("X"), "zb")))}}},
    };
    for (const auto& c : cases) EXPECT_EQ(show(c.type), c.expected) << c.what;
}

TEST(ProgrammableProps, MalformedTypes) {
    const zarvo_term i = T("int");
    struct Case {
        zarvo_term type;
        const char* failure;
    };
    // The last case hides an eclass without subterms in the result of a function inside a product,
    // so the failure has to come up from a nested step.
    std::vector<Case> cases{
        {Two("product", i, ClassT(i), "y"), "dest_product"},
        {T("product", {i}), "dest_product"},
        {Two("function", i, i, "y"), "dest_function"},
        {T("eclass", {Msg(), i}), "dest_eclass"},
        {Prod(i, Fn(i, T("eclass"))), "dest_eclass"},
    };
    for (const auto& c : cases) {
        FreshNameCells cells;
        cells.idStream = IdStream{};
        try {
            tr::mkProgrammableProps({}, c.type, V("X"), cells);
            // Reached only when nothing was thrown. ADD_FAILURE records the miss and lets the loop
            // go on to the remaining cases.
            ADD_FAILURE() << c.failure;
        } catch (const Impossible& e) {
            EXPECT_EQ(e.message, c.failure);
        }
    }
    // These cells never get an idStream. The function type is needed here because it makes the
    // call draw a name, and drawing is what fails.
    FreshNameCells unset;
    try {
        tr::mkProgrammableProps({}, Fn(i, i), V("X"), unset);
        ADD_FAILURE();
    } catch (const Impossible& e) {
        EXPECT_EQ(e.message, "the id stream is not set yet");
    }
}
