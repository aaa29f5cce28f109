// The program's mutable cells, made once at start-up and handed to the
// stages that use them. The check sets its counters back at its start.
#pragma once
#include <cstdint>
#include <string>

#include "syntax/checked.h"
#include "syntax/term.h"

namespace qx {

// Numbering of the slice files of one check.
struct ReportState {
    int32_t sliceCounter = 1;
    std::string baseName;  // "" writes no Emacs Lisp file
};

struct ProgramCells {
    TermCounters terms;           // node labels and generated binder names
    Counter tyVarCounter{1};      // type variables
    Counter seqVarCounter{1};     // type-sequence variables
    Counter envVarCounter{1};     // environment variables
    Counter orVarCounter{1};      // or-variables
    Counter topDecCounter{1};     // the top-level declaration walk
    Counter markerCounter{1};     // the solver's markers
    Counter errorIdCounter{1};    // identifiers of error records; never reset
    bool typeofReports = false;   // on: a solver run prints the typeof reports
    ReportState reportState;
};

}  // namespace qx
