// The types of generated LR tables (tools/lrgen), shared by the tables of
// the specification grammar and of the term-file grammar.
#pragma once
#include <cstdint>

namespace qx::lr {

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

}  // namespace qx::lr
