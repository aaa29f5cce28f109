// Equality deciders of internal types.
#pragma once
#include <vector>

#include "constraints/ity.h"
#include "translate/context.h"

namespace qx::tr {

// The decider of a type without dependency wrappers. Types without one
// raise Impossible with the reason; parameters that serve as deciders join
// usedParameters.
zarvo::zarvo_term toDeq(TranslationContext& ctx, const ItyP& type);

// apply(...apply(f; t1)...; tn); f itself for no arguments.
zarvo::zarvo_term mk_zarvo_applies_term(zarvo::zarvo_term f, std::vector<zarvo::zarvo_term> args);

}  // namespace qx::tr
