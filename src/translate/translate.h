// An expression of a checked, simplified program as its Zarvo term.
#pragma once
#include "translate/context.h"

namespace qx::tr {

// Raises Impossible or Unimplemented for forms that cannot be converted;
// some failures first write the offending node on ctx.out.
zarvo::zarvo_term toZarvoTerm(const TermP& node, TranslationContext& ctx);

}  // namespace qx::tr
