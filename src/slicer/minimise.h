// Reducing the labels of a type error, one solver run per candidate label,
// to a set under which the environment still has an error.
#pragma once
#include <memory>

#include "constraints/counters.h"
#include "constraints/env.h"
#include "platform/console.h"
#include "solver/uni_env.h"
#include "base/checked.h"
#include "syntax/term.h"

namespace qx {

// What every solve of one check shares.
struct CheckSolver {
    bool subtyping;
    SolverSettings& settings;
    ConstraintCounters& counters;

    SolveResult solve(const EnvP& env) { return runSolver(subtyping, settings, counters, env); }
};

struct UnitTable;
class DeclarationIndex;

// The environment of a check as every minimisation reads it.
struct MinimisedEnv {
    EnvP env;
    LabelSet binders;                 // the labels under which its binders are recorded
    const UnitTable* units = nullptr;  // its units, when known: each solve walks the units that keep a part
    // With the units, the declarations of the checked tree by label: the
    // record is built from the declarations its labels lie in.
    std::shared_ptr<const DeclarationIndex> declarations;
};
MinimisedEnv minimisedEnv(const EnvP& env, const UnitTable* units, const TermP& program);

// The error of the final solve of env restricted to the minimal label set of
// found, as an error record over program (its id drawn from errorIds). Label
// 0, the built-in environment, is kept in every filtered environment. A final
// solve without error writes the dump of the failed minimisation to out and
// raises Impossible.
ErrorRecord minimiseError(const MinimisedEnv& env, const TermP& program, CheckSolver& solver,
                          const Unsolvable& found, Counter& errorIds, OutStream& out);

}  // namespace qx
