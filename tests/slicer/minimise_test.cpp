// The filtered environments a minimisation solves, built from units that
// earlier steps filtered under the same labels, against filtering anew.
#include "slicer/minimise.h"

#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <thread>

#include "../common/test_sizes.h"
#include "slicer/error_text.h"
#include "slicer/groups.h"
#include "slicer/report.h"
#include "slicer/slice.h"
#include "slicer/speculation.h"
#include "slicer_helpers.h"
#include "solver/filter.h"

namespace qx {
namespace {

// With units, the binders an environment records are looked up in the units
// that hold each label: the same labels as the walk of the whole
// environment finds (parameters declared twice among them, whose errors
// hold the first declaration's labels).
TEST(MinimisedEnv, RecordsTheBindersTheWholeEnvironmentRecords) {
    const std::filesystem::path corpus = std::filesystem::path(QX_SOURCE_DIR) / "bench" / "corpus";
    const std::filesystem::path twice =
        std::filesystem::path(QX_SOURCE_DIR) / "tests" / "e2e" / "cases" / "check-error-beside-found-group" / "in" / "prog.vrx";
    for (const std::filesystem::path& file : {corpus / "paxos-broken-3.vrx", corpus / "heartbeat.vrx", twice}) {
        test::onProgram(file.string(), [&](const EnvP& env, const UnitTable& units, CheckSolver&) {
            const MinimisedEnv m = minimisedEnv(env, &units);
            const LabelSet binders = LabelSet::fromLabels(getLabBind(env));
            EXPECT_FALSE(binders.empty());
            for (int32_t l : getLabEnv(env)) EXPECT_EQ(recordsBinder(m, l), binders.contains(l)) << "label " << l;
        });
    }
}

// Steps as a minimisation makes them: a kept set of a few labels drawn from
// some units, and each of its labels removed in turn; every second filter
// asked twice, so that it comes from what was kept.
TEST(FilteredEnv, UnitsKeptFromEarlierStepsFilterAsAnew) {
    const std::filesystem::path corpus = std::filesystem::path(QX_SOURCE_DIR) / "bench" / "corpus";
    int compared = 0;
    for (const char* name : {"ring_election-broken-1.vrx", "paxos-broken-3.vrx", "heartbeat-broken-2.vrx"}) {
        std::string console;
        TermP tree = test::parseFiles({(corpus / name).string()}, console);
        ASSERT_TRUE(tree) << console;
        test::onProgram((corpus / name).string(), [&](const EnvP& env, const UnitTable& units, CheckSolver& solver) {
            MinimisedEnv cached = minimisedEnv(env, &units);
            MinimisedEnv anew = cached;
            anew.filtered = nullptr;
            std::vector<int32_t> labels;
            for (const Unit& u : units.units)
                for (int32_t l : u.labels)
                    if (l != 0) labels.push_back(l);
            std::mt19937 rng(7);
            for (int round = 0; round < test::sized(12, 4); ++round) {
                std::vector<int32_t> keep{0};  // and the files, which every error holds
                for (const UnitFile& f : units.files) keep.push_back(f.label);
                for (int k = 0; k < 12; ++k) keep.push_back(labels[rng() % labels.size()]);
                const LabelSet kept = LabelSet::fromLabels(keep);
                for (int32_t l : kept) {
                    if (l == 0 || std::any_of(units.files.begin(), units.files.end(),
                                              [&](const UnitFile& f) { return f.label == l; }))
                        continue;
                    const LabelSet removed = LabelSet::singleton(l), rest = kept.without(l);
                    for (int twice = 0; twice < 1 + (l % 2); ++twice) {
                        const EnvP a = filteredEnv(cached, removed, rest, solver.counters);
                        const EnvP b = filteredEnv(anew, removed, rest, solver.counters);
                        const SolveResult ra = solver.solve(a), rb = solver.solve(b);
                        ASSERT_EQ(ra.index(), rb.index()) << name << " without " << l;
                        if (auto* ua = std::get_if<Unsolvable>(&ra)) {
                            EXPECT_EQ(ua->error.labels, std::get<Unsolvable>(rb).error.labels) << name << " without " << l;
                        }
                        ++compared;
                    }
                }
            }
            EXPECT_FALSE(cached.filtered->byLabels.empty()) << name;
        });
    }
    EXPECT_GT(compared, 100);
}

// The steps of minimisation passes, each removing the next label of its
// kept set, solved with what the walks of the units before that label left
// in the steps before: the same outcomes and errors as solved anew. The
// passes run over the labels of the first error and over random sets, and
// narrow to the error a step meets, as a minimisation does; now and then a
// kept label is dropped besides.
TEST(StepSummaries, StepsSolvedFromEarlierWalksSolveAsAnew) {
    const std::filesystem::path corpus = std::filesystem::path(QX_SOURCE_DIR) / "bench" / "corpus";
    int compared = 0;
    size_t appended = 0;
    for (const char* name : {"reliable_broadcast-broken-3.vrx", "paxos-broken-1.vrx", "kv_store-broken-2.vrx",
                             "raft_election-broken-3.vrx"}) {
        test::onProgram((corpus / name).string(), [&](const EnvP& env, const UnitTable& units, CheckSolver& solver) {
            const MinimisedEnv summarised = minimisedEnv(env, &units);
            MinimisedEnv anew = minimisedEnv(env, &units);
            anew.steps = nullptr;
            const SolveResult first = solver.solve(env);
            ASSERT_TRUE(std::holds_alternative<Unsolvable>(first)) << name;
            std::vector<int32_t> labels;
            for (const Unit& u : units.units)
                for (int32_t l : u.labels)
                    if (l != 0) labels.push_back(l);
            std::vector<LabelSet> passes{std::get<Unsolvable>(first).error.labels};
            std::mt19937 rng(11);
            for (int round = 0; round < test::sized(6, 3); ++round) {
                std::vector<int32_t> keep(passes.front().begin(), passes.front().end());
                for (int k = 0; k < 40; ++k) keep.push_back(labels[rng() % labels.size()]);
                passes.push_back(LabelSet::fromLabels(std::move(keep)));
            }
            for (const LabelSet& pass : passes) {
                LabelSet kept = LabelSet::singleton(0);
                for (const UnitFile& f : units.files) kept.insert(f.label);
                std::vector<int32_t> candidates;
                for (int32_t l : pass)
                    if (!kept.contains(l)) candidates.push_back(l);
                for (size_t next = 0; next < candidates.size();) {
                    // Now and then a kept label goes, as a narrowing drops
                    // it, so that units before the step's are filtered anew.
                    if (rng() % 8 == 0) {
                        std::vector<int32_t> own;
                        for (int32_t k : kept)
                            if (k != 0 && units.ownerOf(k) != UnitTable::kNoUnit) own.push_back(k);
                        if (!own.empty()) kept = kept.without(own[rng() % own.size()]);
                    }
                    const int32_t l = candidates[next++];
                    LabelSet keepSet = kept;
                    for (size_t i = next; i < candidates.size(); ++i) keepSet.insert(candidates[i]);
                    const LabelSet removed = LabelSet::singleton(l);
                    const SolveResult a = solveFiltered(summarised, removed, keepSet, solver);
                    const SolveResult b = solveFiltered(anew, removed, keepSet, solver);
                    ++compared;
                    ASSERT_EQ(a.index(), b.index()) << name << " without " << l;
                    if (std::holds_alternative<Solved>(a)) {
                        kept.insert(l);
                        continue;
                    }
                    const Unsolvable &ua = std::get<Unsolvable>(a), &ub = std::get<Unsolvable>(b);
                    ASSERT_EQ(ua.error.labels, ub.error.labels) << name << " without " << l;
                    EXPECT_EQ(ua.error.kind, ub.error.kind) << name << " without " << l;
                    kept = intersectionOf(kept, ua.error.labels);
                    std::vector<int32_t> rest;
                    for (size_t i = next; i < candidates.size(); ++i)
                        if (ua.error.labels.contains(candidates[i])) rest.push_back(candidates[i]);
                    candidates = std::move(rest);
                    next = 0;
                }
            }
            appended += summarised.steps->appended;
        });
    }
    EXPECT_GT(compared, 100);
    EXPECT_GT(appended, 20u);
}

// Runs f on the minimised environment of a file, its labels, the check's
// solver, the checked tree and the error of its first solve.
template <class F>
void onFirstErrorOf(const std::string& file, F f) {
    std::string console;
    TermP tree = test::parseFiles({file}, console);
    ASSERT_TRUE(tree) << console;
    test::onProgram(file, [&](const EnvP& env, const UnitTable& units, CheckSolver& solver) {
        const MinimisedEnv m = minimisedEnv(env, &units);
        const SolveResult first = solver.solve(env);
        ASSERT_TRUE(std::holds_alternative<Unsolvable>(first));
        f(m, getLabEnv(env), solver, tree, std::get<Unsolvable>(first));
    });
}

// The same for a corpus file.
template <class F>
void onFirstError(const std::string& name, F f) {
    onFirstErrorOf((std::filesystem::path(QX_SOURCE_DIR) / "bench" / "corpus" / name).string(), f);
}

// A minimisation's step keeps only its kept set: a binder outside it goes,
// and its uses then read an outer binder of their name, or none, where a
// filter of the search leaves a removed binder as a dummy that binds its
// name to nothing. So a step whose kept set holds none of a solvable
// filter's labels may still be unsolvable: no shortcut leads from the
// search's solved filters to the steps.
TEST(Minimisation, AStepLosesTheBindersOutsideItsKeptSetWhereAFilterKeepsDummies) {
    test::ScratchDir dir;
    for (const auto& [text, kind] :
         {std::pair{"let k = true ;;\nlet f k = k + 1 ;;\n", ErrorKind(ek::TYCONSCLASH{}).index()},
          std::pair{"let j = true ;;\nlet f k = k + 1 ;;\n", ErrorKind(ek::FREEID{}).index()}}) {
        test::onProgram(dir.write("p.vrx", text), [&, kind = kind](const EnvP& env, const UnitTable& units,
                                                                    CheckSolver& solver) {
            ASSERT_TRUE(std::holds_alternative<Solved>(solver.solve(env)));
            const MinimisedEnv m = minimisedEnv(env, &units);
            const LabelSet all = getLabEnv(env);
            std::vector<size_t> stepErrors;
            for (int32_t b : getLabBind(env)) {
                if (b == 0) continue;
                const SolveResult filtered = solver.solve(filterEnv(LabelSet::singleton(b), env, all, solver.counters));
                EXPECT_TRUE(std::holds_alternative<Solved>(filtered)) << b;
                // The step that removes no label and keeps every other one.
                const SolveResult step = solveFiltered(m, LabelSet(), all.without(b).with(0), solver);
                if (const Unsolvable* u = std::get_if<Unsolvable>(&step)) stepErrors.push_back(u->error.kind.index());
            }
            // The parameter's binder: its use reads the outer k, or no k.
            EXPECT_EQ(stepErrors, std::vector<size_t>{kind}) << text;
        });
    }
}

// A minimisation's steps answered by helpers: whether each is solvable, and
// the labels of the error of each one that is not, as the search's own
// solve finds them.
TEST(SolvesAhead, HelpersAnswerStepsWithTheirErrorLabels) {
    onFirstError("paxos-broken-3.vrx", [](const MinimisedEnv& m, const LabelSet& all, CheckSolver& solver,
                                          const TermP&, const Unsolvable& error) {
        // The steps of one pass over the labels of the first error, said by
        // their base, then those of a smaller base (which each helper is sent
        // in turn): the answers of the same solves.
        const LabelSet conflict = error.error.labels;
        std::vector<int32_t> labels;
        for (int32_t l : conflict)
            if (l != 0) labels.push_back(l);
        std::optional<UnitVerdicts> verdicts;
        Speculation ahead(2, m, all, solver, verdicts);
        // Steps asked before a helper has started are the search's own.
        for (int i = 0; i < 5000 && !ahead.helpersStarted(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_TRUE(ahead.helpersStarted());
        int unsolvable = 0, labelled = 0;
        for (const LabelSet& base : {conflict.with(0), conflict.with(0).without(labels.front())}) {
            std::vector<int32_t> inBase;
            for (int32_t l : labels)
                if (base.contains(l)) inBase.push_back(l);
            ahead.expectSteps(base, inBase);
            int answered = 0;
            for (int32_t l : inBase) {
                const std::optional<SolvesAhead::Outcome> o = ahead.stepOutcome(l);
                if (!o) continue;
                ++answered;
                const SolveResult own = solveFiltered(m, LabelSet::singleton(l), base.without(l), solver);
                ASSERT_EQ(o->solvable, std::holds_alternative<Solved>(own));
                if (o->solvable) continue;
                ++unsolvable;
                if (!o->errorLabels) continue;
                ++labelled;
                EXPECT_EQ(*o->errorLabels, std::get<Unsolvable>(own).error.labels);
            }
            EXPECT_GT(answered, 0);
        }
        EXPECT_GT(unsolvable, 0);
        EXPECT_EQ(labelled, unsolvable);
    });
}

// Filters guessed ahead of a minimisation's end stay asked for through the
// rounds that follow (the search meets an error, a minimisation expects its
// steps), and come back with the labels of their errors as the search's own
// whole solve finds them; the steps asked meanwhile are still answered.
TEST(SolvesAhead, GuessedFiltersOutliveLaterRounds) {
    onFirstError("paxos-broken-3.vrx", [](const MinimisedEnv& m, const LabelSet& all, CheckSolver& solver,
                                          const TermP&, const Unsolvable& error) {
        const LabelSet conflict = error.error.labels;
        std::vector<LabelSet> guesses;
        std::vector<int32_t> steps;
        for (int32_t l : conflict) {
            if (l == 0) continue;
            steps.push_back(l);
            if (guesses.size() < Speculation::kGuessedFilters) guesses.push_back(LabelSet::singleton(l));
        }
        std::optional<UnitVerdicts> verdicts;
        Speculation ahead(3, m, all, solver, verdicts);
        for (int i = 0; i < 5000 && !ahead.helpersStarted(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_TRUE(ahead.helpersStarted());
        ahead.guessFilters(guesses);
        for (const LabelSet& g : guesses) EXPECT_TRUE(ahead.guessedFor(g).has_value());
        ahead.pause();
        const LabelSet base = conflict.with(0);
        ahead.expectSteps(base, steps);
        size_t answered = 0;
        for (int32_t l : steps)
            if (ahead.stepOutcome(l)) ++answered;
        EXPECT_GT(answered, 0u);
        for (const LabelSet& g : guesses) {
            std::optional<SolvesAhead::Outcome> o;
            for (int i = 0; i < 50000 && !o; ++i) {
                o = ahead.filterOutcome(g, /*wait=*/false);
                if (!o) std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
            ASSERT_TRUE(o.has_value());
            EXPECT_FALSE(ahead.guessedFor(g).has_value());
            const SolveResult own = solver.solve(filterEnv(g, m.env, all, solver.counters));
            ASSERT_EQ(o->solvable, std::holds_alternative<Solved>(own));
            if (!o->solvable) {
                ASSERT_TRUE(o->errorLabels.has_value());
                EXPECT_EQ(*o->errorLabels, std::get<Unsolvable>(own).error.labels);
            }
        }
    });
}

// A pass with many more steps than the helpers hold at once, each asked
// for only once its answer has come: the helpers that answered take the
// next steps, so that every step is answered by one (none is left to the
// search because the helpers ran dry).
TEST(SolvesAhead, HelpersGoOnWithTheStepsOfALongPass) {
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("qx_long_pass_" + std::to_string(getpid()) + ".vrx");
    {
        std::string chain;
        for (int i = 0; i < 120; ++i) chain += "f ";
        std::ofstream(file) << "let f x = x ;;\nlet e = " << chain << "true + 1 ;;\n";
    }
    onFirstErrorOf(file.string(), [](const MinimisedEnv& m, const LabelSet& all, CheckSolver& solver, const TermP&,
                                     const Unsolvable& error) {
        const LabelSet base = error.error.labels.with(0);
        std::vector<int32_t> steps;
        for (int32_t l : base)
            if (l != 0) steps.push_back(l);
        ASSERT_GT(steps.size(), 200u);  // far more than 2 helpers hold
        std::optional<UnitVerdicts> verdicts;
        Speculation ahead(2, m, all, solver, verdicts);
        for (int i = 0; i < 5000 && !ahead.helpersStarted(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_TRUE(ahead.helpersStarted());
        ahead.expectSteps(base, steps);
        size_t answered = 0;
        for (int32_t l : steps) {
            std::optional<SolvesAhead::Outcome> o;
            for (int i = 0; i < 20000 && !o; ++i) {
                o = ahead.stepOutcome(l, /*wait=*/false);
                if (!o) std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
            if (!o) break;  // left to the search
            ++answered;
        }
        EXPECT_EQ(answered, steps.size());
    });
    std::filesystem::remove(file);
}

// The enumeration at its first filter after three errors of many labels
// each, which make thousands of filters: the first solve's, and two sets
// of other labels.
void threeErrors(const MinimisedEnv& m, const LabelSet& all, const Unsolvable& error, Enumeration& e) {
    std::vector<int32_t> others;
    for (int32_t l : all)
        if (l != 0 && !error.error.labels.contains(l) && m.units->ownerOf(l) != UnitTable::kNoUnit) others.push_back(l);
    ASSERT_GT(others.size(), 60u);
    for (const LabelSet& labels :
         {LabelSet::fromLabels(std::vector<int32_t>(others.begin() + 30, others.begin() + 60)),
          LabelSet::fromLabels(std::vector<int32_t>(others.begin(), others.begin() + 30)), error.error.labels}) {
        ErrorRecord r = error.error;
        r.labels = labels;
        e.candidates = foldLabelSets(r.labels, e.current, std::move(e.candidates));
        e.found.push_front(std::move(r));
    }
    e.foundLabels = std::make_shared<const FoundLabels>(e.found);
    ASSERT_TRUE(takeNextFilter(e));
}

// Times this thread was taken off its core while it could run.
long preemptions() {
    rusage u{};
    return getrusage(RUSAGE_THREAD, &u) == 0 ? u.ru_nivcsw : 0;
}

// Whether other work keeps about half the cores busy.
bool machineBusy() {
    double load = 0;
    std::ifstream in("/proc/loadavg");
    if (!(in >> load)) return true;
    return load >= std::max(1u, std::thread::hardware_concurrency()) / 2.0;
}

// Runs f on started helpers that look ahead from there in kv_store-broken-4.
template <class F>
void lookingAheadOfThreeErrors(F f) {
    onFirstError("kv_store-broken-4.vrx", [&](const MinimisedEnv& m, const LabelSet& all, CheckSolver& solver,
                                              const TermP&, const Unsolvable& error) {
        Enumeration e;
        ASSERT_NO_FATAL_FAILURE(threeErrors(m, all, error, e));
        std::optional<UnitVerdicts> verdicts;
        Speculation ahead(2, m, all, solver, verdicts);
        for (int i = 0; i < 5000 && !ahead.helpersStarted(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_TRUE(ahead.helpersStarted());
        ahead.follow(e);
        f(ahead, e, m, all, solver);
    });
}

// The look-ahead's filters, taken in order as the search takes them while
// the copy of its bookkeeping runs far ahead (its requests then go to the
// helpers in batches): each answer is that of the search's own solve of its
// filter. Once a helper finds one unsolvable, where the search meets an
// error, the filters after it that remove none of that error's labels,
// which the search folds under it, mostly go unanswered; the others are
// answered as before.
TEST(SolvesAhead, HelpersAnswerLookAheadFiltersFarAhead) {
    lookingAheadOfThreeErrors([](Speculation& ahead, const Enumeration&, const MinimisedEnv& m, const LabelSet& all,
                                 CheckSolver& solver) {
        int taken = 0, answered = 0, firstUnsolvable = 0;
        int hitting = 0, missing = 0, answeredHitting = 0, answeredMissing = 0;
        LabelSet errorLabels;
        const int past = test::sized(400, 150);
        const long preemptedBefore = preemptions();
        while (firstUnsolvable == 0 || taken < firstUnsolvable + past) {
            ASSERT_LT(taken, 100000) << "no filter is unsolvable";
            ahead.topUp();
            const Speculation::Next next = ahead.nextFilter();
            ASSERT_FALSE(next.finished);
            if (!next.filter) continue;
            ++taken;
            const std::optional<SolvesAhead::Outcome> o = ahead.filterOutcome(*next.filter);
            if (firstUnsolvable > 0) {
                const bool hits = intersects(*next.filter, errorLabels);
                (hits ? hitting : missing) += 1;
                (hits ? answeredHitting : answeredMissing) += o ? 1 : 0;
            }
            if (!o) continue;
            const SolveResult own = solver.solve(filterEnv(*next.filter, m.env, all, solver.counters));
            ASSERT_EQ(o->solvable, std::holds_alternative<Solved>(own)) << "filter " << taken;
            if (firstUnsolvable > 0) continue;
            ++answered;
            if (o->solvable) continue;
            firstUnsolvable = taken;
            errorLabels = std::get<Unsolvable>(own).error.labels;
            if (o->errorLabels) {
                EXPECT_EQ(*o->errorLabels, std::get<Unsolvable>(own).error.labels);
            }
        }
        EXPECT_GT(answered, test::sized(100, 50));
        EXPECT_GT(hitting, 0);
        EXPECT_GT(answeredHitting, hitting / 2);
        EXPECT_GT(missing, 0);
        // Those answered were under way when the helper met the error, so
        // how many there are is a race between that helper and the others,
        // and between it and this thread's reading its answer: it counts
        // only where neither was kept from its core.
        // (A quiet machine takes it off a few times at most.)
        if (preemptions() - preemptedBefore > 8 || machineBusy()) GTEST_SKIP() << "too loaded a machine to tell";
        EXPECT_LE(answeredMissing, missing / 2);
    });
}

// After a long run of filters taken as solvable, the search brings its
// state to the last one from a state the copy kept on the way instead of
// from where the copy started: the same state as the whole way.
// (The helpers take the copy's filters, so that it runs ahead of the
// search, past states it keeps.)
TEST(SolvesAhead, AStateKeptOnTheWayLeadsToTheSameFilter) {
    lookingAheadOfThreeErrors([](Speculation& ahead, const Enumeration& e, const MinimisedEnv&, const LabelSet&,
                                 CheckSolver&) {
        // Far more filters than the copy goes between the states it keeps,
        // the search brought to the last one taken every so often.
        size_t movedOn = 0;
        for (int taken = 1; taken <= test::sized(20000, 9000);) {
            ahead.topUp();
            const Speculation::Next next = ahead.nextFilter();
            ASSERT_FALSE(next.finished);
            if (!next.filter) continue;
            // (Also just before the copy keeps its state, when it has run
            // past that point.)
            const int n = taken++;
            if (n % 1000 != 0 && n % 4096 != 4056) continue;
            for (int i = 0; i < 20; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                ahead.topUp();
            }
            Enumeration kept = e, whole = e;
            ahead.catchUp(kept);
            if (kept.candidates.solved.size() > e.candidates.solved.size()) ++movedOn;
            ASSERT_TRUE(advanceTo(kept, *next.filter, [] { return true; })) << taken;
            ASSERT_TRUE(advanceTo(whole, *next.filter, [] { return true; }));
            ASSERT_EQ(kept.candidates.pending, whole.candidates.pending) << taken;
            ASSERT_EQ(kept.candidates.solved, whole.candidates.solved) << taken;
        }
        // (With fewer filters, in the sanitizer build, the copy keeps its
        // first state only near the end.)
        EXPECT_GT(movedOn, size_t(test::sized(2, 0)));
    });
}

// A minimisation of an error of many labels without helpers starts them,
// once and before its first solve, and finds the error that it finds
// alone.
TEST(SolvesAhead, AMinimisationOfManyLabelsStartsHelpersAtOnce) {
    onFirstError("paxos-broken-1.vrx", [](const MinimisedEnv& m, const LabelSet& all, CheckSolver& solver,
                                          const TermP& tree, const Unsolvable& error) {
        ASSERT_GT(error.error.labels.size(), 60u);
        test::CapturedOut out;
        Counter ids;
        const ErrorRecord alone = minimiseError(m, tree, solver, error, ids, out.stream());
        std::optional<UnitVerdicts> verdicts;
        std::optional<Speculation> ahead;
        int started = 0;
        const int64_t runsBefore = solver.runs;
        int64_t runsAtStart = -1;
        const std::function<SolvesAhead*()> start = [&]() -> SolvesAhead* {
            ++started;
            runsAtStart = solver.runs;
            ahead.emplace(2, m, all, solver, verdicts);
            return &*ahead;
        };
        const ErrorRecord helped = minimiseError(m, tree, solver, error, ids, out.stream(), nullptr, &start);
        EXPECT_EQ(started, 1);
        EXPECT_EQ(runsAtStart, runsBefore);
        EXPECT_EQ(helped.labels, alone.labels);
        EXPECT_EQ(toStringErrorKind(helped.kind), toStringErrorKind(alone.kind));
    });
}

// The labels under which leaving a part out of a step's kept set changes
// what later lookups find: every binder's, the file's and the initial
// environment's, but not those of constraints and lookups.
TEST(MinimisedEnv, TellsTheLabelsWhoseLeavingOutChangesWhatLookupsFind) {
    test::ScratchDir dir;
    test::onProgram(dir.write("p.vrx", "let j = true ;;\nlet f k = if j then k + 1 else k ;;\n"),
                    [](const EnvP& env, const UnitTable& units, CheckSolver&) {
                        const MinimisedEnv m = minimisedEnv(env, &units);
                        BindingLabels binding(units);
                        size_t binders = 0, others = 0;
                        for (int32_t l : getLabEnv(env)) {
                            if (recordsBinder(m, l)) {
                                ++binders;
                                EXPECT_TRUE(binding.has(l)) << l;
                            } else if (!binding.has(l)) {
                                ++others;
                            }
                        }
                        EXPECT_GE(binders, 3u);
                        EXPECT_GE(others, 5u);
                        ASSERT_FALSE(units.files.empty());
                        for (const UnitFile& f : units.files) EXPECT_TRUE(binding.has(f.label));
                        EXPECT_TRUE(binding.has(0));
                    });
}

// Helpers that answer every step they are told of, as the search's own
// solve would. Where removing labels never makes an error, a narrowing
// whose base lost no binder, environment variable or file keeps what the
// steps before it showed: it says so, and the steps answered solvable since
// are not told again (a base that lost a binder starts afresh). The
// minimisation finds what it finds alone.
TEST(Minimisation, AStepKeptUnderALargerBaseIsNotAskedAgainWhereNothingBoundWasLost) {
    onFirstError("kv_store-broken-2.vrx", [](const MinimisedEnv& m, const LabelSet&, CheckSolver& solver,
                                             const TermP& tree, const Unsolvable& error) {
        ASSERT_TRUE(removingNeverMakesErrors(*m.units, solver.subtyping));
        struct Exact : SolvesAhead {
            Exact(const MinimisedEnv& m, CheckSolver& solver) : m(m), solver(solver) {}
            const MinimisedEnv& m;
            CheckSolver& solver;
            struct Telling {
                LabelSet base;
                std::vector<int32_t> labels;
                bool carried;
            };
            std::vector<Telling> told;
            std::set<int32_t> solvableSince;  // answered solvable since a telling that did not carry
            size_t toldAgain = 0;
            void expect(const std::vector<LabelSet>&) override {}
            std::optional<bool> solvable(const LabelSet&) override { return std::nullopt; }
            void expectSteps(const LabelSet& base, const std::vector<int32_t>& labels, bool carried) override {
                if (!carried) solvableSince.clear();
                for (int32_t l : labels) toldAgain += solvableSince.count(l);
                told.push_back({base, labels, carried});
            }
            std::optional<Outcome> stepOutcome(int32_t l, bool, std::chrono::microseconds) override {
                if (told.empty() || std::count(told.back().labels.begin(), told.back().labels.end(), l) == 0)
                    return std::nullopt;
                const SolveResult r = solveFiltered(m, LabelSet::singleton(l), told.back().base.without(l), solver);
                if (std::holds_alternative<Solved>(r)) {
                    solvableSince.insert(l);
                    return Outcome{true, std::nullopt};
                }
                return Outcome{false, std::get<Unsolvable>(r).error.labels};
            }
        } exact(m, solver);
        test::CapturedOut out;
        Counter ids;
        const ErrorRecord alone = minimiseError(m, tree, solver, error, ids, out.stream());
        const ErrorRecord helped = minimiseError(m, tree, solver, error, ids, out.stream(), &exact);
        EXPECT_EQ(helped.labels, alone.labels);
        EXPECT_EQ(toStringErrorKind(helped.kind), toStringErrorKind(alone.kind));
        EXPECT_EQ(exact.toldAgain, 0u);
        size_t carried = 0, afresh = 0;
        for (size_t i = 1; i < exact.told.size(); ++i) {
            const LabelSet& before = exact.told[i - 1].base;
            const LabelSet& now = exact.told[i].base;
            bool lostBound = !now.isSubsetOf(before);
            for (int32_t l : before) lostBound = lostBound || (!now.contains(l) && m.binding->has(l));
            EXPECT_EQ(exact.told[i].carried, !lostBound) << i;
            ++(exact.told[i].carried ? carried : afresh);
        }
        EXPECT_GT(carried, 0u);
        EXPECT_GT(afresh, 0u);
    });
}

// Steps told again under a smaller base, which lost a label of no binder,
// environment variable or file, saying that their answers carry: the steps
// of the larger base still being solved go on, and every step answered is
// answered as the search's own solve under the smaller base finds it (a
// helper held up past the longest wait leaves its steps to the search).
TEST(SolvesAhead, StepsCarriedToASmallerBaseAreAnsweredAsItsOwn) {
    onFirstError("kv_store-broken-2.vrx", [](const MinimisedEnv& m, const LabelSet& all, CheckSolver& solver,
                                             const TermP&, const Unsolvable& error) {
        ASSERT_TRUE(removingNeverMakesErrors(*m.units, solver.subtyping));
        const LabelSet base = error.error.labels.with(0);
        std::vector<int32_t> steps;
        int32_t lost = 0;
        for (int32_t l : base) {
            if (l == 0) continue;
            if (lost == 0 && !m.binding->has(l))
                lost = l;
            else
                steps.push_back(l);
        }
        ASSERT_NE(lost, 0);
        std::optional<UnitVerdicts> verdicts;
        Speculation ahead(2, m, all, solver, verdicts);
        for (int i = 0; i < 5000 && !ahead.helpersStarted(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_TRUE(ahead.helpersStarted());
        std::vector<int32_t> withLost = steps;
        withLost.insert(withLost.begin(), lost);
        ahead.expectSteps(base, withLost);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        const LabelSet smaller = base.without(lost);
        ahead.expectSteps(smaller, steps, /*carried=*/true);
        size_t solvable = 0;
        for (int32_t l : steps) {
            const std::optional<SolvesAhead::Outcome> o = ahead.stepOutcome(l);
            if (!o) continue;
            const SolveResult own = solveFiltered(m, LabelSet::singleton(l), smaller.without(l), solver);
            ASSERT_EQ(o->solvable, std::holds_alternative<Solved>(own)) << l;
            solvable += o->solvable ? 1 : 0;
            if (!o->solvable && o->errorLabels) {
                EXPECT_EQ(*o->errorLabels, std::get<Unsolvable>(own).error.labels);
            }
        }
        EXPECT_GT(solvable, 0u);
    });
}

// Each time a minimisation tells the helpers its next steps, it solves the
// first of them itself at once, sooner than a helper's answer could come:
// the helpers are not asked for that one. (Helpers that answer nothing: the
// search solves every step, and finds the error it finds alone.)
TEST(SolvesAhead, TheStepTheSearchSolvesAtOnceIsNotAskedOfTheHelpers) {
    onFirstError("paxos-broken-1.vrx", [](const MinimisedEnv& m, const LabelSet&, CheckSolver& solver,
                                          const TermP& tree, const Unsolvable& error) {
        struct Silent : SolvesAhead {
            std::vector<std::vector<int32_t>> told;
            std::vector<int32_t> firstAsked;  // by telling, the first step asked for after it
            void expect(const std::vector<LabelSet>&) override {}
            std::optional<bool> solvable(const LabelSet&) override { return std::nullopt; }
            void expectSteps(const LabelSet&, const std::vector<int32_t>& labels, bool) override {
                told.push_back(labels);
            }
            std::optional<Outcome> stepOutcome(int32_t l, bool, std::chrono::microseconds) override {
                if (firstAsked.size() < told.size()) firstAsked.push_back(l);
                return std::nullopt;
            }
        } silent;
        test::CapturedOut out;
        Counter ids;
        const ErrorRecord alone = minimiseError(m, tree, solver, error, ids, out.stream());
        const ErrorRecord helped = minimiseError(m, tree, solver, error, ids, out.stream(), &silent);
        EXPECT_EQ(helped.labels, alone.labels);
        ASSERT_FALSE(silent.told.empty());
        ASSERT_EQ(silent.firstAsked.size(), silent.told.size());
        for (size_t i = 0; i < silent.told.size(); ++i)
            EXPECT_EQ(std::count(silent.told[i].begin(), silent.told[i].end(), silent.firstAsked[i]), 0) << i;
    });
}

// A minimisation tells its watch what each pass kept: the second pass
// keeps a subset of the first one's labels, tells each label it keeps in
// ascending order (every label of the error among them), and stops telling
// once told to.
TEST(Minimisation, TellsItsWatchWhatEachPassKept) {
    onFirstError("gossip-broken-3.vrx", [](const MinimisedEnv& m, const LabelSet&, CheckSolver& solver,
                                           const TermP& tree, const Unsolvable& error) {
        test::CapturedOut out;
        Counter ids;
        for (const size_t stopAfter : {size_t(0), size_t(2)}) {
            std::vector<LabelSet> firstPass, secondPass;
            std::vector<int32_t> kept;
            MinimisationWatch watch;
            watch.firstPass = [&](const LabelSet& k) { firstPass.push_back(k); };
            watch.secondPassKept = [&](int32_t l) {
                kept.push_back(l);
                return kept.size() == stopAfter;
            };
            watch.secondPass = [&](const LabelSet& k) { secondPass.push_back(k); };
            const ErrorRecord record = minimiseError(m, tree, solver, error.error.labels, [&] { return error; }, ids,
                                                     out.stream(), nullptr, nullptr, &watch);
            ASSERT_EQ(firstPass.size(), 1u);
            ASSERT_EQ(secondPass.size(), 1u);
            EXPECT_TRUE(secondPass[0].isSubsetOf(firstPass[0]));
            EXPECT_TRUE(record.labels.isSubsetOf(secondPass[0].with(0)));
            EXPECT_TRUE(std::is_sorted(kept.begin(), kept.end()));
            for (int32_t l : kept) {
                EXPECT_TRUE(firstPass[0].contains(l)) << l;
            }
            if (stopAfter == 0) {
                for (int32_t l : secondPass[0]) {
                    if (l != 0) {
                        EXPECT_TRUE(std::binary_search(kept.begin(), kept.end(), l)) << l;
                    }
                }
            } else {
                EXPECT_EQ(kept.size(), stopAfter);
            }
        }
    });
}

// A guessed filter that meets an error is followed by the first pass of
// that error's minimisation in the helper that met it; a minimisation that
// takes the labels the pass kept from there instead of making the pass
// solves less and finds the error it finds alone.
TEST(SolvesAhead, AGuessedFilterWithAnErrorGoesOnWithItsFirstPass) {
    onFirstError("paxos-broken-3.vrx", [](const MinimisedEnv& m, const LabelSet& all, CheckSolver& solver,
                                          const TermP& tree, const Unsolvable& error) {
        const LabelSet conflict = error.error.labels;
        std::optional<UnitVerdicts> verdicts;
        Speculation ahead(2, m, all, solver, verdicts);
        for (int i = 0; i < 5000 && !ahead.helpersStarted(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_TRUE(ahead.helpersStarted());
        // Nothing removed: the error the search met.
        ahead.guessFilters({LabelSet()});
        std::optional<SolvesAhead::Outcome> o;
        for (int i = 0; i < 50000 && !o; ++i) {
            o = ahead.filterOutcome(LabelSet(), /*wait=*/false);
            if (!o) std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        ASSERT_TRUE(o.has_value());
        ASSERT_FALSE(o->solvable);
        ASSERT_EQ(o->errorLabels, conflict);
        std::optional<LabelSet> known;
        for (int i = 0; i < 20000 && !known; ++i) {
            known = ahead.firstPassKept(conflict);
            if (!known) std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        ASSERT_TRUE(known.has_value());
        EXPECT_EQ(*known, firstPassKept(m, conflict, solver));
        // Taken once.
        EXPECT_FALSE(ahead.firstPassKept(conflict).has_value());

        test::CapturedOut out;
        Counter ids;
        auto minimised = [&](bool told) {
            std::vector<LabelSet> firstPass;
            MinimisationWatch watch;
            if (told) watch.firstPassKnown = [&] { return known; };
            watch.firstPass = [&](const LabelSet& k) { firstPass.push_back(k); };
            const int64_t before = solver.runs;
            const ErrorRecord r = minimiseError(m, tree, solver, conflict, [&] { return error; }, ids, out.stream(),
                                                nullptr, nullptr, &watch);
            EXPECT_EQ(firstPass, std::vector<LabelSet>{*known});
            return std::pair{r, solver.runs - before};
        };
        const auto [alone, aloneRuns] = minimised(false);
        const auto [told, toldRuns] = minimised(true);
        EXPECT_EQ(told.labels, alone.labels);
        EXPECT_EQ(toStringErrorKind(told.kind), toStringErrorKind(alone.kind));
        EXPECT_LT(toldRuns, aloneRuns);
    });
}

}  // namespace
}  // namespace qx
