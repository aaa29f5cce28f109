// Syntax-error repair: one small edit of the recent tokens (an insertion, a
// replacement, or the deletion of one to three tokens) at the offending
// token or at one of the tokens before it that the window still holds,
// judged by trial parses from the saved configurations. The trials run on
// states alone (a trial's outcome depends on nothing else), read the
// memoised token stream and add to the parse's record of lookahead fates and
// of trial outcomes (pure functions of states and tokens), so they leave no
// trace; a configuration the walk on states cannot handle is tried by a real
// trial, which only builds deferred values on stacks of its own.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "lexer/terminals.h"
#include "parser/lr_driver.h"
#include "parser/lr_tables.h"
#include "parser/parse_failures.h"
#include "parser/trial_memo.h"

namespace qx {

namespace {

// Tokens a trial must get past the offending token's place, beyond the
// edit itself, and the least advance a repair must reach.
constexpr int kMaxAdvance = 15;
constexpr int kMinAdvance = 1;
constexpr int kLongestDeletion = 3;

// An edit that puts in EOF never passes: EOF is never shifted, so its trial
// gets no token past the offending token's place. Its trial is skipped
// because it would be the costly one: on EOF the parser reduces every open
// right-recursive list (the whole declaration chain), so trying it at every
// error would make the repair of a long file quadratic.
constexpr bool neverPasses(int terminal) { return terminal == T::EOF_; }

// The terminals that may be inserted or put in place of a token, in trial
// order: every terminal without a semantic value, EOF last.
constexpr std::array<int, EntryTrials::kTerminals> kCandidateTerminals = [] {
    std::array<int, EntryTrials::kTerminals> a{};
    for (int t = 0; t <= 70; ++t) a[size_t(t)] = t;
    a[71] = T::EOF_;
    return a;
}();

enum class EditKind : uint8_t { Insert, Replace, Delete };

struct Candidate {
    EditKind kind = EditKind::Insert;
    int position = 0;     // counted back from the newest window entry
    int terminal = 0;     // the terminal put in (insertions, replacements)
    int removed = 0;      // tokens taken out
    Position left, right; // the extent reported
};

// actionLookup for a state known to be in range, without a call for the
// terminals of the dense table.
inline lr::LrAction action(int state, int terminal) {
    if (unsigned(terminal) < unsigned(kTerminalCount)) return lr::LrAction{lr::kDenseActions[state * kTerminalCount + terminal]};
    return actionLookup(state, terminal);
}

// getRef, without a call for a cell already read (as the trials' cells mostly are).
inline const TokenPair& read(const TokenStream& s) { return s && s->pair ? *s->pair : getRef(s); }

Token voidToken(int terminal, Position at) {
    Token t;
    t.terminal = terminal;
    t.left = t.right = at;
    return t;
}

class Repair {
public:
    Repair(const TokenPair& offending, const Window& window, const LrEnv& env)
        : offending_(offending), window_(window), env_(env), trialEnv_(env) {
        trialEnv_.observer = nullptr;
        trialEnv_.transient = true;
        if (!trialEnv_.fates) trialEnv_.fates = &ownFates_.emplace();
        fates_ = trialEnv_.fates;
        memo_ = env.trials ? env.trials : &ownMemo_.emplace();
    }

    ParseConfig run() {
        const int n = int(window_.size());
        memo_->begin(window_);
        // Insertions, then replacements, then deletions of one, two and
        // three tokens; within each, the entry farthest back first. The
        // first candidate of the best reach wins, so a trial that accepts
        // (the highest reach there is) ends the search.
        for (int i = 0; i < n && bestReach_ < ceiling_; ++i) tryInsertions(i, n - 1 - i);
        for (int i = 0; i < n && bestReach_ < ceiling_; ++i) tryReplacements(i, n - 1 - i);
        for (int c = 1; c <= kLongestDeletion; ++c)
            for (int i = 0; i < n && bestReach_ < ceiling_; ++i) tryDeletion(i, n - 1 - i, c);
        if (bestReach_ < kMinAdvance) giveUp();
        report(best_);
        return apply(best_, n);
    }

private:
    const Configuration& entry(int i) const { return window_.at(size_t(i)); }

    // Distance left and final action of a trial.
    struct TrialEnd {
        int distanceLeft;
        std::optional<lr::LrAction> action;
    };

    // The trial parse on states alone: it needs neither values nor new stack
    // cells, and the reductions that unwind the stack below the window are
    // taken from the parse's record of lookahead fates, so its cost does not
    // grow with the depth of the stack. It shifts, and so reads, the same
    // tokens as the real trial. Empty when a step would fail (a broken stack
    // or table): the real trial then shows how.
    std::optional<TrialEnd> trialOnStates(const StackP& s, const TokenPair& edited, int d) {
        StateWalk w(s);
        return runOnStates(w, &edited, d);
    }

    // The same from any configuration on states, with d shifts to go. Where
    // it stands after each shift is looked up among where the repair's
    // trials stood before, and remembered with how it ends.
    std::optional<TrialEnd> runOnStates(StateWalk& w, const TokenPair* pair, int d) {
        passed_.clear();
        std::optional<TrialEnd> end = runFrom(w, pair, d);
        if (end && !passed_.empty()) {
            const TrialPoints::End e{int16_t(end->distanceLeft),
                                     !end->action                                    ? TrialPoints::Stop::RanOut
                                     : end->action->kind() == lr::LrAction::Accept ? TrialPoints::Stop::Accept
                                                                                    : TrialPoints::Stop::Error};
            memo_->points.ended(passed_, e);
        }
        return end;
    }

    static TrialEnd endOf(const TrialPoints::End& e) {
        switch (e.stop) {
        case TrialPoints::Stop::RanOut: break;
        case TrialPoints::Stop::Error: return TrialEnd{e.distanceLeft, lr::LrAction::error()};
        case TrialPoints::Stop::Accept: return TrialEnd{e.distanceLeft, lr::LrAction::accept()};
        }
        return TrialEnd{e.distanceLeft, std::nullopt};
    }

    // The walk of runOnStates, noting in passed_ the points it passes.
    std::optional<TrialEnd> runFrom(StateWalk& w, const TokenPair* pair, int d) {
        bool shifted = true;  // the start is looked up as a shift's end is
        for (;;) {
            if (d == 0) return TrialEnd{0, std::nullopt};
            if (w.empty()) return std::nullopt;
            const int top = w.top();
            if (unsigned(top) >= unsigned(lr::kStateCount)) return std::nullopt;
            const int t = pair->token.terminal;
            const lr::LrAction a = action(top, t);
            if (shifted) {
                shifted = false;
                // Only where a reduction follows is the point looked up:
                // walks that meet where a shift follows meet again after
                // it, and where the walk stops it knows its end at once.
                if (a.kind() == lr::LrAction::Reduce && TrialPoints::at(memo_->points.next(), w, *pair, d, classes_))
                    if (const TrialPoints::End* e = memo_->points.findOrClaim(passed_)) return endOf(*e);
            }
            switch (a.kind()) {
            case lr::LrAction::Shift:
                if (!w.push(a.arg())) return std::nullopt;
                pair = &read(pair->rest);
                --d;
                shifted = true;
                break;
            case lr::LrAction::Reduce:
                // The reductions within the trial's own states are made
                // here; from the first that reaches into the stack below
                // them on, the record of lookahead fates takes over.
                if (reduceOnTop(w, a, t)) break;
                switch (settle(w, t)) {
                case Fate::Shifted: break;
                case Fate::Stuck: return TrialEnd{d, lr::LrAction::error()};
                case Fate::Accepted: return TrialEnd{d, lr::LrAction::accept()};
                case Fate::Unknown: return std::nullopt;
                }
                break;
            case lr::LrAction::Error:
            case lr::LrAction::Accept: return TrialEnd{d, a};
            }
        }
    }

    // LookaheadFates::settle, through the repair's record of what it settled.
    Fate settle(StateWalk& w, int t) {
        size_t slot;
        if (std::optional<Fate> known = memo_->settled.find(w, t, slot)) return *known;
        memo_->settled.name(slot, w, t);
        const StackNode* from = w.base;
        const Fate f = fates_->settle(w, t);
        memo_->settled.remember(slot, f, from, w);
        return f;
    }

    // Makes the reductions on terminal t, from action a on, as long as each
    // takes only states derived above the walk's base; true when they end
    // in an action other than a reduction (looked up again by the caller),
    // false when the next one reaches into the base (or a lookup fails).
    static bool reduceOnTop(StateWalk& w, lr::LrAction a, int t) {
        if (unsigned(t) >= unsigned(kTerminalCount)) return false;
        do {
            const lr::RuleInfo& r = lr::kRules[a.arg()];
            if (r.length >= w.n) return false;
            w.n -= r.length;
            const int16_t to = lr::kDenseGotos[w.derived[w.n - 1] * lr::kNonterminalCount + r.lhs];
            if (to < 0) {
                w.n += r.length;  // left to the checked walk, which fails on it
                return false;
            }
            w.derived[w.n++] = to;
            a = lr::LrAction{lr::kDenseActions[to * kTerminalCount + t]};
        } while (a.kind() == lr::LrAction::Reduce);
        return true;
    }

    // The end of a trial of the given distance, from what an earlier trial
    // of the same edit at the same entry found; empty when that tells
    // nothing (it was not run, or it used up a shorter distance).
    static std::optional<TrialEnd> recalled(const TrialOutcome& o, int distance) {
        switch (o.stop) {
        case TrialStop::Error:
        case TrialStop::Accept:
            if (o.shifts >= distance) return TrialEnd{0, std::nullopt};
            return TrialEnd{distance - o.shifts,
                            o.stop == TrialStop::Error ? lr::LrAction::error() : lr::LrAction::accept()};
        case TrialStop::RanOut:
            if (distance <= o.shifts) return TrialEnd{0, std::nullopt};
            return std::nullopt;
        case TrialStop::NotRun:
        case TrialStop::Real: return std::nullopt;
        }
        return std::nullopt;
    }

    static TrialOutcome outcomeOf(const TrialEnd& end, int distance) {
        TrialOutcome o;
        o.shifts = int16_t(distance - end.distanceLeft);
        o.stop = !end.action                                    ? TrialStop::RanOut
                 : end.action->kind() == lr::LrAction::Accept ? TrialStop::Accept
                                                                : TrialStop::Error;
        return o;
    }

    static int reachOf(const TrialEnd& end) {
        int reach = kMaxAdvance - end.distanceLeft - 1;
        if (end.action && end.action->kind() == lr::LrAction::Accept && reach >= 0) reach = kMaxAdvance;
        return reach;
    }

    // A trial from stack s whose first token is t, as far as the entry's
    // record of what t comes to over s tells it: `after` gives the tokens
    // read once t is shifted. Empty when only a real trial can tell.
    template <class After>
    std::optional<TrialEnd> fromSettled(const StackP& s, const LookaheadFates::Settled& settled, int t, After after,
                                        int distance) {
        switch (settled.fate(t)) {
        case Fate::Shifted: {
            const int to = lr::LrAction{lr::kDenseActions[settled.top(t) * kTerminalCount + t]}.arg();
            const TokenPair& next = after();
            // Most such trials stop at once on the next token: that needs
            // no walk.
            if (action(to, next.token.terminal).kind() == lr::LrAction::Error)
                return TrialEnd{distance - 1, lr::LrAction::error()};
            StateWalk w(s);
            settled.land(w, t);
            if (w.push(to)) return runOnStates(w, &next, distance - 1);
            return std::nullopt;
        }
        case Fate::Stuck: return TrialEnd{distance, lr::LrAction::error()};
        case Fate::Accepted: return TrialEnd{distance, lr::LrAction::accept()};
        case Fate::Unknown: break;
        }
        return std::nullopt;
    }

    // The trial of an edit that puts terminal t in front of the tokens that
    // `after` reads (called once t is shifted, as the real trial reads them),
    // at an entry with stack s. `edit` makes the edited pair for a real
    // trial. A trial that must be run for real leaves memo.stop at Real.
    template <class After, class Edit>
    int trialPuttingIn(TrialOutcome& memo, const StackP& s, const LookaheadFates::Settled& settled, int t,
                       After after, Edit edit, int position, int removed) {
        const int distance = position + 1 - removed + kMaxAdvance + 1;
        std::optional<TrialEnd> end = recalled(memo, distance);
        if (end) return reachOf(*end);
        if (memo.stop != TrialStop::Real) end = fromSettled(s, settled, t, after, distance);
        if (end) {
            memo = outcomeOf(*end, distance);
        } else {
            memo.stop = TrialStop::Real;
            scratch_ = Window{};
            const TokenPair edited = edit();
            CountedResult r = countedParse(ParseConfig{edited, s, std::move(scratch_)}, distance, trialEnv_);
            end = TrialEnd{r.distanceLeft, r.action};
        }
        return reachOf(*end);
    }

    // Reach of a trial from stack s over the edited pair: the tokens got
    // past the offending token's place, less two; an acceptance after at
    // least two such tokens scores the maximum. `edit` makes the edited pair
    // when the trial must be run.
    template <class Edit>
    int trial(TrialOutcome& memo, const StackP& s, Edit edit, int position, int inserted, int removed) {
        const int distance = position + inserted - removed + kMaxAdvance + 1;
        std::optional<TrialEnd> end = recalled(memo, distance);
        if (!end) {
            const TokenPair edited = edit();
            if (memo.stop != TrialStop::Real) end = trialOnStates(s, edited, distance);
            if (end) {
                memo = outcomeOf(*end, distance);
            } else {
                memo.stop = TrialStop::Real;
                scratch_ = Window{};
                CountedResult r = countedParse(ParseConfig{edited, s, std::move(scratch_)}, distance, trialEnv_);
                end = TrialEnd{r.distanceLeft, r.action};
            }
        }
        return reachOf(*end);
    }

    void consider(const Candidate& c, int reach) {
        if (reach >= kMinAdvance && reach > bestReach_) {
            bestReach_ = reach;
            best_ = c;
            // Only an acceptance scores above a trial that used up its
            // distance, and a trial accepts only on EOF: with no EOF among
            // the tokens any trial looks at, nothing later can win. (That
            // trial has read them all, so stopping reads no token less.)
            if (reach == kMaxAdvance - 1 && acceptsOnlyOnEof() && !eofWithinReach()) ceiling_ = reach;
        }
    }

    // True when every ACCEPT of the tables is for EOF.
    static bool acceptsOnlyOnEof() {
        static const bool only = [] {
            for (int q = 0; q < lr::kStateCount; ++q)
                for (int t = 0; t < kTerminalCount; ++t)
                    if (t != T::EOF_ && lr::LrAction{lr::kDenseActions[q * kTerminalCount + t]}.kind() ==
                                            lr::LrAction::Accept)
                        return false;
            return true;
        }();
        return only;
    }

    // Whether EOF is among the offending token and the tokens after it that
    // a trial can have as its lookahead (a trial stops when its distance,
    // which ends that many tokens past the offending one, is used up).
    bool eofWithinReach() const {
        const TokenPair* p = &offending_;
        for (int k = 0; k <= kMaxAdvance; ++k) {
            if (p->token.terminal == T::EOF_) return true;
            p = &getRef(p->rest);
        }
        return false;
    }

    // The entry's record, with what the terminals an edit may put in come to
    // over its stack.
    EntryTrials& record(int i) {
        EntryTrials& memo = memo_->at(size_t(i));
        if (!memo.settledKnown) {
            fates_->settleAll(entry(i).stack, triedTerminals(), memo.settled, memo_->settled);
            memo.settledKnown = true;
            group(memo);
        }
        return memo;
    }

    // Puts the shifted terminals of an entry in groups by where they land
    // and the class of the state they are shifted onto; notes the terminals
    // to try.
    static void group(EntryTrials& memo) {
        const LookaheadFates::Settled& settled = memo.settled;
        const std::array<std::vector<LookaheadFates::Terminals>, lr::kStateCount>& byClass = shiftsByClass();
        memo.tried = LookaheadFates::Terminals{};
        for (int spot = 0; spot < settled.spots(); ++spot) {
            LookaheadFates::Terminals left = settled.landed(spot);
            if (left.empty()) continue;
            if (left.single()) {  // as most terminals walked on their own land
                const int t = left.first();
                memo.tried.add(t);
                memo.followers[size_t(t)] = LookaheadFates::Terminals{};
                continue;
            }
            for (const LookaheadFates::Terminals& shifts : byClass[size_t(settled.spotTop(spot))]) {
                LookaheadFates::Terminals g = shifts.with(left);
                const int leader = g.first();
                if (leader < 0) continue;
                left = left.without(g);
                g.remove(leader);
                memo.tried.add(leader);
                memo.followers[size_t(leader)] = g;
                if (left.empty()) break;
            }
        }
        // Those of unknown fate, each on its own.
        triedTerminals().without(settled.decided()).each([&](int t) {
            memo.tried.add(t);
            memo.followers[size_t(t)] = LookaheadFates::Terminals{};
        });
    }

    // Per state, the terminals it shifts, in groups by the class of the
    // state each is shifted onto.
    static const std::array<std::vector<LookaheadFates::Terminals>, lr::kStateCount>& shiftsByClass() {
        static const auto table = [] {
            std::array<std::vector<LookaheadFates::Terminals>, lr::kStateCount> a;
            const std::array<int16_t, lr::kStateCount>& cls = stateClasses();
            for (int q = 0; q < lr::kStateCount; ++q) {
                std::vector<int16_t> seen;
                for (int t = 0; t < kTerminalCount; ++t) {
                    const lr::LrAction act{lr::kDenseActions[q * kTerminalCount + t]};
                    if (act.kind() != lr::LrAction::Shift) continue;
                    const int16_t c = cls[size_t(act.arg())];
                    size_t g = 0;
                    while (g < seen.size() && seen[g] != c) ++g;
                    if (g == seen.size()) {
                        seen.push_back(c);
                        a[size_t(q)].emplace_back();
                    }
                    a[size_t(q)][g].add(t);
                }
            }
            return a;
        }();
        return table;
    }

    static const LookaheadFates::Terminals& triedTerminals() {
        static const LookaheadFates::Terminals tried = [] {
            LookaheadFates::Terminals a;
            for (int t : kCandidateTerminals)
                if (!neverPasses(t)) a.add(t);
            return a;
        }();
        return tried;
    }

    // Runs try(t) for the terminals to try at an entry, in trial order, as
    // long as a later candidate may still win; try returns whether the
    // trial of t was run for real: the rest of its group is then tried one
    // by one, as the walk on states alone told nothing about them.
    template <class Try>
    void eachTried(const EntryTrials& memo, Try tryOne) {
        static_assert(kCandidateTerminals[70] == 70 && neverPasses(kCandidateTerminals[71]),
                      "the terminals tried are their own index");
        LookaheadFates::Terminals left = memo.tried;
        for (int t; (t = left.first()) >= 0;) {
            left.remove(t);
            if (tryOne(t)) left |= memo.followers[size_t(t)];
            if (bestReach_ >= ceiling_) return;
        }
    }

    void tryInsertions(int i, int position) {
        const Configuration& e = entry(i);
        EntryTrials& memo = record(i);
        const Position at = e.pair.token.left;
        // The stream that starts with the entry's lookahead, shared by all
        // insertions at this entry; made when a trial needs it.
        TokenStream behind;
        auto after = [&]() -> const TokenPair& { return e.pair; };
        eachTried(memo, [&](int t) {
            auto edit = [&] {
                if (!behind) behind = prependToken(e.pair.token, e.pair.rest);
                return TokenPair{voidToken(t, at), behind};
            };
            TrialOutcome& o = memo.inserted[size_t(t)];
            const int reach = trialPuttingIn(o, e.stack, memo.settled, t, after, edit, position, 0);
            consider(Candidate{EditKind::Insert, position, t, 0, at, at}, reach);
            return o.stop == TrialStop::Real;
        });
    }

    void tryReplacements(int i, int position) {
        const Configuration& e = entry(i);
        EntryTrials& memo = record(i);
        const Token& old = e.pair.token;
        if (old.terminal == T::EOF_) return;
        auto after = [&]() -> const TokenPair& { return read(e.pair.rest); };
        eachTried(memo, [&](int t) {
            auto edit = [&] { return TokenPair{voidToken(t, old.right), e.pair.rest}; };
            TrialOutcome& o = memo.replaced[size_t(t)];
            const int reach = trialPuttingIn(o, e.stack, memo.settled, t, after, edit, position, 1);
            consider(Candidate{EditKind::Replace, position, t, 1, old.left, old.right}, reach);
            return o.stop == TrialStop::Real;
        });
    }

    void tryDeletion(int i, int position, int count) {
        const Configuration& e = entry(i);
        const TokenPair* p = &e.pair;
        Position left = p->token.left, right;
        for (int k = 0; k < count; ++k) {
            if (p->token.terminal == T::EOF_) return;
            right = p->token.right;
            p = &getRef(p->rest);
        }
        EntryTrials& memo = record(i);
        TrialOutcome& o = memo.deleted[size_t(count - 1)];
        const int distance = position - count + kMaxAdvance + 1;
        // A trial that starts on a terminal the entry's record holds goes on
        // from there.
        const int t = p->token.terminal;
        std::optional<TrialEnd> end = recalled(o, distance);
        if (!end && o.stop != TrialStop::Real && triedTerminals().has(t)) {
            end = fromSettled(e.stack, memo.settled, t, [p]() -> const TokenPair& { return read(p->rest); }, distance);
            if (end) o = outcomeOf(*end, distance);
        }
        const int reach = end ? reachOf(*end) : trial(o, e.stack, [p] { return *p; }, position, 0, count);
        consider(Candidate{EditKind::Delete, position, 0, count, left, right}, reach);
    }

    // The pair the chosen edit leaves at its entry.
    TokenPair edited(const Candidate& c, const TokenPair& at) const {
        switch (c.kind) {
        case EditKind::Insert:
            return TokenPair{voidToken(c.terminal, at.token.left), prependToken(at.token, at.rest)};
        case EditKind::Replace:
            return TokenPair{voidToken(c.terminal, at.token.right), at.rest};
        case EditKind::Delete: {
            TokenPair p = at;
            for (int k = 0; k < c.removed; ++k) p = get(p.rest);
            return p;
        }
        }
        return at;
    }

    void report(const Candidate& c) const {
        std::string text = "syntax error: ";
        const Configuration& e = entry(int(window_.size()) - 1 - c.position);
        switch (c.kind) {
        case EditKind::Insert:
            text += "inserting ";
            appendName(text, c.terminal);
            break;
        case EditKind::Replace:
            text += "replacing ";
            appendName(text, e.pair.token.terminal);
            text += " with ";
            appendName(text, c.terminal);
            break;
        case EditKind::Delete: {
            text += "deleting ";
            TokenPair p = e.pair;
            for (int k = 0; k < c.removed; ++k) {
                appendName(text, p.token.terminal);
                if (k + 1 < c.removed) p = get(p.rest);
            }
            break;
        }
        }
        if (env_.onError) (*env_.onError)(text, c.left, c.right);
    }

    static void appendName(std::string& s, int terminal) {
        s += ' ';
        s += terminalName(terminal);
    }

    // Goes back to the chosen entry, drops the newer ones, and parses the
    // edited tokens up to where the parse stood (fewer when it meets an
    // error or accepts: the driver then meets that again).
    ParseConfig apply(const Candidate& c, int n) const {
        const int chosen = n - 1 - c.position;
        const Configuration& e = entry(chosen);
        TokenPair pair = edited(c, e.pair);
        Window w;
        for (int i = 0; i < chosen; ++i) w.push(entry(i));
        w.push(Configuration{e.stack, pair});
        CountedResult r = countedParse(ParseConfig{std::move(pair), e.stack, std::move(w)}, c.position, env_);
        return std::move(r.config);
    }

    [[noreturn]] void giveUp() const {
        std::string text = "syntax error found at ";
        text += terminalName(offending_.token.terminal);
        if (env_.onError) (*env_.onError)(text, offending_.token.left, offending_.token.left);
        throw lr::ParseError();
    }

    const TokenPair& offending_;
    const Window& window_;
    const LrEnv& env_;
    LrEnv trialEnv_;
    Window scratch_;
    std::optional<LookaheadFates> ownFates_;  // when the driver keeps none
    LookaheadFates* fates_;
    std::optional<TrialMemo> ownMemo_;  // likewise
    std::vector<uint32_t> passed_;  // the slots of trial points the current walk claimed
    const std::array<int16_t, lr::kStateCount>& classes_ = stateClasses();
    TrialMemo* memo_;
    Candidate best_;
    int bestReach_ = 0;
    int ceiling_ = kMaxAdvance;  // the highest reach a later candidate may still have
};

}  // namespace

ParseConfig repairSyntaxError(const TokenPair& offending, const Window& window, const LrEnv& env) {
    return Repair(offending, window, env).run();
}

}  // namespace qx
