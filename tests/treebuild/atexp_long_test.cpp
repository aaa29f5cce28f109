// Long lists and deep nesting of atomic expressions through the real
// parser: they must be forced and built without running out of stack.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "../common/test_sizes.h"
#include "base/bigstack.h"
#include "grammar/action_context.h"
#include "parser/parse_env.h"
#include "syntax/term.h"
#include "treebuild/parse_files.h"

using namespace qx;

namespace {

// The separator goes only between copies, never after the last, so repeat("1", 3, " ; ") yields "1
// ; 1 ; 1" and an n of 0 yields an empty string.
std::string repeat(const std::string& s, int n, const std::string& sep) {
    std::string out;
    out.reserve(size_t(n) * (s.size() + sep.size()));
    for (int i = 0; i < n; ++i) {
        if (i) out += sep;
        out += s;
    }
    return out;
}

// The declaration nodes of one file holding `text`.
TermList parseDecs(const std::string& text) {
    // The process id keeps test processes that run at the same time from writing each other's
    // file.
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("qx_atexp_long_" + std::to_string(getpid()) + ".vrx");
    // The temporary stream is closed at the end of this statement, so the whole text is on disk
    // before the parser opens the file.
    std::ofstream(file, std::ios::binary) << text;
    TermList decs;
    // Parsing and building both happen on the large stack. The context, the counters and the
    // program node end with the lambda, while `decs` keeps the declaration nodes for the caller.
    runWithLargeStack([&] {
        ActionContext cells;
        TermCounters counters;
        std::ostringstream out;
        ParseEnvironment env{cells, counters, out, {}};
        TermP prog = parseSourceFiles({file.string()}, env);
        decs = prog->children.at(0)->children;
        return 0;
    });
    std::filesystem::remove(file);
    return decs;
}

// The atomic expression bound by «let x = ATEXP».
const Term& boundAtexp(const Term& dec) {
    // The result refers into the caller's tree, so the TermList must outlive it. A node of another
    // shape makes at() throw instead of reading past the children.
    const Term& bind = *dec.children.at(0);
    const Term& exp = *bind.children.at(2);
    return *exp.children.at(0);
}

}  // namespace

TEST(AtexpLong, HundredThousandElements) {
    const int n = test::sized(100000, 10000);
    std::string text = "let x = [" + repeat("1", n, " ; ") + "];;\n" +
                       "let x = (" + repeat("a", n, ", ") + ");;\n" +
                       "let x = {" + repeat("2", n, ";") + "};;\n" +
                       "let x = get [" + repeat("`a`", n, ";") + "];;\n" +
                       "let x = Base(" + repeat("``a b``", n, ";") + " @ y);;\n" +
                       "MSGS " + repeat("(``a`` : Int, base x, send y)", n, " ") + ";;\n";
    const TermList decs = parseDecs(text);
    // A hard assertion, because the code below indexes decs[0] to decs[5].
    ASSERT_EQ(decs.size(), 6u);
    const Term& list = boundAtexp(*decs[0]);
    EXPECT_EQ(list.kind, ATEXP_LIST);
    EXPECT_EQ(list.children.size(), size_t(n));
    // Two brackets and n - 1 semicolons: 4 regions for 3 elements.
    EXPECT_EQ(list.regions.size(), size_t(n) + 1);
    // Every element but the last keeps the blank before its ";".
    EXPECT_EQ(list.children[0]->parents.size(), 1u);
    EXPECT_TRUE(list.children[n - 1]->parents.empty());

    const Term& tuple = boundAtexp(*decs[1]);
    EXPECT_EQ(tuple.kind, ATEXP_TUPLE);
    EXPECT_EQ(tuple.children.size(), size_t(n));
    EXPECT_EQ(tuple.regions.size(), size_t(n) + 1);
    // Here the blank follows the comma, so it goes to the next element, and the last one has it
    // too.
    EXPECT_EQ(tuple.children[n - 1]->parents.size(), 1u);

    const Term& bag = boundAtexp(*decs[2]);
    EXPECT_EQ(bag.kind, ATEXP_BAG);
    EXPECT_EQ(bag.children.size(), size_t(n));

    const Term& get = boundAtexp(*decs[3]);
    ASSERT_EQ(get.kind, ATEXP_GET);
    // The atoms node holds n atoms, n - 1 semicolons and 2 brackets, which makes 2n + 1; 3 atoms
    // give 7.
    EXPECT_EQ(get.children.at(0)->regions.size(), size_t(2 * n + 1));

    const Term& base = boundAtexp(*decs[4]);
    ASSERT_EQ(base.kind, ATEXP_ABASE);
    const Term& lists = *base.children.at(0);
    EXPECT_EQ(lists.kind, ATOMSL_S);
    EXPECT_EQ(lists.children.size(), size_t(n));
    // Only the semicolons between the lists count here, so there is one fewer than there are
    // lists.
    EXPECT_EQ(lists.regions.size(), size_t(n) - 1);
    EXPECT_EQ(lists.children[n - 1]->value, "a```b");

    const Term& msgs = *decs[5];
    ASSERT_EQ(msgs.kind, DEC_MSGS);
    ASSERT_EQ(msgs.children.size(), size_t(n));
    EXPECT_LT(msgs.children[0]->label, msgs.children[1]->label);
    EXPECT_EQ(msgs.children[n - 1]->children.at(2)->children.size(), 2u);
}

TEST(AtexpLong, TenThousandLevelsDeep) {
    const int d = 10000;
    std::string parens, closes, priors, minus;
    for (int i = 0; i < d; ++i) {
        parens += "(";
        closes += ")";
        priors += "Prior(";
        minus += "~ ";
    }
    const TermList decs = parseDecs("let x = " + parens + "1" + closes + ";;\n" + "let x = " + priors + "1" +
                                    closes + ";;\n" + "let x = " + minus + "1;;\n");
    ASSERT_EQ(decs.size(), 3u);
    struct Case { size_t dec; TermKind outer; };
    for (const Case c : {Case{0, ATEXP_PAREN}, Case{1, ATEXP_PRIOR}, Case{2, ATEXP_MINUS}}) {
        const Term* cur = &boundAtexp(*decs[c.dec]);
        int levels = 0;
        while (cur->kind == c.outer) {
            ++levels;
            cur = cur->children.at(0).get();
            // A nested operand may sit inside an EXP_ATEXP wrapper. Stepping over it keeps the
            // loop going and counts only the nodes of the tested kind.
            if (cur->kind == EXP_ATEXP) cur = cur->children.at(0).get();
        }
        EXPECT_EQ(levels, d) << c.dec;
        // The walk must end at the constant itself, so an extra node of another kind below the
        // last level also fails.
        EXPECT_EQ(cur->kind, ATEXP_SCON) << c.dec;
    }
}
