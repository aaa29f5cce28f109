// The LR tables of the specification grammar, generated at build time from
// src/parser/grammar.y (tools/lrgen). Two forms of one table: the compact
// rows (sorted (terminal, action) pairs shared between states, plus one
// default per state) and goto lists, and dense arrays derived from them that
// the driver indexes directly.
#pragma once
#include <cstdint>

#include "lexer/terminals.h"  // kTerminalCount

namespace qx::lr {

constexpr int kStateCount = 543;
constexpr int kRuleCount = 281;
constexpr int kNonterminalCount = 72;

// One action in 16 bits: kind in the top two bits, target state or rule below.
struct LrAction {
    enum Kind : uint8_t { Shift = 0, Reduce = 1, Accept = 2, Error = 3 };
    uint16_t bits = uint16_t(Error) << 14;

    constexpr Kind kind() const { return Kind(bits >> 14); }
    constexpr int arg() const { return bits & 0x3fff; }  // state of Shift, rule of Reduce
    static constexpr LrAction shift(int s) { return {uint16_t(s)}; }
    static constexpr LrAction reduce(int r) { return {uint16_t(1u << 14 | unsigned(r))}; }
    static constexpr LrAction accept() { return {uint16_t(2u << 14)}; }
    static constexpr LrAction error() { return {}; }
    constexpr bool operator==(const LrAction&) const = default;
};

struct ActionPair {
    uint8_t terminal;
    LrAction action;
};
// A row and its default; states with equal rows and defaults share one.
struct ActionRow {
    const ActionPair* pairs;  // ascending terminal order
    uint16_t size;
    LrAction deflt;  // the action for every terminal the row does not hold
};
struct GotoPair {
    uint8_t nonterminal;
    uint16_t state;
};
struct GotoList {
    const GotoPair* pairs;  // ascending nonterminal order
    uint16_t size;
};

// What a rule's reduction takes and keeps.
constexpr int16_t kNoCheck = -2;  // an unvalued terminal: its entry is not examined
enum CellBits : uint8_t { kCellFileName = 1, kCellFixity = 2, kCellInfixError = 4 };
struct RuleInfo {
    int8_t lhs;
    uint8_t length;
    uint8_t shape;      // 0 own value, 1 empty (shared constant), 2 passes on one child
    uint8_t passPos;    // for shape 2: the RHS position whose value is passed on
    uint8_t cells;      // CellBits
    uint8_t lastCaptured;  // highest RHS position with a capture (0: none)
    const int16_t* rhsTags;  // per position: expected semval tag, or kNoCheck
    const uint8_t* masks;    // per position: Capture::Value | Left | Right
};
enum RuleShape : uint8_t { kShapeOwn = 0, kShapeEmpty = 1, kShapePass = 2 };

// A shift/reduce conflict of the automaton and how it was settled.
struct Conflict {
    uint16_t state;
    uint8_t terminal;
    int16_t rule;
    bool shift;         // settled as a shift (else as the reduction)
    bool byPrecedence;  // settled by the precedence declarations
};

extern const ActionPair kActionPairs[];
extern const ActionRow kRows[];
extern const int kRowCount;
extern const uint16_t kStateRows[kStateCount];  // index into kRows
extern const GotoPair kGotoPairs[];
extern const GotoList kGotoLists[kStateCount];
extern const uint16_t kDenseActions[kStateCount * kTerminalCount];
extern const int16_t kDenseGotos[kStateCount * kNonterminalCount];  // -1: none
extern const RuleInfo kRules[kRuleCount];
extern const Conflict kConflicts[];
extern const int kConflictCount;
extern const bool kNullable[kNonterminalCount];
extern const char* const kNonterminalNames[kNonterminalCount];

// The lookup over the compact rows: a linear walk of the sorted row.
inline LrAction rowLookup(int state, int terminal) {
    const ActionRow& row = kRows[kStateRows[state]];
    for (uint16_t i = 0; i < row.size; ++i) {
        if (row.pairs[i].terminal < terminal) continue;
        return row.pairs[i].terminal == terminal ? row.pairs[i].action : row.deflt;
    }
    return row.deflt;
}

}  // namespace qx::lr
