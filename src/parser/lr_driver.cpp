#include "parser/lr_driver.h"

#include <vector>

#include "lexer/terminals.h"
#include "parser/early_build.h"
#include "parser/parse_failures.h"
#include "parser/rule_actions.h"
#include "parser/trial_memo.h"

namespace qx {

lr::LrAction actionLookup(int state, int terminal) {
    if (unsigned(state) >= unsigned(lr::kStateCount)) throw lr::IndexFailure();
    if (unsigned(terminal) >= unsigned(kTerminalCount)) return lr::rowLookup(state, terminal);
    return lr::LrAction{lr::kDenseActions[state * kTerminalCount + terminal]};
}

int gotoLookup(int state, int nonterminal) {
    if (unsigned(state) >= unsigned(lr::kStateCount)) throw lr::IndexFailure();
    if (unsigned(nonterminal) >= unsigned(lr::kNonterminalCount)) throw lr::Goto();
    int to = lr::kDenseGotos[state * lr::kNonterminalCount + nonterminal];
    if (to < 0) throw lr::Goto();
    return to;
}

StackP startStack(const TokenPair& first) {
    return pushEntry(nullptr, 0, SemVal::voidValue(), first.token.left, first.token.left);
}

namespace {

// The goto after a reduction: the state is on the stack and the
// nonterminal is a rule's, so only a missing goto is left to check.
inline int gotoAfter(int state, int nonterminal) {
    const int to = lr::gotoOfState(state, nonterminal);
    if (to < 0) [[unlikely]]
        throw lr::Goto();
    return to;
}

inline SemVal tokenValue(const Token& t) {
    if (t.value && terminalHasValue(t.terminal)) return SemVal::terminalText(t.terminal, t.value);
    return SemVal::voidValue();
}

// The early build of the parse, when it runs in this one.
inline EarlyBuild* earlyOf(const LrEnv& env) { return env.transient || env.observer ? nullptr : env.early; }

inline void shift(ParseConfig& c, int state, const LrEnv& env, EarlyBuild* early) {
    const Token& t = c.pair.token;
    c.stack = pushEntry(std::move(c.stack), state, tokenValue(t), t.left, t.right, env.transient);
    if (early) early->shifted(state, c.stack);
    c.pair = get(c.pair.rest);
}

// Runs shorter than this are made one reduction at a time.
constexpr int kShortestDeferredRun = 16;
// Every this many entries of depth, a walk down a run looks up where the run
// ends, and remembers it.
constexpr uint32_t kRunEndSpacing = 64;

// Whether the entry may be the first right-hand-side symbol of the rule:
// what ruleActions would check of it.
inline bool fitsFirst(const lr::RuleInfo& ri, const StackNode& e) {
    if (ri.rhsTags[0] != lr::kNoCheck && e.value.tag != ri.rhsTags[0]) return false;
    if (!(ri.masks[0] & Capture::Value)) return true;
    return e.value.tag >= SemVal::kTerminalBase ? bool(e.value.text) : bool(e.value.thunk);
}

// Makes, in one step, a run of reductions of two-symbol rules of one
// nonterminal, each popping the entry below and the value made before (a
// right-recursive list closed at its end), with its value deferred; false
// when the run is short (or the rule is of another kind), and nothing is
// done. The run is found by a walk on states alone: each step is the rule
// the table reduces by in the state the step before went to, with this
// lookahead, so that a list whose items are of several kinds (an item
// sequence of identifiers, operators and atomic expressions) is one run;
// the entries below keep their values for the packaging. The reductions of
// such a list are otherwise made again, at a cost of its length, by each
// repair that goes back before its end. (The declaration list, which the
// early build passes over, runs by its one rule only.)
bool reduceRun(ParseConfig& c, int rule, const LrEnv& env) {
    const lr::RuleInfo& ri = lr::kRules[rule];
    if (!lr::isRunStep(rule, ri.lhs)) return false;
    const StackNode* top = c.stack.get();
    // The second symbol takes the value made by the reduction before.
    if (ri.rhsTags[1] != lr::kNoCheck && top->value.tag != ri.lhs) return false;
    if ((ri.masks[1] & Capture::Value) && !top->value.thunk) return false;
    const int lhs = ri.lhs, terminal = c.pair.token.terminal;
    const bool oneRule = lhs == lr::kRules[EarlyBuild::kListRule].lhs;
    int step = rule, state = top->state;  // the next step's rule, and the state it reduces in
    const StackNode* last = nullptr;  // the entry the run's last reduction pops first
    int to = -1, count = 0;
    // Entries met on the way where the end is looked up and, when not
    // found, remembered, with the reductions made before them.
    struct Met {
        const StackP* e;
        int step, state, before;
    };
    std::vector<Met> met;
    for (const StackP* yp = &top->below; *yp && (*yp)->below && fitsFirst(lr::kRules[step], **yp);) {
        const StackNode* y = yp->get();
        if (env.runs && y->depth % kRunEndSpacing == 0) {
            const int key = lr::runKey(state, terminal);
            if (const RunEnds::End* e = env.runs->find(y, step, key)) {
                count += e->count;
                last = e->last;
                to = e->to;
                break;
            }
            if (!y->transient) met.push_back(Met{yp, step, key, count});
        }
        const StackNode* z = y->below.get();
        if (unsigned(z->state) >= unsigned(lr::kStateCount)) break;
        int next = -1;
        const int again = lr::runStepAfter(z->state, terminal, lhs, next);
        if (next < 0) break;
        ++count;
        last = y;
        to = next;
        if (again < 0 || (oneRule && (again != rule || next != top->state))) break;
        step = again;
        state = next;
        yp = &y->below;
    }
    if (count < kShortestDeferredRun) return false;
    // Only where the run got past the entry is its end that of the entry.
    for (const Met& m : met)
        if (count > m.before) env.runs->remember(*m.e, m.step, m.state, RunEnds::End{last, to, count - m.before});
    auto value = makePooledErased<const DeferredThunk>(
        DeferredRun{c.stack, count, int16_t(rule), int16_t(terminal), c.pair.token.left, env.cells, nullptr});
    const Position left = last->left, right = top->right;
    StackP rest = last->below;
    c.stack = pushEntry(std::move(rest), to, SemVal::nonterminal(ri.lhs, std::move(value)), left, right, env.transient);
    return true;
}

// `mayRun`: whether a run of reductions may be made in one step (with an
// observer, each reduction is shown).
inline void reduce(ParseConfig& c, int rule, const LrEnv& env, EarlyBuild* early, bool mayRun = false) {
    if (mayRun && !env.observer && reduceRun(c, rule, env)) return;
    // The list's reduction over a declaration built already: the rest of
    // the list passes on.
    if (early)
        if (const StackNode* dec = early->passedOver(rule, *c.stack, c.pair.token.terminal)) {
            const SemVal& rest = c.stack->value;
            const Position right = c.stack->right;
            StackP below = dec->below;
            const int to = gotoAfter(below->state, lr::kRules[rule].lhs);
            c.stack = pushEntry(std::move(below), to, SemVal(rest), dec->left, right);
            return;
        }
    Reduction red = ruleActions(rule, c.pair.token.left, c.stack, env.cells);
    if (!red.rest) throw lr::ParseImpossible();
    if (env.observer) env.observer->reduced(rule, red.value, red.left, red.right);
    const int to = gotoAfter(red.rest->state, red.nonterminal);
    c.stack = pushEntry(std::move(red.rest), to, std::move(red.value), red.left, red.right, env.transient);
}

// Called at the kReductionsBeforeAsking-th reduction on one lookahead: the
// action that the remaining reductions certainly end in without a shift, if
// they may be skipped. An acceptance needs them made, for the accepted value,
// except in a trial parse, which only counts what it shifted.
inline std::optional<lr::LrAction> foreseen(const ParseConfig& c, const LrEnv& env) {
    if (!env.fates || env.observer) return std::nullopt;
    if (c.pair.token.terminal == T::EOF_ && !env.transient) return std::nullopt;
    switch (env.fates->of(c.stack, c.pair.token.terminal)) {
    case Fate::Stuck: return lr::LrAction::error();
    case Fate::Accepted:
        if (env.transient) return lr::LrAction::accept();
        return std::nullopt;
    case Fate::Shifted:
    case Fate::Unknown: return std::nullopt;
    }
    return std::nullopt;
}

// Watches the reductions on one lookahead, for the record of unwindings.
class UnwindingWatch {
public:
    explicit UnwindingWatch(const LrEnv& env) : memo_(env.transient || env.observer ? nullptr : env.unwindings) {}

    // Before the first reduction on the lookahead: true when the unwinding
    // is known, and c is left where it ends.
    bool known(ParseConfig& c) {
        from_ = c.stack.get();
        pure_ = true;
        if (!memo_) return false;
        const StackP* to = memo_->find(from_, c.pair.token.terminal);
        if (!to) return false;
        c.stack = *to;
        return true;
    }
    void reduced(int rule) {
        if (lr::kRules[rule].length == 0) pure_ = false;
    }
    // Before the lookahead is shifted, after `reductions` reductions. The
    // stack they started from is the newest configuration's (as after every
    // shift and every repair).
    void ends(const ParseConfig& c, int reductions) {
        if (!memo_ || reductions < Unwindings::kShortest || !pure_ || c.window.empty()) return;
        const StackP& from = c.window.newest().stack;
        if (from.get() == from_) memo_->remember(from, c.pair.token.terminal, c.stack);
    }

private:
    Unwindings* memo_;
    const StackNode* from_ = nullptr;
    bool pure_ = true;
};

}  // namespace

CountedResult countedParse(ParseConfig c, int d, const LrEnv& env) {
    if (d < 0) throw lr::ParseInternal();
    int reductions = 0;  // on the current lookahead
    UnwindingWatch watch(env);
    EarlyBuild* const early = earlyOf(env);
    for (;;) {
        if (d == 0) return {std::move(c), 0, std::nullopt};
        if (!c.stack) throw lr::ParseImpossible();
        const lr::LrAction a = lr::actionOfState(c.stack->state, c.pair.token.terminal);
        switch (a.kind()) {
        case lr::LrAction::Shift:
            watch.ends(c, reductions);
            shift(c, a.arg(), env, early);
            c.window.push(Configuration{c.stack, c.pair});
            --d;
            reductions = 0;
            break;
        case lr::LrAction::Reduce:
            if (reductions == 0 && watch.known(c)) break;
            if (++reductions == kReductionsBeforeAsking)
                if (std::optional<lr::LrAction> end = foreseen(c, env)) return {std::move(c), d, end};
            watch.reduced(a.arg());
            reduce(c, a.arg(), env, early, reductions >= kReductionsBeforeAsking);
            break;
        case lr::LrAction::Error:
        case lr::LrAction::Accept:
            return {std::move(c), d, a};
        }
    }
}

Accepted steadyParse(ParseConfig c, const LrEnv& env) {
    int reductions = 0;  // on the current lookahead
    UnwindingWatch watch(env);
    EarlyBuild* const early = earlyOf(env);
    auto repair = [&] {
        TokenPair offending = c.pair;
        c = env.repair(offending, c.window, env);
        reductions = 0;
    };
    for (;;) {
        if (!c.stack) throw lr::ParseImpossible();
        const lr::LrAction a = lr::actionOfState(c.stack->state, c.pair.token.terminal);
        switch (a.kind()) {
        case lr::LrAction::Shift:
            watch.ends(c, reductions);
            shift(c, a.arg(), env, early);
            c.window.slide(c.stack, c.pair);
            // The repair goes back no further than the oldest configuration
            // left: what its stack settles is final. (countedParse never
            // drops one, so it settles nothing new.)
            if (early && !c.window.empty()) early->oldest(c.window.at(0).stack);
            reductions = 0;
            break;
        case lr::LrAction::Reduce:
            if (reductions == 0 && watch.known(c)) break;
            if (++reductions == kReductionsBeforeAsking) {
                std::optional<lr::LrAction> end = foreseen(c, env);
                if (end && end->kind() == lr::LrAction::Error) {
                    repair();
                    break;
                }
            }
            watch.reduced(a.arg());
            reduce(c, a.arg(), env, early, reductions >= kReductionsBeforeAsking);
            break;
        case lr::LrAction::Error:
            repair();
            break;
        case lr::LrAction::Accept:
            if (early) early->parseEnded();
            return Accepted{c.stack->value, c.stack->left, c.stack->right};
        }
    }
}

Accepted lrParse(TokenPair first, const LrEnv& given) {
    LookaheadFates own;
    TrialMemo ownTrials;
    RunEnds ownRuns;
    Unwindings ownUnwindings;
    LrEnv env = given;
    if (!env.runs) env.runs = &ownRuns;
    if (!env.unwindings) env.unwindings = &ownUnwindings;
    if (!env.fates) env.fates = &own;
    if (!env.trials) env.trials = &ownTrials;
    StackP start = startStack(first);
    ParseConfig c{std::move(first), std::move(start), Window{}};
    c.window.push(Configuration{c.stack, c.pair});
    CountedResult res = countedParse(std::move(c), kWindowDistance, env);
    for (;;) {
        if (res.distanceLeft == 0) return steadyParse(std::move(res.config), env);
        if (!res.action) throw lr::ParseInternal();
        switch (res.action->kind()) {
        case lr::LrAction::Error: {
            TokenPair offending = res.config.pair;
            ParseConfig repaired = env.repair(offending, res.config.window, env);
            res = countedParse(std::move(repaired), res.distanceLeft, env);
            break;
        }
        case lr::LrAction::Accept:
            return steadyParse(std::move(res.config), env);
        case lr::LrAction::Shift:
        case lr::LrAction::Reduce:
            throw lr::ParseInternal();
        }
    }
}

}  // namespace qx
