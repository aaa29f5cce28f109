#include "slicer/minimise.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <unordered_set>
#include <utility>
#include <vector>

#include "slicer/groups.h"
#include "slicer/report.h"
#include "slicer/slice.h"
#include "slicer/units.h"
#include "solver/filter.h"
#include "constraints/print_bound.h"
#include "constraints/print_env.h"

namespace qx {

namespace {

// One pass over the candidates: a label is kept when the error disappears
// without it; a run that meets another error narrows the kept set and the
// remaining candidates to that error's labels.

// The steps of a minimisation known to keep their labels without a solve.
// Where removing labels never makes an error, a step found solvable stays
// solvable under every smaller base, as long as the labels the base lost
// hold no binder, environment variable or file: those parts disappear from
// a step's environment, where a filter would leave a dummy in their place,
// and a lookup may then reach another binder of the name. A base that
// loses one of those, or that is not a subset of the one before, forgets
// what was known.
class KnownKept {
public:
    // The base of the steps of candidates from `from` on, with kept and
    // label 0 (the built-in environment is never filtered away).
    static LabelSet baseOf(const LabelSet& kept, const std::vector<int32_t>& candidates, size_t from = 0) {
        std::vector<int32_t> all(candidates.begin() + std::ptrdiff_t(from), candidates.end());
        all.push_back(0);
        return unionOf(kept, LabelSet::fromLabels(std::move(all)));
    }

    KnownKept(const MinimisedEnv& m, bool subtyping) : m_(m), subtyping_(subtyping) {}
    bool has(int32_t l) const { return kept_.count(l) != 0; }
    // The step of l, under the current base, is solvable.
    void add(int32_t l) { kept_.insert(l); }
    // The labels every step keeps (its own among them) from now on.
    bool rebase(LabelSet base) {
        const bool carried = base_ && carries(*base_, base);
        if (!carried) kept_.clear();
        base_ = std::move(base);
        return carried;
    }
    const LabelSet& base() const { return *base_; }

private:
    bool carries(const LabelSet& from, const LabelSet& to) {
        if (!m_.units || !m_.monotone || !m_.binding || !to.isSubsetOf(from)) return false;
        std::optional<bool>& monotone = *m_.monotone;
        if (!monotone) monotone = removingNeverMakesErrors(*m_.units, subtyping_);
        if (!*monotone) return false;
        for (int32_t l : from)
            if (!to.contains(l) && m_.binding->has(l)) return false;
        return true;
    }
    const MinimisedEnv& m_;
    bool subtyping_;
    std::optional<LabelSet> base_;
    std::unordered_set<int32_t> kept_;
};

// With solves ahead, the steps still to come are expected to keep their
// labels (most do): step j then solves without candidates[j] and keeps the
// others, so all of them can be worked out at once. A step that meets
// another error changes the rest, and the expectation is made again.
// (The steps of candidates from `from` on, but those known to keep their
// labels, which need no solve. The first of them is left out too: the
// search solves it itself, sooner than its answer could come, and a
// helper's solve of it would only hold up the helper's next step.)
void expectSteps(SolvesAhead& ahead, const std::vector<int32_t>& candidates, const KnownKept& known,
                 bool carried, size_t from = 0) {
    std::vector<int32_t> steps;
    bool first = true;
    for (size_t i = from; i < candidates.size(); ++i)
        if (candidates[i] != 0 && !known.has(candidates[i]) && !std::exchange(first, false))
            steps.push_back(candidates[i]);
    ahead.expectSteps(known.base(), steps, carried);
}

// A minimisation without solves ahead asks for them once it has made this
// many solves of its own with at least so many steps left (or at once, for
// an error of at least that many labels): starting the helpers costs less
// than those steps.
constexpr size_t kOwnStepsBeforeHelpers = 8, kStepsLeftForHelpers = kLabelsForSolvesAhead;

// onKept, if given, is told each label a step keeps until it returns true.
// known, if given, is asked before each step for the labels the pass keeps,
// where they were worked out elsewhere meanwhile: they end the pass.
LabelSet keepNeeded(LabelSet kept, std::vector<int32_t> candidates, const MinimisedEnv& m, CheckSolver& solver,
                    KnownKept& knownKept, SolvesAhead*& ahead, const std::function<SolvesAhead*()>* startAhead,
                    const std::function<bool(int32_t)>* onKept = nullptr,
                    const std::function<std::optional<LabelSet>()>* known = nullptr) {
    size_t next = 0, own = 0;
    // How long the search's own steps take lately: a wait for a helper's
    // answer lasts no longer, after which the search solves the step itself
    // (the wait then costs at most as much again as the step, however late
    // the answer). Where steps are cheap, helpers just started or busy
    // would hold the search up far longer than they spare it.
    std::optional<std::chrono::microseconds> ownStep;
    auto keepLabel = [&](int32_t l) {
        kept.insert(l);
        if (onKept && (*onKept)(l)) onKept = nullptr;
    };
    // The helpers have just been told the steps to come.
    bool told = false;
    if (ahead) {
        const bool carried = knownKept.rebase(KnownKept::baseOf(kept, candidates));
        expectSteps(*ahead, candidates, knownKept, carried);
        told = true;
    }
    while (next < candidates.size()) {
        if (known)
            if (std::optional<LabelSet> k = (*known)()) {
                kept = std::move(*k);
                break;
            }
        if (!ahead && startAhead && own >= kOwnStepsBeforeHelpers && candidates.size() - next >= kStepsLeftForHelpers) {
            ahead = (*startAhead)();
            startAhead = nullptr;
            if (ahead) {
                const bool carried = knownKept.rebase(KnownKept::baseOf(kept, candidates, next));
                expectSteps(*ahead, candidates, knownKept, carried, next);
                told = true;
            }
        }
        const int32_t l = candidates[next++];
        if (l == 0) {
            kept.insert(0);
            continue;
        }
        if (ahead && knownKept.has(l)) {
            keepLabel(l);
            continue;
        }
        // A helper's answer serves as the search's own solve would: where the
        // step is unsolvable, by the labels of its error. Every step expected
        // so far kept its label, so that this one keeps the labels of the
        // base expected last but its own. The first step after the helpers
        // were told the steps is solved here (they are not asked for it):
        // a helper's solve of a step is slower, while the helpers go on with
        // the next ones. (Solving every step not yet answered would not do:
        // the search would then win each race and the helpers' answers would
        // all come too late.)
        std::optional<LabelSet> found;
        const bool first = std::exchange(told, false);
        if (ahead) {
            if (std::optional<SolvesAhead::Outcome> o =
                    ahead->stepOutcome(l, !first, ownStep.value_or(std::chrono::microseconds(-1)))) {
                if (o->solvable) {
                    knownKept.add(l);
                    keepLabel(l);
                    continue;
                }
                found = std::move(o->errorLabels);
            }
        }
        if (!found) {
            ++own;
            const LabelSet keepSet = KnownKept::baseOf(kept, candidates, next);
            const auto from = std::chrono::steady_clock::now();
            SolveResult r = solveFiltered(m, LabelSet::singleton(l), keepSet, solver);
            const auto took = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - from);
            ownStep = ownStep ? (*ownStep * 3 + took) / 4 : took;
            if (std::holds_alternative<Solved>(r)) {
                if (ahead) knownKept.add(l);
                keepLabel(l);
                continue;
            }
            found = std::move(std::get<Unsolvable>(r).error.labels);
        }
        const LabelSet& other = *found;
        kept = intersectionOf(kept, other);
        std::vector<int32_t> rest;
        for (size_t i = next; i < candidates.size(); ++i)
            if (other.contains(candidates[i])) rest.push_back(candidates[i]);
        candidates = std::move(rest);
        next = 0;
        if (ahead) {
            // The helpers' answers under the base before are kept where they hold.
            for (int32_t a : ahead->answeredSolvable(candidates)) knownKept.add(a);
            const bool carried = knownKept.rebase(KnownKept::baseOf(kept, candidates));
            expectSteps(*ahead, candidates, knownKept, carried);
            told = true;
        }
    }
    if (ahead) ahead->expect({});
    return kept;
}

// The first pass tries the labels of the error's binders; its other labels
// are kept. (known: as for keepNeeded.)
LabelSet firstPass(const MinimisedEnv& m, const LabelSet& conflict, CheckSolver& solver, KnownKept& knownKept,
                   SolvesAhead*& ahead,
                   const std::function<SolvesAhead*()>*& startAhead,
                   const std::function<std::optional<LabelSet>()>* known = nullptr) {
    std::vector<int32_t> tried;
    std::vector<int32_t> trusted;
    for (int32_t l : conflict) (recordsBinder(m, l) ? tried : trusted).push_back(l);
    return keepNeeded(LabelSet::fromLabels(std::move(trusted)), std::move(tried), m, solver, knownKept, ahead,
                      startAhead, nullptr, known);
}

EnvP filteredUnits(const MinimisedEnv& m, const LabelSet& removed, const LabelSet& kept, ConstraintCounters& counters,
                   UnitSummaryUse::Initial initial) {
    UnitSummaryUse use;
    use.filteredKept = m.filtered.get();
    use.initial = initial;
    return filterUnits(*m.units, unitsTouching(*m.units, removed, kept), removed, &kept, counters, use);
}

}  // namespace

LabelSet firstPassKept(const MinimisedEnv& m, const LabelSet& conflict, CheckSolver& solver) {
    SolvesAhead* none = nullptr;
    const std::function<SolvesAhead*()>* noStart = nullptr;
    KnownKept known(m, solver.subtyping);
    return firstPass(m, conflict, solver, known, none, noStart);
}

void solveAsHelper(CheckSolver& solver) {
    solver.settings.out = nullptr;
    solver.settings.typeofSwitch = false;
}

EnvP filteredEnv(const MinimisedEnv& m, const LabelSet& removed, const LabelSet& kept, ConstraintCounters& counters) {
    if (!m.units) return filterEnv(removed, m.env, kept, counters);
    return filteredUnits(m, removed, kept, counters, UnitSummaryUse::Initial::WALK);
}

void StepSummaries::captured(int32_t unit, TycSummary s) {
    if (unit == kInitialUnit) {
        initial_->captured(unit, std::move(s));
        return;
    }
    for (Link& k : chain_)
        if (k.unit == uint32_t(unit)) k.summary = std::move(s);
}

const TycSummary* StepSummaries::summary(int32_t unit) const {
    if (unit == kInitialUnit) return initial_->summary(unit);
    for (const Link& k : chain_)
        if (k.unit == uint32_t(unit)) return k.summary ? &*k.summary : nullptr;
    return nullptr;
}

std::optional<SolveResult> StepSummaries::solve(const MinimisedEnv& m, const LabelSet& removed, const LabelSet& kept,
                                                CheckSolver& solver) {
    if (off || removed.size() != 1 || !m.units) return std::nullopt;
    const UnitTable& t = *m.units;
    uint32_t first = UnitTable::kNoUnit;
    t.forEachOwner(*removed.begin(), [&](uint32_t u) { first = std::min(first, u); });
    if (first == UnitTable::kNoUnit) return std::nullopt;
    std::vector<int32_t> files;
    for (const UnitFile& f : t.files)
        if (kept.contains(f.label)) files.push_back(f.label);
    LabelSet filesKept = LabelSet::fromLabels(std::move(files));
    if (filesKept != filesKept_) {
        chain_.clear();
        filesKept_ = std::move(filesKept);
    }
    // The units before the removed label's: those filtered as in the chain
    // so far are summarised where their walk was kept, the others are
    // walked and kept, and the chain past the first that differs goes (a
    // step whose units before its own all match leaves the rest for later
    // steps).
    std::vector<uint32_t> walked, summarised, captured;
    // (fresh: the first link this solve adds; none while the units match.)
    size_t link = 0, fresh = SIZE_MAX;
    for (uint32_t u : unitsTouching(t, removed, kept)) {
        if (u >= first) {
            walked.push_back(u);
            continue;
        }
        LabelSet unitKept = intersectionOf(kept, t.units[u].labels);
        if (fresh == SIZE_MAX && link < chain_.size() && chain_[link].unit == u && chain_[link].kept == unitKept) {
            (chain_[link].summary ? summarised : walked).push_back(u);
            ++link;
            continue;
        }
        if (fresh == SIZE_MAX) {
            chain_.resize(link);
            fresh = link;
        }
        chain_.push_back(Link{u, std::move(unitKept), std::nullopt});
        walked.push_back(u);
        captured.push_back(u);
    }
    // A solve that ends early (at an error, or given up) may not have
    // reached the units it was to record: the links that hold no walk are
    // dropped from the first of them, so that a later step records them.
    // (A solve that ends leaves them: those walks did not fit a summary.)
    auto dropUnreached = [&] {
        for (size_t i = fresh; i < chain_.size(); ++i)
            if (!chain_[i].summary) {
                chain_.resize(i);
                break;
            }
    };
    SummariesInstalled installed(solver.settings, this);
    try {
        UnitSummaryUse use;
        use.summarised = &summarised;
        use.captured = &captured;
        use.initial = initial_->has() ? UnitSummaryUse::Initial::APPEND : UnitSummaryUse::Initial::CAPTURE;
        use.filteredKept = m.filtered.get();
        SolveResult r = solver.solve(filterUnits(t, walked, removed, &kept, solver.counters, use));
        appended += summarised.size();
        if (std::holds_alternative<Unsolvable>(r)) dropUnreached();
        return r;
    } catch (const SummaryRefused&) {
        // Without a unit's summary, it was the initial environment's.
        (summarised.empty() ? initial_->off : off) = true;
        chain_.clear();
        return std::nullopt;
    } catch (...) {
        dropUnreached();
        throw;
    }
}

SolveResult solveFiltered(const MinimisedEnv& m, const LabelSet& removed, const LabelSet& kept, CheckSolver& solver) {
    if (m.initial && m.units && !solver.subtyping && m.units->initialLabels.isSubsetOf(kept) &&
        !intersects(removed, m.units->initialLabels)) {
        if (m.steps && !m.initial->off)
            if (std::optional<SolveResult> r = m.steps->solve(m, removed, kept, solver)) return std::move(*r);
        std::optional<SolveResult> r = m.initial->solve(solver, [&](bool appending) {
            return filteredUnits(m, removed, kept, solver.counters,
                                 appending ? UnitSummaryUse::Initial::APPEND : UnitSummaryUse::Initial::CAPTURE);
        });
        if (r) return std::move(*r);
    }
    return solver.solve(filteredEnv(m, removed, kept, solver.counters));
}

MinimisedEnv minimisedEnv(const EnvP& env, const UnitTable* units) {
    if (!units)
        return MinimisedEnv{env, LabelSet::fromLabels(getLabBind(env)), nullptr, nullptr, nullptr, nullptr, nullptr,
                            nullptr, nullptr, 0};
    // (The units' binders are looked up in the units that hold a label: a
    // set of all of them costs a large program milliseconds.)
    auto initial = std::make_shared<InitialSummary>();
    auto steps = std::make_shared<StepSummaries>(initial);
    return MinimisedEnv{env,
                        LabelSet::fromLabels(getLabBind(units->initial)),
                        units,
                        units->declarations,
                        std::make_shared<KeptFilters>(),
                        std::move(initial),
                        std::move(steps),
                        std::make_shared<std::optional<bool>>(),
                        std::make_shared<BindingLabels>(*units),
                        units->described};
}

bool recordsBinder(const MinimisedEnv& m, int32_t l) {
    if (m.binders.contains(l)) return true;
    bool found = false;
    if (m.units)
        m.units->forEachOwner(l, [&](uint32_t u) {
            const std::span<const int32_t> b = m.units->units[u].binderLabels;
            found = found || std::find(b.begin(), b.end(), l) != b.end();
        });
    return found;
}

ErrorRecord minimiseError(const MinimisedEnv& m, const TermP& program, CheckSolver& solver,
                          const Unsolvable& found, Counter& errorIds, OutStream& out, SolvesAhead* ahead,
                          const std::function<SolvesAhead*()>* startAhead) {
    return minimiseError(m, program, solver, found.error.labels, [&] { return found; }, errorIds, out, ahead,
                         startAhead);
}

ErrorRecord minimiseError(const MinimisedEnv& m, const TermP& program, CheckSolver& solver,
                          const LabelSet& conflict, const std::function<Unsolvable()>& solveAgain,
                          Counter& errorIds, OutStream& out, SolvesAhead* ahead,
                          const std::function<SolvesAhead*()>* startAhead,
                          const MinimisationWatch* watch) {
    const EnvP& env = m.env;
    // The second pass tries every label the first one keeps, which are most
    // of an error's labels: for an error of many, the helpers are asked for
    // at once, and they are started by then.
    if (!ahead && startAhead && conflict.size() >= kStepsLeftForHelpers) {
        ahead = (*startAhead)();
        startAhead = nullptr;
    }
    KnownKept known(m, solver.subtyping);
    const LabelSet kept1 = firstPass(m, conflict, solver, known, ahead, startAhead,
                                     watch && watch->firstPassKnown ? &watch->firstPassKnown : nullptr);
    if (watch && watch->firstPass) watch->firstPass(kept1);
    const LabelSet kept2 = keepNeeded(LabelSet(), kept1.toVector(), m, solver, known, ahead, startAhead,
                                      watch && watch->secondPassKept ? &watch->secondPassKept : nullptr);
    if (watch && watch->secondPass) watch->secondPass(kept2);

    SolveResult r = solver.solve(filteredEnv(m, LabelSet(), kept2.with(0), solver.counters));
    if (const Unsolvable* u = std::get_if<Unsolvable>(&r))
        return buildError(m.declarations ? m.declarations->reduced(u->error.labels) : program, u->error, errorIds);
    // The dump shows the environment as filtering gives it.
    EnvP last = filterEnv(LabelSet(), env, kept2.with(0), solver.counters);
    std::string kept2Text;
    appendDeplList(kept2Text, kept2);
    const Unsolvable found = solveAgain();
    FailedMinimisation failed{program, found.error.kind, conflict, found.error.slice, kept1, kept2,
                              std::move(kept2Text), toStringEnv(*last)};
    dumpFailedMinimisation(failed, out);
}

}  // namespace qx
