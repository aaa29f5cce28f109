// The variables of a type term. It sits above the writer because a term
// with a binding in it is written out before the failure is raised.
#pragma once
#include <ostream>

#include "zarvo/terms/term.h"

namespace qx::zarvo {

// The variables of a type term, in which nothing may be bound: a bound term
// may bind no name or exactly the empty name. For a term with a bound term
// that binds anything else, its ASCII text is written to out (no newline),
// out is flushed, and Impossible "dest_simple_term" is raised. Each term
// checks all of its own bound terms before the walk enters them.
NameSet getVariablesZarvoType(const zarvo_term& t, std::ostream& out);

}  // namespace qx::zarvo
