// The sanity pass of a typable program: what its conversion into Zarvo
// terms cannot handle, each problem reported like a type error.
#pragma once
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "constraints/ity.h"
#include "platform/console.h"
#include "slicer/minimise.h"
#include "slicer/report_state.h"
#include "solver/uni_env.h"
#include "base/checked.h"
#include "syntax/label_set.h"
#include "syntax/term.h"

namespace qx {

// Where the problems are reported: the program the slices are cut from, the
// report state, the error id counter and the console.
struct SanityReporter {
    const TermP& program;
    ReportState& state;
    Counter& errorIds;
    OutStream& out;

    ErrorRecord report(ErrorKind kind, LabelSet labels);
};

// One EQUALITYDEC error per type variable left in the solved type of each
// node recorded for the translation, the largest label first.
std::vector<ErrorRecord> reportEqdErrors(const UniEnv& solved, SanityReporter& r);

// The free type variables of the solved types of the bindings of solved.
std::vector<ErrorRecord> reportEnvEtyvars(const UniEnv& solved, SanityReporter& r);

// The occurrences in t of implicit type variables outside generalised
// (FREEITYVAR) and of explicit ones outside explicitNames (FREEETYVAR).
std::vector<ErrorRecord> reportError(const ItyP& t, const std::set<int32_t>& generalised,
                                     const std::set<std::string>& explicitNames,
                                     const LabelSet& labels, SanityReporter& r);

struct SanityVerdict {
    bool sane;
    uint64_t elapsedMs;  // the pass alone, the solve before it not counted
};

// Reads the solve of the whole environment that the check found without
// error, restarts the slice numbering under baseName and reports both kinds
// of problems.
SanityVerdict runSanityPass(const Solved& whole, const std::string& baseName, SanityReporter& r);

}  // namespace qx
