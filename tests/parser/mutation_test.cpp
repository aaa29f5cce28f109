// Damaged specification files: every tree fixture, mutated at random (bytes
// deleted, tokens and arbitrary bytes inserted), must still give a tree:
// no failure may escape the parse and nothing may crash.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "../common/mutate.h"
#include "../common/test_sizes.h"
#include "base/bigstack.h"
#include "grammar/action_context.h"
#include "parser/parse_env.h"
#include "treebuild/parse_files.h"

using namespace qx;
namespace fs = std::filesystem;

TEST(Mutation, DamagedFilesStillGiveATree) {
    std::vector<std::string> seeds;
    for (const auto& e : fs::directory_iterator(fs::path(QX_SOURCE_DIR) / "tests" / "trees")) {
        if (e.path().extension() != ".vrx") continue;
        std::ifstream in(e.path(), std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        seeds.push_back(s.str());
    }
    ASSERT_FALSE(seeds.empty());
    // Long chains and deep nesting, so that much of the damage comes with a
    // deep stack below the repair's window.
    auto repeated = [](const std::string& piece, int n) {
        std::string out;
        for (int i = 0; i < n; ++i) out += piece;
        return out;
    };
    seeds.push_back("main 0" + repeated(" + 1", 2000) + "\n");
    seeds.push_back("main " + repeated("let x = ", 700) + "1" + repeated(" in x", 700) + "\n");
    seeds.push_back("main 0" + repeated(" >>= 1", 2000) + "\n");
    // Errors whose repairs each parse again the end of a list that grows.
    seeds.push_back("main 0" + repeated(" + 1 ) )", 300) + "\n");
    seeds.push_back("main 0" + repeated(" + 1", 1000) + repeated(" + 1 ) )", 300) + "\n");
    seeds.push_back("let y = " + repeated("1 + ", 2000) + "1 ;;\n" + repeated("let x = ( [ 1 ] ) ;;\n", 300));
    // Errors whose repairs each go back before the end of a long expression.
    seeds.push_back("main 0" + repeated(" + 1", 1000) + repeated(" ;;", 300) + "\n");
    static const char* const pieces[] = {
        "let", " in ", "(", ")", "[", "]", ";", ";;", "=", "+", "x", "1", "\\", ".", " of ", "=>", "case",
        "if", "then", "else", "`a`", "``b``", "\"s\"", "{", "}", ":", "Int", "->", "*", "infix", "infixr 2 ",
        "main", "MSGS", "Base", "Prior", "|", "@|", "^|", "where", "letrec", "~", "_", "struct", "op", "import",
        "constant", "type", "typeof", "?", "??", ">>", ">>=", "&", " or ", "get", "any", "MSG", "self", "with",
        "/~", "specification", "(*", "*)", "\n", "\t", "'a", "0x1F", "2.5e3"};
    const fs::path file = fs::temp_directory_path() / ("qx_mutation_" + std::to_string(getpid()) + ".vrx");
    std::mt19937 rng(20261226);
    std::string failure;
    runWithLargeStack([&] {
        for (int it = 0, files = test::sized(1500, 200); it < files && failure.empty(); ++it) {
            const std::string s = test::mutated(seeds[rng() % seeds.size()], rng, pieces);
            std::ofstream(file, std::ios::binary) << s;
            ActionContext cells;
            TermCounters counters;
            std::ostringstream console;
            ParseEnvironment env{cells, counters, console, {}};
            try {
                TermP t = parseSourceFiles({file.string()}, env);
                if (!t || t->kind != PROG_P) failure = "no program tree for:\n" + s;
            } catch (const std::exception& e) {
                failure = std::string("escaped: ") + e.what() + "\nfor:\n" + s;
            }
        }
        return 0;
    });
    fs::remove(file);
    EXPECT_EQ(failure, "");
}
