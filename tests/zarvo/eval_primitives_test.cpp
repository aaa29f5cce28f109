// The primitive operators of the evaluator.
#include <gtest/gtest.h>

#include "eval_helpers.h"

namespace qx::zarvo {
namespace {

using testing::Evaluator;
using testing::T;

struct Case {
    const char* term;
    const char* expect;
    int32_t left;  // from a budget of -1 unless budget is given
    int32_t budget = -1;
};

void runCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        Evaluator ev;
        EvalResult r = ev.eval(T(c.term), c.budget);
        EXPECT_EQ(testing::show(r.term), c.expect) << c.term;
        EXPECT_EQ(r.budget, c.left) << c.term;
    }
}

// -2147483648 as a natural number term: dest_integer reads a signed text.
#define MIN_INT "natural_number{n:-2147483648}()"

TEST(EvalPrimitives, Arithmetic) {
    runCases({
        {"add(2147483647; 1)", "add(2147483647; 1)", -1},
        {"multiply(65536; 32768)", "multiply(65536; 32768)", -1},
        {"subtract(minus(2147483647); 1)", "subtract(minus(2147483647); 1)", -1},
        {"add(minus(3); 5)", "2", -2},
        {"subtract(2; 5)", "minus(3)", -2},
        {"multiply(minus(6); 7)", "minus(42)", -2},
        // divide floors, remainder truncates.
        {"divide(7; 2)", "3", -2},
        {"divide(minus(7); 2)", "minus(4)", -2},
        {"divide(7; minus(2))", "minus(4)", -2},
        {"divide(minus(7); minus(2))", "3", -2},
        {"divide(0; minus(5))", "0", -2},
        {"divide(6; minus(2))", "minus(3)", -2},
        {"divide(5; 0)", "divide(5; 0)", -1},
        {"remainder(7; 2)", "1", -2},
        {"remainder(minus(7); 2)", "minus(1)", -2},
        {"remainder(7; minus(2))", "1", -2},
        {"remainder(minus(7); minus(2))", "minus(1)", -2},
        {"remainder(5; 0)", "remainder(5; 0)", -1},
        {"divide(" MIN_INT "; minus(1))", "divide(-2147483648; minus(1))", -1},
        {"remainder(" MIN_INT "; minus(1))", "0", -2},
        {"divide(" MIN_INT "; 2)", "minus(1073741824)", -2},
        {"divide(" MIN_INT "; 1)", "divide(-2147483648; 1)", -1},
        {"remainder(" MIN_INT "; 3)", "minus(2)", -2},
        // Further subterms are dropped; arguments must be integers.
        {"add(1; 2; x)", "3", -2},
        {"add(1; inl(2))", "add(1; inl(2))", -1},
        {"add(1; 2)", "add(1; 2)", 0, 0},
        {"add(add(1; 2); 3)", "add(3; 3)", 0, 1},
    });
}

TEST(EvalPrimitives, Negation) {
    runCases({
        {"minus(5)", "minus(5)", 0, 0},
        {"minus(5)", "minus(5)", -1},
        {"minus(0)", "minus(0)", -1},
        {"minus(minus(5))", "5", -2},
        {"minus(minus(0))", "0", -2},
        {"minus(add(2; 3))", "minus(5)", -2},
        {"minus(minus(5))", "minus(minus(5))", 0, 0},
        {"minus(" MIN_INT ")", "minus(-2147483648)", -1},
        {"minus(x)", "minus(x)", -1},
        {"minus{p:q}(4; 5)", "minus(4)", -1},
    });
}

TEST(EvalPrimitives, ComparisonsAndTokens) {
    runCases({
        {"less(3; 5; a; b)", "a", -2},
        {"less(5; 5; a; b)", "b", -2},
        {"int_eq(5; 5; a; b)", "a", -2},
        {"int_eq(4; 5; a; b)", "b", -2},
        {"less(minus(2); 1; a; b)", "a", -2},
        {"less(3; 5; a)", "less(3; 5; a)", -1},
        {"less(add(1; 2); 5; a)", "less(3; 5; a)", -2},
        {"less(3; 5; x.a; b)", "less(3; 5; x.a; b)", -1},
        {"less(1; 2; a; b)", "less(1; 2; a; b)", 0, 0},
        // Only the chosen branch is evaluated.
        {"less(1; 2; add(1; 1); add(x.1; 2))", "2", -3},
        {"atom_eq(token{t:x}(); token{t:x}(); a; b)", "a", -2},
        {"atom_eq(token{t:x}(); token{t:y}(); a; b)", "b", -2},
        {"atom_eq(token{token:x}(); token{token:x}(); a; b)", "a", -2},
        {"atom_eq(token{t:x}(); token{token:x}(); a; b)", "atom_eq(token{t:x}(); token{token:x}(); a; b)", -1},
        {"atom_eq{n:1}(token{ut1:x}(); token{ut1:y}(); a; b)", "b", -2},
        {"atom_eq{n:1}(token{t:x}(); token{t:x}(); a; b)", "atom_eq{n:1}(token{t:x}(); token{t:x}(); a; b)", -1},
        {"atom_eq{n:2}(token{ut2:x}(); token{ut2:x}(); a; b)", "a", -2},
        {"atom_eq{n:zz}(token{t:x}(); token{t:x}(); a; b)", "a", -2},
        {"atom_eq{n:99999999999}(token{t:x}(); token{t:x}(); a; b)", "a", -2},
        {"atom_eq{o:1}(token{t:x}(); token{t:x}(); a; b)", "a", -2},
        {"atom_eq{n:3}(token{t:x}(); token{t:x}(); a; b)", "atom_eq{n:3}(token{t:x}(); token{t:x}(); a; b)", -1},
        {"atom_eq(token{t:x,t:y}(); token{t:x}(); a; b)", "atom_eq(token{t:x,t:y}(); token{t:x}(); a; b)", -1},
        {"atom_eq(x; token{t:x}(); a; b)", "atom_eq(x; token{t:x}(); a; b)", -1},
    });
}

TEST(EvalPrimitives, TermEquality) {
    runCases({
        {"eq_term(lambda(x.x); lambda(y.y))", "inl(axiom())", -2},
        {"eq_term(pair(1; 2); pair(1; 2))", "inl(axiom())", -2},
        {"eq_term(pair(add(1; 1); 2); pair(2; add(1; 1)))", "inl(axiom())", -4},
        {"eq_term(1; 2)", "inr(axiom())", -2},
        {"eq_term(lambda(x.x); lambda(y.z))", "inr(axiom())", -2},
        // Not complete values: unreduced, with the evaluated arguments.
        {"eq_term(foo(); 1)", "eq_term(foo(); 1)", -1},
        {"eq_term(1; pair(add(1; 1); x))", "eq_term(1; pair(2; x))", -2},
        // A malformed minus makes the value test fail.
        {"eq_term(1; minus(x; 2))", "eq_term(1; minus(x; 2))", -1},
        {"eq_term(1; 1)", "eq_term(1; 1)", 0, 0},
    });
    // The answers share the context's axiom term.
    Evaluator ev;
    EvalResult r = ev.eval(T("eq_term(1; 1)"));
    EXPECT_TRUE(r.term.bterms()[0].body.sameNode(ev.ctx.axiom));
}

TEST(EvalPrimitives, TypeTests) {
    runCases({
        {"isint(minus(4); a; b)", "a", -2},
        {"isint(4; a; b)", "a", -2},
        {"isint(pair(1; 2); a; b)", "b", -2},
        {"isint(token{t:x}(); a; b)", "b", -2},
        {"isint(nil(); a; b)", "isint(nil(); a; b)", -1},
        {"isint(minus(x); a; b)", "isint(minus(x); a; b)", -1},
        {"isint(4; a)", "isint(4; a)", -1},
        {"islambda(lambda(x.x); a; b)", "a", -2},
        {"islambda(inl(1); a; b)", "b", -2},
        {"isinl(inr(1); a; b)", "b", -2},
        {"isinl(inl{p:q}(); a; b)", "a", -2},
        {"isinr(inr(1); a; b)", "a", -2},
        {"ispair(pair(1; 2); a; b)", "a", -2},
        {"ispair(5; a; b)", "b", -2},
        {"isatom2(token{ut2:x}(); a; b)", "a", -2},
        {"isatom2(token{t:x}(); a; b)", "b", -2},
        {"isatom2(3; a; b)", "b", -2},
        {"isatom2(inl(1); a; b)", "isatom2(inl(1); a; b)", -1},
        {"isatom2(minus(3); a; b)", "isatom2(minus(3); a; b)", -1},
        {"isatom2(token{ut2:x,t:y}(); a; b)", "isatom2(token{ut2:x,t:y}(); a; b)", -1},
    });
}

}  // namespace
}  // namespace qx::zarvo
