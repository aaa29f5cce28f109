// Identifier queries that the check pipeline asks of a parsed tree.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "syntax/term.h"

namespace qx {

// A node of class ID with no children.
bool isIdentLeaf(const Term& t);

// The identifiers of every import declaration that is not inside another
// declaration, in left-to-right order, repetitions kept.
std::vector<std::string> getImports(const Term& t);

// The tree cut down to the constant and type-constructor declarations that
// name an imported identifier; every node that is not a declaration stays.
// Nothing when t itself is a declaration that is not selected.
std::optional<TermP> getDecIdent(const TermP& t, const std::vector<std::string>& imports);

}  // namespace qx
