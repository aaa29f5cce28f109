// The test that no error is left, run by a helper process beside the error
// search. Where the test takes longer than the search can spare between
// its own solves, the search goes on with its filters while the helper
// works on the errors found so far, and stops as soon as the helper shows
// that none is left: what the search reports is the same either way, only
// sooner.
#pragma once
#include <chrono>
#include <cstddef>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/shared_word.h"
#include "platform/worker_pool.h"
#include "slicer/candidates.h"
#include "slicer/minimise.h"
#include "slicer/report.h"
#include "slicer/unit_verdicts.h"
#include "slicer/units.h"
#include "syntax/label_set.h"

namespace qx {

// The number of errors a filter misses (holds none of the labels of), for
// many filters and the same errors: the pass-over helpers' scan of the
// pending filters asks it of hundreds of them every millisecond, where a
// test of every error would cost more than the look-ahead's own folds. By
// which of the first errors each of their labels lies in, made again when
// the errors grow (they only grow); those past them are tested one by one.
class MissedErrors {
public:
    size_t count(const LabelSet& filter, const std::vector<LabelSet>& errors);

private:
    std::optional<FoundLabels> index_;
};

class CompletenessHelper {
public:
    // A question goes to one helper, and to all of them in shares once it
    // has waited this long: while errors come, and where the search soon
    // ends by itself, the other helpers would only take cores (and the
    // cache and memory they share) from the search and its look-ahead
    // (token_ring-broken-3, which the search ends in 320 ms, took 430 ms
    // with four shares from the start). With the outcomes shared, six
    // shares after a tenth of a second end mutual_exclusion-broken-5 in
    // 0.96 s, where four after a quarter second took 1.3 s; the cost is
    // token_ring-broken-3's 370 ms instead of 300.
    static constexpr std::chrono::milliseconds kSpreadAfter{100};
    // The helpers start from a copy of verdicts as it stands (its outcomes
    // found so far), or from none. Each answers a share of each question
    // (see UnitVerdicts::Share): with several cores the test ends sooner,
    // and a share keeps fewer partial sets, which the whole test may have
    // too many of.
    // Given outcomes (made before the helpers are forked), they share the
    // outcomes of units through it (see UnitVerdicts::shareOutcomes).
    CompletenessHelper(const UnitTable& units, CheckSolver& solver, std::optional<UnitVerdicts>& verdicts,
                       SharedTable* outcomes = nullptr, std::chrono::milliseconds spreadAfter = kSpreadAfter);
    // The same, its helpers started by another pool's fork (see WorkerPool),
    // from a copy of this process as it is then.
    CompletenessHelper(const UnitTable& units, CheckSolver& solver, std::optional<UnitVerdicts>& verdicts,
                       SharedTable* outcomes, WorkerPool::Later);
    CompletenessHelper(const CompletenessHelper&) = delete;
    CompletenessHelper& operator=(const CompletenessHelper&) = delete;

    // False once a helper could not start or is gone.
    bool alive() const;
    // Asks whether every set that hits each of the errors leaves the
    // program solvable (as UnitVerdicts::everyHittingSetSolvable), dropping
    // any question asked before.
    void ask(const std::vector<LabelSet>& errors, bool monotone);
    // Drops the question asked last.
    void cancel();
    // Every helper has answered yes to the question asked last.
    bool complete();
    // It has answered that it cannot tell (as read by complete()).
    bool untold() const { return untold_; }
    // The question asked last waits for its answer.
    bool waiting() const { return open_; }
    WorkerPool& pool() { return pool_; }

private:
    static WorkerPool::Serve serve(const UnitTable& units, CheckSolver& solver, std::optional<UnitVerdicts>& verdicts,
                                   const SharedWord& round, SharedTable* outcomes);
    // Two fifths of the cores this process may run on, 1 to kMostShares:
    // the search, its look-ahead and the pass-over helpers run beside them.
    static constexpr size_t kMostShares = 6;
    static size_t sharesHere();
    // Sends the question asked last to the first shares helpers, a share each.
    void send(size_t shares);
    SharedWord round_;
    WorkerPool pool_;
    std::chrono::milliseconds spreadAfter_ = kSpreadAfter;
    std::vector<LabelSet> errors_;  // the question asked last
    bool monotone_ = false;
    std::chrono::steady_clock::time_point asked_;
    size_t shares_ = 1;      // the helpers it went to
    size_t tag_ = 0;         // of the last share sent (one tag a helper)
    std::vector<char> yes_;  // by helper: its share answered yes
    bool open_ = false;      // a question waits for its answer
    bool untold_ = false;
};

// The same test above single filters, run by a helper process beside the
// search's look-ahead: whether every larger filter that hits each found
// error is solvable. Where removing labels never makes an error, the
// enumeration may then pass over such a filter with all it would make from
// it (see PassOver). The search asks about the filters it will meet, and
// takes the answers as they come: a filter answered yes stays so when more
// errors are found (the larger filters that hit them all are fewer), so an
// answer never goes stale, and one that comes late costs nothing.
class PassOverHelper {
public:
    // (Sharing the outcomes of units through outcomes, as the test's.)
    PassOverHelper(const UnitTable& units, CheckSolver& solver, std::optional<UnitVerdicts>& verdicts,
                   SharedTable* outcomes = nullptr);
    // The same, its helpers started by another pool's fork.
    PassOverHelper(const UnitTable& units, CheckSolver& solver, std::optional<UnitVerdicts>& verdicts,
                   SharedTable* outcomes, WorkerPool::Later);
    PassOverHelper(const PassOverHelper&) = delete;
    PassOverHelper& operator=(const PassOverHelper&) = delete;

    // Reads the answers that have come, then gives each idle helper a
    // question about one of the first filters of pending (in order) that
    // miss two found errors or more and were not asked about since the last
    // error: the one that misses the most (the nearest of those), above
    // which the enumeration makes the most filters. (Its test costs the
    // most, but the nearest filter that misses two comes too soon: the
    // look-ahead meets it before the answer, while a yes for one that
    // misses more passes over many of the filters the search would walk.)
    template <class Scan>
    void topUp(Scan scanPending, const std::vector<LabelSet>& errors);
    // A new error was found: the questions asked before it are dropped
    // (their filters may no longer come), and a filter answered no may be
    // answered yes now.
    void errorFound();
    // No new error lies above the filter, as the helpers have shown of it
    // or of a filter it holds.
    bool passesOver(const LabelSet& filter) const { return !yes_.empty() && yes_.holdsSubsetOf(filter); }
    // Some question waits for its answer.
    bool waiting() const { return !waiting_.empty(); }
    // The questions that wait for their answers.
    size_t questionsOut() const { return waiting_.size(); }
    // Every helper has been started (they take questions once started).
    bool helpersStarted() const { return pool_.allStarted(); }
    WorkerPool& pool() { return pool_; }

private:
    static WorkerPool::Serve serve(const UnitTable& units, CheckSolver& solver, std::optional<UnitVerdicts>& verdicts,
                                   const SharedWord& round, SharedTable* outcomes);
    // Helpers, of which the last half (at most kExtraHelpers) take
    // questions only while the answers come in under kQuickAnswerMs on
    // average (over the last few, once kAnswersToJudge have come): then the
    // look-ahead passes over their filters before it reaches them. Where
    // answers are slow, more of them would only take cores from the
    // look-ahead's own helpers. Nor do they take any within kQuietMs of an
    // error: errors then tend to come close together, and each drops the
    // questions asked before it, so that most of their answers would be
    // lost while the minimisations' steps wait for cores (with them, the
    // errors of gossip-broken-3 and kv_store-broken-2 from about the sixth
    // on came 10-18% later, and finishing times moved by under 10%). Half
    // the cores this process may run on, 2 to kHelpers of them: on a small
    // machine more would leave the search and the look-ahead too few.
    static constexpr size_t kHelpers = 8, kExtraHelpers = 4, kMostScanned = 256;
    static size_t helpersHere();
    static constexpr double kQuickAnswerMs = 10;
    static constexpr size_t kAnswersToJudge = 8;
    static constexpr std::chrono::milliseconds kQuietMs{25};
    void collect();
    // The helper that takes a question now, if any.
    std::optional<size_t> idle() const;
    void ask(size_t w, const LabelSet& filter, const std::vector<LabelSet>& errors);
    SharedWord round_;
    WorkerPool pool_;
    size_t tag_ = 0;
    // By tag: the filter, and when it was asked about.
    struct Question {
        LabelSet filter;
        std::chrono::steady_clock::time_point asked;
    };
    std::unordered_map<size_t, Question> waiting_;
    // The time answers took, on average over the last few, and how many came.
    double meanAnswerMs_ = 0;
    size_t answers_ = 0;
    std::optional<std::chrono::steady_clock::time_point> lastError_;
    std::unordered_set<LabelSet, LabelSetHash> asked_;
    SolvedSets yes_;  // the filters answered yes
    MissedErrors missed_;
};

template <class Scan>
void PassOverHelper::topUp(Scan scanPending, const std::vector<LabelSet>& errors) {
    collect();
    for (std::optional<size_t> w = idle(); w; w = idle()) {
        std::optional<LabelSet> best;
        size_t bestMissed = 1, scanned = 0;
        scanPending([&](const LabelSet& f) {
            if (!asked_.count(f) && !passesOver(f)) {
                const size_t missed = missed_.count(f, errors);
                if (missed > bestMissed) {
                    best = f;
                    bestMissed = missed;
                }
            }
            return ++scanned < kMostScanned;
        });
        if (!best) return;
        ask(*w, *best, errors);
    }
}

}  // namespace qx
