#include "slicer/minimise.h"

#include <cstddef>
#include <vector>

#include "slicer/report.h"
#include "slicer/slice.h"
#include "solver/filter.h"
#include "solver/print_bound.h"
#include "solver/print_env.h"

namespace qx {

namespace {

// One pass over the candidates: a label is kept when the error disappears
// without it; a run that meets another error narrows the kept set and the
// remaining candidates to that error's labels.
LabelSet keepNeeded(LabelSet kept, std::vector<int32_t> candidates, const EnvP& env,
                    CheckSolver& solver) {
    size_t next = 0;
    while (next < candidates.size()) {
        const int32_t l = candidates[next++];
        if (l == 0) {
            kept.insert(0);
            continue;
        }
        std::vector<int32_t> keep(candidates.begin() + std::ptrdiff_t(next), candidates.end());
        keep.push_back(0);  // the built-in environment is never filtered away
        LabelSet keepSet = unionOf(kept, LabelSet::fromLabels(std::move(keep)));
        EnvP filtered = filterEnv(LabelSet::singleton(l), env, keepSet, solver.counters);
        SolveResult r = solver.solve(filtered);
        if (std::holds_alternative<Solved>(r)) {
            kept.insert(l);
            continue;
        }
        const LabelSet& other = std::get<Unsolvable>(r).error.labels;
        kept = intersectionOf(kept, other);
        std::vector<int32_t> rest;
        for (size_t i = next; i < candidates.size(); ++i)
            if (other.contains(candidates[i])) rest.push_back(candidates[i]);
        candidates = std::move(rest);
        next = 0;
    }
    return kept;
}

}  // namespace

ErrorRecord minimiseError(const EnvP& env, const TermP& program, CheckSolver& solver,
                          const Unsolvable& found, Counter& errorIds, OutStream& out) {
    const LabelSet& conflict = found.error.labels;
    const LabelSet binders = LabelSet::fromLabels(getLabBind(env));
    std::vector<int32_t> tried;
    std::vector<int32_t> trusted;
    for (int32_t l : conflict) (binders.contains(l) ? tried : trusted).push_back(l);

    const LabelSet kept1 = keepNeeded(LabelSet::fromLabels(std::move(trusted)), std::move(tried), env, solver);
    const LabelSet kept2 = keepNeeded(LabelSet(), kept1.toVector(), env, solver);

    EnvP last = filterEnv(LabelSet(), env, kept2.with(0), solver.counters);
    SolveResult r = solver.solve(last);
    if (const Unsolvable* u = std::get_if<Unsolvable>(&r)) return buildError(program, u->error, errorIds);
    std::string kept2Text;
    appendDeplList(kept2Text, kept2);
    FailedMinimisation m{program, found.error.kind, conflict, found.error.slice, kept1, kept2,
                         std::move(kept2Text), toStringEnv(*last)};
    dumpFailedMinimisation(m, out);
}

}  // namespace qx
