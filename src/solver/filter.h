// The environment queries of the error enumeration: the labels of an
// environment, and the environment restricted to a removed and a kept set of
// labels (removed binders stay as dummies that bind their names to nothing).
#pragma once
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "constraints/counters.h"
#include "constraints/env.h"
#include "syntax/label_set.h"

namespace qx {

// The labels of every ENVDEP and ENVFIL reachable through the structure.
LabelSet getLabEnv(const EnvP& e);

// The labels and body of a labelled part (a nest of ENVDEPs); for anything
// else the empty set and e.
std::pair<LabelSet, EnvP> collapseEnv(const EnvP& e);

// ENVVAR 0, binders with dummy values, and the structures made only of them.
bool isDumEnv(const EnvP& e);

// Parts whose labels are all kept and not removed stay whole; parts that
// touch the removed set become dummies; the rest disappears. A removed file
// becomes a fresh environment variable (drawn from the counters).
EnvP filterEnv(const LabelSet& removed, const EnvP& e, const LabelSet& kept, ConstraintCounters& counters);

// For many filters of one environment under small sets (a minimisation's
// steps): its larger parts, and for each label the parts it lies in. A part
// that holds no label of the sets filters to the same whatever they are
// (every labelled part in it disappears, and no file in it is removed); one
// whose labels are as they were in the filter before filters as it did then
// (where that drew no fresh variable). The filters share those instead of
// walking the parts again: the steps of a minimisation differ in a label or
// two, so that a step walks only the parts around those.
class FilterIndex {
public:
    explicit FilterIndex(const EnvP& env);

private:
    friend struct FilterWalk;
    friend EnvP filterEnv(const LabelSet&, const EnvP&, const LabelSet&, ConstraintCounters&, FilterIndex&);
    static constexpr uint32_t kNone = UINT32_MAX;
    struct Part {
        uint32_t id;
        EnvP bare;  // what it filters to with no label of the sets, once made
        EnvP last;  // what it filtered to when last walked, while still valid
        bool valid = false;
        bool bareNull = false, lastNull = false;  // whether those are null
    };
    std::unordered_map<const Env*, Part> parts_;
    // By part id: the part itself, the parts it lies directly in (more than
    // one where it is shared), and the stamp of the last filter whose sets
    // it holds a label of.
    std::vector<Part*> byId_;
    std::vector<std::vector<uint32_t>> parents_;
    std::vector<uint32_t> marked_;
    uint32_t stamp_ = 0;
    // By label: the innermost parts in which a labelled part or file has it.
    std::unordered_map<int32_t, std::vector<uint32_t>> partsOf_;
    // The labels of the sets of the filter before (while one runs, of that
    // one), ascending, each with 1 if kept, 2 if removed and 3 if both.
    using States = std::vector<std::pair<int32_t, uint8_t>>;
    States before_;
    // For the filter about to run with these labels: marks the parts that
    // hold one, and drops what the parts around a label whose state changed
    // filtered to last.
    void start(States states);
    void forEachAround(int32_t label, uint32_t stamp, std::vector<uint32_t>& seen, bool invalidate);
    std::vector<uint32_t> seen_;
    uint32_t seenStamp_ = 0;
    std::vector<uint32_t> todo_;  // forEachAround's scratch list
    bool holdsSetLabel(uint32_t id) const { return marked_[id] == stamp_; }
};

// filterEnv(removed, e, kept, counters), where e is the environment the index
// was made for.
EnvP filterEnv(const LabelSet& removed, const EnvP& e, const LabelSet& kept, ConstraintCounters& counters,
               FilterIndex& index);

}  // namespace qx
