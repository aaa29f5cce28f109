// The table-driven LR driver of specification files. It keeps a window of
// the configurations at which each of the last tokens became the lookahead,
// so that the syntax-error repair can go back a few tokens and re-parse from
// there (trial parses are free of side effects: reductions only package).
#pragma once
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>

#include "grammar/action_context.h"
#include "parser/lookahead_fate.h"
#include "parser/lr_tables.h"
#include "parser/parse_stack.h"

namespace qx {

// The error callback of one input: message text and the reported extent.
using SyntaxErrorCallback = std::function<void(const std::string& text, Position left, Position right)>;

// Sees every reduction the driver makes (tests and tools; null in production).
struct ReductionObserver {
    virtual ~ReductionObserver() = default;
    virtual void reduced(int rule, const SemVal& value, Position left, Position right) = 0;
};

// Where the runs of reductions that the driver makes in one step end (see
// lr_driver.cpp), by an entry on the run's way, the rule and the state the
// run goes back to: a run over a long list is found again from where it
// met the list's older part. The entries named are kept.
class RunEnds {
public:
    struct End {
        const StackNode* last;  // the entry the run's last reduction pops first
        int to;                 // the state it ends in
        int count;              // reductions from the named entry on
    };
    const End* find(const StackNode* e, int rule, int state) const {
        auto it = ends_.find(Key{e, rule, state});
        return it == ends_.end() ? nullptr : &it->second.end;
    }
    void remember(const StackP& e, int rule, int state, End end) {
        ends_.insert_or_assign(Key{e.get(), rule, state}, Held{e, end});
    }

private:
    struct Key {
        const StackNode* e;
        int rule;
        int state;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const {
            return std::hash<const void*>()(k.e) ^ (size_t(k.rule) * 0x9e3779b97f4a7c15ull) ^ size_t(k.state) << 20;
        }
    };
    struct Held {
        StackP e;
        End end;
    };
    std::unordered_map<Key, Held, KeyHash> ends_;
};

// The last long unwindings of the driver: from a stack and a lookahead
// terminal, the stack where the lookahead is shifted. The reductions package
// values from the entries they pop and, unless a rule is empty, nothing else
// (not the lookahead's position): the same unwinding from the same stack
// makes the same values. A repair that goes back before the end of a long
// expression unwinds it again each time its lookahead follows the
// expression: those unwindings are taken from here. Only the last few are
// kept, since each holds the values it made.
class Unwindings {
public:
    static constexpr int kShortest = 64;  // reductions of an unwinding worth keeping

    const StackP* find(const StackNode* from, int terminal) const {
        for (const Kept& k : kept_)
            if (k.from.get() == from && k.terminal == terminal && from) return &k.to;
        return nullptr;
    }
    void remember(StackP from, int terminal, StackP to) {
        kept_[next_] = Kept{std::move(from), terminal, std::move(to)};
        next_ = (next_ + 1) % kept_.size();
    }

private:
    struct Kept {
        StackP from;
        int terminal = -1;
        StackP to;
    };
    std::array<Kept, 4> kept_;
    size_t next_ = 0;
};

struct LrEnv;
struct ParseConfig;
class EarlyBuild;
class TrialMemo;
using RepairFn = ParseConfig (*)(const TokenPair& offending, const Window& window, const LrEnv& env);

// The syntax-error repair: given the offending pair and the window, returns
// the configuration to go on from, or raises lr::ParseError. Trial parses must
// run countedParse with an environment whose observer is null.
ParseConfig repairSyntaxError(const TokenPair& offending, const Window& window, const LrEnv& env);

// What the driver passes along unread: the cells handed to every reduction,
// the input's error callback, an optional observer, and the repair that every
// ERROR goes to. `fates` is the parse's own record of lookahead fates
// (lrParse provides one when it is null), `trials` the record of the
// repair's trial parses (likewise); `transient` marks the stack cells of a
// trial parse. `early`, when set, builds the top-level declarations that
// the steady parse settles (only with no observer and not in a trial).
struct LrEnv {
    ActionContext* cells = nullptr;
    const SyntaxErrorCallback* onError = nullptr;
    ReductionObserver* observer = nullptr;
    RepairFn repair = &repairSyntaxError;
    LookaheadFates* fates = nullptr;
    TrialMemo* trials = nullptr;
    RunEnds* runs = nullptr;  // likewise
    Unwindings* unwindings = nullptr;  // likewise; used only when there is no observer and the parse is not a trial
    bool transient = false;
    EarlyBuild* early = nullptr;
};

// After this many reductions on one lookahead the driver asks `fates`
// whether the lookahead will be shifted at all; when it will not, the
// remaining reductions are skipped and the ERROR is met at once (in a trial
// parse also the ACCEPT). They would change neither the lookahead, nor the
// window, nor the tokens shifted: only the stack, which an ERROR hands to no
// one (the repair starts from the window) and of which a trial keeps
// nothing. With an observer every reduction is made.
constexpr int kReductionsBeforeAsking = 8;

// Number of tokens shifted in the counted phase; the steady window then holds
// this many configurations plus the current one.
constexpr int kWindowDistance = 15;
constexpr int kWindowLength = kWindowDistance + 1;
static_assert(Window::kFirstCapacity == size_t(kWindowLength));

// Current configuration of a parse: lookahead pair, stack, window.
struct ParseConfig {
    TokenPair pair;
    StackP stack;
    Window window;
};

struct CountedResult {
    ParseConfig config;
    int distanceLeft;
    std::optional<lr::LrAction> action;  // ERROR or ACCEPT; absent when the distance ran out
};

// The value triple of the accepted file (its semval is the `file` value).
struct Accepted {
    SemVal value;
    Position left;
    Position right;
};

lr::LrAction actionLookup(int state, int terminal);
int gotoLookup(int state, int nonterminal);

// The start stack: one entry (state 0, VOID, p, p), p the first token's left.
StackP startStack(const TokenPair& first);

// Parses until `distance` tokens have been shifted, or until ERROR or ACCEPT
// is met (nothing consumed for that lookahead). Each shift appends one
// configuration to the window.
CountedResult countedParse(ParseConfig config, int distance, const LrEnv& env);

// Parses to acceptance with a window of fixed length; every ERROR goes to the
// repair.
Accepted steadyParse(ParseConfig config, const LrEnv& env);

// The parse of one input from its first token pair.
// Takes the first pair by value: the parse must be the only holder of the
// token stream's head, so that cells already read are released as it goes.
Accepted lrParse(TokenPair first, const LrEnv& env);

}  // namespace qx
