// The constraint environment of a checked tree as a check makes it: the
// counters start after those the initial environment drew.
#pragma once
#include <optional>
#include <sstream>

#include "constraints/gen_decs.h"
#include "constraints/initial_env.h"
#include "syntax/term.h"

namespace qx::test {

inline EnvP constraintEnv(const TermP& tree, ConstraintCounters& counters) {
    EnvP initial = initialTypeEnv(counters);
    counters.reset();
    std::ostringstream diag;
    return gen_decs(tree, std::nullopt, {}, initial, counters, diag);
}

}  // namespace qx::test
