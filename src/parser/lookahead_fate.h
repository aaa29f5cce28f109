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
#pragma once
#include <cstdint>
#include <vector>

#include "parser/parse_stack.h"

namespace qx {

enum class Fate : uint8_t {
    Shifted,
    Accepted,
    Stuck,    // ERROR, nothing shifted
    Unknown,  // the reductions would fail (broken stack or table); only a real run can tell how
};

class LookaheadFates {
public:
    // The fate of `terminal` as the lookahead over stack s. Allocates only
    // when it has something new to remember; reads and changes nothing else.
    Fate of(const StackP& s, int terminal);

    // Number of remembered configurations (for tests).
    size_t remembered() const { return count_; }

    // A set of terminals.
    struct Terminals {
        uint64_t bits[2] = {0, 0};
        bool has(int t) const { return bits[t >> 6] >> (t & 63) & 1; }
        bool empty() const { return !(bits[0] | bits[1]); }
        Terminals& operator|=(const Terminals& o) {
            bits[0] |= o.bits[0];
            bits[1] |= o.bits[1];
            return *this;
        }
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
        uint32_t run = 0;  // index into runs_ (run keys)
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

    std::vector<Slot> slots_;  // open addressing, capacity a power of two
    size_t count_ = 0;
    // The highest cell of each walk that remembered something: it holds all
    // cells below it, so their addresses name them for the parse's lifetime.
    std::vector<StackP> kept_;
    std::vector<Key> path_;  // the configurations of the current walk
    std::vector<Run> runs_;
    std::vector<uint32_t> building_;  // the runs of the default path being walked
};

}  // namespace qx
