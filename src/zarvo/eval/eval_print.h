// The session's printer of evaluated values and of their types, in
// Quillex notation: 3, ~5, `abc`, [1; 2], 1 . x, (1,2), true, f (1 + 2),
// Int -> Int List, (Int * Bool) + Int. Terms it does not know print as "-"
// (or their bare operator name).
#pragma once
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "zarvo/terms/term.h"

namespace qx::zarvo {

// The texts shown for variables (the session names type variables 'a, 'b ...).
using displayNames = std::map<std::string, std::string>;

// Never fails; walks without recursion.
std::string toStringEvalValue(const zarvo_term& t, const displayNames& names);

// The elements of a chain of cons(H; T) cells (no parameters, two plain
// subterms) ending in nil (no parameters, no subterms); nothing otherwise.
std::optional<std::vector<zarvo_term>> is_list(const zarvo_term& t);

}  // namespace qx::zarvo
