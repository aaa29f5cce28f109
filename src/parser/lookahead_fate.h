// What becomes of a lookahead terminal from a given stack: the automaton
// either shifts it, accepts, or stops at an error, after any number of
// reductions. Deciding that by running the reductions for real costs one new
// stack cell and one deferred value per reduction; on a long file the
// default reductions after a declaration unwind the whole declaration chain,
// so a parse that asks this at every syntax error, for every terminal it
// tries, would be quadratic. The decision here runs on states alone and
// remembers, per parse of one input, what it found below each stack cell it
// passed, so a chain is walked once per terminal.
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

private:
    // A configuration below the walk's start: a stack cell, at most one
    // state derived on top of it (kNone if none), and the terminal.
    struct Key {
        const StackNode* node = nullptr;
        int16_t derived = 0;
        int16_t terminal = 0;
        bool operator==(const Key&) const = default;
    };
    struct Slot {
        Key key;
        Fate fate = Fate::Unknown;
    };

    const Slot* find(const Key& k) const;
    void remember(const Key& k, Fate f);
    static size_t hash(const Key& k);

    std::vector<Slot> slots_;  // open addressing, capacity a power of two
    size_t count_ = 0;
    // The highest cell of each walk that remembered something: it holds all
    // cells below it, so their addresses name them for the parse's lifetime.
    std::vector<StackP> kept_;
    std::vector<Key> path_;  // the configurations of the current walk
};

}  // namespace qx
