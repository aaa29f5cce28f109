// Name sets of terms: first-order free variables and every identifier
// (the variables of a type term: zarvo/ascii/type_variables.h).
#pragma once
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

}  // namespace qx::zarvo
