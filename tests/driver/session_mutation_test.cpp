// Damaged session lines: the lines of the session fixtures and a few more,
// mutated at random (bytes deleted, tokens and arbitrary bytes inserted),
// given to `quillex FILE --session --zarvo-defs LIB`. Every line must be
// answered and the session must go on to its end: no crash, no hang, and no
// failure that ends it.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <sstream>

#include "../common/mutate.h"
#include "../slicer/slicer_helpers.h"
#include "run_quillex.h"

namespace qx {
namespace {

namespace fs = std::filesystem;

#ifdef QX_REDUCED_SIZES
constexpr int kRuns = 1;
constexpr int kLinesPerRun = 40;
#else
constexpr int kRuns = 3;
constexpr int kLinesPerRun = 200;
#endif

const fs::path kCases = fs::path(QX_SOURCE_DIR) / "tests" / "e2e" / "cases";

// The lines of the session fixtures, but the quit lines and those with a
// string constant, and a few more. (A string constant, which the conversion
// does not take, ends the session with an internal error by design.)
std::vector<std::string> seedLines() {
    std::vector<std::string> lines = {
        "let g x = (x, [x; x]) in g 2;;", "\\x. \\y. if x < y then y else x;;", "[1; 2; 3];;",
        "let (p, q) = (f 1, a) in p + q;;", "(\\z. z) (1, `a`);;",
        "case [1] of [] => 0 | h :: t => h;;",
        // Lines that much of the damage leaves well-typed, so that the
        // evaluation and the printer get their share.
        "1 + 2 + 3 + 4 + 5 + 6 + 7 + 8 + 9;;", "[1; 2; 3; 4; 5; 6; 7; 8; 9; 10];;", "(1, (2, (3, (4, 5))));;",
        "[[1; 2]; [3]; []; [4; 5; 6]];;", "f 1 + f 2 + f 3 + f 4 + f 5;;"};
    for (const auto& c : fs::directory_iterator(kCases)) {
        if (!c.path().filename().string().starts_with("session-") || !fs::exists(c.path() / "stdin")) continue;
        std::istringstream in(test::readFile((c.path() / "stdin").string()));
        for (std::string l; std::getline(in, l);)
            if (l != "quit" && l.find('"') == std::string::npos) lines.push_back(l);
    }
    return lines;
}

size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + what.size())) ++n;
    return n;
}

TEST(Mutation, DamagedSessionLinesAreAnswered) {
    const std::vector<std::string> seeds = seedLines();
    ASSERT_GT(seeds.size(), 20u);
    static const char* const pieces[] = {
        "let", " in ", "(", ")", "[", "]", ";", ";;", "=", "+", "x", "1", "\\", ".", " of ", "=>", "case",
        "if", "then", "else", "`a`", "{", "}", ":", "Int", "->", "*", "|", "_", "'a", "f", "a",
        "true", "fst", "::", "<", ",", " ", "quit", "0x1F", "2.5e3", "(*", "*)"};
    test::ScratchDir dir;
    fs::copy_file(kCases / "session-with-library" / "in" / "a.vrx", dir.file("a.vrx"));
    fs::copy_file(kCases / "session-with-library" / "in" / "defs.trm", dir.file("defs.trm"));
    std::mt19937 rng(20261228);
    for (int run = 0; run < kRuns; ++run) {
        std::string input;
        for (int i = 0; i < kLinesPerRun; ++i) {
            // Every other line without arbitrary bytes, most of which the
            // scanner would reject: more lines get to be checked and evaluated.
            std::string line = test::mutated(seeds[rng() % seeds.size()], rng, pieces, i % 2 == 0);
            for (char& c : line)
                if (c == '\n' || c == '"') c = ' ';
            if (line == "quit") line += ";;";
            // `==` is a form the conversion does not take: it would end the
            // session early and leave the rest of the lines untried.
            for (size_t at = line.find("=="); at != std::string::npos; at = line.find("==", at)) line[at + 1] = ' ';
            input += line + "\n";
        }
        input += "quit\n";
        const std::string in = dir.write("in.txt", input), out = dir.file("out.txt");
        const int status = test::runQuillexIn(dir.path().string(), {"a.vrx", "--session", "--zarvo-defs", "defs.trm"},
                                              in, out, 120);
        const std::string text = test::readFile(out);
        const std::string tail = text.substr(text.size() > 2000 ? text.size() - 2000 : 0);
        ASSERT_EQ(status, 0) << "input:\n" << input << "\noutput ends:\n" << tail;
        // A typable line with a form the conversion does not take (`==`, say)
        // ends the session with the missing-feature message; every other
        // run gets one prompt per line and one for the quit line, then the end.
        static const std::string kUnconverted = "Quillex# some feature has not been implemented ()";
        if (text.ends_with(kUnconverted)) {
            EXPECT_LE(count(text, "Quillex# "), size_t(kLinesPerRun + 1)) << tail;
            EXPECT_EQ(count(text, "some feature has not been implemented"), 1u) << tail;
        } else {
            EXPECT_EQ(count(text, "Quillex# "), size_t(kLinesPerRun + 1)) << "input:\n" << input << "\noutput ends:\n"
                                                                           << tail;
            EXPECT_TRUE(text.ends_with("Quillex# \nend of session\n")) << "input:\n" << input << "\noutput ends:\n"
                                                                         << tail;
        }
        EXPECT_EQ(count(text, "an internal error occurred"), 0u) << text;
        EXPECT_EQ(count(text, "an unknown error occurred"), 0u) << text;
    }
}

}  // namespace
}  // namespace qx
