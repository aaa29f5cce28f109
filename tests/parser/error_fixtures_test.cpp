// Error fixtures: every tests/parser/errors/NAME.vrx (or NAME.files, listing
// several inputs one per line) is parsed with the real parser; the console
// output, a line "--", and the printed program tree must equal
// NAME.expected byte for byte. A missing .expected fails and prints the
// actual text for review.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../common/parse_helpers.h"
#include "base/bigstack.h"
#include "parser/parse_env.h"
#include "syntax/term.h"
#include "treebuild/parse_files.h"

namespace fs = std::filesystem;
using namespace qx;

namespace {

const fs::path kDir = fs::path(QX_SOURCE_DIR) / "tests" / "parser" / "errors";

bool readFile(const fs::path& p, std::string& out) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return true;
}

std::vector<std::string> inputsOf(const fs::path& p) {
    if (p.extension() == ".vrx") return {p.filename().string()};
    std::string text;
    readFile(p, text);
    std::vector<std::string> names;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) names.push_back(line);
    return names;
}

// Console output and tree of one check's parse: fresh cells, labels from 1,
// inputs named relative to the fixture directory.
std::string outcome(const std::vector<std::string>& inputs) {
    std::string text;
    const fs::path cwd = fs::current_path();
    fs::current_path(kDir);
    std::string console;
    TermP tree = test::parseFiles(inputs, console);
    text = console + "--\n" + (tree ? toString_term(tree) + "\n" : "");
    fs::current_path(cwd);
    return text;
}

}  // namespace

TEST(ErrorFixtures, ConsoleAndTreeAsRecorded) {
    std::vector<fs::path> cases;
    for (const auto& e : fs::directory_iterator(kDir))
        if (e.path().extension() == ".vrx" || e.path().extension() == ".files") cases.push_back(e.path());
    std::sort(cases.begin(), cases.end());
    ASSERT_FALSE(cases.empty());
    for (const fs::path& c : cases) {
        const std::string actual = outcome(inputsOf(c));
        fs::path want = c;
        want.replace_extension(".expected");
        std::string expected;
        if (!readFile(want, expected)) {
            ADD_FAILURE() << "missing " << want.filename() << "; the outcome is:\n" << actual;
            continue;
        }
        EXPECT_EQ(actual, expected) << "fixture " << c.filename();
    }
}
