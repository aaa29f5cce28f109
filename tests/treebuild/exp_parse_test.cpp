// Expressions through the real parser: long sequences and chains, deep
// nesting, and the fixity scope of a let whose building fails.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "../common/test_sizes.h"
#include "base/bigstack.h"
#include "grammar/action_context.h"
#include "parser/parse_env.h"
#include "treebuild/parse_files.h"

using namespace qx;
namespace fs = std::filesystem;

namespace {

struct Parsed {
    ActionContext cells;
    TermCounters counters;
    std::ostringstream out;
    TermP prog;
};

// Writes each text to a file of its own and parses them together.
void parseTexts(Parsed& p, const std::vector<std::string>& texts) {
    std::vector<std::string> names;
    for (size_t i = 0; i < texts.size(); ++i) {
        fs::path path = fs::path(QX_BINARY_DIR) / ("exp_parse_test_" + std::to_string(getpid()) + "_" + std::to_string(i) + ".vrx");
        std::ofstream(path, std::ios::binary) << texts[i];
        names.push_back(path.string());
    }
    ParseEnvironment env{p.cells, p.counters, p.out, {}};
    p.prog = parseSourceFiles(names, env);
    for (const auto& n : names) fs::remove(n);
}

// The expression of the first declaration `let x = EXP;;` of file i.
const Term& firstExp(const Parsed& p, size_t file = 0) {
    const Term& dec = *p.prog->children.at(file)->children.at(0);
    const Term& bind = *dec.children.at(0);
    return *bind.children.back();
}

}  // namespace

TEST(ExpParse, LongSequencesAndChainsOnTheOrdinaryStack) {
    // Deliberately on the test's own stack: nothing may recurse per item or
    // per operator.
    const int n = test::sized(100000, 10000);
    std::string items = "let x = f", ands = "let y = a", mixed = "let z = a", match = "let u = case x",
                comp = "let v = f |";
    for (int i = 0; i < n; ++i) {
        items += " x";
        ands += " & a";
        mixed += i % 2 ? " or a" : " & a";
        match += " of 1 => a";
        comp += " a ;";
    }
    Parsed p;
    parseTexts(p, {items + ";;\n", ands + ";;\n", mixed + ";;\n", match + ";;\n", comp + " |;;\n"});
    EXPECT_EQ(p.out.str(), "");
    const Term& app = firstExp(p, 0);
    EXPECT_EQ(app.kind, EXP_APP);
    EXPECT_EQ(app.children[1]->kind, ATEXP_ID);
    const Term& conj = firstExp(p, 1);
    EXPECT_EQ(conj.kind, EXP_AND);
    const Term* t = &conj;
    int depth = 0;
    while (t->kind == EXP_AND) {
        ++depth;
        t = t->children[1].get();
    }
    EXPECT_EQ(depth, n);
    EXPECT_EQ(firstExp(p, 2).kind, EXP_OR);
    EXPECT_EQ(firstExp(p, 3).children.at(1)->children.size(), size_t(n));
    EXPECT_EQ(firstExp(p, 4).children.size(), size_t(n) + 1);
    EXPECT_EQ(firstExp(p, 4).regions.size(), size_t(n) + 2);
}

TEST(ExpParse, DeepNestingOnTheLargeStack) {
    const int depth = 10000;
    std::string parens = "let x = ", lets = "let y = ", ifs = "let z = ";
    for (int i = 0; i < depth; ++i) {
        parens += "(";
        lets += "let a = 1 in ";
        ifs += "if a then ";
    }
    parens += "a";
    lets += "a";
    ifs += "a";
    for (int i = 0; i < depth; ++i) {
        parens += ")";
        ifs += " else b";
    }
    int rc = runWithLargeStack([&] {
        Parsed p;
        parseTexts(p, {parens + ";;\n", lets + ";;\n", ifs + ";;\n"});
        if (!p.out.str().empty()) return 1;
        if (firstExp(p, 0).kind != EXP_ATEXP || firstExp(p, 1).kind != EXP_LET ||
            firstExp(p, 2).kind != EXP_ITE)
            return 2;
        // Every let opened and closed its scope.
        if (p.cells.fixityScopes.scopes().size() != 1) return 3;
        if (p.cells.fixityScopes.nextScopeId() != depth + 1) return 4;
        return 0;
    });
    EXPECT_EQ(rc, 0);
}

TEST(ExpParse, FailedLetLeavesNoOperatorDeclared) {
    // The body of the let fails to build (an atom list without atoms); the
    // operator its binding declared must not survive into later parses,
    // whether or not the failure reaches the caller.
    Parsed p;
    try {
        parseTexts(p, {"let a = let infix 3 zz x y = x in (1 zz get ``  ``);;\n"});
        EXPECT_EQ(p.prog->children.at(0)->children.at(0)->kind, DEC_PARSE);
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Empty list of atoms using double backquotes are not allowed");
    }
    EXPECT_EQ(p.cells.fixityScopes.scopes().size(), 1u);
    EXPECT_FALSE(p.cells.fixityScopes.isInfixOperator("zz"));
    parseTexts(p, {"let b = 1 zz 2;;\n", "let c = (1 zz 2) where infix 3 zz x y = x;;\nlet d = 1 zz 2;;\n"});
    EXPECT_EQ(firstExp(p, 0).kind, EXP_APP);
    const Term& where = firstExp(p, 1);
    ASSERT_EQ(where.kind, EXP_WHERE);
    EXPECT_EQ(where.children[0]->children[0]->kind, EXP_OP);
    const Term& after = *p.prog->children.at(1)->children.at(1)->children.at(0)->children.back();
    EXPECT_EQ(after.kind, EXP_APP);
}

