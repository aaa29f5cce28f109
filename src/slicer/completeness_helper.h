// The test that no error is left, run by a helper process beside the error
// search. Where the test takes longer than the search can spare between
// its own solves, the search goes on with its filters while the helper
// works on the errors found so far, and stops as soon as the helper shows
// that none is left: what the search reports is the same either way, only
// sooner.
#pragma once
#include <cstddef>
#include <optional>
#include <vector>

#include "platform/shared_word.h"
#include "platform/worker_pool.h"
#include "slicer/minimise.h"
#include "slicer/unit_verdicts.h"
#include "slicer/units.h"
#include "syntax/label_set.h"

namespace qx {

class CompletenessHelper {
public:
    // The helper starts from a copy of verdicts as it stands (its outcomes
    // found so far), or from none.
    CompletenessHelper(const UnitTable& units, CheckSolver& solver, std::optional<UnitVerdicts>& verdicts);
    CompletenessHelper(const CompletenessHelper&) = delete;
    CompletenessHelper& operator=(const CompletenessHelper&) = delete;

    // False once the helper could not start or is gone.
    bool alive() const { return pool_.size() == 1 && pool_.alive(0); }
    // Asks whether every set that hits each of the errors leaves the
    // program solvable (as UnitVerdicts::everyHittingSetSolvable), dropping
    // any question asked before.
    void ask(const std::vector<LabelSet>& errors, bool monotone);
    // Drops the question asked last.
    void cancel();
    // The helper has answered yes to the question asked last.
    bool complete();
    // It has answered that it cannot tell (as read by complete()).
    bool untold() const { return untold_; }
    // The question asked last waits for its answer.
    bool waiting() const { return open_; }

private:
    SharedWord round_;
    WorkerPool pool_;
    size_t tag_ = 0;     // of the question asked last
    bool open_ = false;  // a question waits for its answer
    bool untold_ = false;
};

}  // namespace qx
