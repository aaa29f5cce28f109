// Reducing the labels of a type error, one solver run per candidate label,
// to a set under which the environment still has an error.
#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "constraints/counters.h"
#include "constraints/env.h"
#include "platform/console.h"
#include "solver/uni_env.h"
#include "base/checked.h"
#include "syntax/term.h"

namespace qx {

// What every solve of one check shares.
struct CheckSolver {
    bool subtyping;
    SolverSettings& settings;
    ConstraintCounters& counters;

    int64_t runs = 0;  // solves so far

    SolveResult solve(const EnvP& env) {
        ++runs;
        return runSolver(subtyping, settings, counters, env);
    }
};

// In a helper process: its copy of the check writes nothing.
void solveAsHelper(CheckSolver& solver);

struct UnitTable;
class BindingLabels;
struct KeptFilters;

// A minimisation of an error of fewer labels than this never asks for
// solves ahead.
constexpr size_t kLabelsForSolvesAhead = 40;

// The typing-context entries that the walk of the initial environment
// leaves, kept from the first solve that filters none of that environment's
// labels away and appended in the later ones.
class InitialSummary final : public TycSummaries {
public:
    void captured(int32_t unit, TycSummary s) override {
        if (unit == kInitialUnit) s_ = std::move(s);
    }
    const TycSummary* summary(int32_t unit) const override { return unit == kInitialUnit && s_ ? &*s_ : nullptr; }
    bool has() const { return s_.has_value(); }
    bool off = false;  // a summary did not fit: none is taken again

    // The solve of the environment build(appending) makes, which appends
    // this summary (appending) or captures it; none where the summary does
    // not fit, and none is taken again.
    template <class Build>
    std::optional<SolveResult> solve(CheckSolver& solver, Build build) {
        if (off) return std::nullopt;
        SummariesInstalled installed(solver.settings, this);
        try {
            return solver.solve(build(has()));
        } catch (const SummaryRefused&) {
            off = true;
            return std::nullopt;
        }
    }

private:
    std::optional<TycSummary> s_;
};
class DeclarationIndex;

class StepSummaries;

// The environment of a check as every minimisation reads it.
struct MinimisedEnv {
    EnvP env;
    // The labels under which its binders are recorded: all of them without
    // units, those of the initial environment with units (each unit holds
    // its own).
    LabelSet binders;
    const UnitTable* units = nullptr;  // its units, when known: each solve walks the units that keep a part
    // With the units, the declarations of the checked tree by label: the
    // record is built from the declarations its labels lie in.
    std::shared_ptr<const DeclarationIndex> declarations;
    // With the units, the units filtered so far under the kept sets of
    // minimisations, and the initial environment's summary for their solves.
    std::shared_ptr<KeptFilters> filtered;
    std::shared_ptr<InitialSummary> initial;
    std::shared_ptr<StepSummaries> steps;  // (with the initial summary)
    // With the units, whether removing labels never makes an error in them,
    // once a minimisation asked (a pass over every unit), and the labels
    // whose leaving out changes what lookups find.
    std::shared_ptr<std::optional<bool>> monotone;
    std::shared_ptr<BindingLabels> binding;
    size_t described = 0;  // the units described when it was made (what the above says holds for them)
};
// The walks of the units that come before a minimisation step's removed
// label, kept from the step that walked them: the steps of a pass remove
// their labels in ascending order, so that each step filters the units
// before its own as the steps before it did, and appends what their walks
// left instead of walking them again. A unit's walk is kept with the way
// it and every unit before it was filtered (the chain), so that a
// summary serves only a solve that reaches it in the same state.
class StepSummaries final : public TycSummaries {
public:
    explicit StepSummaries(std::shared_ptr<InitialSummary> initial) : initial_(std::move(initial)) {}
    void captured(int32_t unit, TycSummary s) override;
    const TycSummary* summary(int32_t unit) const override;
    bool off = false;  // a summary did not fit: none is taken again
    size_t appended = 0;  // the unit summaries appended so far

    // The solve of a step that removes one label, as the units filtered
    // under removed and kept give it (with the initial environment's
    // summary too); none where the summaries cannot serve it, which is then
    // solved without them.
    std::optional<SolveResult> solve(const MinimisedEnv& m, const LabelSet& removed, const LabelSet& kept,
                                     CheckSolver& solver);

private:
    struct Link {
        uint32_t unit;
        LabelSet kept;  // its labels kept
        std::optional<TycSummary> summary;
    };
    std::shared_ptr<InitialSummary> initial_;
    std::vector<Link> chain_;  // ascending
    LabelSet filesKept_;  // the file labels kept by the solves of the chain
};

MinimisedEnv minimisedEnv(const EnvP& env, const UnitTable* units);
// Whether the environment records a binder under label l.
bool recordsBinder(const MinimisedEnv& m, int32_t l);

// filterEnv(removed, m.env, kept), built from the units it keeps when there
// are units.
EnvP filteredEnv(const MinimisedEnv& m, const LabelSet& removed, const LabelSet& kept, ConstraintCounters& counters);

// The solve of filteredEnv(m, removed, kept), which appends the initial
// environment's summary where that environment is kept whole.
SolveResult solveFiltered(const MinimisedEnv& m, const LabelSet& removed, const LabelSet& kept, CheckSolver& solver);

// Solves of filtered environments worked out ahead of time, which the
// search may ask for instead of solving: filters of the whole environment
// that keep every label but the removed ones, and a minimisation's steps.
class SolvesAhead {
public:
    virtual ~SolvesAhead() = default;
    // The filters (by their removed labels) the caller expects to solve
    // next, in order; each call replaces what was expected before.
    virtual void expect(const std::vector<LabelSet>& removed) = 0;
    // Whether the filter is solvable, when that is known or being worked
    // out (then this waits for it); none otherwise.
    virtual std::optional<bool> solvable(const LabelSet& removed) = 0;
    // A minimisation's steps, each of which removes one label of base and
    // keeps the others: the ones of labels, in order, are expected next
    // (replacing what was expected before). stepOutcome(l) tells whether
    // filteredEnv({l}, base without l), for the base expected last, is
    // solvable, with the labels of its error where it is not and they are
    // known. Said this way, a step costs neither a set of its own nor
    // sending one. With carried, every step solvable under the base
    // expected before is solvable under this one too: a step of it still
    // being solved need not be solved again, where that one is solvable.
    struct Outcome {
        bool solvable;
        std::optional<LabelSet> errorLabels;
    };
    virtual void expectSteps(const LabelSet& base, const std::vector<int32_t>& labels, bool carried = false) = 0;
    // (Without waiting: none unless the answer has come; with a longest
    // wait that is not negative, none unless it comes within that, and none
    // from a helper that is still starting.)
    virtual std::optional<Outcome> stepOutcome(int32_t l, bool wait = true,
                                               std::chrono::microseconds longestWait = std::chrono::microseconds(-1)) = 0;
    // Of the steps of these labels, for the base expected last, the ones
    // answered solvable by now (without waiting, and without taking the
    // answers: stepOutcome still gives them).
    virtual std::vector<int32_t> answeredSolvable(const std::vector<int32_t>& labels) {
        (void)labels;
        return {};
    }
};

// What a minimisation tells as it goes, so that what comes after it can be
// guessed and begun: the labels the first pass kept, which the error's
// mostly are; each label the second pass keeps (in ascending order, which
// most of the error's labels are kept in) until that returns true; and the
// labels the second pass kept.
struct MinimisationWatch {
    // The labels the first pass keeps, where a helper has worked them out
    // by now (none: the pass goes on here). Asked before each of the pass's
    // steps, it should not wait.
    std::function<std::optional<LabelSet>()> firstPassKnown;
    std::function<void(const LabelSet&)> firstPass;
    std::function<bool(int32_t)> secondPassKept;
    std::function<void(const LabelSet&)> secondPass;
};

// The labels the first pass of the minimisation of an error with the labels
// conflict keeps, worked out by solves of its own.
LabelSet firstPassKept(const MinimisedEnv& m, const LabelSet& conflict, CheckSolver& solver);

// The error of the final solve of env restricted to the minimal label set of
// found, as an error record over program (its id drawn from errorIds). Label
// 0, the built-in environment, is kept in every filtered environment. A final
// solve without error writes the dump of the failed minimisation to out and
// raises Impossible. Without solves ahead, startAhead (if given) is asked for
// them once the minimisation has shown that it needs many solves (at once
// for an error of many labels).
ErrorRecord minimiseError(const MinimisedEnv& env, const TermP& program, CheckSolver& solver,
                          const Unsolvable& found, Counter& errorIds, OutStream& out,
                          SolvesAhead* ahead = nullptr, const std::function<SolvesAhead*()>* startAhead = nullptr);
// The same for an error known by its labels only (a helper met it), which
// solveAgain gives whole for the dump of a failed minimisation; watch, if
// given, is told how it goes.
ErrorRecord minimiseError(const MinimisedEnv& env, const TermP& program, CheckSolver& solver,
                          const LabelSet& conflict, const std::function<Unsolvable()>& solveAgain,
                          Counter& errorIds, OutStream& out, SolvesAhead* ahead = nullptr,
                          const std::function<SolvesAhead*()>* startAhead = nullptr,
                          const MinimisationWatch* watch = nullptr);

}  // namespace qx
