// List literals become cons chains ending in nil, expression tuples become
// right-nested pairs, long tuple patterns are regrouped into groups of at
// most seven, and atom-list literals become lists. No fresh names here.
#pragma once
#include "syntax/term.h"

namespace qx {

// EXP_OP "." chain over the elements, ending in the variable nil.
TermP transformToConsExp(const TermList& elements);
// PAT_CONS "." chain over the elements, ending in the pattern nil.
TermP transformToConsPat(const TermList& elements);
// The children of the rebuilt tuple: two components stay, more become a pair
// whose second component holds the rest. Impossible "a tuple should at
// least be a pair" for one component.
TermList transformTupleExp(const TermList& components);
// The children of the rebuilt tuple pattern: up to seven stay; more keep the
// first six and put the rest into a nested tuple pattern, regrouped again.
TermList transformTuplePat(const TermList& components);

// The words of an atom-list literal (split at blanks only) as a
// parenthesised list expression of atoms, or a list pattern of identifiers.
TermP atomListExp(const std::string& atoms);
TermP atomListPat(const std::string& atoms);

}  // namespace qx
