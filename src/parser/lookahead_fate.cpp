#include "parser/lookahead_fate.h"

#include "parser/lr_tables.h"

namespace qx {

namespace {

// Short walks are cheaper than looking them up: configurations are
// remembered, and looked up, only from this many reductions on, which is
// where the unwinding of a long chain begins to cost.
constexpr int kRememberFrom = 16;

// Only sampled configurations are remembered and looked up: the first one
// a walk meets after its cell pointer has passed into a new band of this
// many stack depths. The sampling depends only on the walk from that cell
// on, so two walks that meet take the same samples, one per band at least.
constexpr int kBandShift = 4;

// States derived on top of the original stack cells; an empty rule adds one
// without taking any, and the grammar never nests that deeply.
constexpr int kMaxDerived = 64;

constexpr int16_t kNone = -1;

}  // namespace

size_t LookaheadFates::hash(const Key& k) {
    uint64_t h = reinterpret_cast<uintptr_t>(k.node);
    h ^= (uint64_t(uint16_t(k.derived)) << 48) ^ (uint64_t(uint16_t(k.terminal)) << 32);
    h *= 0x9e3779b97f4a7c15ull;
    return size_t(h ^ (h >> 29));
}

const LookaheadFates::Slot* LookaheadFates::find(const Key& k) const {
    if (slots_.empty()) return nullptr;
    const size_t mask = slots_.size() - 1;
    for (size_t i = hash(k) & mask;; i = (i + 1) & mask) {
        const Slot& s = slots_[i];
        if (!s.key.node) return nullptr;
        if (s.key == k) return &s;
    }
}

void LookaheadFates::remember(const Key& k, Fate f) {
    if (2 * (count_ + 1) > slots_.size()) {
        std::vector<Slot> old = std::move(slots_);
        slots_ = std::vector<Slot>(old.empty() ? 1024 : old.size() * 2);
        count_ = 0;
        for (Slot& s : old)
            if (s.key.node) remember(s.key, s.fate);
    }
    const size_t mask = slots_.size() - 1;
    for (size_t i = hash(k) & mask;; i = (i + 1) & mask) {
        Slot& s = slots_[i];
        if (s.key == k) return;
        if (!s.key.node) {
            s.key = k;
            s.fate = f;
            ++count_;
            return;
        }
    }
}

Fate LookaheadFates::of(const StackP& s, int terminal) {
    // The stack is walked as a pointer into the persistent stack (base) with
    // the states derived by the simulated reductions on top of it.
    const StackP* holder = &s;
    const StackNode* base = s.get();
    int16_t derived[kMaxDerived];
    int n = 0;
    path_.clear();
    const StackP* highest = nullptr;  // holder of the first cell remembered
    Fate fate = Fate::Unknown;
    bool sample = false;  // a new band has been entered and not yet sampled
    for (int step = 0;; ++step) {
        if (!base && n == 0) break;
        if (sample && step >= kRememberFrom && n <= 1 && base && !base->transient) {
            sample = false;
            Key k{base, n ? derived[0] : kNone, int16_t(terminal)};
            if (const Slot* hit = find(k)) {
                fate = hit->fate;
                break;
            }
            if (path_.empty()) highest = holder;
            path_.push_back(k);
        }
        const int top = n ? derived[n - 1] : base->state;
        if (unsigned(top) >= unsigned(lr::kStateCount)) break;
        const lr::LrAction a = unsigned(terminal) < unsigned(kTerminalCount)
                                   ? lr::LrAction{lr::kDenseActions[top * kTerminalCount + terminal]}
                                   : lr::rowLookup(top, terminal);
        bool done = true;
        switch (a.kind()) {
        case lr::LrAction::Shift: fate = Fate::Shifted; break;
        case lr::LrAction::Accept: fate = Fate::Accepted; break;
        case lr::LrAction::Error: fate = Fate::Stuck; break;
        case lr::LrAction::Reduce: done = false; break;
        }
        if (done) break;
        if (a.arg() >= lr::kRuleCount) break;
        const lr::RuleInfo& rule = lr::kRules[a.arg()];
        bool broken = false;
        const uint32_t band = base ? base->depth >> kBandShift : 0;
        for (int k = rule.length; k > 0 && !broken; --k) {
            if (n) {
                --n;
            } else if (base) {
                holder = &base->below;
                base = base->below.get();
            } else {
                broken = true;
            }
        }
        if (broken || (!base && n == 0) || n == kMaxDerived) break;
        if (base && base->depth >> kBandShift != band) sample = true;
        const int below = n ? derived[n - 1] : base->state;
        if (unsigned(below) >= unsigned(lr::kStateCount)) break;
        const int16_t to = lr::kDenseGotos[below * lr::kNonterminalCount + rule.lhs];
        if (to < 0) break;
        derived[n++] = to;
    }
    if (path_.empty()) return fate;
    if (kept_.empty() || kept_.back() != *highest) kept_.push_back(*highest);
    for (const Key& k : path_) remember(k, fate);
    return fate;
}

}  // namespace qx
