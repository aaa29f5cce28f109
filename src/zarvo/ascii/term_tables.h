// The LR tables of the term-file grammar, generated at build time from
// src/zarvo/ascii/term_grammar.y by tools/lrgen (see term_grammar.cmake),
// in the same form as the tables of the specification grammar.
#pragma once
#include <cstdint>

#include "parser/lr_types.h"

namespace qx::zarvo::tflr {

using lr::ActionPair;
using lr::ActionRow;
using lr::Conflict;
using lr::GotoList;
using lr::GotoPair;
using lr::LrAction;
using lr::RuleInfo;

constexpr int kStateCount = 40;
constexpr int kRuleCount = 22;
constexpr int kNonterminalCount = 12;
constexpr int kTerminalCount = 11;

#include "parser/lr_table_decls.inc"

}  // namespace qx::zarvo::tflr
