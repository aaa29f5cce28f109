// Candidate label sets of the error enumeration: the sets of labels whose
// constraints are left out of the environment before it is solved again.
#pragma once
#include <deque>
#include <set>

#include "syntax/label_set.h"

namespace qx {

struct CandidateState {
    std::set<LabelSet> solved;     // filters under which the environment was solved
    std::deque<LabelSet> pending;  // filters still to try, the next one first
};

// The state after an error with the given labels was met under current:
// for each label but 0, from the largest down, current plus that label goes
// to the front of the pending list, unless a filter pending before this call
// or a solved one is contained in it; the pending filters it is a proper
// subset of are dropped. The solved set is passed through unchanged.
CandidateState foldLabelSets(const LabelSet& labels, const LabelSet& current, CandidateState state);

}  // namespace qx
