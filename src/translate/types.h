// Internal types as Zarvo type terms, the inferred type of a node, and atom
// lists as lists of tokens.
#pragma once
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "constraints/ity.h"
#include "slicer/print/export.h"
#include "translate/context.h"

namespace qx::tr {

using TypeVariableNames = std::map<int32_t, std::string>;
using ExplicitTypeVariables = std::set<std::string>;

// callSite is printed in the dump that precedes a failure on a type that
// is not fully built. Parameters met as type constructors join
// usedParameters.
zarvo::zarvo_term toZarvoType(TranslationContext& ctx, const ExplicitTypeVariables& explicitVars,
                              const TypeVariableNames& names, int callSite, const ItyP& type);

// The type the solver inferred for the node with this label, with the
// final substitution applied; none when the program was not solved or the
// label has no type.
std::optional<ItyP> lookupLabelType(int32_t label, const std::optional<SolveResult>& solved);

// cons(token{a1:t}(); ... cons(token{ak:t}(); tail)).
zarvo::zarvo_term toZarvoListAtoms(const std::vector<std::string>& atoms, zarvo::zarvo_term tail);

// The atoms of an atom-list value, whose atoms are joined by three backquotes.
using qx::splitAtoms;

}  // namespace qx::tr
