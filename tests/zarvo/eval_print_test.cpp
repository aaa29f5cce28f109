// The printer of evaluated values and their types.
#include <gtest/gtest.h>

#include "eval_helpers.h"
#include "zarvo/eval/eval_print.h"

namespace qx::zarvo {
namespace {

using testing::T;

TEST(EvalPrint, Table) {
    const std::pair<const char*, const char*> cases[] = {
        {"5", "5"},
        {"natural_number{n:007}()", "007"},
        {"natural_number()", "natural_number"},
        {"minus(5)", "~5"},
        {"minus(minus(5))", "~~5"},
        {"minus(1; 2)", "-"},
        {"token{t:abc}()", "`abc`"},
        {"token{t:???}()", "`???`"},
        {"nil()", "[]"},
        {"cons(1; nil())", "[1]"},
        {"cons(1; cons(2; cons(3; nil())))", "[1; 2; 3]"},
        {"cons(cons(1; nil()); nil())", "[[1]]"},
        {"cons(1; x)", "1 . x"},
        {"cons(1; cons(2; x))", "1 . 2 . x"},
        {"cons(1; cons{p:q}(2; nil()))", "1 . -"},
        {"cons(1; nil{p:q}())", "1 . -"},
        {"pair(1; pair(2; 3))", "(1,(2,3))"},
        {"inl(axiom())", "true"},
        {"inr(axiom())", "false"},
        {"inl(axiom{p:q}())", "true"},
        {"inl(5)", "inl(5)"},
        {"axiom()", "axiom"},
        {"it()", "it"},
        {"lambda(x.x)", "-"},
        {"lambda()", "lambda"},
        {"apply(f; x)", "f x"},
        {"apply(apply(f; x); y)", "(f x) y"},
        {"apply(f; add(1; 2))", "f (1 + 2)"},
        {"apply(f; cons(1; nil()))", "f ([1])"},
        {"add(1; subtract(2; 3))", "1 + 2 - 3"},
        {"subtract(add(1; 2); 3)", "1 + 2 - 3"},
        {"function(int(); .function(int(); .bool()))", "Int -> Int -> Bool"},
        {"function(function(int(); .int()); .int())", "(Int -> Int) -> Int"},
        {"function(int(); x.int())", "-"},
        {"product(int(); .bool())", "Int * Bool"},
        {"union(product(int(); .bool()); int())", "(Int * Bool) + Int"},
        {"product(atom(); .bool())", "(Atom) * Bool"},
        {"union(bool(); cons(1; nil()))", "Bool + ([1])"},
        {"list(int())", "Int List"},
        {"list(list(int()))", "Int List List"},
        {"list(function(int(); .int()))", "Int -> Int List"},
        {"function(int(); .list(int()))", "Int -> Int List"},
        {"universe{l:1}()", "Type"},
        {"prop{l:1}()", "Prop"},
        {"atom()", "Atom"},
        {"bool{p:q}()", "-"},
        {"x", "x"},
        {"foo(1)", "-"},
        {"foo{p:q}()", "-"},
        {"foo()", "foo"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(toStringEvalValue(T(in), {}), out) << in;
    displayNames names{{"t", "'a"}};
    EXPECT_EQ(toStringEvalValue(T("function(t; .list(u))"), names), "'a -> u List");
}

TEST(EvalPrint, IsList) {
    EXPECT_EQ(is_list(T("nil()"))->size(), 0u);
    auto l = is_list(T("cons(1; cons(x; nil()))"));
    ASSERT_TRUE(l);
    ASSERT_EQ(l->size(), 2u);
    EXPECT_EQ(testing::show((*l)[1]), "x");
    EXPECT_FALSE(is_list(T("cons(1; x)")));
    EXPECT_FALSE(is_list(T("cons(1; nil(); 2)")));
    EXPECT_FALSE(is_list(T("cons(x.1; nil())")));
    EXPECT_FALSE(is_list(T("nil(x)")));
}

}  // namespace
}  // namespace qx::zarvo
