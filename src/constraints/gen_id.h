// The environments of one identifier leaf at a binding or a use occurrence.
#pragma once
#include <cstdint>
#include <ostream>
#include <utility>

#include "constraints/counters.h"
#include "constraints/env.h"
#include "syntax/term.h"

namespace qx {

// An ID_TYVAR or ID_VID leaf bound to a fresh type variable. Binding a
// reserved value identifier also yields a REBOUND error ahead of the binder.
// Any other node is written to out (flushed) before Impossible is raised.
std::pair<EnvP, int32_t> gen_id_bind(const Term& t, ConstraintCounters& counters, std::ostream& out);

// An ID_TYVAR or ID_VID leaf looked up at a fresh type variable; "=" is also
// tied to an equality decider over a second fresh variable.
std::pair<EnvP, int32_t> gen_id_bound(const Term& t, ConstraintCounters& counters);

}  // namespace qx
