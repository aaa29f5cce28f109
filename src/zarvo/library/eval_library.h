// The evaluation library of one session line: the program's abstractions
// folded into one right-nested "!library" term that the evaluator searches
// from the outside in.
#pragma once
#include <vector>

#include "zarvo/terms/term.h"

namespace qx::zarvo {

// An abstraction object and the well-formedness theorem after it.
struct AbstractionPair {
    zarvo_term abstraction;
    zarvo_term theorem;
};

struct AbstractionSides {
    zarvo_term lhs;
    zarvo_term rhs;
};

// "!theorem" with exactly one parameter, of kind "t", whose value ends in
// "_wf", and exactly one subterm binding nothing.
bool is_zarvo_iwftheorem_term(const zarvo_term& t);

// The abstraction objects (by operator name alone) and well-formedness
// theorems, in their order.
std::vector<zarvo_term> keepAbsWf(const std::vector<zarvo_term>& objects);

// Reads the list two at a time as (abstraction, theorem). Raises
// Impossible "pairAbsWf" when the list does not alternate that way.
std::vector<AbstractionPair> pairAbsWf(const std::vector<zarvo_term>& objects);

// The second and third subterms of "!abstraction" with no parameters and
// exactly three plain subterms; otherwise Impossible "dest_iabstraction".
AbstractionSides dest_iabstraction(const zarvo_term& t);

// !library(lhs1; rhs1; !library(lhs2; rhs2; ... !library())), the first
// pair outermost. Every abstraction is checked (dest_iabstraction).
zarvo_term terms2lib_rev(const std::vector<AbstractionPair>& pairs);

}  // namespace qx::zarvo
