// The LR tables of the specification grammar, generated at build time from
// src/parser/grammar.y (tools/lrgen). Two forms of one table: the compact
// rows (sorted (terminal, action) pairs shared between states, plus one
// default per state) and goto lists, and dense arrays derived from them that
// the driver indexes directly.
#pragma once
#include <cstdint>

#include "lexer/terminals.h"  // kTerminalCount
#include "parser/lr_types.h"

namespace qx::lr {

constexpr int kStateCount = 543;
constexpr int kRuleCount = 281;
constexpr int kNonterminalCount = 72;

#include "parser/lr_table_decls.inc"

// The lookup over the compact rows: a linear walk of the sorted row.
inline LrAction rowLookup(int state, int terminal) {
    const ActionRow& row = kRows[kStateRows[state]];
    for (uint16_t i = 0; i < row.size; ++i) {
        if (row.pairs[i].terminal < terminal) continue;
        return row.pairs[i].terminal == terminal ? row.pairs[i].action : row.deflt;
    }
    return row.deflt;
}

// Lookups for a state the tables made (every state on a parse stack is
// one): the state needs no range check. A terminal outside the dense table
// takes its row's default.
inline LrAction actionOfState(int state, int terminal) {
    if (unsigned(terminal) < unsigned(kTerminalCount)) [[likely]]
        return LrAction{kDenseActions[state * kTerminalCount + terminal]};
    return rowLookup(state, terminal);
}
// -1: no goto.
inline int gotoOfState(int state, int nonterminal) { return kDenseGotos[state * kNonterminalCount + nonterminal]; }

// Whether rule r may be a step of a run of reductions of nonterminal lhs
// (a right-recursive list closed at its end): a two-symbol rule of lhs whose
// second symbol is the value the step before made.
inline bool isRunStep(int r, int lhs) {
    const RuleInfo& ri = kRules[r];
    return ri.length == 2 && ri.shape == kShapeOwn && ri.lhs == lhs && (ri.rhsTags[1] == kNoCheck || ri.rhsTags[1] == lhs);
}
// The rule a run of lhs reduces by next, in the state with the lookahead;
// -1 where the table does something else there.
inline int runStepAt(int state, int terminal, int lhs) {
    const LrAction a = actionOfState(state, terminal);
    if (a.kind() != LrAction::Reduce || !isRunStep(a.arg(), lhs)) return -1;
    return a.arg();
}
// Where a step of a run of lhs goes, from the state of the entry below the
// two it pops (in state; -1 for no goto), and the rule of the next step
// there (-1 for none). The driver that makes a run and the replay of its
// value both take their steps from here.
inline int runStepAfter(int below, int terminal, int lhs, int& state) {
    state = gotoOfState(below, lhs);
    return state < 0 ? -1 : runStepAt(state, terminal, lhs);
}
// A state and a lookahead terminal as one number (the key of where a run
// from an entry ends).
inline int runKey(int state, int terminal) { return state * (kTerminalCount + 1) + terminal + 1; }

}  // namespace qx::lr
