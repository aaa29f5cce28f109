#include "parser/lookahead_fate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../common/test_sizes.h"
#include "lexer/terminals.h"
#include "parser/lr_driver.h"
#include "parser/parse_failures.h"
#include "token_text.h"

using namespace qx;
using qx::testing::streamOf;

namespace {

// Every configuration at which a token of `text` became the lookahead; the
// text must parse without error up to its end.
std::vector<Configuration> configurationsOf(const std::string& text, bool transient = false) {
    LrEnv env;
    env.transient = transient;
    TokenPair first = get(streamOf(text));
    ParseConfig c{first, startStack(first), Window{}};
    c.window.push(Configuration{c.stack, first});
    CountedResult r = countedParse(std::move(c), 1 << 20, env);
    std::vector<Configuration> out;
    for (size_t i = 0; i < r.config.window.size(); ++i) out.push_back(r.config.window.at(i));
    return out;
}

// What the automaton really does with `terminal` as the lookahead over s.
Fate realFate(const StackP& s, int terminal) {
    Token t;
    t.terminal = terminal;
    Token eof;
    eof.terminal = T::EOF_;
    LrEnv env;  // no record of fates: every reduction is made
    env.transient = true;
    try {
        CountedResult r = countedParse(ParseConfig{TokenPair{t, prependToken(eof, nullptr)}, s, Window{}}, 1, env);
        if (r.distanceLeft == 0) return Fate::Shifted;
        return r.action->kind() == lr::LrAction::Accept ? Fate::Accepted : Fate::Stuck;
    } catch (const std::exception&) {
        return Fate::Unknown;
    }
}

std::string repeated(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// Long chains, whose unwinding many walks share; `scale` percent of their
// full length.
std::vector<std::string> longChains(int scale = 100) {
    auto n = [scale](int full) { return full * scale / 100; };
    return {
        "main 0" + repeated(" + 1", n(150)),
        "main " + repeated("let x = ", n(80)) + "1" + repeated(" in x", n(80)),
        "main 0" + repeated(" >>= 1", n(150)),
        repeated("let x = ( 1 ) ;; ", n(100)) + "main x",
    };
}

}  // namespace

TEST(LookaheadFate, AgreesWithRealParses) {
    // Short texts, and long declaration chains whose unwinding is long enough
    // to be remembered and then found again.
    const std::vector<std::string> texts = {
        "",
        "main a >>= b : t",
        "specification s let f x = case x of p => a of q => b ;; type t = a -> b + c * d ;; main f ( g x )",
        "let x = [ 1 , 2 ] ;; constant c : int ;; parameter p : t ;; let y = \\ x . x & y or z ;;",
        repeated("let x = ( 1 ) ;; ", 60) + "main x",
        "specification s " + repeated("type t = a ;; let f a b = if a then b else c ;; ", 30),
    };
    for (const std::string& text : texts) {
        LookaheadFates fates;
        std::vector<Configuration> configs = configurationsOf(text);
        for (int pass = 0; pass < 2; ++pass) {  // the second pass meets remembered walks
            for (size_t i = 0; i < configs.size(); ++i) {
                const StackP& s = configs[pass ? configs.size() - 1 - i : i].stack;
                for (int t = 0; t < kTerminalCount; ++t) {
                    ASSERT_EQ(fates.of(s, t), realFate(s, t))
                        << "text \"" << text << "\" entry " << i << " terminal " << terminalName(t);
                }
            }
        }
        if (text.size() > 400) {
            EXPECT_GT(fates.remembered(), 0u) << text;
        }
    }
}

TEST(LookaheadFate, BrokenStacksAreLeftToTheRealParse) {
    LookaheadFates fates;
    EXPECT_EQ(fates.of(nullptr, T::ID), Fate::Unknown);
    // A state whose reduction takes more entries than the stack holds.
    std::vector<Configuration> configs = configurationsOf("main a");
    ASSERT_FALSE(configs.empty());
    StackP s = pushEntry(nullptr, configs.back().stack->state, SemVal::voidValue(), {1, 1}, {1, 1});
    EXPECT_EQ(fates.of(s, T::EOF_), Fate::Unknown);
    EXPECT_EQ(realFate(s, T::EOF_), Fate::Unknown);
}

TEST(LookaheadFate, TrialCellsAreNotRemembered) {
    // Only the start cell of these stacks outlasts a trial, so what is
    // remembered does not grow with the chain.
    auto rememberedFor = [](int declarations) {
        LookaheadFates fates;
        std::vector<Configuration> configs = configurationsOf(repeated("let x = 1 ;; ", declarations), true);
        for (const Configuration& c : configs)
            for (int t = 0; t < kTerminalCount; ++t) EXPECT_EQ(fates.of(c.stack, t), realFate(c.stack, t));
        return fates.remembered();
    };
    EXPECT_EQ(rememberedFor(40), rememberedFor(80));
}

TEST(LookaheadFate, SkippedReductionsChangeNoReport) {
    // Errors after a long declaration chain: the driver skips the unwinding
    // reductions unless an observer watches every reduction; the reports and
    // the tree must be the same either way.
    struct Quiet : ReductionObserver {
        void reduced(int, const SemVal&, Position, Position) override {}
    } quiet;
    std::string text = repeated("let x = 1 ;; ", 40) + ") " + repeated("let y = 2 ;; ", 40) + "in ] " +
                       repeated("type t = a ;; ", 30) + "main x";
    auto run = [&](ReductionObserver* obs) {
        std::vector<std::string> reports;
        SyntaxErrorCallback cb = [&](const std::string& m, Position l, Position r) {
            reports.push_back(m + " " + std::to_string(l.column) + "-" + std::to_string(r.column));
        };
        LrEnv env;
        env.onError = &cb;
        env.observer = obs;
        Accepted a = lrParse(get(streamOf(text)), env);
        reports.push_back(std::to_string(a.value.tag) + " " + std::to_string(a.right.column));
        return reports;
    };
    std::vector<std::string> watched = run(&quiet);
    EXPECT_EQ(run(nullptr), watched);
    EXPECT_GE(watched.size(), 3u);
}

TEST(LookaheadFate, SettledWalksStandWhereTheRealParseShifts) {
    // Long chains, so that many walks are remembered (and the record grows
    // several times); every terminal that is shifted must leave the walk on
    // the stack that the real parse shifts it onto.
    const std::vector<std::string> texts = longChains(test::sized(100, 50));
    size_t remembered = 0;
    for (const std::string& text : texts) {
        LookaheadFates fates;
        std::vector<Configuration> configs = configurationsOf(text);
        for (int pass = 0; pass < 2; ++pass) {
            for (size_t i = 0; i < configs.size(); ++i) {
                const StackP& s = configs[pass ? configs.size() - 1 - i : i].stack;
                for (int t = 0; t < kTerminalCount; ++t) {
                    StateWalk w(s);
                    const Fate fate = fates.settle(w, t);
                    ASSERT_EQ(fate, realFate(s, t)) << text.substr(0, 20) << " entry " << i << " terminal " << t;
                    if (fate != Fate::Shifted) continue;
                    Token tok;
                    tok.terminal = t;
                    Token eof;
                    eof.terminal = T::EOF_;
                    LrEnv env;
                    env.transient = true;
                    ParseConfig c{TokenPair{tok, prependToken(eof, nullptr)}, s, Window{}};
                    CountedResult r = countedParse(std::move(c), 1, env);
                    // The real stack below the shifted entry, against the walk.
                    std::vector<int> walked, real;
                    for (int j = w.n - 1; j >= 0 && walked.size() < 40; --j) walked.push_back(w.derived[j]);
                    for (const StackNode* b = w.base; b && walked.size() < 40; b = b->below.get())
                        walked.push_back(b->state);
                    const StackNode* under = r.config.stack->below.get();
                    for (const StackNode* b = under; b && real.size() < 40; b = b->below.get()) real.push_back(b->state);
                    ASSERT_EQ(walked, real) << text.substr(0, 20) << " entry " << i << " terminal " << t;
                    ASSERT_EQ(w.n + (w.base ? w.base->depth + 1 : 0), under->depth + 1);
                }
            }
        }
        remembered += fates.remembered();
    }
    EXPECT_GT(remembered, 5000u);
}

TEST(LookaheadFate, SettlingAllTerminalsAtOnceAgreesWithEachAlone) {
    // Every terminal, from every configuration of long chains and of short
    // texts: the fate and, for a shifted one, the walk left behind.
    std::vector<std::string> texts = longChains();
    texts.push_back("specification s let f x = case x of p => a of q => b ;; type t = a -> b + c * d ;; main f ( g x )");
    LookaheadFates::Terminals every;
    for (int t = 0; t < kTerminalCount; ++t) every.add(t);
    for (const std::string& text : texts) {
        LookaheadFates together, alone;
        std::vector<Configuration> configs = configurationsOf(text);
        LookaheadFates::Settled settled;
        SettleCache cache;  // the configurations live as long
        cache.next();
        for (size_t i = 0; i < configs.size(); ++i) {
            const StackP& s = configs[i].stack;
            together.settleAll(s, every, settled, cache);
            for (int t = 0; t < kTerminalCount; ++t) {
                StateWalk w(s);
                const Fate fate = alone.settle(w, t);
                ASSERT_EQ(settled.fate(t), fate) << text.substr(0, 20) << " entry " << i << " terminal " << t;
                if (fate != Fate::Shifted) continue;
                StateWalk v(s);
                settled.land(v, t);
                ASSERT_EQ(v.base, w.base) << text.substr(0, 20) << " entry " << i << " terminal " << t;
                ASSERT_EQ(std::vector<int16_t>(v.derived, v.derived + v.n),
                          std::vector<int16_t>(w.derived, w.derived + w.n))
                    << text.substr(0, 20) << " entry " << i << " terminal " << t;
            }
        }
    }
}
