// Solves of the error enumeration's coming filters, done ahead of time by
// helper processes while the enumeration goes on.
//
// Whether a filtered environment is solvable is a fact about the filter
// alone, so an answer found ahead never goes stale. Which filters come next
// is foreseen by running a copy of the enumeration's bookkeeping ahead of
// it, taking every solve to be solvable (almost all of them are); when the
// enumeration finds an error instead, the copy starts again from its state.
// Only solvable answers are used as they are: an unsolvable filter is
// solved again by the enumeration itself, which needs its error.
#pragma once
#include <cstddef>
#include <map>
#include <optional>
#include <unordered_map>

#include "constraints/env.h"
#include "platform/worker_pool.h"
#include "slicer/minimise.h"
#include "slicer/report.h"
#include "syntax/label_set.h"

namespace qx {

// The newest error found whose labels all survive the filter e.current:
// the filtered environment still holds it, so no solve is needed.
const ErrorRecord* errorUnderFilter(const Enumeration& e);

// The number of helpers to use on this machine, given the check's setting
// (negative: as many as the machine allows; 0: none).
size_t speculationWorkers(int setting);

class Speculation {
public:
    // Helpers that solve filterEnv(filter, env, labels) with the solver's
    // settings as they are now.
    Speculation(size_t workers, const EnvP& env, const LabelSet& labels, CheckSolver& solver);

    bool running() const { return pool_.size() > 0; }
    // Looks ahead from e, just after the enumeration found an error in it.
    void follow(const Enumeration& e);
    // Keeps every helper busy with the filters the enumeration meets next.
    void topUp();
    // Whether filter c is solvable, when that is known or being worked out
    // (then this waits for it); none otherwise.
    std::optional<bool> solvable(const LabelSet& c);

private:
    std::optional<LabelSet> nextGuess();
    void take(std::vector<WorkerPool::Reply> replies);

    WorkerPool pool_;
    Enumeration ahead_;  // the copy of the bookkeeping
    bool aheadDone_ = true;
    std::map<LabelSet, bool> known_;
    std::map<LabelSet, size_t> inFlight_;       // by filter: its helper
    std::unordered_map<size_t, LabelSet> asked_;  // by tag: the filter
    size_t nextTag_ = 0;
};

}  // namespace qx
