// The reduction step shared by all rules of the grammar: pop the rule's
// right-hand side, check the popped values, package the rule's captures into
// a deferred value. Nothing is forced and no cell is read or written, so a
// reduction can be run again, or dropped, without effect; only the values
// of popped entries that the given stack alone reaches (the caller's
// reference being the only one) move into the new value, for the caller
// drops that stack.
#pragma once
#include "grammar/action_context.h"
#include "parser/parse_stack.h"
#include "parser/semval.h"

namespace qx {

struct Reduction {
    int nonterminal;
    SemVal value;
    Position left;
    Position right;
    StackP rest;  // the stack below the right-hand side
};

// `lookaheadLeft` is the left position of the token on which the parser
// reduces: both positions of an empty rule's entry. Raises MlyAction for an
// unknown rule, a stack shorter than the rule, or an entry of the wrong kind.
Reduction ruleActions(int rule, Position lookaheadLeft, const StackP& stack, ActionContext* cells);

// The shared constant value of an empty rule (1, 7, 17, 22, 42, 44, 60, 118,
// 124, 277), made once; null for any other rule.
const ThunkP& emptyRuleValue(int rule);

}  // namespace qx
