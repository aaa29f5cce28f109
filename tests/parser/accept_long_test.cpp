// A file of very many declarations is forced, built and torn down without
// recursion on its length.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "parser/action_context.h"
#include "parser/parse_env.h"
#include "parser/parse_files.h"

using namespace qx;

TEST(AcceptLongFile, TwoHundredThousandDeclarations) {
    constexpr int kDecs = 200000;
    const auto path = std::filesystem::path(QX_BINARY_DIR) / "accept_long_test.vrx";
    {
        std::ofstream f(path, std::ios::binary);
        for (int i = 0; i < kDecs; ++i) f << "typeof (x) ;;\n";
        f << "main x\n";
    }
    ActionContext cells;
    TermCounters counters;
    std::ostringstream out;
    ParseEnvironment env{cells, counters, out, {}};
    {
        // Deliberately on the test's ordinary stack: nothing here may recurse
        // once per declaration.
        TermP prog = parseSpecFiles({path.string()}, env);
        EXPECT_EQ(out.str(), "");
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
        EXPECT_EQ(counters.label.peek(), prog->label + 1);
    }
    std::filesystem::remove(path);
}
