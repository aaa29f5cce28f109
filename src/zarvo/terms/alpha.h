// Equality of terms up to the names of bound variables.
#pragma once
#include <map>
#include <string>

#include "zarvo/terms/term.h"

namespace qx::zarvo {

// Names bound in the first term, mapped to the names bound at the same
// places in the second.
using alpha_renaming = std::map<std::string, std::string>;

// True when A and B are the same term up to bound names: equal operator
// names (opid kinds are not compared), equal parameter lists, and pairwise
// bound terms binding as many names, whose bodies are equal under the
// names paired. Two variable terms are equal when both names are bound at
// corresponding places, or both are free and the same; their bound terms
// play no part. A name bound in one term never equals a free name of the
// other, even when the texts agree. Stops at the first difference; walks
// without recursion. Raises Impossible "dest_variable" when two variable
// terms are compared and one is malformed.
bool alpha_equal_terms(const zarvo_term& a, const zarvo_term& b, const alpha_renaming& renaming = {});

// Same length and, position by position, the same kind and value.
bool equal_list(const std::vector<zarvo_parameter>& a, const std::vector<zarvo_parameter>& b);

}  // namespace qx::zarvo
