/*
 * Runs the loop over source files on in-memory inputs supplied by a callback, and checks what it
 * leaves in the shared parse environment. The environment ties together cells, counters and output
 * stream of the Fixture, so a test can plant old state in them before the run and look at them
 * afterwards. Recording of syntax errors and merging of program trees are tested separately, the
 * latter on hand-made nodes.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "../parser/token_text.h"
#include "base/failures.h"
#include "lexer/scanner.h"
#include "parser/merge.h"
#include "parser/parse_failures.h"
#include "treebuild/parse_files.h"

using namespace qx;

namespace {

// env is built from the three members above it, so they must be declared first.
struct Fixture {
    ActionContext cells;
    TermCounters counters;
    std::ostringstream out;
    ParseEnvironment env{cells, counters, out, {}};
};

// The label is given by the caller and no counter is involved, so the merge test can tell its
// input nodes from newly made ones.
TermP prog(int label, TermList kids) { return mk_term(PROG_P, label, "", {}, {}, std::move(kids)); }
TermP file(int label) { return mk_term(FILE_F, label, "f", {}, {}, {}); }

}  // namespace

TEST(ParseSpecFiles, NoInputsGiveAnEmptyProgram) {
    Fixture f;
    int opened = 0;
    TermP t = parseSourceFilesWith({}, f.env, [&](const std::string&, ParseEnvironment&) {
        ++opened;
        return SourceInput{};
    });
    // The opener is not called for an empty list, yet a program node is still built and takes
    // label 1.
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(t->kind, PROG_P);
    EXPECT_EQ(t->label, 1);
    EXPECT_TRUE(t->children.empty());
}

TEST(ParseSpecFiles, EachInputStartsFromCleanCells) {
    Fixture f;
    // Stale state is planted in three places: an infix error, a binder counter at 7 and a recorded
    // syntax error. None of it may survive the run.
    f.cells.infixErrorCell = InfixError{"old", {}};
    f.counters.binder.reset(7);
    f.env.syntaxErrors.push_back({{}, "old"});
    std::vector<std::string> opened;
    auto open = [&](const std::string& name, ParseEnvironment&) {
        opened.push_back(name);
        auto sc = std::make_shared<ScannerState>(name, std::make_unique<StringInput>("main fn"));
        return SourceInput{makeTokenStream(sc), nullptr, sc};
    };
    // An error at the last token before EOF is never repaired: each input
    // ends with "ParseError(ML)" and its one give-up report.
    TermP t = parseSourceFilesWith({"A.q", "B.q"}, f.env, open);
    EXPECT_EQ(opened, (std::vector<std::string>{"A.q", "B.q"}));
    EXPECT_EQ(f.out.str(), "ParseError(ML)\nParseError(ML)\n");
    EXPECT_EQ(f.cells.currentFileName, "");
    EXPECT_FALSE(f.cells.infixErrorCell.has_value());
    EXPECT_EQ(f.counters.binder.peek(), 1);
    // Two inputs failed but one error remains: starting B.q also cleared the error of A.q. The
    // tree, in contrast, keeps a child for both.
    ASSERT_EQ(f.env.syntaxErrors.size(), 1u);
    EXPECT_EQ(f.env.syntaxErrors[0].message, "B.q:1.6-1.6: syntax error found at FN");
    ASSERT_EQ(t->children.size(), 2u);
    EXPECT_EQ(t->children[0]->value, "A.q");
}

TEST(ParseSpecFiles, RecordSyntaxError) {
    Fixture f;
    SyntaxErrorCallback cb = makeRecordSyntaxError(f.env, "dir/x.q");
    cb("syntax error: inserting  SEMICOLON", {3, 14}, {12, 2});
    ASSERT_EQ(f.env.syntaxErrors.size(), 1u);
    // The message is prefixed with file name and region, and its own text is kept as it is, double
    // blank included.
    EXPECT_EQ(f.env.syntaxErrors[0].message, "dir/x.q:3.14-12.2: syntax error: inserting  SEMICOLON");
    EXPECT_EQ(f.env.syntaxErrors[0].regions, (RegionList{Region{{3, 14}, {12, 2}}}));
    EXPECT_TRUE(f.env.syntaxErrorSeen);
}

TEST(Merge, JoinsTreesFromTheEnd) {
    Counter labels(20);
    TermP a = prog(1, {file(2)}), b = prog(3, {file(4)}), c = prog(5, {file(6)});
    // A single tree comes back as the same node and costs no label.
    EXPECT_EQ(merge({a}, labels), a);
    EXPECT_EQ(labels.peek(), 20);
    TermP m = merge({a, b, c}, labels);
    EXPECT_EQ(m->label, 21);  // b and c joined first, with label 20
    ASSERT_EQ(m->children.size(), 3u);
    EXPECT_EQ(m->children[0]->label, 2);
    EXPECT_EQ(m->children[2]->label, 6);
    // A program without children adds nothing to the result, so only the files of a and c remain.
    TermP empty = merge({a, prog(7, {}), c}, labels);
    EXPECT_EQ(empty->children.size(), 2u);
    EXPECT_THROW(merge({a, file(9)}, labels), Impossible);
    // A bad tree is found only after the trees behind it are joined: their
    // labels are spent.
    Counter spent(30);
    EXPECT_THROW(merge({file(9), a, b, c}, spent), Impossible);
    // Joining b and c takes 30, joining a with that result takes 31, and only then is the file
    // node met.
    EXPECT_EQ(spent.peek(), 32);
    EXPECT_EQ(merge({}, labels)->kind, PROG_P);
}
