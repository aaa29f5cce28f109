// What becomes of a lookahead terminal from a given stack: the automaton
// either shifts it, accepts, or stops at an error, after any number of
// reductions. Deciding that by running the reductions for real costs one new
// stack cell and one deferred value per reduction; on a long file the
// default reductions after a declaration unwind the whole declaration chain,
// so a parse that asks this at every syntax error, for every terminal it
// tries, would be quadratic. The decision here runs on states alone and
// remembers, per parse of one input, what it found below each stack cell it
// passed.
//
// Most terminals take the same reductions down such a chain: a terminal
// leaves the path of default actions only at a state whose row gives it an
// action of its own. So the default path from a configuration is walked once
// and remembered in runs, each noting the terminals that leave it there;
// a terminal then follows the runs it stays on in a few steps and is walked
// on its own only from the run where it leaves them.
//
// For a lookahead that is shifted, the record also keeps where the walk
// landed (the stack cell reached and the states derived on it), so that the
// repair's trial parses, which run on states alone, go on from there without
// unwinding the stack below the window again.
#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "parser/lr_tables.h"
#include "parser/parse_stack.h"

namespace qx {

enum class Fate : uint8_t {
    Shifted,
    Accepted,
    Stuck,    // ERROR, nothing shifted
    Unknown,  // the reductions would fail (broken stack or table); only a real run can tell how
};

// A parse stack on states alone, for walks and trial parses that need no
// semantic values: a cell of the real stack (`base`) and the states derived
// on top of it, bottom first. Reductions pop the derived states first and
// then move `base` down the real stack; nothing is allocated.
struct StateWalk {
    // Derived states on top of the base: reductions add one each, shifts of a
    // trial one each; a trial shifts at most a few dozen tokens.
    static constexpr int kMaxDerived = 128;

    const StackNode* base;
    // Holds `base` (null when the base is known to be kept elsewhere).
    const StackP* owner;
    int16_t derived[kMaxDerived];
    int n = 0;
    bool sample = false;  // a new band of depths has been entered and not yet sampled

    explicit StateWalk(const StackP& s) : base(s.get()), owner(&s) {}
    StateWalk(const StackNode* b, int16_t d) : base(b), owner(nullptr) {
        if (d >= 0) derived[n++] = d;
    }
    StateWalk(const StateWalk& o) : base(o.base), owner(o.owner), n(o.n), sample(o.sample) {
        for (int i = 0; i < n; ++i) derived[i] = o.derived[i];
    }
    StateWalk& operator=(const StateWalk& o) {
        base = o.base;
        owner = o.owner;
        n = o.n;
        sample = o.sample;
        for (int i = 0; i < n; ++i) derived[i] = o.derived[i];
        return *this;
    }

    bool empty() const { return !base && n == 0; }
    int top() const { return n ? derived[n - 1] : base->state; }
    // The shift of a trial; false when there is no room.
    bool push(int state) {
        if (n == kMaxDerived) return false;
        derived[n++] = int16_t(state);
        return true;
    }
    // Makes the reduction by `rule`; false when it would fail.
    bool reduce(int rule);
};

// States that no parse on states alone tells apart: in each, every terminal
// has an action of the same kind, reductions take as many entries for the
// same nonterminal, and shifts and gotos lead to states of the same class.
// Two trial parses whose stacks differ only by such states, over the same
// tokens, shift as many tokens and stop alike.
int stateClass(int state);
// The class of every state.
const std::array<int16_t, lr::kStateCount>& stateClasses();

// What settle found from configurations of a short while (the syntax-error
// repair: one repair's trials settle the same lookaheads from the same
// configurations again and again), found again by their states: a settle is
// a function of the configuration and the terminal. The cells named must
// live until `next()`, which forgets everything.
class SettleCache {
public:
    static constexpr int kMaxIn = 6;    // derived states of a configuration looked up
    static constexpr int kMaxOut = 10;  // ... of a landing kept

    void next() {
        if (++generation_ == 0) {  // wrapped: the old marks would look current
            std::fill(index_.begin(), index_.end(), uint64_t(0));
            generation_ = 1;
        }
        slots_.clear();
    }

    static constexpr size_t kNoSlot = SIZE_MAX;

    // The fate of terminal t from w when known, with w moved to where the
    // settle would leave it (for Shifted); empty when unknown. `slot` is
    // then where the settle of t from w is kept (kNoSlot: it is not), for
    // remember().
    std::optional<Fate> find(StateWalk& w, int t, size_t& slot) const {
        slot = kNoSlot;
        if (!fits(w)) return std::nullopt;
        const size_t i = index(w, t);
        const size_t at = kept(i);
        if (at == 0 || !slots_[at - 1].matches(w, t)) {
            slot = i;
            return std::nullopt;
        }
        const Slot& s = slots_[at - 1];
        if (s.fate == Fate::Shifted) {
            if (s.moved) {
                w.base = s.outBase;
                w.owner = s.outOwner;
            }
            w.n = s.outN;
            w.sample = s.outSample;
            for (int i = 0; i < s.outN; ++i) w.derived[i] = s.outDerived[i];
        }
        return s.fate;
    }
    std::optional<Fate> find(StateWalk& w, int t) const {
        size_t slot;
        return find(w, t, slot);
    }

    // Names in `slot` (from find) the settle of t from w, before it is made.
    void name(size_t slot, const StateWalk& from, int t) {
        if (slot == kNoSlot) return;
        if (slots_.size() == kMostKept) {  // the rest of the while is settled anew
            index_[slot] = 0;
            return;
        }
        Slot& s = slots_.emplace_back();
        index_[slot] = uint64_t(generation_) << 32 | slots_.size();
        s.known = false;  // until remember()
        s.base = from.base;
        s.terminal = int16_t(t);
        s.n = uint8_t(from.n);
        s.sample = from.sample;
        for (int i = 0; i < from.n; ++i) s.derived[i] = from.derived[i];
    }

    // Remembers that the settle named in `slot` came to fate f, leaving
    // `to`, which had been left at `fromBase`.
    void remember(size_t slot, Fate f, const StackNode* fromBase, const StateWalk& to) {
        if (slot == kNoSlot || kept(slot) == 0 || (f == Fate::Shifted && to.n > kMaxOut)) return;
        Slot& s = slots_[kept(slot) - 1];
        s.known = true;
        s.fate = f;
        if (f != Fate::Shifted) return;
        s.moved = to.base != fromBase;
        s.outBase = to.base;
        s.outOwner = to.owner;
        s.outN = uint8_t(to.n);
        s.outSample = to.sample;
        for (int i = 0; i < to.n; ++i) s.outDerived[i] = to.derived[i];
    }

private:
    static constexpr size_t kSlots = 1024;  // a power of two
    static constexpr size_t kMostKept = 1 << 14;

    // The configurations of the current while, in the order they were met;
    // each index slot names the last one of its hash.
    struct Slot {
        bool known = false;
        const StackNode* base = nullptr;
        int16_t terminal = 0;
        uint8_t n = 0;
        bool sample = false;
        int16_t derived[kMaxIn] = {};
        Fate fate = Fate::Unknown;
        bool moved = false;
        bool outSample = false;
        uint8_t outN = 0;
        const StackNode* outBase = nullptr;
        const StackP* outOwner = nullptr;
        int16_t outDerived[kMaxOut] = {};

        bool matches(const StateWalk& w, int t) const {
            if (!known || base != w.base || terminal != t || n != w.n || sample != w.sample) return false;
            for (int i = 0; i < n; ++i)
                if (derived[i] != w.derived[i]) return false;
            return true;
        }
    };

    // Configurations on cells of real trials are not named: such a cell may
    // be released, and its address taken again, within one repair.
    static bool fits(const StateWalk& w) { return w.n <= kMaxIn && w.base && !w.base->transient; }

    static size_t index(const StateWalk& w, int t) {
        uint64_t h = reinterpret_cast<uintptr_t>(w.base) ^ uint64_t(uint16_t(t)) << 1 ^ uint64_t(w.n) << 9 ^
                     uint64_t(w.sample);
        for (int i = 0; i < w.n; ++i) h = (h ^ uint64_t(uint16_t(w.derived[i])) << 16) * 0x100000001b3ull;
        // Every bit of the key reaches the index.
        h = (h ^ h >> 30) * 0xbf58476d1ce4e5b9ull;
        h = (h ^ h >> 27) * 0x94d049bb133111ebull;
        return size_t(h ^ h >> 31) & (kSlots - 1);
    }

    // 1 + the place in slots_ of the configuration an index slot names; 0
    // when it names none.
    size_t kept(size_t i) const {
        const uint64_t e = index_[i];
        return e >> 32 == generation_ ? size_t(e & UINT32_MAX) : 0;
    }

    // Per index slot, the generation and 1 + the place in slots_ of the
    // configuration it names (of another generation: none).
    std::vector<uint64_t> index_ = std::vector<uint64_t>(kSlots);
    std::vector<Slot> slots_;
    uint32_t generation_ = 1;  // the index starts at 0: none is current
};

class LookaheadFates {
public:
    // The fate of `terminal` as the lookahead over stack s. Allocates only
    // when it has something new to remember; reads and changes nothing else.
    Fate of(const StackP& s, int terminal);

    // Makes, on states alone, the reductions that `terminal` as the lookahead
    // takes from w, and returns the fate they end in. When that is Shifted, w
    // is left where the action on `terminal` is its shift; otherwise w is
    // left anywhere. What it finds below the cells it passes is remembered
    // for the parse, so that a long unwinding is walked once.
    Fate settle(StateWalk& w, int terminal);

    struct Terminals;
    class Settled;
    // What settle makes of each terminal in `wanted` from stack s: its fate
    // and, for a shifted one, where the walk is left. The default reductions
    // that most terminals take from s are walked once for all of them; a
    // terminal is walked on its own only from where it leaves them.
    // The terminals walked on their own are looked up in `cache` first.
    void settleAll(const StackP& s, const Terminals& wanted, Settled& out, SettleCache& cache);

    // Number of remembered configurations (for tests).
    size_t remembered() const { return count_; }

    // A set of terminals.
    struct Terminals {
        uint64_t bits[2] = {0, 0};
        bool has(int t) const { return bits[t >> 6] >> (t & 63) & 1; }
        bool empty() const { return !(bits[0] | bits[1]); }
        // Whether the set holds exactly one terminal.
        bool single() const {
            const uint64_t b = bits[0] | bits[1];
            return b && !(b & (b - 1)) && !(bits[0] && bits[1]);
        }
        void add(int t) { bits[t >> 6] |= uint64_t(1) << (t & 63); }
        void remove(int t) { bits[t >> 6] &= ~(uint64_t(1) << (t & 63)); }
        // The lowest terminal of the set; -1 when it is empty.
        int first() const {
            if (bits[0]) return __builtin_ctzll(bits[0]);
            if (bits[1]) return 64 + __builtin_ctzll(bits[1]);
            return -1;
        }
        Terminals without(const Terminals& o) const { return Terminals{{bits[0] & ~o.bits[0], bits[1] & ~o.bits[1]}}; }
        Terminals with(const Terminals& o) const { return Terminals{{bits[0] & o.bits[0], bits[1] & o.bits[1]}}; }
        // Calls f on each terminal of the set, in increasing order.
        template <class F>
        void each(F&& f) const {
            for (int h = 0; h < 2; ++h)
                for (uint64_t b = bits[h]; b; b &= b - 1) f(h * 64 + __builtin_ctzll(b));
        }
        static constexpr Terminals all() {
            Terminals a;
            for (int t = 0; t < kTerminalCount; ++t) a.bits[t >> 6] |= uint64_t(1) << (t & 63);
            return a;
        }
        Terminals& operator|=(const Terminals& o) {
            bits[0] |= o.bits[0];
            bits[1] |= o.bits[1];
            return *this;
        }
    };

    // The outcome of settleAll.
    class Settled {
    public:
        Fate fate(int t) const { return fates_[size_t(t)]; }
        // Leaves w where the settle of t (Shifted) from the stack of w left it.
        void land(StateWalk& w, int t) const;
        // The top state of where t (Shifted) lands.
        int top(int t) const { return spotTop(spots_[size_t(t)]); }
        // The places walks were left at, as spots 0 to spots() - 1; the
        // terminals that landed at each, and its top state.
        int spots() const { return int(places_.size()); }
        const Terminals& landed(int spot) const { return landed_[size_t(spot)]; }
        // The terminals of a fate other than Unknown.
        const Terminals& decided() const { return decided_; }
        int spotTop(int spot) const {
            const Spot& p = places_[size_t(spot)];
            return p.count ? states_[size_t(p.first) + p.count - 1] : p.base->state;
        }

    private:
        friend class LookaheadFates;
        // A place where walks were left: the base, its holder, and the states
        // derived on it (in states_).
        struct Spot {
            const StackNode* base;
            const StackP* owner;
            uint16_t first;
            uint8_t count;
            bool sample;
        };
        void set(int t, Fate f, int spot = 0) {
            fates_[size_t(t)] = f;
            spots_[size_t(t)] = uint8_t(spot);
            if (f == Fate::Shifted) landed_[size_t(spot)].add(t);
            if (f != Fate::Unknown) decided_.add(t);
        }
        // set() for every terminal of ts.
        void setAll(const Terminals& ts, Fate f, int spot = 0) {
            ts.each([&](int t) {
                fates_[size_t(t)] = f;
                spots_[size_t(t)] = uint8_t(spot);
            });
            if (f == Fate::Shifted) landed_[size_t(spot)] |= ts;
            if (f != Fate::Unknown) decided_ |= ts;
        }
        int spotOf(const StateWalk& w);

        std::array<Fate, kTerminalCount> fates_{};
        std::array<uint8_t, kTerminalCount> spots_{};
        std::vector<Spot> places_;
        std::vector<Terminals> landed_;  // by spot
        Terminals decided_;
        std::vector<int16_t> states_;
    };

private:
    // A configuration below the walk's start: a stack cell, at most one
    // state derived on top of it (kNone if none), and the terminal, or the
    // start of a run of the default path.
    struct Key {
        const StackNode* node = nullptr;
        int16_t derived = 0;
        int16_t terminal = 0;
        bool run = false;
        bool operator==(const Key&) const = default;
    };
    struct Slot {
        Key key;
        Fate fate = Fate::Unknown;
        uint32_t run = 0;      // index into runs_ (run keys)
        uint32_t landing = 0;  // index into landings_ (terminal keys that are Shifted)
    };
    // Where a Shifted walk ends: the base and the states derived on it, kept
    // in `landingStates_`.
    struct Landing {
        const StackNode* base;
        uint32_t first;
        uint32_t count;
    };
    // The default path from one configuration up to the next one remembered
    // on it (`next`, kNoRun where the path ends within this run).
    struct Run {
        const StackNode* node;
        int16_t derived;
        Fate end = Fate::Unknown;  // where the path ends, for every terminal not in `along`
        uint32_t next = 0;
        uint32_t branch = 0;  // first run from here on that some terminal leaves (kNoRun: none)
        Terminals here;       // the terminals that leave the path in this run
        Terminals along;      // ... in this run or a later one
    };
    static constexpr uint32_t kNoRun = UINT32_MAX;

    const Slot* find(const Key& k) const;
    Slot& remember(const Key& k, Fate f);
    static size_t hash(const Key& k);
    uint32_t runFrom(const StackNode* node, int16_t derived);
    void land(StateWalk& w, uint32_t landing) const;
    static int quickSteps(StateWalk& w, int terminal, std::optional<lr::LrAction>& end);

    std::vector<Slot> slots_;  // open addressing, capacity a power of two
    size_t count_ = 0;
    // The highest cell of each walk that remembered something: it holds all
    // cells below it, so their addresses name them for the parse's lifetime.
    std::vector<StackP> kept_;
    std::vector<Key> path_;  // the configurations of the current walk
    std::vector<Run> runs_;
    std::vector<Landing> landings_;
    std::vector<int16_t> landingStates_;
    std::vector<uint32_t> building_;  // the runs of the default path being walked
};

}  // namespace qx
