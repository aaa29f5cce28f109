/*
 * Reads terms from text and checks the resulting terms, the console messages and the failure an
 * input ends in. Short inputs go through readText, which returns these together in one ReadResult;
 * terms are then mostly compared by writing them back as text. The file test calls parseAsciiFiles
 * on temporary files instead and catches the exceptions directly. It also compares the number of
 * open descriptors before and after, so that a file left open on a failing path shows up.
 */
#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "parser/parse_failures.h"
#include "zarvo/ascii/term_tables.h"
#include "zarvo/terms/alpha.h"
#include "term_helpers.h"

using namespace qx;
using namespace qx::zarvo;
using namespace qx::zarvo::testing;

namespace {

// The bar after each term makes the number of terms visible, so two terms cannot pass for one.
std::string written(const ReadResult& r) {
    std::string s;
    for (const auto& t : r.terms) s += toStringAsciiTerm("", t) + "|";
    return s;
}

// Term files under a fresh directory, removed at the end.
struct TempDir {
    std::filesystem::path dir;
    TempDir() {
        // The process id in the name keeps test processes that run at the same time out of each
        // other's directory.
        dir = std::filesystem::temp_directory_path() / ("qx_terms_" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
    }
    // As a destructor this also runs when an ASSERT leaves the test early.
    ~TempDir() { std::filesystem::remove_all(dir); }
    std::string file(const std::string& name, const std::string& text) const {
        // Binary mode keeps the \r\n and \x04 bytes unchanged. The temporary stream is closed at
        // the end of this statement, so the file is complete before its path is returned.
        std::ofstream(dir / name, std::ios::binary) << text;
        return (dir / name).string();
    }
};

// The count includes "." and ".." and the descriptor opendir itself uses. These add the same
// amount on each call, so only the difference between two counts means something.
int openDescriptors() {
    int n = 0;
    DIR* d = opendir("/proc/self/fd");
    while (readdir(d)) ++n;
    closedir(d);
    return n;
}

}  // namespace

TEST(AsciiReader, GrammarTables) {
    EXPECT_EQ(tflr::kStateCount, 40);
    EXPECT_EQ(tflr::kConflictCount, 0);
    EXPECT_EQ(tflr::kRuleCount, 22);
    // Left-hand sides and lengths in rule order.
    const int lhs[] = {0, 0, 2, 2, 1, 1, 11, 11, 3, 3, 4, 5, 5, 6, 6, 7, 7, 8, 9, 9, 10, 10};
    // A length of 0 marks an empty right-hand side, as in rules 4, 6, 15 and 20. Both arrays need
    // one entry per rule, because the loop runs up to kRuleCount.
    const int len[] = {1, 2, 1, 3, 0, 1, 0, 1, 10, 6, 1, 3, 2, 1, 3, 0, 2, 1, 1, 3, 0, 1};
    for (int r = 0; r < tflr::kRuleCount; ++r) {
        EXPECT_EQ(tflr::kRules[r].lhs, lhs[r]) << r;
        EXPECT_EQ(tflr::kRules[r].length, len[r]) << r;
    }
    EXPECT_STREQ(tflr::kNonterminalNames[0], "tf_terms");
}

// The output is a normal form and may differ from the input: an empty operator becomes !wf:OPID,
// names in a binder get the kind v, and a binder without names disappears, leaving its body. A
// bound_id that is not a binder is written as \x62ound_id, since the escaped spelling is not taken
// for a binder when it is read again.
TEST(AsciiReader, Forms) {
    struct Case {
        const char* in;
        const char* out;  // the terms read, rewritten, each followed by "|"
    } cases[] = {
        {"{a:OPID}()", "{a:OPID}()|"},
        {"{a:OPID}(){b:t}()\x04\n{c:OPID}()\x04", "{a:OPID}()|{b:t}()|{c:OPID}()|"},
        {"{}()", "{!wf:OPID}()|"},
        {"{}({a:OPID}();{b:OPID}())", "{!wf:OPID}\n({a:OPID}();\n {b:OPID}())|"},
        {"{f:OPID}({}({a:OPID}()))", "{f:OPID}\n({!wf:OPID}\n ({a:OPID}()))|"},
        {"{c:OPID,x:t,:n}()", "{c:OPID,x:t,:n}()|"},
        // A binder, whatever the kinds of its names.
        {"{f:OPID}({bound_id:OPID,x:v,y:t}({variable:OPID,x:v}()))",
         "{f:OPID}\n({bound_id:OPID,x:v,y:v}\n ({variable:OPID,x:v}()))|"},
        {"{f:OPID}({bound_id:OPID,:t}({a:OPID}()))", "{f:OPID}\n({bound_id:OPID,:v}\n ({a:OPID}()))|"},
        {"{f:OPID}({bound_id:OPID}({a:OPID}()))", "{f:OPID}\n({a:OPID}())|"},
        {"{f:OPID}({bound_id:OPID,x:v}({}()))", "{f:OPID}\n({bound_id:OPID,x:v}\n ({!wf:OPID}()))|"},
        // Not binders: top level, in a list form, or written escaped.
        {"{bound_id:OPID,x:v}({a:OPID}())", "{\\x62ound_id:OPID,x:v}\n({a:OPID}())|"},
        {"{}({bound_id:q}())", "{!wf:OPID}\n({\\x62ound_id:q}())|"},
        {"{f:OPID}({\\x62ound_id:OPID,x:v}({a:OPID}()))", "{f:OPID}\n({\\x62ound_id:OPID,x:v}\n ({a:OPID}()))|"},
        // Names decode after scanning; escapes of the syntax stay.
        {"{a\\x20b:\\x,\\x:\\x3a}()", "{a\\x20b:\\x,:\\x3a}()|"},
        {"{a\\ b:OPID}()", "{a\\ b:OPID}()|"},
    };
    for (const Case& c : cases) {
        ReadResult r = readText(c.in);
        EXPECT_EQ(r.failure, "") << c.in;
        EXPECT_EQ(r.console, "") << c.in;
        EXPECT_EQ(written(r), c.out) << c.in;
    }
    // Writing the term back would show the escape again, so the decoded name is checked on the
    // term itself.
    ReadResult esc = readText("{a\\x20b:OPID}()");
    ASSERT_EQ(esc.terms.size(), 1u);
    EXPECT_EQ(esc.terms[0].opname(), "a b");
    ReadResult bin = readText("{f:OPID}({bound_id:OPID,x:v,:v}({a:OPID}()))");
    ASSERT_EQ(bin.terms.size(), 1u);
    // An empty binder name is kept as an entry of its own, so the position of the others does not
    // shift.
    EXPECT_EQ(bin.terms[0].bterms()[0].vars, (std::vector<std::string>{"x", ""}));
}

// In turn: the wrong kind on bound_id, two bodies, no body, and a binder directly inside a binder.
// The grammar lets these through; they fail when the parsed text is turned into terms, and no term
// is returned.
TEST(AsciiReader, MalformedBinders) {
    for (const char* in : {"{f:OPID}({bound_id:t,x:v}({a:OPID}()))",
                           "{f:OPID}({bound_id:OPID,x:v}({a:OPID}();{b:OPID}()))",
                           "{f:OPID}({bound_id:OPID,x:v}())",
                           "{f:OPID}({bound_id:OPID,x:v}({bound_id:OPID,y:v}({a:OPID}())))"}) {
        ReadResult r = readText(in);
        EXPECT_EQ(r.failure, "Impossible()") << in;
        EXPECT_TRUE(r.terms.empty());
    }
    // A later syntax error is reported first: conversion follows acceptance.
    ReadResult r = readText("{f:OPID}({bound_id:t,x:v}({a:OPID}())) {g:OPID}(");
    // The missing parenthesis at the end is repaired and reported, although the bad binder stands
    // earlier in the text. The failure then still comes from the binder.
    EXPECT_EQ(r.console, "syntax error: inserting  RPAREN\n");
    EXPECT_EQ(r.failure, "Impossible()");
}

// Errors fall into two groups: a repaired one prints what was inserted, deleted or replaced and
// leaves failure empty, while one without a repair prints "found at" and ends in ParseError.
TEST(AsciiReader, SyntaxErrors) {
    struct Case {
        const char* in;
        const char* console;
        const char* failure;  // after the messages
    } cases[] = {
        {"", "syntax error found at EOF\n", "ParseError"},
        {"  \n ", "syntax error found at EOF\n", "ParseError"},
        {"a", "syntax error found at ID\n", "ParseError"},
        {"{a:OPID}(", "syntax error: inserting  RPAREN\n", ""},
        {"{a:OPID,}()", "syntax error: inserting  COLON ID\n", ""},
        {"{a:}()", "syntax error: inserting  ID\n", ""},
        {"{a:OPID}() }", "syntax error: deleting  RBRACE\n", ""},
        {"{a:OPID}(;{b:OPID}())", "syntax error: deleting  SEMICOLON\n", ""},
        {"{a:OPID}({b:OPID}();)", "syntax error found at RPAREN\n", "ParseError"},
        {"{a:OPID}({b:OPID}() {c:OPID}())", "syntax error: inserting  SEMICOLON\n", ""},
        {"{a:OPID}({b:OPID}()}", "syntax error: replacing  RBRACE with  RPAREN\n", ""},
        {"{a:OPID}()\x04\x04", "syntax error: deleting  SEP\n", ""},
        {"{a OPID}()", "syntax error: inserting  COLON\n", ""},
    };
    for (const Case& c : cases) {
        ReadResult r = readText(c.in);
        EXPECT_EQ(r.console, c.console) << c.in;
        EXPECT_EQ(r.failure, c.failure) << c.in;
        // The flag is also set after a successful repair, so a caller can tell repaired input from
        // correct input.
        EXPECT_TRUE(r.syntaxError) << c.in;
    }
}

TEST(AsciiReader, Files) {
    TempDir tmp;
    // Two terms, each closed by \x04 and a line end. With the single term of b.trm this gives
    // three, so index 2 below is already the second file.
    const std::string a = tmp.file("a.trm", "{a:OPID}()\x04\r\n{b:OPID}()\x04\r\n");
    const std::string b = tmp.file("b.trm", "{c:OPID}()");
    const std::string bad = tmp.file("bad.trm", "{c:OPID}(");
    const std::string missing = (tmp.dir / "none.trm").string();
    // Counted after the files are written and before the first parse; the last check of the test
    // compares with this number.
    const int fds = openDescriptors();

    std::ostringstream out;
    auto ts = parseAsciiFiles({a, b}, true, out);
    ASSERT_EQ(ts.size(), 3u);
    EXPECT_EQ(ts[0].opname(), "a");
    EXPECT_EQ(ts[2].opname(), "c");
    EXPECT_EQ(out.str(), "[start parsing " + a + "]\n[end parsing " + a + ": 0s]\n[start parsing " + b +
                             "]\n[end parsing " + b + ": 0s]\n");
    std::ostringstream quiet;
    EXPECT_EQ(parseAsciiFiles({a}, false, quiet).size(), 2u);
    EXPECT_EQ(quiet.str(), "");
    EXPECT_TRUE(parseAsciiFiles({}, true, quiet).empty());

    std::ostringstream o2;
    try {
        // The parser can repair bad.trm, but a file with any syntax error is still refused, after
        // its end line is printed. The failure stops the run there: the missing file is not
        // reached, or a TermFileAccessFailure would come instead.
        parseAsciiFiles({bad, missing}, true, o2);
        ADD_FAILURE();
    } catch (const Fail& f) {
        EXPECT_EQ(f.message, "unparsable");
    }
    EXPECT_EQ(o2.str(), "[start parsing " + bad + "]\nsyntax error: inserting  RPAREN\n[end parsing " + bad + ": 0s]\n");

    std::ostringstream o3;
    try {
        // The first file is read completely before the second is opened. Opening fails ahead of
        // the start line, so the output says nothing about the missing file.
        parseAsciiFiles({b, missing}, true, o3);
        ADD_FAILURE();
    } catch (const TermFileAccessFailure& f) {
        EXPECT_EQ(f.operation, "open");
        EXPECT_EQ(f.path, missing);
    }
    EXPECT_EQ(o3.str(), "[start parsing " + b + "]\n[end parsing " + b + ": 0s]\n");

    const std::string hopeless = tmp.file("hopeless.trm", "{a:OPID}() {");
    std::ostringstream o4;
    EXPECT_THROW(parseAsciiFiles({hopeless}, true, o4), lr::ParseError);
    // An error without repair escapes at once as ParseError, so the end line is absent here,
    // unlike for bad.trm.
    EXPECT_EQ(o4.str(), "[start parsing " + hopeless + "]\nsyntax error found at EOF\n");
    const std::string binder = tmp.file("binder.trm", "{f:OPID}({bound_id:t,x:v}({a:OPID}()))");
    // A malformed binder passes through as Impossible, the failure readText shows as text.
    EXPECT_THROW(parseAsciiFiles({binder}, false, o4), Impossible);
    // A directory exists but cannot be read as a term file, and is reported like a missing one.
    EXPECT_THROW(parseAsciiFiles({tmp.dir.string()}, false, o4), TermFileAccessFailure);
    // Every path closed its file.
    EXPECT_EQ(openDescriptors(), fds);
}
