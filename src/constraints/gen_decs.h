// Constraint generation of a whole program: one environment in which every
// piece is wrapped with the label of the node it comes from, and in which the
// errors that need no solving stand as ENVERR entries.
#pragma once
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "constraints/counters.h"
#include "constraints/env.h"
#include "syntax/term.h"

namespace qx {

// The program with the library's declarations of the imported names in
// front, as files of their own; the program alone without imports, without a
// library or when the library declares none of them.
TermP withImportedDecs(const TermP& program, const std::optional<TermP>& library,
                       const std::vector<std::string>& imports);

// ENVAPP(initial, one ENVFIL per file). With a library tree and imports, the
// library's declarations of the imported names are generated first, as files
// of their own. Fresh variables come from counters; a malformed node is
// written to diag before some of the internal errors (Impossible,
// Unimplemented) that end the generation.
EnvP gen_decs(const TermP& program, const std::optional<TermP>& library, const std::vector<std::string>& imports,
              const EnvP& initial, ConstraintCounters& counters, std::ostream& diag);

}  // namespace qx
