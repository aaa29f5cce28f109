// Acceptance through the real parser: the whole file is forced before any
// node is built, and a file of very many declarations is forced, built and
// torn down without recursion on its length.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "../common/test_sizes.h"
#include "grammar/action_context.h"
#include "parser/parse_env.h"
#include "treebuild/parse_files.h"

using namespace qx;

namespace {

struct Parse {
    ActionContext cells;
    TermCounters counters;
    std::ostringstream out;
    ParseEnvironment env{cells, counters, out, {}};
};

std::filesystem::path writeInput(const std::string& name, const std::string& text) {
    const auto path = std::filesystem::path(QX_BINARY_DIR) / name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

}  // namespace

// The third declaration fails while it is forced (a precedence beyond 32
// bits): no node of the header or of the first two declarations may have
// been built by then, so no label is spent on them.
TEST(AcceptFile, ForcingFailureComesBeforeAnyNode) {
    const auto path = writeInput("accept_forcing_failure.vrx",
                                 "specification s\nlet a = 1 ;;\nlet b = a ;;\ninfix 99999999999 c ;;\nmain b\n");
    Parse p;
    TermP prog;
    try {
        prog = parseSourceFiles({path.string()}, p.env);
    } catch (const Impossible&) {
        EXPECT_EQ(p.counters.label.peek(), 1);
    }
    if (prog) {
        // Reported: the file is its error tree, numbered from the first label.
        ASSERT_EQ(prog->children.size(), 1u);
        const Term& file = *prog->children[0];
        ASSERT_EQ(file.children.size(), 1u);
        EXPECT_EQ(file.children[0]->kind, DEC_PARSE);
        EXPECT_EQ(file.children[0]->label, 1);
    }
    std::filesystem::remove(path);
}

TEST(AcceptLongFile, TwoHundredThousandDeclarations) {
    const int kDecs = test::sized(200000, 20000);
    std::string text;
    for (int i = 0; i < kDecs; ++i) text += "typeof (x) ;;\n";
    text += "main x\n";
    const auto path = writeInput("accept_long_test.vrx", text);
    Parse p;
    {
        // Deliberately on the test's ordinary stack: nothing here may recurse
        // once per declaration.
        TermP prog = parseSourceFiles({path.string()}, p.env);
        EXPECT_EQ(p.out.str(), "");
        ASSERT_EQ(prog->kind, PROG_P);
        ASSERT_EQ(prog->children.size(), 1u);
        const Term& file = *prog->children[0];
        ASSERT_EQ(file.children.size(), size_t(kDecs) + 1);
        EXPECT_EQ(file.children.front()->kind, DEC_TYPEOF);
        EXPECT_EQ(file.children.back()->kind, DEC_MAIN);
        // Declarations in source order: labels rise from one to the next.
        for (size_t i = 1; i < file.children.size(); ++i)
            ASSERT_LT(file.children[i - 1]->label, file.children[i]->label) << i;
        EXPECT_EQ(prog->label, file.label + 1);
        EXPECT_EQ(p.counters.label.peek(), prog->label + 1);
    }
    std::filesystem::remove(path);
}
