#include "slicer/candidates.h"

#include <algorithm>

namespace qx {

CandidateState foldLabelSets(const LabelSet& labels, const LabelSet& current, CandidateState state) {
    // The candidates pending before the call: the containment test looks at
    // these only, not at the ones this call adds.
    const std::deque<LabelSet> given = state.pending;
    auto containsOneOf = [](const auto& sets, const LabelSet& c) {
        return std::any_of(sets.begin(), sets.end(), [&](const LabelSet& s) { return s.isSubsetOf(c); });
    };
    std::vector<int32_t> ls = labels.toVector();
    for (auto it = ls.rbegin(); it != ls.rend(); ++it) {
        if (*it == 0) continue;
        LabelSet c = current.with(*it);
        if (containsOneOf(given, c) || containsOneOf(state.solved, c)) continue;
        std::deque<LabelSet> next;
        for (LabelSet& p : state.pending) {
            bool properSuperset = p.size() > c.size() && c.isSubsetOf(p);
            if (!properSuperset) next.push_back(std::move(p));
        }
        next.push_front(std::move(c));
        state.pending = std::move(next);
    }
    return state;
}

}  // namespace qx
