/*
 * Checks the operations on terms with small hand-built examples: reading integers, variables and
 * applications, collecting names, alpha equality and substitution. Terms are built with short
 * helpers such as var, app and lam, and most results are compared as written text, so chosen names
 * and parameter strings must match exactly. Where a result has to be the very node that went in,
 * sameNode is checked instead. Wrong input is told apart by what is thrown: ZarvoMatch, Overflow
 * or Impossible. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "base/failures.h"
#include "term_helpers.h"
#include "zarvo/ascii/type_variables.h"
#include "zarvo/terms/alpha.h"
#include "zarvo/terms/names.h"
#include "zarvo/terms/subst.h"

using namespace qx;
using namespace qx::zarvo;
using namespace qx::zarvo::testing;

namespace {
std::string txt(const zarvo_term& t) { return toStringAsciiTerm("", t); }
NameSet set(std::initializer_list<const char*> xs) { return NameSet(xs.begin(), xs.end()); }
}  // namespace

// A non-negative number is a single natural_number leaf. A negative one is a minus term around the
// leaf of its magnitude, so -1 is minus over 1.
TEST(ZarvoTerms, IntegerShapes) {
    EXPECT_EQ(txt(num(0)), "{natural_number:OPID,0:n}()");
    EXPECT_EQ(txt(num(2147483647)), "{natural_number:OPID,2147483647:n}()");
    zarvo_term m = num(-1);
    EXPECT_EQ(m.opname(), "minus");
    EXPECT_TRUE(m.params().empty());
    ASSERT_EQ(m.bterms().size(), 1u);
    EXPECT_TRUE(m.bterms()[0].vars.empty());
    EXPECT_EQ(txt(m.bterms()[0].body), "{natural_number:OPID,1:n}()");
    // The magnitude of INT32_MIN is 2147483648, one more than an int32_t holds, so the least
    // number that can be built is -2147483647.
    EXPECT_THROW(num(INT32_MIN), Overflow);
    for (int32_t n : {0, 1, -1, 7, -2147483647, 2147483647, 123456, -99})
        EXPECT_EQ(dest_integer(num(n)), n) << n;
}

TEST(ZarvoTerms, DestIntegerReadsLikeTheDecimalReader) {
    // The reader skips a leading blank, takes a sign and stops at the first character that is no
    // digit, so 12abc gives 12. Without any digit it ends in Match. The kinds n and nat are read,
    // while t is refused even when its text is a number.
    struct Case {
        const char* kind;
        const char* value;
        int32_t expected;  // when it succeeds
        const char* failure;
    } cases[] = {
        {"n", "007", 7, nullptr},          {"n", "12abc", 12, nullptr},
        {"n", " 5", 5, nullptr},           {"n", "~5", -5, nullptr},
        {"n", "+3", 3, nullptr},           {"nat", "42", 42, nullptr},
        {"n", "abc", 0, "Match"},          {"n", "", 0, "Match"},
        {"n", "2147483648", 0, "Overflow"}, {"t", "5", 0, "Match"},
        {"n", "-", 0, "Match"},
    };
    // On rows that name a failure the expected value is not used. The text of what() is compared
    // because Match and Overflow both arrive here as a Failure.
    for (const Case& c : cases) {
        zarvo_term t = leaf("natural_number", c.kind, c.value);
        if (!c.failure) {
            EXPECT_EQ(dest_integer(t), c.expected) << c.value;
            continue;
        }
        try {
            dest_integer(t);
            ADD_FAILURE() << c.value;
        } catch (const Failure& f) {
            EXPECT_STREQ(f.what(), c.failure) << c.value;
        }
    }
    // Shapes that are not integers.
    const zarvo_term five = num(5);
    // These have too few or too many parameters or subterms, a binder under minus, or a minus
    // within a minus: num(-5) is itself a minus term, so wrapping it once more is refused.
    const std::vector<zarvo_term> bad = {
        mk_zarvo_term("natural_number", {}, {}),
        mk_zarvo_term("natural_number", {{"n", "1"}, {"n", "2"}}, {}),
        mk_zarvo_term("natural_number", {{"n", "1"}}, {plainBterm(five)}),
        mk_zarvo_term("minus", {{"n", "1"}}, {plainBterm(five)}),
        mk_zarvo_term("minus", {}, {plainBterm(five), plainBterm(five)}),
        mk_zarvo_term("minus", {}, {zarvo_bterm{five, {"x"}}}),
        mk_zarvo_term("minus", {}, {plainBterm(num(-5))}),
        var("x"),
    };
    for (const auto& t : bad) EXPECT_THROW(dest_integer(t), ZarvoMatch) << txt(t);
    // num(0) builds no minus, yet minus over 0 is still read, as 0.
    EXPECT_EQ(dest_integer(mk_zarvo_term("minus", {}, {plainBterm(num(0))})), 0);
    // This test is looser than dest_integer: it accepts a leaf of kind t, which dest_integer
    // refuses in the table above. A true answer does not promise that the number can be read.
    EXPECT_TRUE(is_zarvo_integer_term(leaf("natural_number", "t", "x")));
    EXPECT_TRUE(is_zarvo_integer_term(num(-3)));
    EXPECT_FALSE(is_zarvo_integer_term(mk_zarvo_term("minus", {}, {plainBterm(var("x"))})));
}

TEST(ZarvoTerms, VariablesAndApplications) {
    // The name comes from the parameter of kind v, and subterms do not matter. A parameter of
    // another kind, or none, ends in Impossible.
    zarvo_term so = mk_zarvo_term("variable", {{"v", "x"}}, {plainBterm(var("y"))});
    EXPECT_EQ(dest_variable(so), "x");
    EXPECT_THROW(dest_variable(leaf("variable", "t", "x")), Impossible);
    EXPECT_THROW(dest_variable(mk_zarvo_term("variable", {}, {})), Impossible);

    // Nested applications are unrolled from the left: ((f a) b) c gives the head f and the
    // arguments a, b, c in that order.
    Applys a = dest_zarvo_applys_term(app(app(app(var("f"), var("a")), var("b")), var("c")));
    EXPECT_EQ(txt(a.head), txt(var("f")));
    ASSERT_EQ(a.args.size(), 3u);
    EXPECT_EQ(dest_variable(a.args[0]), "a");
    EXPECT_EQ(dest_variable(a.args[2]), "c");
    // An apply term counts as an application only with two subterms that bind nothing. Any other
    // shape comes back whole as the head, with no arguments.
    zarvo_term three = mk_zarvo_term("apply", {}, {plainBterm(var("f")), plainBterm(var("a")), plainBterm(var("b"))});
    zarvo_term bound = mk_zarvo_term("apply", {}, {zarvo_bterm{var("f"), {"x"}}, plainBterm(var("a"))});
    for (const auto& t : {three, bound}) {
        Applys r = dest_zarvo_applys_term(t);
        EXPECT_TRUE(r.args.empty());
        EXPECT_TRUE(r.head.sameNode(t));
    }
    EXPECT_EQ(subterms(app(var("f"), var("a"))).size(), 2u);
}

TEST(ZarvoTerms, NameSets) {
    EXPECT_EQ(fo_free_vars(lam("x", app(var("x"), var("y")))), set({"y"}));
    EXPECT_EQ(fo_free_vars(lam("x", var("x"))), set({}));
    EXPECT_EQ(fo_free_vars(num(5)), set({}));
    // A variable with arguments adds its own name x, but the names in its arguments, here y, are
    // not collected.
    zarvo_term so = mk_zarvo_term("variable", {{"v", "x"}}, {plainBterm(var("y"))});
    EXPECT_EQ(fo_free_vars(so), set({"x"}));
    EXPECT_EQ(fo_free_vars(binds({"x", "x", "q"}, app(var("x"), var("z")))), set({"z"}));
    // A cached set is filtered by the binders around the node that holds it.
    zarvo_term inner = app(var("a"), var("b"));
    // The set of inner is asked for on its own first, so that the next check meets a node whose
    // set is already known and must still drop a.
    EXPECT_EQ(fo_free_vars(inner), set({"a", "b"}));
    EXPECT_EQ(fo_free_vars(lam("a", inner)), set({"b"}));

    // Operator names, bound names and variable names all count. The value of a number does not, as
    // the next check shows.
    EXPECT_EQ(get_all_ids(lam("x", app(var("x"), var("y")))), set({"apply", "lambda", "variable", "x", "y"}));
    EXPECT_EQ(get_all_ids(num(5)), set({"natural_number"}));
    // String order: bytes as unsigned values, a proper prefix first.
    NameSet ordered = fo_free_vars(app(app(var("\xff"), var("ab")), app(var("a"), var("B"))));
    // Compared as signed characters, the byte 0xff would be -1 and come first.
    EXPECT_EQ(std::vector<std::string>(ordered.begin(), ordered.end()),
              (std::vector<std::string>{"B", "a", "ab", "\xff"}));

    std::ostringstream out;
    zarvo_term ty = mk_zarvo_term("function", {}, {plainBterm(var("a")), zarvo_bterm{var("b"), {""}}});
    EXPECT_EQ(getVariablesZarvoType(ty, out), set({"a", "b"}));
    EXPECT_EQ(out.str(), "");
    zarvo_term badInner = binds({"x"}, var("x"));
    zarvo_term bad = mk_zarvo_term("product", {}, {plainBterm(var("a")), plainBterm(badInner)});
    // The stream was still empty just above, so the text checked next comes from this call alone.
    // It is the offending inner term, not the whole product, and it is written before the throw.
    EXPECT_THROW(getVariablesZarvoType(bad, out), Impossible);
    EXPECT_EQ(out.str(), txt(badInner));
}

// Bound names are matched by the binder they refer to, the innermost winning, and the numbers of
// names bound together must agree. Parameters are compared as text, so 5 and 05 differ although
// both read as the number 5.
TEST(ZarvoTerms, AlphaEquality) {
    struct Case {
        zarvo_term a, b;
        bool equal;
    } cases[] = {
        {lam("x", var("x")), lam("y", var("y")), true},
        {lam("x", app(var("x"), var("z"))), lam("y", app(var("y"), var("z"))), true},
        {lam("x", var("z")), lam("y", var("w")), false},
        {binds({"x", "y"}, app(var("x"), var("y"))), binds({"u", "v"}, app(var("u"), var("v"))), true},
        {binds({"x", "y"}, var("x")), binds({"u"}, var("u")), false},
        {num(5), num(5), true},
        {leaf("natural_number", "n", "5"), leaf("natural_number", "n", "05"), false},
        {leaf("c", "t", "5"), leaf("c", "n", "5"), false},
        {mk_zarvo_term("f", {}, {plainBterm(num(1))}), mk_zarvo_term("f", {}, {}), false},
        {var("x"), var("y"), false},
        // A bound name never equals a free one of the same text.
        {lam("x", var("y")), lam("y", var("y")), false},
        {lam("x", lam("y", var("x"))), lam("y", lam("x", var("x"))), false},
        {lam("x", lam("y", var("x"))), lam("y", lam("y", var("y"))), false},
        {lam("x", lam("x", var("x"))), lam("a", lam("b", var("b"))), true},
        // The opid's kind is not compared.
        {mk_zarvo_term_op({{}, {"t", "c"}}, {}), mk_zarvo_term("c", {}, {}), true},
    };
    for (const Case& c : cases) EXPECT_EQ(alpha_equal_terms(c.a, c.b), c.equal) << txt(c.a) << "\n" << txt(c.b);
    zarvo_term shared = lam("x", app(var("x"), var("free")));
    EXPECT_TRUE(alpha_equal_terms(shared, shared));
    // The third argument gives pairs of names to be taken as equal from the start, the left term's
    // name first.
    EXPECT_TRUE(alpha_equal_terms(var("a"), var("b"), {{"a", "b"}}));
    // A malformed variable is reported with an exception and is not merely found unequal.
    EXPECT_THROW(alpha_equal_terms(var("a"), leaf("variable", "t", "a")), Impossible);
}

// A binder that is free in a replacement is renamed by adding primes until the name is unused.
// With x replaced by y, the y bound over (x y) becomes y', or y'' if y' is already in the body.
// The renaming depends on the replacements and not on whether x occurs: the term binding y twice
// has no x, yet its names become y' and y''. The body follows the last of them.
TEST(ZarvoTerms, Substitution) {
    const zarvo_substitution xTo5{{"x", FO_SUB{num(5)}}};
    const zarvo_substitution xToY{{"x", FO_SUB{var("y")}}};
    struct Case {
        zarvo_term t;
        zarvo_substitution s;
        zarvo_term expected;
    } cases[] = {
        {app(var("x"), var("q")), {}, app(var("x"), var("q"))},
        {var("x"), xTo5, num(5)},
        {var("y"), xTo5, var("y")},
        {lam("x", var("x")), xTo5, lam("x", var("x"))},
        {lam("y", app(var("x"), var("y"))), xToY, lam("y'", app(var("y"), var("y'")))},
        {lam("y", app(var("x"), var("y'"))), xToY, lam("y''", app(var("y"), var("y'")))},
        // Kept: the binder is free in no item.
        {lam("z", app(var("x"), var("z"))), xToY, lam("z", app(var("y"), var("z")))},
        // A new name avoids the other names of its bound term.
        {binds({"y", "y'"}, app(var("x"), var("y"))), xToY, binds({"y''", "y'"}, app(var("y"), var("y''")))},
        {binds({"y", "y"}, var("y")), xToY, binds({"y'", "y''"}, var("y''"))},
        // The empty name is renamed only when some item has it free.
        {binds({""}, app(var("x"), var(""))), xToY, binds({""}, app(var("y"), var("")))},
        {binds({""}, app(var("x"), var(""))), {{"x", FO_SUB{var("")}}}, binds({"'"}, app(var(""), var("'")))},
        // Simultaneous: a replacement is not substituted into.
        {app(var("x"), var("y")), {{"x", FO_SUB{var("y")}}, {"y", FO_SUB{var("x")}}}, app(var("y"), var("x"))},
    };
    // The comparison is by text and not up to alpha equality, so the new names themselves are
    // checked.
    for (const Case& c : cases) EXPECT_EQ(txt(subst_term(c.t, c.s)), txt(c.expected)) << txt(c.t);

    // Second order.
    zarvo_term inst = mk_zarvo_term("variable", {{"v", "x"}}, {plainBterm(var("a")), plainBterm(var("b"))});
    // The replacement's own parameters p and q take the arguments a and b in order, so the body (p
    // q) becomes (a b). With one parameter for two arguments, as in the next case, the result is
    // ZarvoMatch.
    zarvo_substitution two{{"x", SO_SUB{{app(var("p"), var("q")), {"p", "q"}}}}};
    EXPECT_EQ(txt(subst_term(inst, two)), txt(app(var("a"), var("b"))));
    zarvo_substitution one{{"x", SO_SUB{{var("p"), {"p"}}}}};
    EXPECT_THROW(subst_term(inst, one), ZarvoMatch);
    zarvo_term inst1 = mk_zarvo_term("variable", {{"v", "x"}}, {plainBterm(var("a"))});
    // A replacement by a plain variable drops the argument. In the next check, replacing a name
    // that occurs only as an argument changes nothing, and the same node comes back.
    EXPECT_EQ(txt(subst_term(inst1, {{"x", FO_SUB{var("u")}}})), txt(var("u")));
    EXPECT_TRUE(subst_term(inst1, {{"a", FO_SUB{var("u")}}}).sameNode(inst1));
    // The arguments of a variable must be variables themselves. The application (f a) is refused
    // even when the substitution is empty.
    zarvo_term badInst = mk_zarvo_term("variable", {{"v", "x"}}, {plainBterm(app(var("f"), var("a")))});
    EXPECT_THROW(subst_term(badInst, {{"x", FO_SUB{var("u")}}}), ZarvoMatch);
    EXPECT_THROW(subst_term(badInst, {}), ZarvoMatch);

    // Unchanged subterms are shared.
    zarvo_term untouched = lam("k", app(var("k"), num(3)));
    zarvo_term whole = app(var("x"), untouched);
    zarvo_term r = subst_term(whole, xTo5);
    // Index 1 is the argument of the application, which has no x in it. A copy would have the same
    // text, so only the node's identity shows that it is shared.
    EXPECT_TRUE(r.bterms()[1].body.sameNode(untouched));
}
