// What the trial parses of the syntax-error repair found from each entry of
// the window, kept from one repair to the next of the same parse. Errors
// close together share most of their window, and a trial depends only on
// its entry (the states of its stack and the tokens from its lookahead on),
// the edit and its distance; so each entry's trials are run once and, as
// the entry moves back in the window and the distance grows, only those
// that had used up their distance are run again.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "lexer/token_stream.h"
#include "parser/lookahead_fate.h"
#include "parser/parse_stack.h"

namespace qx {

// How a trial parse stopped, after `shifts` shifts.
enum class TrialStop : uint8_t {
    NotRun,
    Error,
    Accept,
    RanOut,  // its distance was used up
    Real,    // the trial on states alone could not tell: a real trial is run every time
};

struct TrialOutcome {
    int16_t shifts = 0;
    TrialStop stop = TrialStop::NotRun;
};

// The trials from one window entry, which they name by its stack cell and
// its token pair (the lookahead's terminal and the stream after it); the
// record holds both, so the names stay unique while it lives.
struct EntryTrials {
    static constexpr int kTerminals = 72;  // the terminals an edit may put in
    static constexpr int kDeletions = 3;

    StackP stack;
    TokenStream rest;
    int terminal;
    std::array<TrialOutcome, kTerminals> inserted;
    std::array<TrialOutcome, kTerminals> replaced;
    std::array<TrialOutcome, kDeletions> deleted;
    // What each terminal that an edit may put in comes to as the lookahead
    // over the entry's stack. Known once `settledKnown` is set.
    LookaheadFates::Settled settled;
    bool settledKnown = false;

    // Makes the record empty, for the entry (s, p).
    void reset(const StackP& s, const TokenPair& p) {
        stack = s;
        rest = p.rest;
        terminal = p.token.terminal;
        inserted.fill(TrialOutcome{});
        replaced.fill(TrialOutcome{});
        deleted.fill(TrialOutcome{});
        settledKnown = false;
    }

    bool names(const StackP& s, const TokenPair& p) const {
        return stack == s && rest == p.rest && terminal == p.token.terminal;
    }
};

// What the walks on states alone of one repair settled: the trials of one
// repair settle the same lookaheads from the same configurations again and
// again (an insertion and a replacement of one terminal at one entry; the
// trials that reduce, after their first tokens, into the stack below the
// entry), and a settle is a function of its configuration and terminal. The
// cells named are held by the window (or kept by the record of lookahead
// fates) while the repair lasts; `next()` forgets everything at the start of
// each repair, before any of them may be released.
class SettleCache {
public:
    static constexpr int kMaxIn = 6;    // derived states of a configuration looked up
    static constexpr int kMaxOut = 10;  // ... of a landing kept

    void next() {
        if (++generation_ == 0) {  // wrapped: the old marks would look current
            for (Slot& s : slots_) s.generation = 0;
            generation_ = 1;
        }
    }

    // The fate of terminal t from w when known, with w moved to where the
    // settle would leave it (for Shifted); empty when unknown.
    std::optional<Fate> find(StateWalk& w, int t) const {
        if (!fits(w)) return std::nullopt;
        const Slot& s = slots_[index(w, t)];
        if (!s.matches(w, t, generation_)) return std::nullopt;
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

    // Remembers that terminal t settles from `from` in fate f, leaving `to`.
    void remember(const StateWalk& from, int t, Fate f, const StateWalk& to) {
        if (!fits(from) || (f == Fate::Shifted && to.n > kMaxOut)) return;
        Slot& s = slots_[index(from, t)];
        s.generation = generation_;
        s.base = from.base;
        s.terminal = int16_t(t);
        s.n = uint8_t(from.n);
        s.sample = from.sample;
        for (int i = 0; i < from.n; ++i) s.derived[i] = from.derived[i];
        s.fate = f;
        if (f != Fate::Shifted) return;
        s.moved = to.base != from.base;
        s.outBase = to.base;
        s.outOwner = to.owner;
        s.outN = uint8_t(to.n);
        s.outSample = to.sample;
        for (int i = 0; i < to.n; ++i) s.outDerived[i] = to.derived[i];
    }

private:
    static constexpr size_t kSlots = 4096;  // a power of two

    struct Slot {
        uint32_t generation = 0;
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

        bool matches(const StateWalk& w, int t, uint32_t g) const {
            if (generation != g || base != w.base || terminal != t || n != w.n || sample != w.sample) return false;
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

    std::vector<Slot> slots_ = std::vector<Slot>(kSlots);
    uint32_t generation_ = 0;
};

// The records of the last repair's window; the next repair takes over those
// of its entries that are still in its window, and makes new ones for the
// others.
class TrialMemo {
public:
    // The records for the entries of a window, oldest first; entries that
    // were not in the last window get empty records.
    void begin(const Window& window) {
        std::vector<std::unique_ptr<EntryTrials>> now;
        now.reserve(window.size());
        size_t from = 0;  // the entries of both windows stand in the same order
        for (size_t i = 0; i < window.size(); ++i) {
            const Configuration& e = window.at(i);
            std::unique_ptr<EntryTrials> found;
            for (size_t j = from; j < last_.size(); ++j)
                if (last_[j] && last_[j]->names(e.stack, e.pair)) {
                    found = std::move(last_[j]);
                    from = j + 1;
                    break;
                }
            if (!found) {
                // From the records no longer wanted (the buffers they hold
                // are used again).
                if (!spare_.empty()) {
                    found = std::move(spare_.back());
                    spare_.pop_back();
                } else {
                    found = std::make_unique<EntryTrials>();
                }
                found->reset(e.stack, e.pair);
            }
            now.push_back(std::move(found));
        }
        for (std::unique_ptr<EntryTrials>& r : last_)
            if (r) {
                r->stack = nullptr;  // releases the cells it named
                r->rest = nullptr;
                spare_.push_back(std::move(r));
            }
        last_ = std::move(now);
        settled.next();
    }

    EntryTrials& at(size_t i) { return *last_[i]; }

    // The settles of the current repair.
    SettleCache settled;

private:
    std::vector<std::unique_ptr<EntryTrials>> last_;
    std::vector<std::unique_ptr<EntryTrials>> spare_;
};

}  // namespace qx
