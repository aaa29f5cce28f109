// The check pipeline: parse, generate constraints, enumerate and report
// the type errors of a program.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "constraints/env.h"
#include "driver/program_cells.h"
#include "driver/time_limit.h"
#include "platform/console.h"
#include "solver/uni_env.h"
#include "syntax/term.h"

namespace qx {

struct SlicerResult {
    bool ok = false;
    EnvP env;           // the environment of the check, initial environment included
    TermP checkedTree;  // a PROG_P node
    // The solve of the whole environment when it found no error: the sanity
    // pass and the conversion read it instead of solving the same
    // environment again.
    std::shared_ptr<const KeptSolve> solved;
};

// Not reentrant: it resets the counters of cells and writes the report state.
SlicerResult runSlicer(ProgramCells& cells, OutStream& out, bool checkSanity, bool consoleReports,
                       const std::optional<std::string>& outputFile,
                       const std::optional<std::string>& libFile,
                       const std::vector<std::string>& files, const TimeLimit& timeLimit,
                       bool useSubtyping);

}  // namespace qx
