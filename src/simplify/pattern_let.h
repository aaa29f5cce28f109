// Taking patterns apart: a binder pattern becomes one identifier, and the
// matching of a simplified pattern against an expression becomes nested lets
// over identifiers and flat tuples of identifiers.
#pragma once
#include <string>
#include <utility>

#include "simplify/simplify_context.h"
#include "syntax/term.h"

namespace qx {

// PAT_ATPAT [ATPAT_ID [ID_VID(name)]], all three nodes new.
TermP idToDumPat(const std::string& name);

// The body to use instead of body (not yet simplified) and the identifier
// that replaces the already simplified binder pattern. An identifier keeps
// its name unless it is a declared parameter name; any other pattern is
// matched against a fresh variable in a let around the body.
std::pair<TermP, std::string> patToId(SimplifyContext& ctx, const TermP& body, const TermP& pattern);

// An expression that evaluates body with the identifiers of the simplified
// pattern bound to the matching parts of bound.
TermP patToLet(SimplifyContext& ctx, const TermP& body, const TermP& pattern, const TermP& bound);

}  // namespace qx
