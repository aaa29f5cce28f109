// The program's mutable cells, made once at start-up and handed to the
// stages that use them. The check sets its counters back at its start.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/checked.h"
#include "constraints/counters.h"
#include "constraints/env.h"
#include "slicer/report_state.h"
#include "syntax/term.h"

namespace qx {

// The record through which the check pipeline receives the checker's
// start-up constants: the initial type environment (console output is the
// driver's stream).
struct CheckRecord {
    EnvP initialTypeEnv;
};

struct ProgramCells {
    TermCounters terms;           // node labels and generated binder names
    ConstraintCounters counters;  // type, sequence, environment, or-variables, markers
    Counter topDecCounter{1};     // the top-level declaration walk
    Counter errorIdCounter{1};    // identifiers of error records; never reset
    bool typeofReports = false;   // on: a solver run prints the typeof reports
    // Tests only: the error enumeration solves every filter on the whole
    // environment, with no grouping and no early end.
    bool plainEnumeration = false;
    // Helper processes that solve ahead of the error search: negative, as
    // many as the machine's idle cores allow; 0, none.
    int speculativeWorkers = -1;
    ReportState reportState;
    CheckRecord check;            // built at start-up, never changed afterwards
    // A check after which the process ends (the default and the sanity
    // check) keeps its large structures here: the process then ends without
    // tearing them down, which would take a good part of the check's time.
    bool endAfterCheck = false;
    std::vector<std::shared_ptr<const void>> keptUntilExit;
};

}  // namespace qx
