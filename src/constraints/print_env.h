// Debug text of a constraint environment in constructor form, for the
// diagnostics written before an internal failure. The only line breaks are
// the ones after the "," of ENVAPP and ENVLOC; none at the end.
#pragma once
#include <string>

#include "constraints/env.h"

namespace qx {

std::string toStringEnv(const Env& e);
void appendEnv(std::string& out, const Env& e);

}  // namespace qx
