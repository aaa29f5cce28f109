// What the trial parses of the syntax-error repair found from each entry of
// the window, kept from one repair to the next of the same parse. Errors
// close together share most of their window, and a trial depends only on
// its entry (the states of its stack and the tokens from its lookahead on),
// the edit and its distance; so each entry's trials are run once and, as
// the entry moves back in the window and the distance grows, only those
// that had used up their distance are run again.
#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <type_traits>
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
    // The terminals that land alike and are shifted onto states of one
    // class fall in one group: their trials go on alike, so only the first
    // of each group (its leader, which keeps the group's outcomes) is tried;
    // the others would score as it does, after it, and so never win.
    // `tried` holds the leaders and the terminals of unknown fate (each
    // tried on its own), `followers` the rest of each leader's group.
    LookaheadFates::Terminals tried;
    std::array<LookaheadFates::Terminals, kTerminalCount> followers;

    // Makes the record empty, for the entry (s, p).
    void reset(const StackP& s, const TokenPair& p) {
        stack = s;
        rest = p.rest;
        terminal = p.token.terminal;
        static_assert(std::is_trivially_copyable_v<TrialOutcome>);
        static constexpr std::array<TrialOutcome, kTerminals> kNone{};
        inserted = kNone;
        replaced = kNone;
        deleted = {};
        settledKnown = false;
    }

    bool names(const StackP& s, const TokenPair& p) const {
        return stack == s && rest == p.rest && terminal == p.token.terminal;
    }
};

// Where the trials of one repair stood after a shift, and how they ended
// from there. Every trial of a repair ends at one place in the token stream
// (as many tokens past the offending one), so two trials that stand on the
// same token cell, with the same stack up to states of one class, go on
// alike and end alike. Such meetings are frequent: the replacement of a
// token by a terminal reads on as the insertion of that terminal before the
// next token does, and edits that differ in the terminal often come to the
// same configuration a few tokens later. The cells named are held while the
// repair lasts; `clear()` forgets everything at the start of each repair.
class TrialPoints {
public:
    static constexpr int kMaxStates = 8;
    enum class Stop : uint8_t { RanOut, Error, Accept };
    struct End {
        int16_t distanceLeft;
        Stop stop;
    };
    struct Point {
        const StackNode* base;
        const TokenCell* rest;
        int16_t terminal;
        int16_t distance;
        int16_t n;
        std::array<int16_t, kMaxStates> classes;
        uint64_t hash;
        bool operator==(const Point& o) const {
            if (hash != o.hash || base != o.base || rest != o.rest || terminal != o.terminal ||
                distance != o.distance || n != o.n)
                return false;
            for (int i = 0; i < n; ++i)
                if (classes[size_t(i)] != o.classes[size_t(i)]) return false;
            return true;
        }
    };

    // The point of a walk over `pair` with d shifts to go, with the classes
    // of states `cls` (stateClasses()); false when it cannot be named (too
    // many derived states, a cell of a real trial).
    static bool at(Point& p, const StateWalk& w, const TokenPair& pair, int d,
                   const std::array<int16_t, lr::kStateCount>& cls) {
        if (w.n > kMaxStates || !w.base || w.base->transient || !pair.rest) return false;
        p.base = w.base;
        p.rest = pair.rest.get();
        p.terminal = int16_t(pair.token.terminal);
        p.distance = int16_t(d);
        p.n = int16_t(w.n);
        uint64_t h = reinterpret_cast<uintptr_t>(p.base) ^ reinterpret_cast<uintptr_t>(p.rest) << 7 ^
                     uint64_t(uint16_t(p.terminal)) << 1 ^ uint64_t(uint16_t(d)) << 17 ^ uint64_t(w.n) << 33;
        for (int i = 0; i < w.n; ++i) {
            if (unsigned(w.derived[i]) >= unsigned(lr::kStateCount)) return false;
            p.classes[size_t(i)] = cls[size_t(w.derived[i])];
            h = (h ^ uint64_t(uint16_t(p.classes[size_t(i)])) << 40) * 0x100000001b3ull;
        }
        h = (h ^ h >> 30) * 0xbf58476d1ce4e5b9ull;
        h = (h ^ h >> 27) * 0x94d049bb133111ebull;
        p.hash = h ^ h >> 31;
        return true;
    }

    // Forgets every point.
    void clear() {
        if (++generation_ == 0) {  // wrapped: the old marks would look current
            std::fill(index_.begin(), index_.end(), uint64_t(0));
            generation_ = 1;
        }
        used_ = 0;
    }

    // Where the next point to look up is made (by at()).
    Point& next() { return points_[used_].point; }

    // The end remembered for the point made in next(); when it is not
    // there, it is kept (while the table has room), noted in `claimed`, to
    // be given the end of the walk that passes it (ended()). A point kept
    // by a walk that could not tell how it ends stays without an end.
    const End* findOrClaim(std::vector<uint32_t>& claimed) {
        const Point& p = points_[used_].point;
        const uint64_t current = uint64_t(generation_) << 32;
        for (size_t i = p.hash & (kSlots - 1);; i = (i + 1) & (kSlots - 1)) {
            uint64_t& e = index_[i];
            if ((e & ~uint64_t(UINT32_MAX)) != current) {
                if (used_ == kMostPoints) return nullptr;  // full enough: the rest is walked
                claimed.push_back(uint32_t(used_));
                points_[used_++].known = false;
                e = current | used_;
                return nullptr;
            }
            const Slot& s = points_[(e & UINT32_MAX) - 1];
            if (s.point == p) return s.known ? &s.end : nullptr;
        }
    }

    // The end of the walk that claimed the slots.
    void ended(const std::vector<uint32_t>& claimed, End e) {
        for (uint32_t i : claimed) {
            points_[i].end = e;
            points_[i].known = true;
        }
    }

private:
    static constexpr size_t kSlots = 2048;  // a power of two
    // The table is a small index into the points of the repair, which lie
    // together in the order they were met: per slot, the repair's
    // generation and 1 + the point's place in points_ (of another
    // generation: empty).
    struct Slot {
        Point point;
        End end;
        bool known;  // the end is known
    };
    std::vector<uint64_t> index_ = std::vector<uint64_t>(kSlots);
    static constexpr size_t kMostPoints = kSlots / 2;  // the table is at most half full
    std::vector<Slot> points_ = std::vector<Slot>(kMostPoints + 1);  // and the next one
    size_t used_ = 0;                                                // points of this generation
    uint32_t generation_ = 1;  // the slots start at 0: none is current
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
        points.clear();
    }

    EntryTrials& at(size_t i) { return *last_[i]; }

    // The settles of the current repair, and where its trials stood.
    SettleCache settled;
    TrialPoints points;

private:
    std::vector<std::unique_ptr<EntryTrials>> last_;
    std::vector<std::unique_ptr<EntryTrials>> spare_;
};

}  // namespace qx
