// Building top-level declarations while the parse goes on: the tables have
// the shape that makes a settled declaration final, and every file gives
// the same tree, console output, counters and cells with and without it.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "../common/test_sizes.h"
#include "base/bigstack.h"
#include "lexer/scanner.h"
#include "lexer/terminals.h"
#include "parser/early_build.h"
#include "parser/lr_driver.h"
#include "parser/lr_tables.h"
#include "platform/files.h"
#include "token_text.h"
#include "treebuild/build_ctx.h"
#include "treebuild/parse_files.h"
#include "treebuild/tree_builders.h"

using namespace qx;

namespace {

// ---- The shape of the automaton ------------------------------------------

TEST(EarlyBuildStates, OnlyTheListRuleTakesADeclaration) {
    const TopLevelStates& s = topLevelStates();
    ASSERT_GE(s.dec, 0);
    ASSERT_GE(s.firstSemicolon, 0);
    ASSERT_GE(s.secondSemicolon, 0);
    // No rule but decs: dec ";" ";" decs has a declaration on its right.
    for (int r = 0; r < lr::kRuleCount; ++r)
        for (int i = 0; i < lr::kRules[r].length; ++i)
            if (lr::kRules[r].rhsTags[i] == s.decNonterminal) {
                EXPECT_TRUE(r == 10 && i == 0) << r << " " << i;
            }
    // Every transition into the three states comes from the one before
    // (the declaration's state only by a goto on a declaration), so an entry
    // in the state after the second ";" always sits on the first ";" and the
    // declaration, and only the list rule, reduced on EOF, pops them.
    for (int from = 0; from < lr::kStateCount; ++from) {
        for (int nt = 0; nt < lr::kNonterminalCount; ++nt) {
            const int to = lr::kDenseGotos[from * lr::kNonterminalCount + nt];
            if (to < 0) continue;
            EXPECT_EQ(to == s.dec, nt == s.decNonterminal) << from << " " << nt;
            EXPECT_NE(to, s.firstSemicolon);
            EXPECT_NE(to, s.secondSemicolon);
        }
        for (int t = 0; t < kTerminalCount; ++t) {
            const lr::LrAction a = actionLookup(from, t);
            if (a.kind() != lr::LrAction::Shift) continue;
            EXPECT_NE(a.arg(), s.dec);
            if (a.arg() == s.firstSemicolon) {
                EXPECT_TRUE(from == s.dec && t == T::SEMICOLON);
            }
            if (a.arg() == s.secondSemicolon) {
                EXPECT_TRUE(from == s.firstSemicolon && t == T::SEMICOLON);
            }
        }
    }
    for (int t = 0; t < kTerminalCount; ++t) {
        const lr::LrAction a = actionLookup(s.dec, t);
        if (t == T::SEMICOLON)
            EXPECT_EQ(a, lr::LrAction::shift(s.firstSemicolon));
        else
            EXPECT_EQ(a.kind(), lr::LrAction::Error) << t;
        const lr::LrAction b = actionLookup(s.firstSemicolon, t);
        if (t == T::SEMICOLON)
            EXPECT_EQ(b, lr::LrAction::shift(s.secondSemicolon));
        else
            EXPECT_EQ(b.kind(), lr::LrAction::Error) << t;
    }
    // From a stack of two settled declarations, no lookahead is shifted
    // once the reductions have popped into them: they end in an acceptance
    // (EOF) or an error, whose stack no one keeps (the repair starts again
    // from the window).
    const int specopt = gotoLookup(0, s.specoptNonterminal);
    for (int t = 0; t < kTerminalCount; ++t) {
        std::vector<int> st = {0, specopt, s.dec, s.firstSemicolon, s.secondSemicolon,
                               s.dec, s.firstSemicolon, s.secondSemicolon};
        size_t lowest = st.size();
        for (int steps = 0;; ++steps) {
            ASSERT_LT(steps, 1000) << t;
            const lr::LrAction a = actionLookup(st.back(), t);
            if (a.kind() == lr::LrAction::Reduce) {
                const lr::RuleInfo& ri = lr::kRules[a.arg()];
                ASSERT_LE(size_t(ri.length), st.size() - 1);
                st.resize(st.size() - ri.length);
                lowest = std::min(lowest, st.size());
                st.push_back(gotoLookup(st.back(), ri.lhs));
                continue;
            }
            if (a.kind() == lr::LrAction::Shift) {
                EXPECT_EQ(lowest, 8u) << t;
            }
            if (a.kind() == lr::LrAction::Accept) {
                EXPECT_EQ(t, T::EOF_);
            }
            break;
        }
    }
}

// ---- The driver settles declarations, hollowed -----------------------------

TEST(EarlyBuild, SettlesTheDeclarationsBeforeTheWindow) {
    constexpr int kDecs = 40;
    std::string text = "specification s ;;";
    for (int i = 0; i < kDecs; ++i) text += " let f" + std::to_string(i) + " = " + std::to_string(i) + " ;;";
    text += " main f1";
    auto treeOf = [&](bool early) {
        ActionContext cells;
        cells.currentFileName = "f";
        TermCounters counters;
        BuildCtx ctx{counters, cells};
        TreeBuilders builders(ctx);
        EarlyBuild eb(builders, cells);
        LrEnv env;
        env.cells = &cells;
        if (early) env.early = &eb;
        Accepted a = lrParse(get(qx::testing::streamOf(text)), env);
        if (early) {
            // Six tokens a declaration, a window of sixteen configurations.
            EXPECT_GE(eb.settled(), size_t(kDecs - 3));
            EXPECT_LT(eb.settled(), size_t(kDecs));
            EXPECT_TRUE(eb.headerDone());
        } else {
            EXPECT_EQ(eb.settled(), 0u);
        }
        ThunkP file = resolved(a.value.thunk);
        a.value.thunk.reset();
        // The accepted list holds only the declarations not built yet.
        size_t links = 0;
        for (const RuleThunk* t = &file->child(2); t->rule == 10; t = &t->child(4)) ++links;
        EXPECT_EQ(links + eb.settled(), size_t(kDecs));
        const std::string tree = toString_term(acceptFile(std::move(file), builders, &eb));
        return tree + " next " + std::to_string(counters.label.peek());
    };
    EXPECT_EQ(treeOf(true), treeOf(false));
}

// ---- Differential: the same outcome with and without ------------------------

struct Outcome {
    std::string text;
    bool operator==(const Outcome&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Outcome& x) { return o << x.text; }

// Parses the named inputs (texts from `files`) as one check would, and
// prints all that a caller can see of it: the console, the tree, the
// counters and the cells.
Outcome run(const std::vector<std::pair<std::string, std::string>>& files, bool early) {
    std::ostringstream shown;
    runWithLargeStack([&] {
        ActionContext cells;
        TermCounters counters;
        counters.label.reset(3);
        std::ostringstream out;
        ParseEnvironment env{cells, counters, out, {}};
        env.buildWhileParsing = early;
        std::map<std::string, std::string> texts(files.begin(), files.end());
        std::vector<std::string> names;
        for (const auto& f : files) names.push_back(f.first);
        auto open = [&](const std::string& name, ParseEnvironment&) {
            auto sc = std::make_shared<ScannerState>(name, std::make_unique<StringInput>(texts[name]));
            return SourceInput{makeTokenStream(sc), nullptr, sc};
        };
        try {
            TermP t = parseSourceFilesWith(names, env, open);
            shown << toString_term(t) << "\n";
        } catch (const std::exception& e) {
            shown << "failure " << e.what() << "\n";
        }
        shown << "console:\n" << out.str() << "labels " << counters.label.peek() << " binders "
              << counters.binder.peek() << " infix error " << cells.infixErrorCell.has_value() << " scopes "
              << cells.fixityScopes.scopes().size();
        for (const char* op : {"plus", "minus", "op0", "op1", "op2"})
            if (auto f = cells.fixityScopes.lookupFixity(op)) shown << " " << op << "=" << f->precedence;
        shown << "\n";
        return 0;
    });
    return {shown.str()};
}

void expectSame(const std::vector<std::pair<std::string, std::string>>& files) {
    const Outcome early = run(files, true), late = run(files, false);
    EXPECT_EQ(early, late) << files.front().second;
}

std::string goodDec(int i) {
    const std::string k = std::to_string(i);
    switch (i % 6) {
    case 0: return "let f" + k + " x y = if x = y then x + " + k + " else y * 2 ;;\n";
    case 1: return "constant c" + k + " : Int -> Bool ;;\n";
    case 2: return "let (a" + k + ", b" + k + ") = (1, [x; y; z]) ;;\n";
    case 3: return "let g" + k + " = \\z. case z of inl a => a of inr b => b ;;\n";
    case 4: return "let h" + k + " = let u = `tok` in (u, \"text\", 3.5) ;;\n";
    default: return "typeof (x" + k + ") ;;\n";
    }
}

std::string goodDecs(int from, int to) {
    std::string s;
    for (int i = from; i < to; ++i) s += goodDec(i);
    return s;
}

// Declarations that fail: while forced, while built, or in the parse.
const char* const kForcingFailure = "infix 99999999999 f ;;\n";
const char* const kEmptyAtoms = "let e = get ``a`` ;;\n";     // fails while built
const char* const kInfixError = "let ie = + 1 ;;\n";           // an infix error of the build
const char* const kSyntaxError = "let se = ( 1 ;;\n";          // repaired
const char* const kSyntaxError2 = "let let sy = 2 ;;\n";       // repaired
const char* const kFixity = "infix 5 plus ;;\nlet pl = a plus b plus c ;;\n";

TEST(EarlyBuildDifferential, FilesOfEveryKind) {
    const std::string header = "specification s\n\n";
    const std::string many = goodDecs(0, 30);
    const std::vector<std::string> texts = {
        // typable, long and short, with and without header and main
        header + many + "main f0 1 2\n",
        many,
        header + goodDecs(0, 1),
        goodDecs(0, 2) + "main x\n",
        goodDecs(0, 3),
        "specification s (t) ;;\n" + many + "main f0\n",
        "specification s ;;\n" + many,
        "main x\n",
        "",
        // forcing failures early, late, after a build failure
        header + goodDecs(0, 2) + kForcingFailure + many,
        header + many + kForcingFailure + goodDecs(40, 43),
        many + kForcingFailure,
        goodDecs(0, 5) + kEmptyAtoms + goodDecs(5, 25) + kForcingFailure + goodDecs(25, 30),
        "specification s\n" + std::string(kForcingFailure) + many,
        // build failures
        header + goodDecs(0, 4) + kEmptyAtoms + many,
        header + many + kEmptyAtoms + goodDecs(40, 45) + "main y\n",
        goodDecs(0, 3) + kInfixError + many,
        many + kInfixError,
        goodDecs(0, 3) + kInfixError + goodDecs(3, 20) + kEmptyAtoms + goodDecs(20, 30),
        // syntax errors before, among and after the declarations
        std::string(kSyntaxError) + many,
        "] " + many,
        goodDecs(0, 12) + kSyntaxError + goodDecs(12, 24) + kSyntaxError2 + goodDecs(24, 30),
        many + kSyntaxError,
        // a stray token after settled declarations: the list's reductions
        // run on it into an error before the repair
        many + "] let z = 1 ;;\n" + goodDecs(40, 50),
        many + ") ;;\n" + goodDecs(40, 50) + "in\n",
        many + "let w 4 ;;\n",
        goodDecs(0, 10) + kForcingFailure + goodDecs(10, 20) + kSyntaxError + goodDecs(20, 30),
        goodDecs(0, 10) + kEmptyAtoms + goodDecs(10, 20) + kSyntaxError + goodDecs(20, 30),
        goodDecs(0, 10) + kInfixError + goodDecs(10, 20) + kSyntaxError2,
        // the parse gives up, or the scan fails, after declarations were built
        many + "main fn",
        many + "let x = 1 ;",
        many + "let s = \"abc",
        many + "(* open",
        many + "\x01 ;;\n",
        goodDecs(0, 20) + kSyntaxError + goodDecs(20, 30) + "main fn",
        // fixity declared early in the file, used later
        header + kFixity + many + "let q = 1 plus 2 ;;\n",
        kFixity + many + kSyntaxError,
        kFixity + many + kEmptyAtoms,
        kFixity + many + kForcingFailure,
        kFixity + many + "main fn",
    };
    for (const std::string& t : texts) expectSame({{"a.vrx", t}});
}

TEST(EarlyBuildDifferential, SecondFileAfterALibrary) {
    const std::string lib = "specification lib\n" + std::string(kFixity) + goodDecs(0, 30);
    const std::string prog = goodDecs(30, 50) + "let u = x plus y ;;\nmain u\n";
    expectSame({{"lib.vrx", lib}, {"p.vrx", prog}});
    // The library's fixity is rolled back by a failure of any kind.
    expectSame({{"lib.vrx", lib + kSyntaxError}, {"p.vrx", prog}});
    expectSame({{"lib.vrx", lib + kEmptyAtoms}, {"p.vrx", prog}});
    expectSame({{"lib.vrx", lib + kForcingFailure}, {"p.vrx", prog}});
    expectSame({{"lib.vrx", lib + "main fn"}, {"p.vrx", prog}});
    expectSame({{"lib.vrx", lib + "\x01"}, {"p.vrx", prog + kInfixError}});
}

// Random small files mixing good and damaged declarations.
TEST(EarlyBuildDifferential, RandomFiles) {
    const std::vector<std::string> damaged = {kForcingFailure, kEmptyAtoms, kInfixError, kSyntaxError,
                                              kSyntaxError2, "let w 4 ;;\n", "infix 5 minus ;;\n",
                                              "let m = 1 minus 2 minus 3 ;;\n", ") ;;\n", "let ;;\n"};
    const std::vector<std::string> ends = {"", "main f0\n", "main fn", "let x = 1 ;", "(* open", "main x ;;\n"};
    std::mt19937 rng(19);
    for (int file = 0, files = test::sized(300, 60); file < files; ++file) {
        std::string text;
        if (rng() % 3 == 0) text += "specification s" + std::string(rng() % 2 ? " ;;" : "") + "\n";
        const int n = int(rng() % 24);
        for (int i = 0; i < n; ++i) {
            if (rng() % 6 == 0)
                text += damaged[rng() % damaged.size()];
            else
                text += goodDec(int(rng() % 1000));
        }
        text += ends[rng() % ends.size()];
        expectSame({{"r.vrx", text}});
        if (HasFailure()) break;
    }
}

}  // namespace
