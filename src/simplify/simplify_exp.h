// The simplifier of everything below a declaration: expressions, patterns,
// matches, types and bindings are rewritten into the reduced language that
// the translation into library objects accepts.
#pragma once
#include "simplify/simplify_context.h"
#include "syntax/term.h"

namespace qx {

// The simplified node. The first failure ends the whole simplification.
TermP simplifyExp(SimplifyContext& ctx, const TermP& node);
// node rebuilt over its simplified children, first to last.
TermP updSimplifyChildren(SimplifyContext& ctx, const TermP& node);

// One binding as BIND_DEC [f, empty parameter node, e], the parameters of a
// function binding turned into lambdas in e.
TermP simplifyBind(SimplifyContext& ctx, const TermP& binding);

// Nested one-variable lambdas over the parameter patterns around body; the
// last parameter is wrapped first.
TermP toLam(SimplifyContext& ctx, const TermList& params, const TermP& body);

}  // namespace qx
