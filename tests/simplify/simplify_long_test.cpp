// Long and deep inputs: lists, tuples and declaration sequences as long as
// the input allows, and nesting far deeper than programs have, simplified
// without running out of stack; the results stay walkable.
#include <gtest/gtest.h>

#include <string>

#include "../common/test_sizes.h"
#include "simplify_helpers.h"
#include "syntax/free_ids.h"

using namespace qx;

namespace {

std::string repeated(int n, const std::string& first, const std::string& sep, const std::string& last,
                     const std::function<std::string(int)>& item) {
    std::string s = first;
    for (int i = 0; i < n; ++i) s += (i ? sep : "") + item(i);
    return s + last;
}

// Follows the second child while the node has the given kind; returns the
// number of steps and the node reached.
std::pair<size_t, const Term*> chain(const Term* t, uint8_t kind, size_t child = 1) {
    size_t n = 0;
    while (t->kind == kind && t->children.size() > child) {
        t = t->children[child].get();
        ++n;
    }
    return {n, t};
}

const Term& expressionOf(const TermP& prog, size_t i) { return *prog->children[0]->children[i]->children[0]->children[2]; }

test::Outcome simplified(const std::string& source, test::Parsed& p) {
    p = test::parseSource(source);
    EXPECT_TRUE(p.tree) << p.console;
    TranslationCells cells;
    return test::simplifyProgram(cells, p);
}

TEST(SimplifyLong, ListOfAHundredThousandElements) {
    const int n = test::sized(100000, 10000);
    auto ps = [](int) { return std::string("p"); };
    auto ks = [](int i) { return std::to_string(i); };
    test::Parsed p;
    test::Outcome o = simplified("parameter p : Int;;\nlet f p = " + repeated(n, "[", "; ", "]", ps) +
                                     ";;\nlet (a, b) = (" + repeated(n, "[", "; ", "]", ks) + ", 0);;\n",
                                 p);
    ASSERT_EQ(o.failure, "");
    // f = \z. (chain), every element the renamed parameter (z).
    const Term& lambda = expressionOf(o.tree, 1);
    ASSERT_EQ(lambda.kind, EXP_LAMBDA);
    const Term& paren = *lambda.children[1]->children[0];
    ASSERT_EQ(paren.kind, ATEXP_PAREN);
    auto [length, end] = chain(paren.children[0].get(), EXP_OP);
    EXPECT_EQ(length, size_t(n));
    EXPECT_EQ(getVIdentsTerm(*end), VidSet{"nil"});
    EXPECT_EQ(getVIdentsTerm(lambda), (VidSet{"nil", "z"}));
    // The pattern declaration: z, a, b.
    EXPECT_EQ(o.tree->children[0]->children.size(), 5u);
    EXPECT_EQ(getVIdentsTerm(*o.tree).count("za"), 0u);
    EXPECT_GT(toString_term(o.tree).size(), size_t(n) * 100);
}

TEST(SimplifyLong, TuplesOfAHundredThousandComponents) {
    const int n = test::sized(100000, 10000);  // four more than a multiple of six
    auto ks = [](int i) { return std::to_string(i); };
    auto as = [](int i) { return "a" + std::to_string(i); };
    test::Parsed p;
    test::Outcome o = simplified("let t = " + repeated(n, "(", ", ", ")", ks) + ";;\nlet g = \\" +
                                     repeated(n, "(", ", ", ")", as) + " . a0;;\n",
                                 p);
    ASSERT_EQ(o.failure, "");
    // Right-nested pairs: the second component holds the rest.
    const Term* t = expressionOf(o.tree, 0).children[0].get();
    size_t pairs = 0;
    while (t->kind == ATEXP_TUPLE && t->children.size() == 2) {
        ++pairs;
        t = t->children[1].get();
        if (t->kind == EXP_ATEXP) t = t->children[0].get();
    }
    EXPECT_EQ(pairs, size_t(n - 1));
    // \z. let (a0, ..., a5, z) = z in let (a6, ..., a11, z) = z in ... in a0:
    // one let per group of six, the last group holding the remaining four.
    const Term& g = expressionOf(o.tree, 1);
    ASSERT_EQ(g.kind, EXP_LAMBDA);
    auto [lets, body] = chain(g.children[1].get(), EXP_LET);
    EXPECT_EQ(lets, size_t((n - 4) / 6 + 1));
    EXPECT_EQ(getVIdentsTerm(*body), VidSet{"a0"});
    EXPECT_EQ(getVIdentsTerm(g).size(), size_t(n + 1));
}

TEST(SimplifyLong, TwoHundredThousandDeclarations) {
    const int n = test::sized(200000, 20000);
    std::string source = "parameter p : Int;;\n";
    for (int i = 0; i < n; ++i) {
        const std::string k = std::to_string(i);
        switch (i % 4) {
            case 0: source += "let f" + k + " (x, y) p = x + p;;\n"; break;
            case 1: source += "let l" + k + " = [" + k + "; 2];;\n"; break;
            case 2: source += "letrec g" + k + " x = g" + k + " x;;\n"; break;
            default:
                source += i % 40 == 3 ? "let (a" + k + ", b" + k + ") = (" + k + ", z);;\n"
                                      : "let h" + k + " = (e >>= f) where f = 1;;\n";
        }
    }
    test::Parsed p;
    test::Outcome o = simplified(source, p);
    ASSERT_EQ(o.failure, "");
    // The pattern declarations, one in forty, give three declarations each.
    EXPECT_EQ(o.tree->children[0]->children.size(), size_t(1 + n + 2 * (n / 40)));
}

TEST(SimplifyLong, NestingTenThousandDeep) {
    const int n = 10000;
    auto xs = [](int i) { return "x" + std::to_string(i); };
    std::string parens = std::string(n, '(') + "1" + std::string(n, ')');
    std::string lambdas = repeated(n, "\\", " . \\", " . p", xs);
    std::string lets;
    for (int i = 0; i < n; ++i) lets += "let x" + std::to_string(i) + " = ";
    lets += "1" + repeated(n, " in ", " in ", "", xs);
    std::string pairs = std::string(n, '(') + "a";
    for (int i = 0; i < n; ++i) pairs += ", b" + std::to_string(i) + ")";
    test::Parsed p;
    test::Outcome o = simplified("parameter p : Int;;\nlet d = " + parens + ";;\nlet f p = " + lambdas +
                                     ";;\nlet e = " + lets + ";;\nlet g = \\" + pairs + " . a;;\n",
                                 p);
    ASSERT_EQ(o.failure, "");
    // The renamed parameter reaches the innermost body.
    auto [depth, body] = chain(expressionOf(o.tree, 2).children[1].get(), EXP_LAMBDA);
    EXPECT_EQ(depth, size_t(n));
    EXPECT_EQ(getVIdentsTerm(*body), VidSet{"z"});
    // The nested pair pattern is taken apart by one let per level.
    auto [lets2, inner] = chain(expressionOf(o.tree, 4).children[1].get(), EXP_LET);
    EXPECT_EQ(lets2, size_t(n));
    EXPECT_EQ(getVIdentsTerm(*inner), VidSet{"a"});
}

}  // namespace
