// Candidate label sets of the error enumeration: the sets of labels whose
// constraints are left out of the environment before it is solved again.
#pragma once
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <utility>
#include <vector>

#include "syntax/label_set.h"

namespace qx {

// The filters under which the environment was solved. The enumeration asks
// of every new candidate whether one of them is a subset of it, and the set
// grows with every solvable candidate, so the filters are kept in a trie of
// their ascending labels: a query follows only the labels of the candidate.
class SolvedSets {
public:
    SolvedSets() = default;
    SolvedSets(std::initializer_list<LabelSet> sets);

    void insert(const LabelSet& s);
    bool empty() const { return count_ == 0; }
    size_t size() const { return count_; }
    // Some member is a subset of c.
    bool holdsSubsetOf(const LabelSet& c) const;
    // The members, in ascending order.
    std::vector<LabelSet> members() const;
    bool operator==(const SolvedSets& o) const { return members() == o.members(); }

private:
    struct Node {
        bool member = false;
        std::vector<std::pair<int32_t, uint32_t>> children;  // by ascending label
    };
    std::vector<Node> nodes_{Node{}};
    size_t count_ = 0;
};

struct CandidateState {
    SolvedSets solved;             // filters under which the environment was solved
    std::deque<LabelSet> pending;  // filters still to try, the next one first
};

// The state after an error with the given labels was met under current:
// for each label but 0, from the largest down, current plus that label goes
// to the front of the pending list, unless a filter pending before this call
// or a solved one is contained in it; the pending filters it is a proper
// subset of are dropped. The solved set is passed through unchanged.
CandidateState foldLabelSets(const LabelSet& labels, const LabelSet& current, CandidateState state);

}  // namespace qx
