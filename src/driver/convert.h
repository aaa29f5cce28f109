// The road from a checked program to its Zarvo library objects, shared by
// the conversion mode and the session.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "constraints/env.h"
#include "driver/run.h"
#include "solver/uni_env.h"
#include "syntax/term.h"
#include "zarvo/terms/term.h"

namespace qx {

// Simplifies the checked tree and translates it into the ordered list of
// library objects; path names the file whose default specification name the
// files without a header take. solved, when given, is the check's solve of
// env, read instead of solving env once more.
std::vector<zarvo::zarvo_term> convertCheckedProgram(DriverContext& ctx, const TermP& checkedTree,
                                                     const EnvP& env, const RunConfig& config,
                                                     const std::string& path,
                                                     const std::shared_ptr<const KeptSolve>& solved = nullptr);

}  // namespace qx
