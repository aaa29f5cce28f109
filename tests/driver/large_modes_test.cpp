// The quillex binary on long inputs in the conversion and the session: a
// list literal of 10,000 elements is converted and written; one of 100,000,
// whose text would not fit in memory, ends with the report of the output
// file and leaves nothing; a session line holding a list of 10,000 elements
// is answered. (The text grows with the square of the length: the long
// list of the reduced sizes is still well past the length, about 48,000,
// from which its text is refused.)
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "../common/test_sizes.h"
#include "../slicer/slicer_helpers.h"
#include "run_quillex.h"

namespace qx {
namespace {

namespace fs = std::filesystem;

std::string listOf(int n) {
    std::string s = "[";
    for (int i = 0; i < n; ++i) s += (i ? "; " : "") + std::to_string(i);
    return s + "]";
}

// Runs quillex in dir with args and standard input from a file; its
// standard output.
std::string runQuillex(const test::ScratchDir& dir, std::vector<std::string> args, const std::string& input) {
    const std::string in = dir.write(".stdin", input), out = dir.file(".stdout");
    EXPECT_EQ(test::runQuillexIn(dir.path().string(), std::move(args), in, out, 600), 0);
    return test::readFile(out);
}

bool endsWith(const std::string& s, const std::string& tail) { return s.ends_with(tail); }

TEST(LargeModes, LongListsAreConvertedOrReported) {
    test::ScratchDir dir;
    dir.write("l.vrx", "let l = " + listOf(test::sized(10000, 3000)) + ";;\n");
    std::string out = runQuillex(dir, {"l.vrx", "--zarvo", "-o", "l.out"}, "");
    EXPECT_TRUE(endsWith(out, "Program is typable.\n")) << out.substr(out.size() > 300 ? out.size() - 300 : 0);
    const std::string text = test::readFile(dir.file("l.out"));
    EXPECT_EQ(std::count(text.begin(), text.end(), '\x04'), 2);
    EXPECT_TRUE(text.starts_with("{!abstraction:OPID}"));

    // A term file past its bound is reported, and none is left.
    auto refused = [&](const std::string& name) {
        const std::string o = runQuillex(dir, {name + ".vrx", "--zarvo", "-o", name + ".out"}, "");
        EXPECT_TRUE(endsWith(o, "Program is typable.\nan internal error occurred (cannot open or close one of the "
                                "output file (function:output,name:" + name + ".out.tmp)\n)"))
            << o.substr(o.size() > 300 ? o.size() - 300 : 0);
        EXPECT_FALSE(fs::exists(dir.file(name + ".out")));
        EXPECT_FALSE(fs::exists(dir.file(name + ".out.tmp")));
    };
    dir.write("m.vrx", "let l = " + listOf(test::sized(100000, 60000)) + ";;\n");
    refused("m");

    // A chain of terms with one bound term each indents every level once
    // more: 50,000 negations would take more than a gigabyte, and are
    // reported before any of it is written.
    std::string nested = "let b = ";
    for (int i = 0; i < 50000; ++i) nested += "!(";
    nested += "true" + std::string(50000, ')') + " ;;\n";
    dir.write("n.vrx", nested);
    refused("n");
}

TEST(LargeModes, SessionLineWithALongListIsAnswered) {
    test::ScratchDir dir;
    dir.write("e.vrx", "");
    const std::string out = runQuillex(dir, {"e.vrx", "--session"}, listOf(test::sized(10000, 3000)) + ";;\n");
    EXPECT_TRUE(endsWith(out, "Loading library...\nQuillex# - : Int List\nQuillex# \nend of session\n")) << out;
}

}  // namespace
}  // namespace qx
