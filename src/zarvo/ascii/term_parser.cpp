#include "zarvo/ascii/term_parser.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <variant>
#include <vector>

#include "parser/parse_failures.h"
#include "platform/files.h"
#include "platform/timer.h"
#include "zarvo/ascii/ascii_names.h"
#include "zarvo/ascii/term_tables.h"

namespace qx::zarvo {

namespace {

using tflr::LrAction;

LrAction action(int state, int terminal) {
    return LrAction{tflr::kDenseActions[state * tflr::kTerminalCount + terminal]};
}
int gotoState(int state, int nonterminal) { return tflr::kDenseGotos[state * tflr::kNonterminalCount + nonterminal]; }

// ---- Values of the parse stack.

struct Name {
    std::string text;  // decoded
    bool rawBoundId;   // the raw text is exactly "bound_id"
};
struct ParsedTerm {
    zarvo_term term;
    bool binderForm;  // written as a "bound_id" term
};
// Lists built by right recursion are kept in reverse order.
using Terms = std::vector<zarvo_term>;
using Params = std::vector<zarvo_parameter>;
using Bterms = std::vector<zarvo_bterm>;
using Value = std::variant<std::monostate, std::string, Name, ParsedTerm, zarvo_parameter, Params, Terms,
                           zarvo_bterm, Bterms>;

// ---- Tokens: the scanner's, behind a queue that repairs read ahead in
// and edit.

class Tokens {
public:
    explicit Tokens(TermFileScanner& s) : scanner_(s) {}
    // The k-th token from here (the scanner gives EOF again and again at
    // the end).
    const TermFileToken& peek(size_t k) {
        while (queue_.size() - head_ <= k) queue_.push_back(scanner_.next());
        return queue_[head_ + k];
    }
    TermFileToken take() {
        peek(0);
        TermFileToken t = std::move(queue_[head_++]);
        if (head_ == queue_.size()) {
            queue_.clear();
            head_ = 0;
        }
        return t;
    }
    void pushFront(TermFileToken t) {
        if (head_ > 0) queue_[--head_] = std::move(t);
        else queue_.insert(queue_.begin(), std::move(t));
    }
    void dropFront() {
        peek(0);
        ++head_;
    }

private:
    TermFileScanner& scanner_;
    // Normally one token; more only while a repair looks ahead.
    std::vector<TermFileToken> queue_;
    size_t head_ = 0;
};

// ---- Trial parses of the repair: states only, over the real stack
// without copying it.

// Where the reductions for one lookahead lead from the stack made of the
// parse stack's first `height` states and one state on top. A right-
// recursive list (terms, bound terms, parameters) lies on the stack unreduced
// until it ends, so a trial that ends it (a closing parenthesis put in, EOF)
// reduces the whole list; were that done again at every repair, a file whose
// error leaves a list open, with every later object repaired into it, would
// cost the square of its length. Each configuration met on such a chain of
// reductions is kept with where the chain stops, so that the next chain over
// the same states takes one step. What is kept for a height depends on the
// parse stack below it only, and is forgotten when the parse cuts the stack
// below that height.
class ReductionChains {
public:
    struct Stop {
        uint32_t height;
        int16_t state;
    };

    // The parse stack now holds `height` states: what rested on the states
    // above goes.
    void cut(size_t height) {
        if (byHeight_.size() > height + 1) byHeight_.resize(height + 1);
    }

    const Stop* find(size_t height, int state, int terminal) const {
        if (height >= byHeight_.size()) return nullptr;
        for (const Entry& e : byHeight_[height])
            if (e.state == state && e.terminal == terminal) return &e.stop;
        return nullptr;
    }

    void put(size_t height, int state, int terminal, Stop stop) {
        if (height >= byHeight_.size()) byHeight_.resize(height + 1);
        byHeight_[height].push_back({int16_t(state), int16_t(terminal), stop});
    }

    // Buffers kept for reuse: the configurations of the chain being walked,
    // and the states a trial puts above the parse stack.
    std::vector<std::pair<size_t, int>> walked;
    std::vector<int16_t> extra;

private:
    struct Entry {
        int16_t state;
        int16_t terminal;
        Stop stop;
    };
    std::vector<std::vector<Entry>> byHeight_;
};

class TrialStack {
    static constexpr size_t kShortChain = 8;

public:
    TrialStack(const std::vector<int16_t>& base, ReductionChains& chains)
        : base_(base), chains_(chains), height_(base.size()), extra_(chains.extra) {
        extra_.clear();
    }
    int top() const { return extra_.empty() ? base_[height_ - 1] : extra_.back(); }

    // Makes the reductions that the terminal calls for and returns the
    // action that follows them (shift, accept or error).
    LrAction settle(int terminal) {
        for (;;) {
            if (extra_.size() <= 1) followChain(terminal);
            LrAction a = action(top(), terminal);
            if (a.kind() != LrAction::Reduce) return a;
            const auto& r = tflr::kRules[a.arg()];
            pop(r.length);
            extra_.push_back(int16_t(gotoState(top(), r.lhs)));
        }
    }

    void push(int s) { extra_.push_back(int16_t(s)); }

private:
    void pop(size_t n) {
        size_t fromExtra = std::min(n, extra_.size());
        extra_.resize(extra_.size() - fromExtra);
        height_ -= n - fromExtra;
    }

    // With at most one state above the parse stack's first states, the
    // reductions that pop into them, through what the chains recall.
    void followChain(int terminal) {
        size_t h = extra_.empty() ? height_ - 1 : height_;
        int s = extra_.empty() ? base_[h] : extra_[0];
        std::vector<std::pair<size_t, int>>& walked = chains_.walked;
        walked.clear();
        for (;;) {
            if (const ReductionChains::Stop* known = chains_.find(h, s, terminal)) {
                h = known->height;
                s = known->state;
                break;
            }
            LrAction a = action(s, terminal);
            if (a.kind() != LrAction::Reduce || tflr::kRules[a.arg()].length == 0) break;
            walked.emplace_back(h, s);
            const auto& r = tflr::kRules[a.arg()];
            h = h + 1 - r.length;  // the parse stack's states that stay
            s = gotoState(base_[h - 1], r.lhs);
        }
        // A short walk is cheaper to take again than to keep, as it mostly
        // is before the parse's own reductions (which forget it at once).
        // Walks stay short: one that starts above what is kept walks again
        // at most kShortChain steps it did not keep.
        if (walked.size() >= kShortChain)
            for (const auto& [wh, ws] : walked) chains_.put(wh, ws, terminal, {uint32_t(h), int16_t(s)});
        height_ = h;
        extra_.assign(1, int16_t(s));
    }

    const std::vector<int16_t>& base_;
    ReductionChains& chains_;
    size_t height_;
    std::vector<int16_t>& extra_;  // one trial at a time uses the buffer
};

constexpr int kCheckTokens = 10;  // real tokens a repair is tried on
constexpr int kMinProgress = 2;   // real tokens it must let through

struct TrialResult {
    int shifted;
    bool accepted;
};

// How far a token sequence gets from the stack.
TrialResult trial(const std::vector<int16_t>& stack, ReductionChains& chains, std::span<const int> seq) {
    TrialStack st(stack, chains);
    size_t i = 0;
    while (i < seq.size()) {
        LrAction a = st.settle(seq[i]);
        switch (a.kind()) {
            case LrAction::Shift:
                st.push(a.arg());
                ++i;
                break;
            case LrAction::Accept: return {int(i), true};
            default: return {int(i), false};
        }
    }
    return {int(i), false};
}

// Whether the terminal is shifted (or accepted) after the reductions it
// calls for.
bool willBeShifted(const std::vector<int16_t>& stack, ReductionChains& chains, int terminal) {
    const LrAction a = TrialStack(stack, chains).settle(terminal);
    return a.kind() == LrAction::Shift || a.kind() == LrAction::Accept;
}

// At most one token taken out and two put in, in their order.
struct Repair {
    std::array<int, 1> removed{};
    std::array<int, 2> inserted{};
    size_t removedCount = 0;
    size_t insertedCount = 0;
    std::span<const int> removedTokens() const { return {removed.data(), removedCount}; }
    std::span<const int> insertedTokens() const { return {inserted.data(), insertedCount}; }
};

Repair insertion(int x) { return {{}, {x}, 0, 1}; }
Repair insertions(int x, int y) { return {{}, {x, y}, 0, 2}; }
Repair replacement(int old, int x) { return {{old}, {x}, 1, 1}; }
Repair deletion(int old) { return {{old}, {}, 1, 0}; }

// Terminals a repair may put in: all that the scanner can produce but EOF.
constexpr int kInsertable[] = {TT::LPAREN, TT::RPAREN, TT::LBRACE, TT::RBRACE, TT::COLON,
                               TT::COMMA,  TT::SEMICOLON, TT::SEP,  TT::ID};

// The repair that lets the parse go furthest over the next few tokens
// (reaching acceptance counts as all the way), the first in the order
// tried on ties: one insertion, the deletion, one replacement, two
// insertions. None when no candidate gets kMinProgress tokens through.
std::optional<Repair> findRepair(const std::vector<int16_t>& stack, ReductionChains& chains, Tokens& tokens) {
    std::array<int, kCheckTokens + 1> ahead;
    size_t aheadCount = 0;
    while (aheadCount < ahead.size()) {
        ahead[aheadCount] = tokens.peek(aheadCount).terminal;
        if (ahead[aheadCount++] == TT::EOF_) break;
    }
    const int offending = ahead[0];
    std::optional<Repair> best;
    int bestProgress = kMinProgress - 1;
    std::array<int, 2 + kCheckTokens> seq;
    auto consider = [&](const Repair& r) {
        std::copy_n(r.inserted.begin(), r.insertedCount, seq.begin());
        const size_t from = r.removedCount;
        const size_t to = std::min(aheadCount, from + size_t(kCheckTokens));
        std::copy(ahead.begin() + long(from), ahead.begin() + long(to), seq.begin() + long(r.insertedCount));
        TrialResult t = trial(stack, chains, {seq.data(), r.insertedCount + (to - from)});
        int progress = t.accepted ? kCheckTokens : t.shifted - int(r.insertedCount);
        if (progress > bestProgress) {
            bestProgress = progress;
            best = r;
        }
    };
    for (int x : kInsertable) consider(insertion(x));
    if (offending != TT::EOF_) {
        consider(deletion(offending));
        for (int x : kInsertable)
            if (x != offending) consider(replacement(offending, x));
    }
    for (int x : kInsertable)
        for (int y : kInsertable) consider(insertions(x, y));
    return best;
}

std::string names(std::span<const int> ts) {
    std::string s;
    for (int t : ts) {
        s += ' ';
        s += termFileTerminalName(t);
    }
    return s;
}

void report(std::ostream& out, const std::string& m) {
    out << m << '\n';
    out.flush();
}

// ---- The rule actions.

template <class T>
T take(Value& v) {
    return std::move(std::get<T>(v));
}

// An element followed by a list (kept reversed): the element goes last.
template <class List, class Elem>
Value prepend(Elem e, Value& list) {
    List l = take<List>(list);
    l.push_back(std::move(e));
    return l;
}

class Reducer {
public:
    bool conversionFailed = false;

    // The value of rule r from the values of its right-hand side.
    Value reduce(int r, Value* v) {
        switch (r) {
            case 0: case 2: return Terms{take<ParsedTerm>(v[0]).term};
            case 1: return prepend<Terms>(take<ParsedTerm>(v[0]).term, v[1]);
            case 3: return prepend<Terms>(take<ParsedTerm>(v[0]).term, v[2]);
            case 4: return Terms{};
            case 5: return std::move(v[0]);
            case 6: case 7: return std::monostate{};
            case 8: {
                Name value = take<Name>(v[1]);
                Name kind = take<Name>(v[3]);
                Params ps = take<Params>(v[4]);
                Bterms bs = take<Bterms>(v[7]);
                std::reverse(ps.begin(), ps.end());
                std::reverse(bs.begin(), bs.end());
                zarvo_operator op{std::move(ps), zarvo_opid{std::move(kind.text), std::move(value.text)}};
                return ParsedTerm{mk_zarvo_term_op(std::move(op), std::move(bs)), value.rawBoundId};
            }
            case 9: {
                Terms ts = take<Terms>(v[3]);
                Bterms bs;
                bs.reserve(ts.size());
                for (size_t i = ts.size(); i-- > 0;) bs.push_back(plainBterm(std::move(ts[i])));
                return ParsedTerm{mk_zarvo_term("!wf", {}, std::move(bs)), false};
            }
            case 10: {
                std::string raw = take<std::string>(v[0]);
                bool boundId = raw == "bound_id";
                if (raw.find('\\') == std::string::npos) return Name{std::move(raw), boundId};
                return Name{decodeName(raw), boundId};
            }
            case 11: return zarvo_parameter{take<Name>(v[2]).text, take<Name>(v[0]).text};
            case 12: return zarvo_parameter{take<Name>(v[1]).text, {}};
            case 13: return Params{take<zarvo_parameter>(v[0])};
            case 14: return prepend<Params>(take<zarvo_parameter>(v[0]), v[2]);
            case 15: return Params{};
            case 16: return std::move(v[1]);
            case 17: return bterm(take<ParsedTerm>(v[0]));
            case 18: return Bterms{take<zarvo_bterm>(v[0])};
            case 19: return prepend<Bterms>(take<zarvo_bterm>(v[0]), v[2]);
            case 20: return Bterms{};
            case 21: return std::move(v[0]);
            default: throw MlyAction();
        }
    }

private:
    // A term in bound-term position: a binder when written as one.
    zarvo_bterm bterm(ParsedTerm p) {
        const zarvo_term& t = p.term;
        if (!p.binderForm) return plainBterm(std::move(p.term));
        if (t.opid().kind != "OPID" || t.bterms().size() != 1 || !t.bterms()[0].vars.empty()) {
            // Reported once the parse has accepted, as the conversion of an
            // accepted file would.
            conversionFailed = true;
            return plainBterm(std::move(p.term));
        }
        std::vector<std::string> vars;
        vars.reserve(t.params().size());
        for (const auto& q : t.params()) vars.push_back(q.value);
        return {t.bterms()[0].body, std::move(vars)};
    }
};

}  // namespace

std::vector<zarvo_term> parseAsciiTerms(TermFileScanner& scanner, std::ostream& out, bool& syntaxError) {
    Tokens tokens(scanner);
    Reducer reducer;
    std::vector<int16_t> states{0};
    std::vector<Value> values(1);
    ReductionChains chains;
    // Whether the lookahead is known to be shifted (or accepted) after the
    // reductions it calls for. Reductions by a state's default action
    // would otherwise meet an error only later, with a stack from which no
    // small repair at the error's real place can be found.
    bool lookaheadChecked = false;
    for (;;) {
        const int la = tokens.peek(0).terminal;
        LrAction a = action(states.back(), la);
        if (a.kind() == LrAction::Reduce && !lookaheadChecked) {
            if (!willBeShifted(states, chains, la)) a = LrAction::error();
            lookaheadChecked = true;
        }
        switch (a.kind()) {
            case LrAction::Shift: {
                lookaheadChecked = false;
                TermFileToken t = tokens.take();
                states.push_back(int16_t(a.arg()));
                if (t.terminal == TT::ID) values.emplace_back(std::move(t.text));
                else values.emplace_back();
                break;
            }
            case LrAction::Reduce: {
                const auto& r = tflr::kRules[a.arg()];
                size_t base = values.size() - r.length;
                Value v = reducer.reduce(a.arg(), values.data() + base);
                values.resize(base);
                states.resize(base);
                chains.cut(base);
                states.push_back(int16_t(gotoState(states.back(), r.lhs)));
                values.push_back(std::move(v));
                break;
            }
            case LrAction::Accept: {
                if (reducer.conversionFailed) throw Impossible("");
                Terms ts = take<Terms>(values.back());
                std::reverse(ts.begin(), ts.end());
                return ts;
            }
            case LrAction::Error: {
                syntaxError = true;
                std::optional<Repair> r = findRepair(states, chains, tokens);
                if (!r) {
                    report(out, std::string("syntax error found at ") + termFileTerminalName(la));
                    throw lr::ParseError();
                }
                const std::span<const int> removed = r->removedTokens(), inserted = r->insertedTokens();
                if (removed.empty()) report(out, "syntax error: inserting " + names(inserted));
                else if (inserted.empty()) report(out, "syntax error: deleting " + names(removed));
                else report(out, "syntax error: replacing " + names(removed) + " with " + names(inserted));
                lookaheadChecked = false;
                for (size_t i = 0; i < removed.size(); ++i) tokens.dropFront();
                for (size_t i = inserted.size(); i-- > 0;) tokens.pushFront({inserted[i], {}});
                break;
            }
        }
    }
}

std::vector<zarvo_term> parseAsciiFiles(const std::vector<std::string>& files, bool progress, std::ostream& out) {
    std::vector<zarvo_term> all;
    for (const std::string& path : files) {
        std::unique_ptr<CharInput> in;
        try {
            in = TextFileInput::open(path);
        } catch (const std::exception&) {
            in = nullptr;
        }
        if (!in) throw TermFileAccessFailure("open", path);
        // The scanner owns the input: whatever ends this file's parse, its
        // destruction closes the file.
        TermFileScanner scanner(std::move(in), path, out);
        if (progress) {
            out << "[start parsing " << path << "]\n";
            out.flush();
        }
        const int64_t start = realClockReading();
        bool syntaxError = false;
        std::vector<zarvo_term> terms;
        try {
            terms = parseAsciiTerms(scanner, out, syntaxError);
        } catch (const InputReadFailure&) {
            throw TermFileAccessFailure("read", path);
        }
        const int64_t seconds = checkRealTimer(start) / 1000000000;
        if (progress) {
            out << "[end parsing " << path << ": " << seconds << "s]\n";
            out.flush();
        }
        const bool closed = scanner.closeInput();
        if (syntaxError) throw Fail("unparsable");
        if (!closed) throw TermFileAccessFailure("close", path);
        all.reserve(all.size() + terms.size());
        for (auto& t : terms) all.push_back(std::move(t));
    }
    return all;
}

}  // namespace qx::zarvo
