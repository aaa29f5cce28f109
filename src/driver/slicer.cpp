#include "driver/slicer.h"

#include <chrono>
#include <exception>
#include <utility>

#include "constraints/gen_decs.h"
#include "grammar/action_context.h"
#include "parser/parse_env.h"
#include "treebuild/parse_files.h"
#include "platform/timer.h"
#include "slicer/completeness_helper.h"
#include "slicer/finished.h"
#include "slicer/groups.h"
#include "slicer/minimise.h"
#include "slicer/report.h"
#include "slicer/sanity.h"
#include "slicer/speculation.h"
#include "slicer/unit_verdicts.h"
#include "solver/filter.h"
#include "base/failures.h"
#include "syntax/queries.h"

namespace qx {

namespace {

constexpr int64_t kNsPerMs = 1000000;
// Group solves a test that no new error lies above a filter may make.
constexpr size_t kSolvesPerPass = 4;
// The declaration-by-declaration test that no error is left takes at most
// a share of the time the search has run (and a little more at first):
// until the last error is found it can only fail, and most of the searches
// that find many errors would find them later by as much as it takes.
constexpr int64_t kDeclarationsFirstMs = 30, kDeclarationsShare = 4;
// The first slice of the groups' test where removing labels may make an
// error (see groupsExhausted).
constexpr uint64_t kFirstGroupsSliceMs = 20;
// A solve of the whole program this quick makes guessing the search's next
// filters at its first error worth a helper's time.
constexpr double kQuickWholeSolveMs = 5;
// Room for the outcomes of units that the helpers share: 64 MiB, taken only
// as it fills (the hard tests of the corpus fill a few).
constexpr size_t kSharedOutcomeBytes = size_t(64) << 20;

uint64_t elapsedMs(int64_t start) { return uint64_t(checkRealTimer(start) / kNsPerMs); }

void emit(OutStream& out, const std::string& text) {
    out.write(text);
    out.flush();
}

// The name of the Emacs Lisp files: an output name ending in ".el" without
// that ending; "" (no file) for any other.
std::string baseNameOf(const std::optional<std::string>& outputFile) {
    if (!outputFile || outputFile->size() < 3 || !outputFile->ends_with(".el")) return "";
    return outputFile->substr(0, outputFile->size() - 3);
}

struct Check {
    ProgramCells& cells;
    OutStream& out;
    CheckSolver& solver;
    const TermP& program;
    const EnvP& env;
    std::shared_ptr<const KeptSolve> whole;  // the first solve, when it found no error
};

// What the search builds for itself, from the labels of the environment to
// its helpers: kept by the caller until the search's last report is out, so
// that taking it down (the tables of a large program, the helpers) does not
// hold up the line that says how the search ended.
struct SearchState {
    // Every label of the environment: the kept set of a filter of the whole
    // environment, taken when first needed.
    std::optional<LabelSet> labels;
    // The units and their groups serve the search for errors only: they are
    // built once the first solve has found one (the groups once that error
    // is reported), so a typable program never pays for them.
    std::optional<UnitTable> units;
    std::optional<ErrorGroups> groups;
    bool tableLost = false;  // the table of units could not be described to its end
    std::optional<SolveResult> firstError;  // the first solve's, until the groups are made
    std::optional<MinimisedEnv> minimising;  // made at the first error
    // The outcomes of units that the helpers below share, made before the
    // first of them is forked (its room taken as it fills).
    std::optional<SharedTable> unitOutcomes;
    // Helpers that solve ahead of the search where one large group holds
    // most of the program (from the first error on), or where a
    // minimisation needs many solves: a minimisation's steps, and in that
    // group the enumeration's coming filters.
    std::optional<Speculation> ahead;
    std::optional<UnitVerdicts> verdicts;
    // In one large group where removing labels never makes an error, a
    // helper shows of the filters the look-ahead will meet that no new error
    // lies above them, and the look-ahead (and the search after it) passes
    // over those with all they would make.
    std::optional<PassOverHelper> passOvers;
    // Where the check may take helpers, a helper process runs the test that
    // no error is left beside the search.
    std::optional<CompletenessHelper> completeness;
};

// Every error of env, each minimised and reported, until no candidate filter
// is left or the time limit has passed. The first solve, of the whole
// environment, always runs: a program is never found typable without it.
// Unless the check asks for the plain enumeration, the solves go through the
// program's independent groups of declarations, and the enumeration ends as
// soon as no filter it could still try has an error: the errors found, their
// order and their reports are those of the plain enumeration.
Enumeration enumerateErrors(Check& c, SearchState& state, int64_t start, const TimeLimit& timeLimit) {
    std::optional<LabelSet>& labels = state.labels;
    auto allLabels = [&]() -> const LabelSet& {
        if (!labels) labels = getLabEnv(c.env);
        return *labels;
    };
    std::optional<UnitTable>& units = state.units;
    std::optional<ErrorGroups>& groups = state.groups;
    std::vector<UnitCheckpoint> firstWalks;  // kept by the first solve
    // (The groups keep it: it reads only what outlives them.)
    const std::function<bool(size_t)> describeTo = [&state, program = c.program](size_t upTo) {
        if (state.tableLost || !state.units) return false;
        if (!extendUnitTable(*state.units, program, upTo)) state.tableLost = true;
        return !state.tableLost;
    };
    std::optional<SolveResult>& firstError = state.firstError;
    std::optional<MinimisedEnv>& minimising = state.minimising;
    std::optional<Speculation>& ahead = state.ahead;
    std::optional<UnitVerdicts>& verdicts = state.verdicts;
    // Taking the filters from the helpers' copy of the bookkeeping (the
    // enumeration's own state stays where the copy started), and how many
    // since it started there.
    bool lookingAhead = false;
    size_t takenAhead = 0;
    std::optional<PassOverHelper>& passOvers = state.passOvers;
    const PassOver passOver = [&](const LabelSet& filter) { return passOvers && passOvers->passesOver(filter); };
    // The look-ahead outlives this call, its test of passing over does not.
    struct PassOverDropped {
        std::optional<Speculation>& ahead;
        ~PassOverDropped() {
            if (ahead) ahead->passOverBy(nullptr);
        }
    } passOverDropped{ahead};
    std::optional<CompletenessHelper>& completeness = state.completeness;
    auto sharedOutcomes = [&] {
        if (!state.unitOutcomes) state.unitOutcomes.emplace(kSharedOutcomeBytes);
        return &*state.unitOutcomes;
    };
    // The helpers of the test that no error is left and of the passing over
    // (where removing labels never makes an error) are started by the same
    // fork as the look-ahead's, which they would otherwise each cost the
    // search's next filter: with the groups made, where they hold; at the
    // first error, before the groups, where the table of units is whole
    // (they then wait unused where the groups do not hold).
    auto startHelpers = [&](bool withOthers = false) {
        // (The helpers read the table of units to its end.)
        if (ahead || c.cells.plainEnumeration || !minimising || (units && !units->complete())) return;
        const size_t n = speculationWorkers(c.cells.speculativeWorkers);
        if (n == 0) return;
        std::vector<WorkerPool*> alongside;
        if (withOthers && units && (groups ? !groups->broken() : units->complete())) {
            if (!completeness) {
                completeness.emplace(*units, c.solver, verdicts, sharedOutcomes(), WorkerPool::Later{});
                alongside.push_back(&completeness->pool());
            }
            if (!passOvers &&
                (groups ? groups->monotone() : removingNeverMakesErrors(*units, c.solver.subtyping))) {
                passOvers.emplace(*units, c.solver, verdicts, sharedOutcomes(), WorkerPool::Later{});
                alongside.push_back(&passOvers->pool());
            }
        }
        ahead.emplace(n, *minimising, allLabels(), c.solver, verdicts, alongside, sharedOutcomes());
        ahead->passOverBy(&passOver);
    };
    Enumeration e;
    auto follow = [&] {
        ahead->follow(e);
        takenAhead = 0;
    };
    bool complete = false;  // no pending filter can have an error
    auto overAt = [&](uint64_t ms) { return timeLimit.compare(int64_t(ms)) < 0; };
    auto timeUp = [&] { return overAt(elapsedMs(start)); };
    // Most filters of one large group differ from earlier ones only in
    // labels whose removal leaves the same types: their declarations'
    // solves are shared.
    auto solvableByDeclarations = [&](const LabelSet& filter) {
        if (!groups->oneLargeGroup()) return false;
        if (!verdicts) verdicts.emplace(*units, c.solver);
        return verdicts->solvable(filter) == true;
    };
    // The time the declaration-by-declaration test has taken, its last try,
    // and whether it is still to tell: that try ran out of its share (the
    // outcomes it kept let a later try go on, once the search has earned
    // twice its time), or the test went to the helper.
    int64_t declarationsMs = 0, declarationsLastMs = 0;
    bool declarationsCut = false;
    auto declarationsShare = [&] {
        return kDeclarationsFirstMs + int64_t(elapsedMs(start)) / kDeclarationsShare - declarationsMs;
    };
    uint64_t completenessCheckedMs = 0;
    auto foundLabels = [&] {
        std::vector<LabelSet> found;
        for (const ErrorRecord& r : e.found) found.push_back(r.labels);
        return found;
    };
    auto helperAllowed = [&] {
        return !c.cells.plainEnumeration && speculationWorkers(c.cells.speculativeWorkers) > 0;
    };
    auto askHelper = [&] {
        if (!completeness) {
            if (!helperAllowed()) return;
            completeness.emplace(*units, c.solver, verdicts, sharedOutcomes());
        }
        completeness->ask(foundLabels(), groups->monotone());
    };
    bool groupsTestOwed = false;  // the groups' test, put off until the helper answers
    // Where removing labels may make an error, the groups' test tries every
    // hitting set the search could still reach, each a solve of its group,
    // and may cost far more than the walk it would spare (raft_election-
    // broken-1 with subtyping: 630 ms against the walk's 65). It then runs
    // in slices, kFirstGroupsSliceMs after an error and each twice as long
    // as the one before, and a slice that is cut leaves the test owed until
    // the walk has run as long as that slice: the test takes about half of
    // the search's time at most, what its solves showed is kept for the next
    // slice, and a part that cannot be cut short (making the hitting sets)
    // gets a slice long enough in the end.
    uint64_t groupsSliceEnd = 0, groupsSliceMs = 0;  // the last slice's end and length (0: none since the error)
    auto groupsTestDue = [&] {
        return groups->monotone() || elapsedMs(start) >= groupsSliceEnd + groupsSliceMs;
    };
    auto groupsExhausted = [&] {
        if (groups->monotone()) return groups->exhausted([&] { return !timeUp(); }, ahead ? &*ahead : nullptr);
        const uint64_t from = elapsedMs(start);
        groupsSliceMs = groupsSliceMs == 0 ? kFirstGroupsSliceMs : 2 * groupsSliceMs;
        bool cut = false;
        const bool r = groups->exhausted([&] {
            if (timeUp()) return false;
            cut = elapsedMs(start) >= from + groupsSliceMs;
            return !cut;
        });
        groupsSliceEnd = elapsedMs(start);
        if (!r && cut) groupsTestOwed = true;
        return r;
    };
    auto everyHittingSetSolvable = [&]() -> std::optional<bool> {
        if (!verdicts) verdicts.emplace(*units, c.solver);
        const std::vector<LabelSet> found = foundLabels();
        const int64_t from = int64_t(elapsedMs(start)), until = from + std::max<int64_t>(declarationsShare(), 1);
        const std::optional<bool> r = verdicts->everyHittingSetSolvable(
            found, groups->monotone(), [&] { return !timeUp() && int64_t(elapsedMs(start)) < until; }, UINT64_MAX,
            &declarationsCut);
        declarationsLastMs = int64_t(elapsedMs(start)) - from;
        declarationsMs += declarationsLastMs;
        return r;
    };
    // How long the first solve (of the whole environment) took.
    double firstSolveMs = 0;
    // Minimises and reports the error with the labels conflict found under
    // e.current (solveAgain gives it whole); false when the enumeration is
    // to stop.
    auto onError = [&](const LabelSet& conflict, const std::function<Unsolvable()>& solveAgain) {
        // The groups describe the table of units as their solves reach its
        // last units described. A minimisation that may take helpers, which
        // read the table to its end, or whose labels lie beyond them, has
        // it described first.
        if (groups && units && !units->complete()) {
            bool beyond = conflict.size() >= kLabelsForSolvesAhead;
            for (int32_t l : conflict)
                beyond = beyond || !units->describedHolds(l);
            if (beyond) describeTo(units->units.size());
        }
        // A table that could not be described further is not read again
        // (the groups, broken, solve whole filters).
        const UnitTable* table = units && !state.tableLost ? &*units : nullptr;
        if (!minimising || (minimising->units && (!table || minimising->described != table->described)))
            minimising = minimisedEnv(c.env, table);
        // What the look-ahead foresaw took this filter to be solvable.
        if (ahead) ahead->pause();
        // The helper's test of the errors found before this one can now
        // only fail: it stops at once, and leaves its core to the
        // minimisation.
        if (completeness) completeness->cancel();
        // A long minimisation starts the helpers on the way.
        const std::function<SolvesAhead*()> startAhead = [&]() -> SolvesAhead* {
            // (With the groups made, the others are wanted only where the
            // look-ahead is, which starts the helpers itself.)
            startHelpers(!groups);
            return ahead ? &*ahead : nullptr;
        };
        // Where the search takes its filters from the helpers' copy, the
        // first filters it will make of this error (current with one of its
        // labels, the smallest first, unless a pending or solved filter lies
        // within) go to the helpers once the labels are nearly known.
        // Where none is made, the filter pending next. (At the first error,
        // whether the search will take its filters from the copy is not
        // known yet; the helpers that are started guess all the same where
        // a solve of the whole program is quick, so that a guess the search
        // has no use for holds a helper up only briefly.)
        auto guessing = [&] {
            return ahead && (lookingAhead || (e.found.empty() && firstSolveMs <= kQuickWholeSolveMs));
        };
        // The filter the search makes of label l of the error, unless a
        // pending or solved one lies within (then it makes none).
        auto childOf = [&](int32_t l) -> std::optional<LabelSet> {
            if (l == 0 || e.current.contains(l)) return std::nullopt;
            LabelSet child = e.current.with(l);
            if (e.candidates.pending.holdsSubsetOf(child) || e.candidates.solved.holdsSubsetOf(child))
                return std::nullopt;
            return child;
        };
        // Up to most of the filters the search will make of the error's
        // labels kept, as far as they are known.
        auto guessFrom = [&](const LabelSet& kept, size_t most) {
            if (most == 0) return;
            std::vector<LabelSet> children;
            for (int32_t l : kept) {
                if (children.size() == most) break;
                if (std::optional<LabelSet> child = childOf(l)) children.push_back(std::move(*child));
            }
            if (children.empty() && !e.candidates.pending.empty()) children.push_back(e.candidates.pending.front());
            ahead->guessFilters(children);
        };
        MinimisationWatch watch;
        watch.firstPassKnown = [&]() -> std::optional<LabelSet> {
            return ahead ? ahead->firstPassKept(conflict) : std::nullopt;
        };
        watch.firstPass = [&](const LabelSet& kept) {
            if (ahead) ahead->forgetFirstPass(conflict);
            if (guessing()) guessFrom(kept, Speculation::kGuessedFilters);
        };
        // The second pass drops some of the labels the first one kept: the
        // first labels it keeps that make filters make the filters the
        // search takes first (unless a later step drops them too), which go
        // to helpers at once where the first pass guessed otherwise.
        size_t keptGuesses = 0;
        watch.secondPassKept = [&](int32_t l) {
            if (!guessing()) return true;
            std::optional<LabelSet> child = childOf(l);
            if (!child) return false;
            ahead->guessFilters({std::move(*child)});
            return ++keptGuesses == Speculation::kGuessedFilters;
        };
        // Once the labels are known, half of the helpers, which the
        // minimisation no longer needs, each take one of the next filters,
        // which they would otherwise only be given once the error is
        // reported (and, at the first error, once the search's tables are
        // made). The others stay free for the filters the look-ahead gives
        // them to the helpers that hold their units' outcomes, and for the
        // steps of an error found soon after (with every helper guessing,
        // such errors came several milliseconds later).
        watch.secondPass = [&](const LabelSet& kept) {
            if (guessing()) guessFrom(kept, ahead->helpers() / 2);
        };
        ErrorRecord record = minimiseError(*minimising, c.program, c.solver, conflict, solveAgain,
                                           c.cells.errorIdCounter, c.out, ahead ? &*ahead : nullptr, &startAhead,
                                           &watch);
        if (groups) groups->addError(record.labels);
        if (passOvers) passOvers->errorFound();
        if (!reportFoundError(elapsedMs(start), record, c.program, c.cells.reportState, e, c.out)) return false;
        // Past the limit the search ends at its next look at the clock: the
        // groups and the helpers, which cost a large program hundreds of
        // milliseconds, would only hold up the line that says so.
        if (timeUp()) return true;
        // Made now, the groups cost the first error's report nothing. Made
        // of the table of the first units, they have more of it described
        // as their solves reach its last units described: the whole table
        // takes a large program milliseconds, and most of it is seldom
        // needed before the next errors.
        if (firstError) {
            groups.emplace(*units, c.solver, describeTo);
            groups->noteFirstSolve(*std::exchange(firstError, std::nullopt));
            groups->addError(record.labels);
            groups->takeWalks(firstWalks);
            firstWalks = {};
            // Where one large group holds most of the program, the search's
            // solves walk most of it, and helpers pay from here on. Started
            // in the background, they cost the search one fork, and until
            // each one is started the search solves what it would have
            // taken. (Elsewhere the search's own solves of small groups are
            // sooner, and a fork of a large program is not cheap: every page
            // the search writes afterwards is copied.)
            if (groups->oneLargeGroup()) startHelpers(true);
        }
        if (lookingAhead) follow();
        if (!groups) return true;
        // In one large group, which a solve of a filter walks most of, the
        // hitting sets of the errors are often too many to solve one by one
        // while the declarations' outcomes under them are few. Where
        // removing labels never makes an error, a hitting set found
        // unsolvable there shows that a new error lies above the filters
        // left, which the groups would only find at greater cost. Until the
        // last error that test can only fail: where a helper can take it, it
        // runs there, and the search's own time goes to the next error.
        std::optional<bool> byDeclarations;
        declarationsCut = false;
        if (!groups->broken() && groups->oneLargeGroup()) {
            if (helperAllowed()) declarationsCut = true;
            else byDeclarations = everyHittingSetSolvable();
        }
        if (!byDeclarations && declarationsCut) askHelper();
        // The groups' test of the hitting sets waits for the helper's
        // answer, which may make it needless.
        groupsTestOwed = false;
        groupsSliceMs = 0;
        if (byDeclarations == true) complete = true;
        else if (!byDeclarations && completeness && completeness->waiting())
            groupsTestOwed = true;
        else if (byDeclarations != false || !groups->monotone())
            complete = groupsExhausted();
        return true;
    };
    uint64_t passOversAskedMs = 0;
    // The time of the search's recent solves of whole filters (none yet: -1).
    double ownSolveMs = -1;
    for (bool first = true;; first = false) {
        // (The clock is read once a round: the look-ahead takes tens of
        // thousands of filters a second, and the tests below go by the
        // millisecond.)
        const uint64_t now = elapsedMs(start);
        if (!first && overAt(now)) return e;
        if (lookingAhead && !e.found.empty() && groups->monotone() && !groups->broken()) {
            // (Asked at most once a millisecond: a scan of the pending
            // filters costs more than a filter.)
            if (now != passOversAskedMs) {
                passOversAskedMs = now;
                if (!passOvers && helperAllowed()) passOvers.emplace(*units, c.solver, verdicts, sharedOutcomes());
                if (passOvers) passOvers->topUp([&](auto f) { ahead->scanPending(f); }, foundLabels());
            }
        }
        if (completeness && completeness->alive()) {
            // (Read at most once a millisecond: a read costs a call.)
            if (now != completenessCheckedMs) {
                completenessCheckedMs = now;
                complete = complete || completeness->complete();
                if (!complete && groupsTestOwed && !completeness->waiting() && groupsTestDue()) {
                    groupsTestOwed = false;
                    if (completeness->untold() || !groups->monotone()) complete = groupsExhausted();
                }
            }
        } else {
            // A helper that is gone tells nothing: the search's own tests.
            if (groupsTestOwed && groupsTestDue()) {
                groupsTestOwed = false;
                complete = groupsExhausted();
            }
            if (!complete && declarationsCut && declarationsShare() >= 2 * declarationsLastMs)
                complete = everyHittingSetSolvable() == true;
        }
        if (complete) {
            e.finished = true;
            return e;
        }
        if (lookingAhead) {
            ahead->topUp();
            const Speculation::Next next = ahead->nextFilter();
            if (next.finished) {
                // Every filter the copy met was solvable: none is left.
                e.finished = true;
                return e;
            }
            if (!next.filter) continue;
            const LabelSet& filter = *next.filter;
            // The first filter after an error is the likeliest to hold the
            // next one: unless a helper has already answered it, the search
            // solves it whole itself, which takes less than a helper's
            // answer to come. Nor do the first few go by the declarations'
            // outcomes: the search solves them whole where no helper did, as
            // a helper would.
            ++takenAhead;
            // (A filter guessed during the minimisation is waited for.)
            std::optional<SolvesAhead::Outcome> known = ahead->filterOutcome(filter, takenAhead > 1, ownSolveMs);
            if (!known && takenAhead > Speculation::kWholeAfterError && solvableByDeclarations(filter))
                known = SolvesAhead::Outcome{true, std::nullopt};
            if (known && known->solvable) continue;
            auto ownSolve = [&] {
                const auto from = std::chrono::steady_clock::now();
                std::optional<Unsolvable> error = groups->solveFilter(filter, c.env, allLabels);
                c.cells.typeofReports = c.solver.settings.typeofSwitch;
                const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from).count();
                ownSolveMs = ownSolveMs < 0 ? ms : (ownSolveMs + ms) / 2;
                return error;
            };
            // A helper that solved the filter sent its error's labels, which
            // are all the minimisation needs of it.
            std::optional<LabelSet> conflict;
            if (known && known->errorLabels) {
                conflict = std::move(known->errorLabels);
            } else if (std::optional<Unsolvable> error = ownSolve()) {
                conflict = std::move(error->error.labels);
            } else {
                continue;
            }
            if (ahead->standsAt(filter)) {
                ahead->giveState(e);
            } else {
                ahead->catchUp(e);
                if (!advanceTo(e, filter, [&] { return !timeUp(); }, &passOver)) return e;
            }
            if (!onError(*conflict, [&] {
                    std::optional<Unsolvable> error = ownSolve();
                    if (!error) throw Impossible("the filter met an error once and none when solved again");
                    return std::move(*error);
                }))
                return e;
            continue;
        }
        // A filter above which no new error lies is passed over with all the
        // filters the enumeration would make from it: they would only fold
        // found errors or come out solvable, and the order of what is found
        // later stays the same (a filter they would have kept out as
        // holding a solved one is passed over in its turn).
        if (!first && groups && groups->nothingNewAbove(e.current, [&] { return !timeUp(); }, kSolvesPerPass)) {
            if (!passOverFilter(e, errorUnderFilter(e))) return e;
            continue;
        }
        if (const ErrorRecord* known = errorUnderFilter(e)) {
            e.candidates = foldLabelSets(known->labels, e.current, std::move(e.candidates));
        } else {
            std::optional<Unsolvable> error;
            if (first || !groups) {
                // Nothing removed and every label kept: the filtered
                // environment is the environment itself.
                const ConstraintCounters::Reading before = c.solver.counters.read();
                const auto from = std::chrono::steady_clock::now();
                // A large program's first solve keeps the walks of the
                // declarations before its error, which the groups' solves
                // append instead of walking them again.
                std::vector<CapturedFile> capturing;
                if (first && !c.cells.plainEnumeration) capturing = capturedFiles(*c.program);
                struct Checkpointing {
                    SolverSettings& s;
                    ~Checkpointing() {
                        s.capturedFiles = nullptr;
                        s.checkpoints = nullptr;
                    }
                } checkpointing{c.solver.settings};
                if (!capturing.empty()) {
                    c.solver.settings.capturedFiles = &capturing;
                    c.solver.settings.checkpoints = &firstWalks;
                    size_t declarations = 0;
                    for (const CapturedFile& f : capturing) declarations += f.declarations;
                    firstWalks.reserve(declarations + 1);
                }
                SolveResult r =
                    c.solver.solve(first ? c.env : filterEnv(e.current, c.env, allLabels(), c.solver.counters));
                if (first)
                    firstSolveMs =
                        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from).count();
                if (first && !c.cells.plainEnumeration && std::holds_alternative<Unsolvable>(r)) {
                    // The first error of a large program is minimised and
                    // reported from a table of the first units, which hold
                    // its labels (where its minimisation takes no helpers,
                    // which would read the table beyond them): the whole
                    // table takes a hundred milliseconds and more, and is
                    // made once the error is out.
                    const LabelSet& conflict = std::get<Unsolvable>(r).error.labels;
                    units = buildUnitTable(c.env, c.program, 0,
                                           conflict.size() < kLabelsForSolvesAhead ? &conflict : nullptr);
                    if (units) firstError = std::get<Unsolvable>(r);
                }
                if (Unsolvable* u = std::get_if<Unsolvable>(&r))
                    error = std::move(*u);
                else if (first)
                    c.whole = std::make_shared<const KeptSolve>(
                        KeptSolve{std::move(std::get<Solved>(r)), before, c.solver.counters.read()});
            } else {
                // In one large group, which a solve of a filter walks most
                // of, the search takes its filters from the helpers' copy,
                // which starts at this one.
                if (ahead && groups->oneLargeGroup()) {
                    lookingAhead = true;
                    follow();
                    // The helpers take the copy's first filters before the
                    // search forks the helpers that pass over filters.
                    ahead->topUp();
                    continue;
                }
                if (!solvableByDeclarations(e.current)) error = groups->solveFilter(e.current, c.env, allLabels);
            }
            c.cells.typeofReports = c.solver.settings.typeofSwitch;
            if (error) {
                if (!onError(error->error.labels, [&] { return *error; })) return e;
                continue;
            }
            e.candidates.solved.insert(e.current);
        }
        if (!takeNextFilter(e)) return e;
    }
}

// The timing line, the verdict (or the sanity pass and its verdict) and the
// finished-message file.
bool finishCheck(Check& c, const Enumeration& e, int64_t start, bool checkSanity, bool consoleReports,
                 const std::string& baseName) {
    const uint64_t t = elapsedMs(start);
    if (consoleReports) {
        const std::string n = std::to_string(t);
        if (e.found.empty()) emit(c.out, "[TYPABLE(" + n + "ms)]\n\n");
        else if (e.finished) emit(c.out, "[FINISHED IN " + n + "ms]\n");
        else emit(c.out, "[TIMER RAN OFF (" + n + "ms)]\n");
    }
    if (!e.found.empty() || !checkSanity) {
        const bool ok = e.found.empty();
        const std::string verdict = ok ? "Program is typable" : "Program is not typable and therefore not sane";
        if (consoleReports) emit(c.out, "\n" + verdict + ".\n");
        genFinished(finishedLispM("slicer worked OK, ", verdict), c.cells.reportState);
        return ok;
    }
    SanityReporter reporter{c.program, c.cells.reportState, c.cells.errorIdCounter, c.out};
    // The pass reads the check's solve of the whole environment; the
    // counters move on as a second solve of it would move them.
    if (!c.whole) throw Impossible("the piece of code should be typable");
    c.solver.counters.drawAgain(c.whole->before, c.whole->after);
    const SanityVerdict v = runSanityPass(c.whole->solved, baseName, reporter);
    if (consoleReports) {
        const std::string n = std::to_string(v.elapsedMs);
        emit(c.out, v.sane ? "[TYPABLE(" + n + "ms)]\n\n" : "[FINISHED IN " + n + "ms]\n");
    }
    genFinished(finishedLispM("slicer worked OK, ",
                              v.sane ? "program is typable and sane" : "program is typable but not sane"),
                c.cells.reportState);
    if (consoleReports) emit(c.out, v.sane ? "[TYPABLE AND SANE]\n" : "[TYPABLE BUT NOT SANE]\n");
    return v.sane;
}

std::string failureMessage(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const Impossible& f) {
        return f.message;
    } catch (const Unimplemented& f) {
        return f.message;
    } catch (...) {
        return "";
    }
}

}  // namespace

SlicerResult runSlicer(ProgramCells& cells, OutStream& out, bool checkSanity, bool consoleReports,
                       const std::optional<std::string>& outputFile,
                       const std::optional<std::string>& libFile,
                       const std::vector<std::string>& files, const TimeLimit& timeLimit,
                       bool useSubtyping) {
    cells.terms.label.reset();
    cells.counters.reset();
    const std::string baseName = baseNameOf(outputFile);
    cells.reportState = ReportState{1, baseName};
    try {
        OutStreamView console(out);
        ActionContext actions;
        ParseEnvironment parsing{actions, cells.terms, console, {}};
        std::optional<TermP> library;
        if (libFile) library = parseSourceFiles({*libFile}, parsing);
        const TermP program = parseSourceFiles(files, parsing);
        const std::vector<std::string> imports = getImports(*program);
        const TermP checked = withImportedDecs(program, library, imports);
        const EnvP env = gen_decs(checked, std::nullopt, imports, cells.check.initialTypeEnv, cells.counters, console);
        console.flush();

        SolverSettings settings = makeSolverSettings();
        settings.out = &out;
        CheckSolver solver{useSubtyping, settings, cells.counters};
        const int64_t start = realClockReading();
        settings.typeofSwitch = true;
        cells.typeofReports = true;
        Check c{cells, out, solver, checked, env, nullptr};
        SearchState state;
        const Enumeration e = enumerateErrors(c, state, start, timeLimit);
        const bool ok = finishCheck(c, e, start, checkSanity, consoleReports, baseName);
        return SlicerResult{ok, env, checked, std::move(c.whole)};
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        genFinished(finishedLispM("slicer encountered an internal bug, ", failureMessage(failure)),
                    cells.reportState);
        throw;
    }
}

}  // namespace qx
