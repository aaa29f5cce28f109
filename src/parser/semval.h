// Values of the parse stack: the deferred value of one reduction
// (`RuleThunk`) and the tagged stack value (`SemVal`). A reduction only
// packages captures; the first-phase actions read them after acceptance.
#pragma once
#include <cstdint>
#include <iterator>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/pool.h"
#include "lexer/terminals.h"
#include "parser/stack_ref.h"
#include "syntax/region.h"

namespace qx {

struct ActionContext;  // the parser's shared cells (grammar/action_context.h)

struct RuleThunk;
using ThunkP = SharedErased<const RuleThunk>;
// The value t stands for (below).
inline const ThunkP& resolved(const ThunkP& t);

// A run of reductions of two-symbol rules of one nonterminal whose values
// are not packaged yet: `count` reductions, the first of which, by `rule`,
// popped the entry below `top` and `top` itself, each later one the next
// entry below and the value made before, by the rule the table reduces by
// in the state the step before went to with the lookahead `terminal`. The
// driver makes such a run in one step (a long right-recursive list closed
// at its end); its value is packaged on first use, so a repair that goes
// back before the run and parses it again pays for its length only when
// the run survives.
struct DeferredRun {
    StackP top;  // released once the value is made
    int count = 0;
    int16_t rule = -1;
    int16_t terminal = -1;
    Position lookaheadLeft{0, 0};
    ActionContext* cells = nullptr;
    ThunkP value;  // once made
};

// What a rule keeps of one right-hand-side position.
struct Capture {
    enum : uint8_t { Value = 1, Left = 2, Right = 4 };
    uint8_t mask = 0;  // which of value, left, right were captured
    Position left{0, 0};
    Position right{0, 0};

    Capture() {}
    Capture(uint8_t m, ThunkP c, TokenText t, Position l, Position r)
        : mask(m), left(l), right(r) {
        if (t)
            setText(std::move(t));
        else if (c)
            setChild(std::move(c));
    }
    Capture(Capture&& o) noexcept : mask(o.mask), left(o.left), right(o.right) { takeFrom(o); }
    Capture(const Capture& o) : mask(o.mask), left(o.left), right(o.right) {
        if (o.held_ == Held::Child) setChild(o.child_);
        if (o.held_ == Held::Text) setText(o.text_);
    }
    Capture& operator=(Capture o) noexcept {
        drop();
        mask = o.mask;
        left = o.left;
        right = o.right;
        takeFrom(o);
        return *this;
    }
    ~Capture() { drop(); }

    // The captured value of a nonterminal, or null.
    const ThunkP& child() const { return held_ == Held::Child ? child_ : kNoChild; }
    // The captured text of a valued terminal (shared with the token), or null.
    const TokenText& text() const { return held_ == Held::Text ? text_ : kNoText; }
    void setChild(ThunkP c) {
        drop();
        initChild(std::move(c));
    }
    void setText(TokenText t) {
        drop();
        initText(std::move(t));
    }
    // The same for a capture known to be empty (a reduction filling a
    // fresh value): nothing to drop first.
    void initChild(ThunkP&& c) noexcept {
        new (&child_) ThunkP(std::move(c));
        held_ = Held::Child;
    }
    void initChild(const ThunkP& c) noexcept {
        new (&child_) ThunkP(c);
        held_ = Held::Child;
    }
    void initText(TokenText&& t) noexcept {
        new (&text_) TokenText(std::move(t));
        held_ = Held::Text;
    }
    void initText(const TokenText& t) noexcept {
        new (&text_) TokenText(t);
        held_ = Held::Text;
    }
    // Moves the child out (null when there is none).
    ThunkP takeChild() {
        ThunkP c;
        if (held_ == Held::Child) c = std::move(child_);
        return c;
    }

private:
    friend struct RuleThunk;
    // Empties the capture; a child held here alone goes to `pending` whole,
    // to be let go there.
    void release(std::vector<ThunkP>& pending) noexcept {
        switch (held_) {
        case Held::None:
            return;
        case Held::Text:
            text_.~TokenText();
            break;
        case Held::Child:
            if (child_.use_count() == 1) pending.push_back(std::move(child_));
            child_.~ThunkP();
            break;
        }
        held_ = Held::None;
    }

    // A capture holds a child or a text, never both: they share one place.
    enum class Held : uint8_t { None, Child, Text };
    Held held_ = Held::None;
    union {
        ThunkP child_;
        TokenText text_;
    };
    // Constant-initialised, so that reading them checks no guard.
    static inline const ThunkP kNoChild{};
    static inline const TokenText kNoText{};
    void drop() noexcept {
        if (held_ == Held::Child) child_.~ThunkP();
        if (held_ == Held::Text) text_.~TokenText();
        held_ = Held::None;
    }
    void takeFrom(Capture& o) noexcept {
        if (o.held_ == Held::Child) new (&child_) ThunkP(std::move(o.child_));
        if (o.held_ == Held::Text) new (&text_) TokenText(std::move(o.text_));
        held_ = o.held_;
        o.drop();
    }
};

struct RuleThunk {
    int16_t rule = -1;

private:
    // Beside `rule`, so that the header takes three words.
    uint16_t count_ = 0;
    bool owned_ = false;  // captures_ is an array of its own

public:
    // Set when the rule refers to one of the shared cells.
    ActionContext* cells = nullptr;
    // The rule of a DeferredThunk: the accessors and `resolved` see the
    // value it packages instead.
    static constexpr int16_t kDeferredRule = -2;

    RuleThunk() = default;
    // A value owning the given captures (values made by a reduction keep
    // theirs in their own block: makeRuleThunk).
    RuleThunk(int16_t r, std::vector<Capture> c, ActionContext* k);
    RuleThunk(const RuleThunk&) = delete;
    RuleThunk& operator=(const RuleThunk&) = delete;
    // Long right-recursive chains (declarations, item sequences) are torn
    // down without recursion.
    ~RuleThunk();

    // captures()[i] belongs to RHS position i + 1 (the notation of the grammar).
    std::span<const Capture> captures() const { return {captures_, count_}; }
    std::span<Capture> captures() { return {captures_, count_}; }

    // Accessors by RHS position (1-based); they raise Impossible when the
    // rule did not capture what is asked for.
    // Inline: the first-phase bodies call them for every capture.
    const RuleThunk& child(int pos) const { return *childPtr(pos); }
    const ThunkP& childPtr(int pos) const {
        const Capture& c = at(pos);
        if (!(c.mask & Capture::Value) || c.held_ != Capture::Held::Child || !c.child_) [[unlikely]]
            missing("child");
        if (c.child_->rule == kDeferredRule) [[unlikely]]
            return resolveRun(c.child_);
        return c.child_;
    }
    const std::string& text(int pos) const {
        const Capture& c = at(pos);
        if (!(c.mask & Capture::Value) || c.held_ != Capture::Held::Text || !c.text_) [[unlikely]]
            missing("text");
        return *c.text_;
    }
    Position left(int pos) const {
        const Capture& c = at(pos);
        if (!(c.mask & Capture::Left)) [[unlikely]]
            missing("left position");
        return c.left;
    }
    Position right(int pos) const {
        const Capture& c = at(pos);
        if (!(c.mask & Capture::Right)) [[unlikely]]
            missing("right position");
        return c.right;
    }
    bool isEmptyRule() const { return count_ == 0 && cells == nullptr; }

    // Lets go of every captured child once nothing will read them again (a
    // top-level declaration built while the parse goes on), so that their
    // memory goes at once; the entries that hold this value keep an empty
    // shell, whose accessors then raise Impossible.
    void hollow() const noexcept { const_cast<RuleThunk*>(this)->releaseCaptures(); }

protected:
    // Lets go of every captured child, and of what they alone hold, without
    // recursion; the captures stay, empty.
    void releaseCaptures() noexcept;
    // Empties every capture; children held here alone go to `pending`.
    void emptyCaptures(std::vector<ThunkP>& pending) noexcept {
        for (Capture& c : captures()) c.release(pending);
    }
    void useCaptures(Capture* c, uint16_t n) {
        captures_ = c;
        count_ = n;
    }

private:
    friend const ThunkP& resolved(const ThunkP& t);
    // The value of a deferred run, made on first use (parser/rule_actions.cpp).
    static const ThunkP& resolveRun(const ThunkP& t);
    const Capture& at(int pos) const {
        if (pos < 1 || pos > int(count_)) [[unlikely]]
            noPosition(pos);
        return captures_[pos - 1];
    }
    [[noreturn]] static void noPosition(int pos);
    [[noreturn]] static void missing(const char* what);

    Capture* captures_ = nullptr;
};

// A value of rule `rule` with `count` captures (at most 16), all empty, in
// one pooled block with the value.
SharedErased<RuleThunk> makeRuleThunk(int16_t rule, size_t count, ActionContext* cells);

// The value of a deferred run (made with its own type, so that no other
// value grows).
struct DeferredThunk : RuleThunk {
    explicit DeferredThunk(DeferredRun r) : run(std::move(r)) { rule = kDeferredRule; }
    ~DeferredThunk();
    mutable DeferredRun run;
};

// The value t stands for: t itself, or the value a deferred run packages
// (made on first use).
inline const ThunkP& resolved(const ThunkP& t) {
    if (t && t->rule == RuleThunk::kDeferredRule) [[unlikely]]
        return RuleThunk::resolveRun(t);
    return t;
}

// The tagged parse-stack value: a nonterminal's thunk, a valued terminal's
// text, or nothing. The two pointers share one place (the tag says which is
// held), which keeps the stack cells that hold these values small.
struct SemVal {
    static constexpr int16_t kVoid = -1;
    static constexpr int16_t kTerminalBase = 100;  // tag of valued terminal t: 100 + t
    int16_t tag = kVoid;
    union {
        ThunkP thunk;     // for nonterminal tags 0..71 (null for no value)
        TokenText text;   // for valued terminals
    };

    SemVal() noexcept : thunk() {}
    SemVal(const SemVal& o) noexcept : tag(o.tag) {
        if (o.holdsText())
            new (&text) TokenText(o.text);
        else
            new (&thunk) ThunkP(o.thunk);
    }
    SemVal(SemVal&& o) noexcept : tag(o.tag) {
        if (o.holdsText())
            new (&text) TokenText(std::move(o.text));
        else
            new (&thunk) ThunkP(std::move(o.thunk));
    }
    // The old value goes only after the new one is taken: it may be all
    // that holds the source.
    SemVal& operator=(const SemVal& o) noexcept { return *this = SemVal(o); }
    SemVal& operator=(SemVal&& o) noexcept {
        if (this != &o) {
            SemVal old(std::move(*this));
            this->~SemVal();
            new (this) SemVal(std::move(o));
        }
        return *this;
    }
    ~SemVal() {
        if (holdsText())
            text.~TokenText();
        else
            thunk.~ThunkP();
    }

    bool holdsText() const { return tag >= kTerminalBase; }

    static SemVal voidValue() { return {}; }
    static SemVal nonterminal(int nt, ThunkP t) {
        SemVal v;
        v.tag = int16_t(nt);
        v.thunk = std::move(t);
        return v;
    }
    static SemVal terminalText(int terminal, TokenText s) {
        SemVal v;
        v.thunk.~ThunkP();
        v.tag = int16_t(kTerminalBase + terminal);
        new (&v.text) TokenText(std::move(s));
        return v;
    }
};

}  // namespace qx
