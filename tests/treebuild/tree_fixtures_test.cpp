// Tree fixtures: every tests/trees/NAME.vrx is parsed with the real parser
// and the printed tree (toString_term, then one newline) must equal
// tests/trees/NAME.tree byte for byte. A case is added by adding the two
// files; a missing .tree fails and prints the actual text for review.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/bigstack.h"
#include "syntax/term.h"

#include "../common/parse_helpers.h"
#include "grammar/action_context.h"
#include "parser/parse_env.h"
#include "treebuild/parse_files.h"

namespace fs = std::filesystem;
using namespace qx;

namespace {

const fs::path kTreesDir = fs::path(QX_SOURCE_DIR) / "tests" / "trees";

std::vector<std::string> fixtureNames() {
    std::vector<std::string> names;
    if (fs::is_directory(kTreesDir))
        for (const auto& e : fs::directory_iterator(kTreesDir))
            if (e.path().extension() == ".vrx") names.push_back(e.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

bool readFile(const fs::path& p, std::string& out) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return true;
}

// The tree of one fixture as a check sees it: a fresh context, labels from 1.
// The file is named relative to the fixture directory, so the FILE_F value
// does not depend on where the sources live.
std::string printedTree(const std::string& name, std::string& console) {
    std::string text;
    const fs::path cwd = fs::current_path();
    fs::current_path(kTreesDir);
    if (TermP tree = test::parseFiles({name + ".vrx"}, console)) text = toString_term(tree) + "\n";
    fs::current_path(cwd);
    return text;
}

// One test over all fixtures, so that a new pair of files is picked up
// without rebuilding or re-discovering tests.
TEST(TreeFixtures, PrintAsRecorded) {
    const std::vector<std::string> names = fixtureNames();
    ASSERT_FALSE(names.empty()) << "no fixtures in " << kTreesDir;
    for (const std::string& name : names) {
        std::string console;
        const std::string actual = printedTree(name, console);
        std::string expected;
        if (!readFile(kTreesDir / (name + ".tree"), expected)) {
            ADD_FAILURE() << "missing " << name << ".tree; the tree is:\n" << actual << "console:\n" << console;
            continue;
        }
        EXPECT_EQ(actual, expected) << "fixture " << name << "; console:\n" << console;
    }
}

}  // namespace
