// The queries on very long parsed trees: the parse runs on the work stack,
// the queries and the trees' destruction on the test thread's own stack.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "../common/parse_helpers.h"
#include "../common/test_sizes.h"
#include "syntax/free_ids.h"
#include "syntax/queries.h"

namespace fs = std::filesystem;
using namespace qx;

namespace {

TermP parseText(const std::string& tag, const std::string& text) {
    const fs::path file = fs::temp_directory_path() / ("qx_queries_" + tag + "_" + std::to_string(getpid()) + ".vrx");
    std::ofstream(file, std::ios::binary) << text;
    std::string console;
    TermP tree = test::parseFiles({file.string()}, console);
    fs::remove(file);
    EXPECT_TRUE(tree) << console;
    return tree;
}

std::string n(int i) { return std::to_string(i); }

}  // namespace

// Constants, their imports and value declarations, each declaration using
// the name that the next one defines.
TEST(QueriesLong, TwoHundredThousandDeclarations) {
    const int groups = test::sized(200000, 20000) / 4;
    std::string text;
    for (int i = 0; i < groups; ++i)
        text += "constant c" + n(i) + " : Int ;;\nimport c" + n(i) + " ;;\nlet v" + n(i) + " = v" + n(i + 1) +
                " u ;;\ntype t" + n(i) + " = Int ;;\n";
    TermP prog = parseText("decs", text);
    ASSERT_TRUE(prog);
    const TermP& file = prog->children.at(0);
    ASSERT_EQ(file->children.size(), size_t(4 * groups));

    const std::vector<std::string> imports = getImports(*prog);
    ASSERT_EQ(imports.size(), size_t(groups));
    EXPECT_EQ(imports.front(), "c0");
    EXPECT_EQ(imports.back(), "c" + n(groups - 1));

    std::optional<TermP> lib = getDecIdent(prog, imports);
    ASSERT_TRUE(lib);
    const TermList& kept = (*lib)->children.at(0)->children;
    ASSERT_EQ(kept.size(), size_t(groups));
    EXPECT_EQ(kept.front(), file->children.front());
    EXPECT_EQ(kept.back(), file->children.at(4 * groups - 4));

    EXPECT_EQ(getVIdentsTerm(*prog).size(), size_t(2 * groups + 2));  // c*, v0..v(groups), u

    // Each declaration of the file alone: every v(i+1) is free, and u everywhere.
    const IdMap inFile = freeIdsTerm(*file, {});
    EXPECT_EQ(inFile.size(), size_t(groups + 1));
    EXPECT_EQ(inFile.at("u").size(), size_t(groups));

    // As a sequence, only the name after the last one and u stay free.
    const TermP seq = mk_term(PROG_P, 0, "", {}, {}, file->children);
    const IdMap inSeq = freeIdsTerm(*seq, {});
    ASSERT_EQ(inSeq.size(), size_t(2));
    EXPECT_EQ(inSeq.count("v" + n(groups)), size_t(1));
    EXPECT_EQ(inSeq.at("u").size(), size_t(groups));
}

// One expression of 100,000 items in each long form: application, tuple,
// infix chain, and a case of as many rules.
TEST(QueriesLong, HundredThousandItemExpressions) {
    const int items = test::sized(100000, 10000);
    std::string app = "f", tuple, chain, rules;
    for (int i = 0; i < items; ++i) {
        const std::string x = "x" + n(i);
        app += " " + x;
        tuple += (i ? ", " : "") + x;
        chain += (i ? " plus " : "") + x;
        rules += (i ? " of " : " ") + x + " => " + x + " y";
    }
    TermP prog = parseText("exp", "infix 5 plus ;;\nlet a = " + app + " ;;\nlet t = (" + tuple + ") ;;\nlet p = " +
                                      chain + " ;;\nlet k = case v of" + rules + " ;;\n");
    ASSERT_TRUE(prog);
    const TermList& decs = prog->children.at(0)->children;
    ASSERT_EQ(decs.size(), size_t(5));

    EXPECT_EQ(freeIdsTerm(*decs[1], {}).size(), size_t(items + 1));
    EXPECT_EQ(freeIdsTerm(*decs[2], {}).size(), size_t(items));
    EXPECT_EQ(freeIdsTerm(*decs[3], {}).size(), size_t(items));
    const IdMap inCase = freeIdsTerm(*decs[4], {});
    ASSERT_EQ(inCase.size(), size_t(2));
    EXPECT_EQ(inCase.at("y").size(), size_t(items));
    EXPECT_EQ(getVIdentsTerm(*prog->children.at(0)).size(), size_t(items + 8));  // x*, f, y, v, plus, a, t, p, k
    EXPECT_TRUE(getImports(*prog).empty());
}
