// Name sets of terms: first-order free variables, every identifier, and
// the variables of a type term.
#pragma once
#include <ostream>

#include "zarvo/terms/term.h"

namespace qx::zarvo {

// The first-order free variables: a variable term gives its name (the
// arguments of a second-order instance are not looked at); any other term
// the free variables of its bodies minus the names each bound term binds.
// Parameters never count. Computed once per node and kept there, so this
// is cheap on terms that were asked before (the cache makes terms unfit for
// use from several threads at once). Walks without recursion.
// Raises Impossible "dest_variable" for a malformed variable term.
const NameSet& fo_free_vars(const zarvo_term& t);

// Every identifier: all operator names, all variable names and all bound
// names (parameter values of other kinds are not identifiers).
NameSet get_all_ids(const zarvo_term& t);

// The variables of a type term, in which nothing may be bound: a bound term
// may bind no name or exactly the empty name. For a term with a bound term
// that binds anything else, its ASCII text is written to out (no newline),
// out is flushed, and Impossible "dest_simple_term" is raised. Each term
// checks all of its own bound terms before the walk enters them.
NameSet getVariablesZarvoType(const zarvo_term& t, std::ostream& out);

}  // namespace qx::zarvo
