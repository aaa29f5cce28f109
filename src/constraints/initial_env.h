// The initial type environment: the built-in value constructors, type
// constructors and operators, all labelled 0 and of origin PRELUDE, built
// once at start-up and solved ahead of every program.
#pragma once
#include <cstdint>
#include <string>

#include "constraints/counters.h"
#include "constraints/env.h"

namespace qx {

// The value of a built-in type constructor of the given arity: n fresh type
// variables p1 < ... < pn drawn in order, parameters ITYSEQSEQ([p1..pn], 0)
// shared by the type ITYCON(parameters, ITYCONNAM(name, eq, 0)), and the
// bound {p1..pn}.
TypeFunction declareBuiltinTycon(bool eq, int32_t arity, const std::string& name, ConstraintCounters& counters);

// The 42 entries ENVDEP(ENVBIN(binder, PRELUDE), 0) folded with list2env.
// Draws 27 type variables; from counters at 1, as at start-up, they are 1 to 27.
EnvP initialTypeEnv(ConstraintCounters& counters);

}  // namespace qx
