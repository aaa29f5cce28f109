#include "parser/lookahead_fate.h"

#include <array>
#include <map>
#include <optional>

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

constexpr int16_t kNone = -1;

static_assert(kTerminalCount <= 128, "a set of terminals holds 128");

using Terminals = LookaheadFates::Terminals;

lr::LrAction defaultAction(int state) { return lr::kRows[lr::kStateRows[state]].deflt; }

// Per state, the terminals whose action there is not the state's default.
const std::array<Terminals, lr::kStateCount>& ownActions() {
    static const std::array<Terminals, lr::kStateCount> table = [] {
        std::array<Terminals, lr::kStateCount> a{};
        for (int s = 0; s < lr::kStateCount; ++s)
            for (int t = 0; t < kTerminalCount; ++t)
                if (lr::kDenseActions[s * kTerminalCount + t] != defaultAction(s).bits)
                    a[size_t(s)].bits[t >> 6] |= uint64_t(1) << (t & 63);
        return a;
    }();
    return table;
}

// The terminals of a state's row, by the kind of their action.
struct ActionKinds {
    std::array<Terminals, 4> of;  // indexed by LrAction::Kind
};

const std::array<ActionKinds, lr::kStateCount>& actionKinds() {
    static const std::array<ActionKinds, lr::kStateCount> table = [] {
        std::array<ActionKinds, lr::kStateCount> a{};
        for (int s = 0; s < lr::kStateCount; ++s)
            for (int t = 0; t < kTerminalCount; ++t)
                a[size_t(s)].of[lr::LrAction{lr::kDenseActions[s * kTerminalCount + t]}.kind()].add(t);
        return a;
    }();
    return table;
}

// The fate an action other than a reduction decides.
Fate fateOf(lr::LrAction a) {
    switch (a.kind()) {
    case lr::LrAction::Shift: return Fate::Shifted;
    case lr::LrAction::Accept: return Fate::Accepted;
    case lr::LrAction::Error: return Fate::Stuck;
    case lr::LrAction::Reduce: return Fate::Unknown;
    }
    return Fate::Unknown;
}

bool sampleDue(const StateWalk& w) { return w.sample && w.n <= 1 && w.base && !w.base->transient; }
int16_t derivedOnBase(const StateWalk& w) { return w.n ? w.derived[0] : kNone; }

// The coarsest partition of the states that the signature below respects,
// by refinement from the classes of one-step behaviour.
std::array<int16_t, lr::kStateCount> computeClasses() {
    std::array<int16_t, lr::kStateCount> cls{};
    // What an action shows without its targets: its kind, and for a
    // reduction the length and nonterminal of its rule.
    auto shape = [](lr::LrAction a) -> int {
        switch (a.kind()) {
        case lr::LrAction::Reduce: {
            const lr::RuleInfo& r = lr::kRules[a.arg()];
            return 4 + r.length * lr::kNonterminalCount + r.lhs;
        }
        case lr::LrAction::Shift: return 1;
        case lr::LrAction::Accept: return 2;
        case lr::LrAction::Error: return 3;
        }
        return 0;
    };
    size_t classes = 0;
    for (bool first = true;; first = false) {
        std::map<std::vector<int>, int16_t> ids;
        std::array<int16_t, lr::kStateCount> next{};
        for (int q = 0; q < lr::kStateCount; ++q) {
            std::vector<int> sig;
            sig.reserve(kTerminalCount + lr::kNonterminalCount + 1);
            if (!first) sig.push_back(cls[size_t(q)]);
            for (int t = 0; t < kTerminalCount; ++t) {
                const lr::LrAction a{lr::kDenseActions[q * kTerminalCount + t]};
                sig.push_back(shape(a) * (lr::kStateCount + 1) +
                              (first || a.kind() != lr::LrAction::Shift ? 0 : 1 + cls[size_t(a.arg())]));
            }
            for (int n = 0; n < lr::kNonterminalCount; ++n) {
                const int16_t to = lr::kDenseGotos[q * lr::kNonterminalCount + n];
                sig.push_back(to < 0 ? -1 : first ? 0 : cls[size_t(to)]);
            }
            next[size_t(q)] = ids.emplace(std::move(sig), int16_t(ids.size())).first->second;
        }
        cls = next;
        if (!first && ids.size() == classes) return cls;
        classes = ids.size();
    }
}

}  // namespace

const std::array<int16_t, lr::kStateCount>& stateClasses() {
    static const std::array<int16_t, lr::kStateCount> classes = computeClasses();
    return classes;
}

int stateClass(int state) {
    if (unsigned(state) >= unsigned(lr::kStateCount)) return -1;
    return stateClasses()[size_t(state)];
}

bool StateWalk::reduce(int rule) {
    if (unsigned(rule) >= unsigned(lr::kRuleCount)) return false;
    const lr::RuleInfo& r = lr::kRules[rule];
    const uint32_t band = base ? base->depth >> kBandShift : 0;
    for (int k = r.length; k > 0; --k) {
        if (n) {
            --n;
        } else if (base) {
            owner = &base->below;
            base = base->below.get();
        } else {
            return false;
        }
    }
    if (empty() || n == kMaxDerived) return false;
    if (base && base->depth >> kBandShift != band) sample = true;
    const int below = top();
    if (unsigned(below) >= unsigned(lr::kStateCount)) return false;
    const int16_t to = lr::kDenseGotos[below * lr::kNonterminalCount + r.lhs];
    if (to < 0) return false;
    derived[n++] = to;
    return true;
}

size_t LookaheadFates::hash(const Key& k) {
    uint64_t h = reinterpret_cast<uintptr_t>(k.node);
    h ^= (uint64_t(uint16_t(k.derived)) << 48) ^ (uint64_t(uint16_t(k.terminal)) << 32) ^ (uint64_t(k.run) << 31);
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

LookaheadFates::Slot& LookaheadFates::remember(const Key& k, Fate f) {
    if (2 * (count_ + 1) > slots_.size()) {
        std::vector<Slot> old = std::move(slots_);
        slots_ = std::vector<Slot>(old.empty() ? 1024 : old.size() * 2);
        count_ = 0;
        for (Slot& s : old)
            if (s.key.node) {
                Slot& moved = remember(s.key, s.fate);
                moved.run = s.run;
                moved.landing = s.landing;
            }
    }
    const size_t mask = slots_.size() - 1;
    for (size_t i = hash(k) & mask;; i = (i + 1) & mask) {
        Slot& s = slots_[i];
        if (s.key == k) return s;
        if (!s.key.node) {
            s.key = k;
            s.fate = f;
            ++count_;
            return s;
        }
    }
}

// The first run of the default path from the configuration (node, derived),
// walking and remembering the path up to where it ends or meets a run
// remembered before.
uint32_t LookaheadFates::runFrom(const StackNode* node, int16_t derived) {
    if (const Slot* hit = find(Key{node, derived, 0, true})) return hit->run;
    const std::array<Terminals, lr::kStateCount>& own = ownActions();
    StateWalk w(node, derived);
    building_.clear();
    building_.push_back(uint32_t(runs_.size()));
    runs_.push_back(Run{node, derived, Fate::Unknown, kNoRun, kNoRun, {}, {}});
    Terminals here;
    Fate end = Fate::Unknown;
    uint32_t after = kNoRun;  // the remembered run met
    for (;;) {
        if (w.empty()) break;
        if (sampleDue(w)) {
            w.sample = false;
            const int16_t d = derivedOnBase(w);
            if (const Slot* hit = find(Key{w.base, d, 0, true})) {
                after = hit->run;
                break;
            }
            runs_[building_.back()].here = here;
            here = Terminals{};
            building_.push_back(uint32_t(runs_.size()));
            runs_.push_back(Run{w.base, d, Fate::Unknown, kNoRun, kNoRun, {}, {}});
        }
        const int top = w.top();
        if (unsigned(top) >= unsigned(lr::kStateCount)) break;
        here |= own[size_t(top)];
        const lr::LrAction a = defaultAction(top);
        if (a.kind() != lr::LrAction::Reduce) {
            // A default shift (no table of this grammar has one) would leave
            // no place to land on: a real run tells.
            end = a.kind() == lr::LrAction::Shift ? Fate::Unknown : fateOf(a);
            break;
        }
        if (!w.reduce(a.arg())) break;
    }
    runs_[building_.back()].here = here;
    // Linked and summed up from the far end; made findable only when whole.
    for (size_t i = building_.size(); i-- > 0;) {
        Run& r = runs_[building_[i]];
        r.next = after;
        r.along = r.here;
        r.end = end;
        r.branch = kNoRun;
        if (after != kNoRun) {
            const Run& a = runs_[after];
            r.along |= a.along;
            r.end = a.end;
            r.branch = a.branch;
        }
        if (!r.here.empty()) r.branch = building_[i];
        after = building_[i];
    }
    for (uint32_t i : building_) remember(Key{runs_[i].node, runs_[i].derived, 0, true}, Fate::Unknown).run = i;
    return building_.front();
}

Fate LookaheadFates::of(const StackP& s, int terminal) {
    StateWalk w(s);
    return settle(w, terminal);
}

// The first reductions of a walk, before anything is sampled: the steps of
// StateWalk::reduce in local variables, for the short walks that most
// lookaheads take. Returns the number of steps made; `end` is set when a
// step met an action other than a reduction. A step that the checked walk
// would fail on is left undone, for it to fail on.
int LookaheadFates::quickSteps(StateWalk& w, int terminal, std::optional<lr::LrAction>& end) {
    const StackNode* base = w.base;
    const StackP* owner = w.owner;
    int n = w.n;
    bool sample = w.sample;
    int16_t* derived = w.derived;
    int step = 0;
    for (; step < kRememberFrom; ++step) {
        if (!base && n == 0) break;
        const int top = n ? derived[n - 1] : base->state;
        if (unsigned(top) >= unsigned(lr::kStateCount)) break;
        const lr::LrAction a{lr::kDenseActions[top * kTerminalCount + terminal]};
        if (a.kind() != lr::LrAction::Reduce) {
            end = a;
            break;
        }
        if (unsigned(a.arg()) >= unsigned(lr::kRuleCount)) break;
        const lr::RuleInfo& r = lr::kRules[a.arg()];
        const StackNode* b = base;
        const StackP* o = owner;
        int m = n;
        int k = r.length;
        bool crossed = false;  // into a new band of depths
        if (k <= m) {
            m -= k;
        } else {
            k -= m;
            m = 0;
            for (; k > 0 && b; --k) {
                o = &b->below;
                b = b->below.get();
            }
            if (k > 0) break;
            crossed = b && base && b->depth >> kBandShift != base->depth >> kBandShift;
        }
        if ((!b && m == 0) || m == StateWalk::kMaxDerived) break;
        const int below = m ? derived[m - 1] : b->state;
        if (unsigned(below) >= unsigned(lr::kStateCount)) break;
        const int16_t to = lr::kDenseGotos[below * lr::kNonterminalCount + r.lhs];
        if (to < 0) break;
        if (crossed) sample = true;
        base = b;
        owner = o;
        derived[m] = to;
        n = m + 1;
    }
    w.base = base;
    w.owner = owner;
    w.n = n;
    w.sample = sample;
    return step;
}

Fate LookaheadFates::settle(StateWalk& w, int terminal) {
    path_.clear();
    Fate fate = Fate::Unknown;
    const bool dense = unsigned(terminal) < unsigned(kTerminalCount);
    int first = 0;
    if (dense) {
        std::optional<lr::LrAction> end;
        first = quickSteps(w, terminal, end);
        if (end) return fateOf(*end);
    }
    for (int step = first;; ++step) {
        if (w.empty()) break;
        if (step >= kRememberFrom && sampleDue(w)) {
            w.sample = false;
            Key k{w.base, derivedOnBase(w), int16_t(terminal)};
            if (const Slot* hit = find(k)) {
                fate = hit->fate;
                if (fate == Fate::Shifted) land(w, hit->landing);
                break;
            }
            // The cells below this one must outlive what is remembered about
            // them (their addresses name them).
            if (path_.empty() && w.owner && (kept_.empty() || kept_.back() != *w.owner)) kept_.push_back(*w.owner);
            path_.push_back(k);
            if (dense) {
                // Along the default path to the run the terminal leaves it
                // in, or to its end.
                uint32_t r = runFrom(k.node, k.derived);
                bool leaves = false;
                while (runs_[r].along.has(terminal)) {
                    r = runs_[r].branch;
                    if (runs_[r].here.has(terminal)) {
                        leaves = true;
                        break;
                    }
                    r = runs_[r].next;
                }
                if (!leaves) {
                    fate = runs_[r].end;
                    break;
                }
                // Walked on from the start of that run (already remembered
                // as a start, so not sampled there again).
                w = StateWalk(runs_[r].node, runs_[r].derived);
            }
        }
        const int top = w.top();
        if (unsigned(top) >= unsigned(lr::kStateCount)) break;
        const lr::LrAction a = dense ? lr::LrAction{lr::kDenseActions[top * kTerminalCount + terminal]}
                                     : lr::rowLookup(top, terminal);
        if (a.kind() != lr::LrAction::Reduce) {
            fate = fateOf(a);
            break;
        }
        if (!w.reduce(a.arg())) break;
    }
    if (path_.empty()) return fate;
    uint32_t landing = 0;
    if (fate == Fate::Shifted) {
        landing = uint32_t(landings_.size());
        landings_.push_back(Landing{w.base, uint32_t(landingStates_.size()), uint32_t(w.n)});
        landingStates_.insert(landingStates_.end(), w.derived, w.derived + w.n);
    }
    for (const Key& k : path_) remember(k, fate).landing = landing;
    return fate;
}

int LookaheadFates::Settled::spotOf(const StateWalk& w) {
    places_.push_back(Spot{w.base, w.owner, uint16_t(states_.size()), uint8_t(w.n), w.sample});
    landed_.emplace_back();
    states_.insert(states_.end(), w.derived, w.derived + w.n);
    return int(places_.size()) - 1;
}

void LookaheadFates::Settled::land(StateWalk& w, int t) const {
    const Spot& p = places_[spots_[size_t(t)]];
    w.base = p.base;
    w.owner = p.owner;
    w.n = p.count;
    w.sample = p.sample;
    for (int i = 0; i < p.count; ++i) w.derived[i] = states_[size_t(p.first) + size_t(i)];
}

void LookaheadFates::settleAll(const StackP& s, const Terminals& wanted, Settled& out, SettleCache& cache) {
    out.places_.clear();
    out.landed_.clear();
    out.states_.clear();
    out.fates_.fill(Fate::Unknown);
    out.decided_ = Terminals{};
    const std::array<Terminals, lr::kStateCount>& own = ownActions();
    const std::array<ActionKinds, lr::kStateCount>& kinds = actionKinds();
    static constexpr Terminals kAll = Terminals::all();
    Terminals open = wanted.with(kAll);
    // A terminal walked on its own from w.
    auto alone = [&](const StateWalk& w, int t) {
        StateWalk b = w;
        size_t slot;
        std::optional<Fate> f = cache.find(b, t, slot);
        if (!f) {
            cache.name(slot, b, t);
            f = settle(b, t);
            cache.remember(slot, *f, w.base, b);
        }
        out.set(t, *f, *f == Fate::Shifted ? out.spotOf(b) : 0);
    };
    // One step of the default path from w for every terminal still open;
    // false when the path ends (every open terminal is then decided).
    StateWalk w(s);
    auto step = [&]() -> bool {
        if (w.empty()) return false;
        const int top = w.top();
        if (unsigned(top) >= unsigned(lr::kStateCount)) return false;
        int here = -1;  // the spot of w, once some terminal is shifted there
        auto spotHere = [&] { return here >= 0 ? here : (here = out.spotOf(w)); };
        // The terminals whose action here is not the default leave the path.
        const Terminals leaving = own[size_t(top)].with(open);
        if (!leaving.empty()) {
            const ActionKinds& k = kinds[size_t(top)];
            const Terminals shifted = leaving.with(k.of[lr::LrAction::Shift]);
            if (!shifted.empty()) out.setAll(shifted, Fate::Shifted, spotHere());
            leaving.with(k.of[lr::LrAction::Reduce]).each([&](int t) { alone(w, t); });
            out.setAll(leaving.with(k.of[lr::LrAction::Error]), Fate::Stuck);
            out.setAll(leaving.with(k.of[lr::LrAction::Accept]), Fate::Accepted);
            open = open.without(leaving);
        }
        const lr::LrAction d = defaultAction(top);
        if (d.kind() != lr::LrAction::Reduce) {
            if (!open.empty()) {
                if (d.kind() == lr::LrAction::Shift)
                    out.setAll(open, Fate::Shifted, spotHere());
                else
                    out.setAll(open, fateOf(d));
            }
            open = Terminals{};
            return false;
        }
        if (!w.reduce(d.arg())) {
            open = Terminals{};  // a failing walk: Unknown, as each terminal's own walk finds
            return false;
        }
        return true;
    };
    // Up to where settle starts to sample, step by step.
    for (int k = 0; k < kRememberFrom && !open.empty(); ++k)
        if (!step()) return;
    // From there on settle follows the remembered runs of the default path
    // from the first sampled configuration: so do all terminals still on it.
    // Those that leave it later are walked on their own from there.
    constexpr int kMostSteps = 4 * (1 << kBandShift);
    for (int k = 0; k < kMostSteps && !open.empty() && !w.empty(); ++k) {
        if (sampleDue(w)) {
            if (w.owner && (kept_.empty() || kept_.back() != *w.owner)) kept_.push_back(*w.owner);
            const Run& r = runs_[runFrom(w.base, derivedOnBase(w))];
            const Fate end = r.end;
            open.without(r.along).each([&](int t) { out.set(t, end); });
            open = open.with(r.along);
            break;
        }
        if (!step()) return;
    }
    open.each([&](int t) { alone(w, t); });
}

void LookaheadFates::land(StateWalk& w, uint32_t landing) const {
    const Landing& l = landings_[landing];
    w.base = l.base;
    w.owner = nullptr;  // below a kept cell
    w.n = int(l.count);
    w.sample = false;
    for (uint32_t i = 0; i < l.count; ++i) w.derived[i] = landingStates_[l.first + i];
}

}  // namespace qx
