/*
 * Drives the scanner with short texts and compares the tokens and error reports it gives, then
 * compares the state table beneath it with the rules written out by hand. The first test goes
 * through scan(), which merges tokens and reports into one string, so their order is checked along
 * with their content. The second walks the table directly: it first shows that no two live states
 * could be merged, then that every sample text is cut where the rules would cut it.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "zarvo/ascii/ascii_names.h"
#include "zarvo/ascii/scanner.h"

using namespace qx;
using namespace qx::zarvo;

namespace {

// The tokens of a text, with the reports between them, as one string.
std::string scan(const std::string& text) {
    std::ostringstream out;
    TermFileScanner sc(std::make_unique<StringInput>(text), "P", out);
    std::string r;
    // The bound ends the loop even if a scanner never reaches EOF; such a result lacks the final
    // EOF and fails the comparison.
    for (int guard = 0; guard < 1000; ++guard) {
        TermFileToken t = sc.next();
        // Reports made while next() looked for this token go in ahead of it. Clearing the stream
        // afterwards keeps a report from showing up again with the next token.
        r += out.str();
        out.str("");
        r += termFileTerminalName(t.terminal);
        if (t.terminal == TT::ID) r += "(" + t.text + ")";
        if (t.terminal == TT::EOF_) break;
        r += ' ';
    }
    return r;
}

}  // namespace

TEST(AsciiScanner, Tokens) {
    struct Case {
        // Both are std::string because the last case holds a zero byte. Its lengths, 3 and 48, are
        // given outright, as a plain literal would end at that byte.
        std::string in, out;
    } cases[] = {
        {"", "EOF"},
        {" \n\t \n", "EOF"},
        {"{a:OPID}()\x04\n", "LBRACE ID(a) COLON ID(OPID) RBRACE LPAREN RPAREN SEP EOF"},
        {"{x:t}", "LBRACE ID(x) COLON ID(t) RBRACE EOF"},
        {"a\\ b", "ID(a\\ b) EOF"},
        {"a\\(", "ID(a\\) LPAREN EOF"},
        {"\\;", "ID(\\) SEMICOLON EOF"},
        {"a\\\"", "ID(a\\) P:1.3: ignoring bad character(\")\nEOF"},
        {"\\\\:", "ID(\\\\:) EOF"},
        {"\n\nx.y", "ID(x) P:3.2: ignoring bad character(.)\nID(y) EOF"},
        {"ab..", "ID(ab) P:1.3: ignoring bad character(.)\nP:1.4: ignoring bad character(.)\nEOF"},
        {"\xc3\xa9", "P:1.1: ignoring bad character(\xc3)\nP:1.2: ignoring bad character(\xa9)\nEOF"},
        {"a\r\n", "ID(a) P:1.2: ignoring bad character(\r)\nEOF"},
        {"\t x", "ID(x) EOF"},
        {"\t ;x\"", "SEMICOLON ID(x) P:1.5: ignoring bad character(\")\nEOF"},
        {"ab{", "ID(ab) LBRACE EOF"},
        {"x;;", "ID(x) SEMICOLON SEMICOLON EOF"},
        {"a\\.b [", "ID(a\\.b) P:1.6: ignoring bad character([)\nEOF"},
        {"OPID bound_id !wf `q'", "ID(OPID) ID(bound_id) ID(!wf) ID(`q') EOF"},
        {std::string("a\0b", 3), std::string("ID(a) P:1.2: ignoring bad character(\0)\nID(b) EOF", 48)},
    };
    for (const Case& c : cases) EXPECT_EQ(scan(c.in), c.out) << c.in;
}

TEST(AsciiScanner, TableIsTheMinimalAutomatonOfTheRules) {
    using namespace scan_table;
    const Table& t = table();
    // Moore refinement: states start apart by their accepting rule and split
    // while their successors fall into different blocks.
    std::vector<int> block(size_t(t.stateCount));
    for (int s = 0; s < t.stateCount; ++s) block[size_t(s)] = s == kDead ? -1 : int(t.accept[s]);
    for (bool changed = true; changed;) {
        std::map<std::vector<int>, int> ids;
        std::vector<int> next(block.size());
        for (int s = 0; s < t.stateCount; ++s) {
            // The state's own block leads the signature, so a round can split blocks but never
            // join them. That is why an unchanged number of blocks means the refinement is
            // finished.
            std::vector<int> sig{block[size_t(s)]};
            for (int c = 0; c < kClasses; ++c) sig.push_back(block[t.next[s][c]]);
            // A signature met before keeps its number; a new one gets the next free number, the
            // map's size before the insertion.
            next[size_t(s)] = ids.emplace(sig, int(ids.size())).first->second;
        }
        changed = std::set<int>(next.begin(), next.end()).size() != std::set<int>(block.begin(), block.end()).size();
        block = next;
    }
    std::set<int> live;
    for (int s = 0; s < t.stateCount; ++s)
        if (s != kDead) live.insert(block[size_t(s)]);
    EXPECT_EQ(live.size(), 14u);
    // Fourteen blocks for fourteen live states means each state is alone in its block, so none is
    // redundant.
    EXPECT_EQ(t.stateCount - 1, 14);

    // Against the rules themselves: the longest prefix of every short text
    // that some rule accepts, and the first such rule.
    auto ruleOf = [](const std::string& s) -> Rule {
        auto c0 = static_cast<unsigned char>(s[0]);
        if (s == "\n") return Newline;
        // This takes a run of any length, but it would also accept an empty text, so callers pass
        // at least one character.
        if (s.find_first_not_of(" \t") == std::string::npos) return Blanks;
        if (s.size() == 1) {
            switch (c0) {
                case 4: return Sep;
                case '(': return LParen;
                case ')': return RParen;
                case '{': return LBrace;
                case '}': return RBrace;
                case ':': return Colon;
                case ';': return Semicolon;
                case ',': return Comma;
                default: break;
            }
        }
        if (isNameToken(s)) return Name;
        if (s.size() == 1) return Bad;
        return None;
    };
    const std::string alphabet = std::string("a\\ \t\n\x04(:.\"\x80", 11);
    std::vector<std::string> texts{""};
    for (int len = 0; len < 3; ++len) {
        // The count is fixed before the list grows. Every round extends all texts so far, giving
        // 1, 12, 144 and then 1728 entries; shorter texts recur, which costs only time.
        size_t n = texts.size();
        for (size_t i = 0; i < n; ++i)
            for (char c : alphabet) texts.push_back(texts[i] + c);
    }
    for (const std::string& s : texts) {
        if (s.empty()) continue;
        size_t bestLen = 0;
        Rule best = None;
        for (size_t l = 1; l <= s.size(); ++l)
            if (Rule r = ruleOf(s.substr(0, l)); r != None) {
                bestLen = l;
                best = r;
            }
        int state = t.start;
        size_t len = 0;
        while (len < s.size()) {
            int to = t.next[state][classOf(static_cast<unsigned char>(s[len]))];
            if (to == kDead) break;
            state = to;
            ++len;
        }
        // The walk never backs up, so the state it stops in must itself accept. For "a\(" it takes
        // two characters and stops at the parenthesis, as the longest name is "a\".
        EXPECT_EQ(len, bestLen) << s;
        EXPECT_EQ(t.accept[state], best) << s;
    }
}
