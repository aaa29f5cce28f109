// The definition map of a loaded library: object name to the object's
// right- and left-hand sides. The session builds it once from the library
// given with --zarvo-defs; the evaluator looks operators up in it.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "zarvo/terms/term.h"

namespace qx::zarvo {

struct DefinitionPair {
    zarvo_term rhs;
    zarvo_term lhs;
};

// Keys in String order (std::string compares bytes as unsigned values).
using definitionMap = std::map<std::string, DefinitionPair>;

// The map of the top-level terms of a library. A top-level term has opid
// kind "t" and no further parameter, and each of its subterms binds nothing
// and is a library object: opid kind "t" (the value is its name), exactly
// one further parameter, of kind "o", and two or three subterms binding
// nothing. An object with three (left-hand side, right-hand side, anything)
// is entered; one with two is left out. Within one top-level term the first
// object of a name wins; across top-level terms the later term wins. Any
// other shape raises Fail "wrong format" (no partial map).
definitionMap terms2map(const std::vector<zarvo_term>& terms);

}  // namespace qx::zarvo
