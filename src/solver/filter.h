// The environment queries of the error enumeration: the labels of an
// environment, and the environment restricted to a removed and a kept set of
// labels (removed binders stay as dummies that bind their names to nothing).
#pragma once
#include <utility>

#include "constraints/counters.h"
#include "constraints/env.h"
#include "syntax/label_set.h"

namespace qx {

// The labels of every ENVDEP and ENVFIL reachable through the structure.
LabelSet getLabEnv(const EnvP& e);

// The labels and body of a labelled part (a nest of ENVDEPs); for anything
// else the empty set and e.
std::pair<LabelSet, EnvP> collapseEnv(const EnvP& e);

// ENVVAR 0, binders with dummy values, and the structures made only of them.
bool isDumEnv(const EnvP& e);

// Parts whose labels are all kept and not removed stay whole; parts that
// touch the removed set become dummies; the rest disappears. A removed file
// becomes a fresh environment variable (drawn from the counters).
EnvP filterEnv(const LabelSet& removed, const EnvP& e, const LabelSet& kept, ConstraintCounters& counters);

}  // namespace qx
