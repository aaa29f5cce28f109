// Value tests and the removal of library wrappers from evaluated terms.
#pragma once
#include <string>
#include <vector>

#include "zarvo/terms/term.h"

namespace qx::zarvo {

// The 23 operator names of canonical forms, in their fixed order.
const std::vector<std::string>& canonical_operators();
bool isCanonicalOperator(const std::string& name);

// A finished value: a canonical form whose plain subterms are finished
// values (subterms under binders are not examined), "closure" over a value,
// or "minus" over a natural number. Raises ZarvoMatch on a "closure" without
// a plain first subterm and on a malformed "minus". Walks without recursion.
bool is_complete_primitive_value(const zarvo_term& t);

// t with every "!library" node replaced by its first subterm's body,
// stripped in turn. Raises EmptyListFailure on a "!library" node without
// subterms. Walks without recursion.
zarvo_term strip_ilib(const zarvo_term& t);

}  // namespace qx::zarvo
