// Simplifier fixtures: every case of tests/simplify/fixtures.txt is parsed
// with the real parser, simplified, and shown as source-like text (see
// render.h); the text must equal the case's expectation. The file holds
// blocks
//   === NAME
//   source lines
//   ---
//   expected lines
// where a failing case expects the line `! KIND "message"`, followed by
// `printed: TEXT` (line breaks as \n) when the failure printed something.
// Lines starting with # outside a block's source are comments.
//
// Every case is also held to the rules for the nodes of the result: a node
// is either an input node itself, or rebuilt with an input node's label,
// kind, value, regions and parents, or new with label 0 and no regions or
// parents (a let made from a where keeps the where's regions), or one of the
// three binder nodes of a lambda made from a function parameter, which take
// consecutive fresh labels; and after a normal return the cells are empty.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "render.h"
#include "simplify_helpers.h"

namespace fs = std::filesystem;
using namespace qx;

namespace {

struct Case {
    std::string name;
    std::string source;
    std::string expected;
};

std::vector<Case> readCases(const fs::path& file) {
    std::ifstream in(file);
    std::vector<Case> cases;
    enum { Outside, Source, Expected } state = Outside;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("=== ", 0) == 0) {
            cases.push_back({line.substr(4), "", ""});
            state = Source;
        } else if (state == Source && line == "---") {
            state = Expected;
        } else if (state == Source) {
            cases.back().source += line + "\n";
        } else if (state == Expected && line.rfind("#", 0) != 0) {
            cases.back().expected += line + "\n";
        }
    }
    // Trailing blank lines of an expectation separate blocks.
    for (auto& c : cases)
        while (c.expected.size() >= 2 && c.expected.substr(c.expected.size() - 2) == "\n\n") c.expected.pop_back();
    return cases;
}

std::string escaped(const std::string& s) {
    std::string out;
    for (char ch : s) out += ch == '\n' ? std::string("\\n") : std::string(1, ch);
    return out;
}

std::string outcomeText(const test::Outcome& o) {
    if (o.failure.empty()) return test::render(o.tree);
    std::string s = "! " + o.failure + "\n";
    if (!o.printed.empty()) s += "printed: " + escaped(o.printed) + "\n";
    return s;
}

// The messages of the declarations that stand for syntax errors.
std::string syntaxErrors(const Term& program) {
    std::string s;
    for (const auto& f : program.children)
        for (const auto& d : f->children)
            if (d->kind == DEC_PARSE) s += d->value + "\n";
    return s;
}

// Violations of the node rules, one line each.
std::string nodeRuleViolations(const Term& input, const test::Outcome& o) {
    std::map<int32_t, const Term*> byLabel;
    std::set<const Term*> inputNodes;
    std::vector<const Term*> stack{&input};
    while (!stack.empty()) {
        const Term* t = stack.back();
        stack.pop_back();
        inputNodes.insert(t);
        byLabel.emplace(t->label, t);
        for (const auto& c : t->children) stack.push_back(c.get());
    }
    std::string bad;
    std::set<int32_t> binderLabels;
    stack = {o.tree.get()};
    while (!stack.empty()) {
        const Term* t = stack.back();
        stack.pop_back();
        if (inputNodes.count(t)) continue;
        for (const auto& c : t->children) stack.push_back(c.get());
        const std::string where = std::string(kindName(t->kind)) + " label " + std::to_string(t->label);
        if (t->label == 0) {
            if (!t->parents.empty() || (!t->regions.empty() && t->kind != EXP_LET))
                bad += "new node with regions or parents: " + where + "\n";
        } else if (t->label >= o.firstLabel) {
            if (t->kind != ID_VID && t->kind != ATPAT_ID && t->kind != PAT_ATPAT)
                bad += "fresh label on a node that is not a binder: " + where + "\n";
            if (!binderLabels.insert(t->label).second) bad += "fresh label used twice: " + where + "\n";
        } else {
            auto it = byLabel.find(t->label);
            const Term* i = it == byLabel.end() ? nullptr : it->second;
            const bool sameKind = i && (i->kind == t->kind || (i->kind == DEC_LETR && t->kind == DEC_LET));
            if (!sameKind || i->value != t->value || i->regions != t->regions || i->parents != t->parents)
                bad += "rebuilt node unlike its input node: " + where + "\n";
        }
    }
    if (int32_t(binderLabels.size()) != o.nextLabel - o.firstLabel)
        bad += "fresh labels drawn but not used\n";
    return bad;
}

TEST(SimplifyFixtures, AsExpected) {
    const auto cases = readCases(fs::path(QX_SOURCE_DIR) / "tests" / "simplify" / "fixtures.txt");
    ASSERT_FALSE(cases.empty());
    for (const auto& c : cases) {
        SCOPED_TRACE("case " + c.name);
        test::Parsed p = test::parseSource(c.source);
        ASSERT_TRUE(p.tree) << p.console;
        TranslationCells cells;
        const test::Outcome o = test::simplifyProgram(cells, p);
        EXPECT_EQ(outcomeText(o), c.expected) << "source:\n" << c.source << syntaxErrors(*p.tree);
        if (!o.failure.empty()) continue;
        EXPECT_EQ(nodeRuleViolations(*p.tree, o), "");
        EXPECT_FALSE(cells.freshNames.idStream.has_value());
        EXPECT_TRUE(cells.freshNames.usedIdentifiers.empty());
        EXPECT_TRUE(cells.declaredParameters.empty());
    }
}

}  // namespace
