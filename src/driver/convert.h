// The road from a checked program to its Zarvo library objects, shared by
// the conversion mode and the session.
#pragma once
#include <string>
#include <vector>

#include "constraints/env.h"
#include "driver/run.h"
#include "syntax/term.h"
#include "zarvo/terms/term.h"

namespace qx {

// Simplifies the checked tree and translates it into the ordered list of
// library objects; path names the file whose default specification name the
// files without a header take.
std::vector<zarvo::zarvo_term> convertCheckedProgram(DriverContext& ctx, const TermP& checkedTree,
                                                     const EnvP& env, const RunConfig& config,
                                                     const std::string& path);

}  // namespace qx
