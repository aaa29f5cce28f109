// Input nested deeper than the stack allows ends in the parse's report of an
// unexpected failure, never in a stack overflow.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/bigstack.h"
#include "grammar/action_context.h"
#include "parser/parse_env.h"
#include "treebuild/parse_files.h"

using namespace qx;

TEST(DepthGuard, TooDeepNestingIsReportedNotACrash) {
    const int depth = 200000;
    const auto file = std::filesystem::temp_directory_path() / ("qx_depth_" + std::to_string(getpid()) + ".vrx");
    {
        std::ofstream out(file, std::ios::binary);
        out << "let x = " << std::string(depth, '(') << "1" << std::string(depth, ')') << " ;;\n";
    }
    std::string console, tree;
    // A small stack, so that the guard must act long before the input ends.
    runWithLargeStack(
        [&] {
            ActionContext cells;
            TermCounters counters;
            std::ostringstream out;
            ParseEnvironment env{cells, counters, out, {}};
            TermP t = parseSourceFiles({file.string()}, env);
            console = out.str();
            const Term& dec = *t->children.at(0)->children.at(0);
            tree = std::string(kindName(dec.kind)) + ": " + dec.value;
            return 0;
        },
        size_t(24) << 20);
    std::filesystem::remove(file);
    EXPECT_EQ(console, "Unknown error\n");
    EXPECT_EQ(tree, "DEC_PARSE: an unexpected parsing error occurred in " + file.string());
}
