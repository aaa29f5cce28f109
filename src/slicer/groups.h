// Independent groups of top-level declarations, and what the error
// enumeration may conclude from them without solving the whole program.
//
// Declarations that share no name (a binder of one and a lookup or another
// binder of the same kind and name in the other, names bound only by the
// built-in environment aside), no labelled part and no run of overloading
// left pending outside top-level generalisation points cannot affect each
// other's solve: a filtered environment is unsolvable exactly when the
// environment of one group, under the labels of the filter that lie in that
// group, is unsolvable; its first error is that of the first such group in
// the order of the walk, and it lies within that group. A label whose removal
// leaves an unresolved environment variable blocks the lookups after it: once
// a found error holds one, its declaration joins one group with every later
// one. The labels of files are handled apart (a removed file leaves a
// variable that blocks the lookups of later files).
//
// The enumeration only ever removes labels of errors it has found, each one
// taken to hit an error that the filter did not hit yet. So once every group
// with found errors is solvable under each such set of its labels, and every
// group without is solvable as it stands, no filter it can still try has an
// error: the enumeration is complete.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>
#include <vector>

#include "slicer/minimise.h"
#include "slicer/units.h"
#include "syntax/label_set.h"

namespace qx {

// The labels of the whole environment, as the filters of it need them.
using AllLabels = std::function<const LabelSet&()>;

class ErrorGroups {
public:
    ErrorGroups(const UnitTable& units, CheckSolver& solver);

    // What the first solve, of the whole environment, showed.
    void noteFirstSolve(const SolveResult& r);
    // A new error of the enumeration, by its labels.
    void addError(const LabelSet& labels);
    // The error of filterEnv(filter, env, allLabels()), or none when it is
    // solvable, for a filter that hits every error found so far; the group
    // solves it needs are small.
    std::optional<Unsolvable> solveFilter(const LabelSet& filter, const EnvP& env, const AllLabels& allLabels);
    // No filter that the enumeration can still reach has an error. It gives
    // up (false) rather than solve once timeLeft() is false.
    bool exhausted(const std::function<bool()>& timeLeft);

    int64_t solves() const { return solves_; }

private:
    enum class Status : uint8_t { UNKNOWN, SOLVABLE, UNSOLVABLE };
    struct Group {
        std::vector<uint32_t> units;  // ascending
        std::vector<LabelSet> errors;  // found errors, without label 0 and file labels
        std::map<LabelSet, bool> solvable;  // by the removed labels of the group
        std::map<LabelSet, Unsolvable> errorOf;  // the error of a solve of the group alone, by the same
    };

    uint32_t find(uint32_t u);
    uint32_t merge(const std::set<uint32_t>& roots);  // the root of their union
    void forget(uint32_t root);
    void file(uint32_t root);
    // The group roots of the labels of s (label 0 and file labels aside);
    // none for a label that belongs to no group.
    std::optional<std::set<uint32_t>> groupsOf(const LabelSet& s, bool attach);
    Status status(uint32_t root, const LabelSet& removed);
    // Solves the included units under removed and learns from the result;
    // false when the result does not fit the groups.
    bool learn(const std::vector<uint32_t>& included, const std::map<uint32_t, LabelSet>& removedOf,
               const LabelSet& removed, std::optional<Unsolvable>* result);
    bool scanClean();
    bool verify(uint32_t root, const LabelSet& removed);
    std::optional<Unsolvable> fullSolve(const LabelSet& filter, const EnvP& env, const AllLabels& allLabels);

    const UnitTable& t_;
    CheckSolver& solver_;
    bool broken_ = false;
    int64_t solves_ = 0;
    std::vector<uint32_t> parent_;
    std::unordered_map<uint32_t, Group> groups_;
    std::unordered_map<int32_t, uint32_t> attached_;  // labels no unit has, by a unit of their group
    std::unordered_map<int32_t, std::vector<uint32_t>> blockerUnits_;
    std::set<int32_t> fileLabels_, foundFiles_;
    std::set<uint32_t> withErrors_, cleanUnknown_, cleanUnsolvable_;
};

}  // namespace qx
