#include "parser/early_build.h"

#include <optional>

#include "lexer/terminals.h"
#include "parser/lr_driver.h"
#include "parser/lr_tables.h"

namespace qx {

namespace {

constexpr int kFileRule = 0;

// The state an entry of `nonterminal` always has, or -1 when gotos on it
// lead to more than one state.
int onlyGotoOn(int nonterminal) {
    int to = -1;
    for (int s = 0; s < lr::kStateCount; ++s) {
        const int g = lr::kDenseGotos[s * lr::kNonterminalCount + nonterminal];
        if (g < 0) continue;
        if (to >= 0 && g != to) return -1;
        to = g;
    }
    return to;
}

int shiftOn(int state, int terminal) {
    if (state < 0) return -1;
    const lr::LrAction a = actionLookup(state, terminal);
    return a.kind() == lr::LrAction::Shift ? a.arg() : -1;
}

TopLevelStates computeStates() {
    const lr::RuleInfo& link = lr::kRules[EarlyBuild::kListRule];
    const lr::RuleInfo& file = lr::kRules[kFileRule];
    if (link.length != 4 || link.shape != lr::kShapeOwn || file.length != 2) return {};
    TopLevelStates s;
    s.decNonterminal = link.rhsTags[0];
    s.specoptNonterminal = file.rhsTags[0];
    if (s.decNonterminal < 0 || s.specoptNonterminal < 0) return {};
    s.dec = onlyGotoOn(s.decNonterminal);
    s.firstSemicolon = shiftOn(s.dec, T::SEMICOLON);
    s.secondSemicolon = shiftOn(s.firstSemicolon, T::SEMICOLON);
    if (s.dec < 0 || s.firstSemicolon < 0 || s.secondSemicolon < 0) return {};
    s.afterList = lr::gotoOfState(s.secondSemicolon, link.lhs);
    if (s.afterList < 0) return {};
    return s;
}

// Where the entries of the top level lie: the start entry at depth 0, the
// header at 1, then three entries per declaration.
constexpr uint32_t kHeaderDepth = 1;
constexpr uint32_t kFirstDecDepth = 2;

// The place in the list of the declaration whose entry is d, or none when d
// does not lie where a declaration can.
std::optional<size_t> declarationIndex(const StackNode& d) {
    if (d.depth < kFirstDecDepth || (d.depth - kFirstDecDepth) % 3 != 0) return std::nullopt;
    return (d.depth - kFirstDecDepth) / 3;
}

}  // namespace

const ThunkP& EarlyBuild::builtValue() {
    static const ThunkP v = makePooledErased<const RuleThunk>();
    return v;
}

const TopLevelStates& topLevelStates() {
    static const TopLevelStates s = computeStates();
    return s;
}

const StackNode* EarlyBuild::declarationEntry(const StackNode& second) const {
    if (second.state != states_.secondSemicolon) return nullptr;
    const StackNode* first = second.below.get();
    if (!first || first->state != states_.firstSemicolon) return nullptr;
    const StackNode* dec = first->below.get();
    if (!dec || dec->state != states_.dec || dec->value.tag != states_.decNonterminal || !dec->value.thunk)
        return nullptr;
    return dec;
}

void EarlyBuild::note(const StackP& second) {
    Noted& n = noted_[nextNote_];
    nextNote_ = (nextNote_ + 1) % kNoted;
    n.dec = declarationEntry(*second);
    n.second = second;
}

const StackNode* EarlyBuild::notedDeclaration(const StackNode& second) const {
    for (const Noted& n : noted_)
        if (n.second.get() == &second) return n.dec;
    return declarationEntry(second);
}

void EarlyBuild::settle(const StackP& secondP) {
    if (broken_) return;
    const StackNode& second = *secondP;
    const StackNode* d = notedDeclaration(second);
    if (!d) return;
    const std::optional<size_t> at = declarationIndex(*d);
    if (!at) {
        broken_ = true;
        return;
    }
    const size_t index = *at;
    if (index < decs_.size()) {
        // Settled already (the window after a repair starts where it did).
        if (decs_[index] != d) broken_ = true;
        return;
    }
    // The declarations not settled yet, newest first: normally only d, but
    // the window may have passed over others (a repair gives a shorter one).
    fresh_.clear();
    for (const StackNode* e = d;;) {
        fresh_.push_back(e);
        if (index + 1 - fresh_.size() == decs_.size()) break;
        e = e->below ? declarationEntry(*e->below) : nullptr;
        if (!e) {
            broken_ = true;
            return;
        }
    }
    // Below the oldest of them: the last one settled, or the header.
    const StackNode* below = fresh_.back()->below.get();
    if (decs_.empty()) {
        if (!below || below->depth != kHeaderDepth || below->value.tag != states_.specoptNonterminal ||
            !below->value.thunk) {
            broken_ = true;
            return;
        }
        header_ = below->value.thunk;
        run_.header(*header_);
    } else if (below != lastSecond_.get()) {
        const StackNode* last = below ? declarationEntry(*below) : nullptr;
        if (!last || last != decs_.back()) {
            broken_ = true;
            return;
        }
    }
    for (auto it = fresh_.rbegin(); it != fresh_.rend(); ++it) {
        const StackNode* e = *it;
        if (!run_.failed()) run_.declaration(e->value.thunk);
        decs_.push_back(e);
        // Nothing reads the value again: the list's reductions pass over it
        // and everything else looks at the entry's state and tag alone. So
        // the entry lets it go (shared as it is, the entry stays as it
        // was for every reader), and with it all it holds.
        e->value.thunk->hollow();
        e->value.thunk = builtValue();
    }
    lastSecond_ = secondP;
}

const StackNode* EarlyBuild::settledUnder(const StackNode& list) {
    if (list.value.tag != lr::kRules[kListRule].lhs) return nullptr;
    const StackNode* d = list.below ? declarationEntry(*list.below) : nullptr;
    const std::optional<size_t> index = d ? declarationIndex(*d) : std::nullopt;
    if (!index || *index >= decs_.size()) return nullptr;
    // Every stack of the parse holds the settled entries where they were settled.
    if (decs_[*index] != d) {
        broken_ = true;
        return nullptr;
    }
    return d;
}

void EarlyBuild::parseEnded() {
    // They hold the stack below them.
    lastSecond_.reset();
    for (Noted& n : noted_) n = Noted{};
}

void EarlyBuild::abandon() {
    parseEnded();
    run_.resetCounters();
    cells_.infixErrorCell.reset();
}

}  // namespace qx
