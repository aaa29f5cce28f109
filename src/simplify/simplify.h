// The simplifier of a whole type-checked program: each declaration becomes
// the declarations that the translation into library objects accepts.
#pragma once
#include "simplify/simplify_context.h"
#include "syntax/free_ids.h"
#include "syntax/term.h"

namespace qx {

// The simplified program. It sets up the fresh-name cells and the parameter
// names when it starts and clears them when it returns; a failure leaves
// them as they were at that moment.
TermP simplify(SimplifyContext& ctx, const TermP& program);

// The names declared by the parameter declarations found in node.
VidSet collectParameters(const Term& node);

}  // namespace qx
