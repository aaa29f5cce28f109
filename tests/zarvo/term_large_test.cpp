// Large inputs: many terms, many bound terms, deep nesting. Every operation
// walks without recursion, so these run on an ordinary thread.
#include <gtest/gtest.h>

#include <sstream>

#include "../common/test_sizes.h"
#include "term_helpers.h"
#include "zarvo/ascii/type_variables.h"
#include "zarvo/terms/alpha.h"
#include "zarvo/terms/names.h"
#include "zarvo/terms/subst.h"

using namespace qx;
using namespace qx::zarvo;
using namespace qx::zarvo::testing;


// Looks at the first, the last and a middle term, since comparing each one would add little for
// identical lines.
TEST(TermLarge, MillionTermsInAFile) {
    std::string text;
    const int n = test::sized(1000000, 100000);
    // A line is 29 characters with its two closing control characters, so 30 per term avoids
    // regrowing the string.
    text.reserve(size_t(n) * 30);
    for (int i = 0; i < n; ++i) text += "{natural_number:OPID,5:n}()\x04\n";
    ReadResult r = readText(text);
    ASSERT_EQ(r.failure, "");
    ASSERT_EQ(r.terms.size(), size_t(n));
    zarvo_term five = num(5);
    EXPECT_TRUE(alpha_equal_terms(r.terms.front(), five));
    EXPECT_TRUE(alpha_equal_terms(r.terms.back(), five));
    EXPECT_EQ(dest_integer(r.terms[n / 2]), 5);
}

// The same size put in one term: breadth in bound terms instead of in the file.
TEST(TermLarge, MillionBoundTerms) {
    const int n = test::sized(1000000, 50000);
    std::string text = "{f:OPID}(";
    // Semicolons stand between bound terms, so the first one goes without.
    for (int i = 0; i < n; ++i) text += i ? ";{bound_id:OPID,y:v}({variable:OPID,x:v}())" : "{bound_id:OPID,y:v}({variable:OPID,x:v}())";
    text += ")";
    ReadResult r = readText(text);
    ASSERT_EQ(r.failure, "");
    ASSERT_EQ(r.terms.size(), 1u);
    const zarvo_term& t = r.terms[0];
    ASSERT_EQ(t.bterms().size(), size_t(n));
    EXPECT_EQ(fo_free_vars(t), NameSet{"x"});
    // Every binder captures y: each is renamed, each body follows.
    zarvo_term s = subst_term(t, {{"x", FO_SUB{var("y")}}});
    ASSERT_EQ(s.bterms().size(), size_t(n));
    EXPECT_EQ(s.bterms().back().vars, std::vector<std::string>{"y'"});
    EXPECT_EQ(dest_variable(s.bterms().back().body), "y");
    EXPECT_TRUE(alpha_equal_terms(t, t));
    // Both bodies are free variables, x in one and y in the other, and renaming binders cannot
    // make them equal.
    EXPECT_FALSE(alpha_equal_terms(t, s));
}

TEST(TermLarge, DeepNesting) {
    const int depth = test::sized(100000, 10000);
    // A cons list whose cells alternate plain and binding tails, ending in x.
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += i % 2 ? "{cons:OPID}({variable:OPID,h:v}();{bound_id:OPID,z:v}(" : "{cons:OPID}({variable:OPID,h:v}();";
    text += "{variable:OPID,x:v}()";
    // Closes from the innermost cell outwards. Odd cells opened one more parenthesis, for the
    // bound tail, and so need two.
    for (int i = depth; i-- > 0;) text += i % 2 ? "))" : ")";
    ReadResult r = readText(text);
    ASSERT_EQ(r.failure, "");
    ASSERT_EQ(r.terms.size(), 1u);
    const zarvo_term t = r.terms[0];
    // Parsed a second time so that the comparison gets separately built terms and cannot stop at a
    // shared node.
    ReadResult again = readText(text);
    EXPECT_TRUE(alpha_equal_terms(t, again.terms[0]));

    EXPECT_EQ(fo_free_vars(t), (NameSet{"h", "x"}));
    // Operator names and bound names count here too, which is why cons, variable and z join the
    // free names.
    EXPECT_EQ(get_all_ids(t), (NameSet{"cons", "h", "variable", "x", "z"}));
    zarvo_term plain = var("x");
    for (int i = 0; i < depth; ++i) plain = mk_zarvo_term("cons", {}, {plainBterm(var("h")), plainBterm(plain)});
    std::ostringstream out;
    EXPECT_EQ(getVariablesZarvoType(plain, out), (NameSet{"h", "x"}));

    zarvo_term s = subst_term(t, {{"x", FO_SUB{var("z")}}, {"h", FO_SUB{num(1)}}});
    const zarvo_term* cell = &s;
    int steps = 0;
    while (cell->opname() == "cons") {
        EXPECT_EQ(cell->bterms()[0].body.opname(), "natural_number");
        const zarvo_bterm& tail = cell->bterms()[1];
        // Binders sit at odd steps. At step 1 z is free in the items, so the binder becomes z'. At
        // step 3 the items also hold z', so z'' is taken and replaces it there, which frees z'
        // again for step 5.
        if (!tail.vars.empty()) {
            // Renamings of enclosing binders are in the items: z' and z'' take turns.
            EXPECT_EQ(tail.vars[0], steps % 4 == 1 ? "z'" : "z''") << steps;
        }
        cell = &tail.body;
        ++steps;
    }
    EXPECT_EQ(steps, depth);
    EXPECT_EQ(dest_variable(*cell), "z");
    EXPECT_FALSE(alpha_equal_terms(t, s));
}

// Goes from term to text and back. The last check is stricter than alpha equality, as the bound
// names must survive as well.
TEST(TermLarge, WritesAtDepthTenThousand) {
    zarvo_term t = var("end");
    for (int i = 0; i < 10000; ++i) t = app(i % 2 ? lam("v", t) : t, num(i));
    std::string text = toStringAsciiTerm("", t);
    ReadResult r = readText(text);
    ASSERT_EQ(r.failure, "");
    ASSERT_EQ(r.terms.size(), 1u);
    EXPECT_TRUE(alpha_equal_terms(r.terms[0], t));
    EXPECT_EQ(toStringAsciiTerm("", r.terms[0]), text);
}
