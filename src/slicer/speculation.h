// Solves done ahead of time by helper processes while the error search goes
// on: the enumeration's coming filters, and the steps of a minimisation.
//
// Whether a filtered environment is solvable is a fact about the filter
// alone, so an answer found ahead never goes stale. Which filters the
// enumeration tries next is foreseen by running a copy of its bookkeeping
// ahead of it, taking every solve to be solvable (almost all of them are);
// when the enumeration finds an error instead, or overtakes the copy, the
// copy starts again from its state. A minimisation says which steps it
// expects. A minimisation needs only the labels of a step's error, and the
// enumeration those of an unsolvable filter's error: the helper sends them
// with its answer (a filter found unsolvable declaration by declaration,
// which does not tell them, is then solved whole).
#pragma once
#include <chrono>
#include <cstddef>
#include <deque>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "constraints/env.h"
#include "platform/shared_word.h"
#include "platform/worker_pool.h"
#include "slicer/minimise.h"
#include "slicer/report.h"
#include "slicer/unit_verdicts.h"
#include "syntax/label_set.h"

namespace qx {

// The number of helpers to use on this machine, given the check's setting
// (negative: as many as the idle cores this process may run on allow, at
// least half of those cores but one, at most half of them and two; 0:
// none).
size_t speculationWorkers(int setting);

class Speculation final : public SolvesAhead {
public:
    // Helpers that solve, with the solver's settings as they are now, the
    // enumeration's filters filterEnv(filter, m.env, labels) and the
    // minimisation's filteredEnv(m, removed, kept).
    // They answer filters of every label declaration by declaration from a
    // copy of verdicts as it stands (its outcomes found so far), or from
    // their own.
    // The same fork starts the helpers of the pools alongside (see
    // WorkerPool). Given outcomes (made before), the helpers share the
    // outcomes of declarations through it (see UnitVerdicts::shareOutcomes).
    Speculation(size_t workers, const MinimisedEnv& m, const LabelSet& labels, CheckSolver& solver,
                std::optional<UnitVerdicts>& verdicts, const std::vector<WorkerPool*>& alongside = {},
                SharedTable* outcomes = nullptr);

    // The filters after an error that helpers solve whole: the likeliest to
    // hold the next one, and their removals are new, so that their
    // declarations' outcomes would cost more than a solve of the whole
    // filter, which an unsolvable one needs anyway for its error.
    static constexpr size_t kWholeAfterError = 4;

    // Whether every helper has been started (they start one after the
    // other while the search goes on; until then the search solves what the
    // ones not started would have taken).
    bool helpersStarted() const { return pool_.allStarted(); }

    // The enumeration's side. Looks ahead from e, just after the enumeration
    // found an error in it (or when it starts looking ahead).
    void follow(const Enumeration& e);
    // Stops looking ahead until the next follow(): the search met an error,
    // past which the filters asked for are seldom met soon. The helpers drop
    // those they have not begun, so that the minimisation's steps do not
    // wait behind them (the copy asks again for any it meets later).
    void pause();
    // Keeps every helper busy: with the expected steps of a minimisation
    // first, then with the filters the enumeration meets next.
    void topUp();
    // The next filter that the enumeration meets from the state of the last
    // follow() while every filter before it is solvable, in order. The
    // enumeration takes its filters from here and keeps its own state where
    // it was, so that their bookkeeping is done once, here, until one is
    // unsolvable (advanceTo then brings its state there).
    struct Next {
        std::optional<LabelSet> filter;
        bool finished = false;  // no filter is left
    };
    // Neither a filter nor finished: the copy folded found errors for a
    // while without reaching a filter, so that the search can look at the
    // clock before it asks again (the copy goes on from there).
    Next nextFilter();
    // Whether the copy stands at filter c with its state there, as it does
    // when nextFilter() took the step to c for the search alone: then that
    // state is the search's at c, and giveState hands it over instead of
    // the search's bringing its own there. The copy then waits for the next
    // follow().
    bool standsAt(const LabelSet& c) const { return stepOpen_ && ahead_.current == c; }
    void giveState(Enumeration& e);
    // Otherwise e, the search's state at the last follow(), is to be brought
    // to the filter nextFilter() gave last: this moves it to the copy's
    // state the newest time the copy was kept on the way there, so that
    // advanceTo replays only the steps since (after a long run of solvable
    // filters, tens of thousands of them).
    void catchUp(Enumeration& e);
    // The copy passes over the filters that passOver says no new error lies
    // above, as the search does (none: it folds every found error).
    void passOverBy(const PassOver* passOver) { passOver_ = passOver; }
    // Calls f on the copy's pending filters, the next one first, until it
    // returns false.
    template <class F>
    void scanPending(F f) const {
        ahead_.candidates.pending.scan(f);
    }
    // Filters that the search is likely to meet first once the error being
    // minimised is reported: the first ones it will make, which hold the
    // next error more often than not. Each goes at once, to be solved
    // whole, to a helper that then takes nothing else until it answers, and
    // stays asked for through every round, so that the search can wait for
    // an answer begun before the minimisation ended instead of solving the
    // filter itself.
    static constexpr size_t kGuessedFilters = 2;
    size_t helpers() const { return pool_.size(); }
    static constexpr int64_t kGuessWaitMs = 10;
    void guessFilters(const std::vector<LabelSet>& filters);
    // The labels the first pass of the minimisation of the error with the
    // labels conflict keeps, where the helper that met that error in a
    // guessed filter has worked them out by now (without waiting); none
    // otherwise. Once the search has made the pass itself, the helper's is
    // forgotten.
    std::optional<LabelSet> firstPassKept(const LabelSet& conflict);
    void forgetFirstPass(const LabelSet& conflict);
    static constexpr size_t kFirstPasses = 2;
    // Whether c was guessed and its answer is still to come, and since how
    // many milliseconds it has been asked for.
    std::optional<double> guessedFor(const LabelSet& c);
    // Whether the enumeration's filter c is solvable, when that is known or
    // being worked out (then this waits for it); none otherwise.
    std::optional<bool> solvable(const LabelSet& c) override { return solvableOf(answer(Request{c}.hashed())); }
    // The same, with the labels of its error where it is unsolvable and a
    // helper solved it.
    // (With wait false: none unless the answer has come.)
    // A guessed filter whose answer is still to come has been solving for a
    // while: it is waited for where it was asked for at least half of
    // ownSolveMs ago (the search's own recent solve of a whole filter;
    // negative: none yet), so that it is likely to come sooner than that
    // solve would end, and for about as long as that solve takes (1 to
    // kGuessWaitMs), so that a helper without a core costs the search no
    // more than one solve.
    std::optional<Outcome> filterOutcome(const LabelSet& c, bool wait = true, double ownSolveMs = -1);

    // The groups' and the minimisation's side.
    void expect(const std::vector<LabelSet>& removed) override;
    void expectSteps(const LabelSet& base, const std::vector<int32_t>& labels, bool carried = false) override;
    // (A wait limited to a step's own time is not spent on a helper that
    // is still starting.)
    std::optional<Outcome> stepOutcome(int32_t l, bool wait = true,
                                       std::chrono::microseconds longestWait = std::chrono::microseconds(-1)) override;
    std::vector<int32_t> answeredSolvable(const std::vector<int32_t>& labels) override;

private:
    // A filter of every label but the removed ones; or a minimisation's
    // step, which removes one label of the base of that number and keeps
    // the others.
    struct Request {
        LabelSet removed;
        int32_t base = -1, label = 0;
        // A filter to solve whole at once: how it is asked, not what (requests
        // equal but for this are one).
        bool whole = false;
        // Its hash, once worked out (0: not yet): a request is looked up
        // several times, and a filter's hash reads every label.
        size_t hash = 0;
        // The first pass of the minimisation of the error with the labels
        // removed: the labels it keeps.
        bool firstPass = false;
        static Request step(int32_t base, int32_t label) { return Request{{}, base, label}; }
        static Request firstPassOf(const LabelSet& conflict) {
            Request r{conflict, -1, 0, false, 0, true};
            r.hashed();
            return r;
        }
        static size_t hashOf(const Request& r);
        Request& hashed() {
            hash = hashOf(*this);
            return *this;
        }
        friend bool operator==(const Request& a, const Request& b) {
            return a.base == b.base && a.label == b.label && a.firstPass == b.firstPass && a.removed == b.removed;
        }
    };
    struct RequestHash {
        size_t operator()(const Request& r) const;
    };
    // (A negative longest wait stands for kLongestWait.) With
    // answeringOnly, a helper that has answered nothing yet is not waited
    // for at all: it is still starting, and its first answer takes longer
    // than a step the search would solve meanwhile.
    std::optional<Outcome> answer(const Request& r, bool wait = true,
                                  std::chrono::microseconds longestWait = std::chrono::microseconds(-1),
                                  bool answeringOnly = false);
    std::optional<double> guessedFor(const Request& r);  // r hashed
    static std::optional<bool> solvableOf(const std::optional<Outcome>& o) {
        return o ? std::optional<bool>(o->solvable) : std::nullopt;
    }
    std::optional<LabelSet> nextGuess(size_t& budget);
    // Sends the requests waiting for helper w together (where it is gone,
    // none: the search solves them itself).
    void ask(size_t w);
    // Drops the requests not yet sent: a new round makes them moot.
    void dropUnsent();
    void take(std::vector<WorkerPool::Reply> replies);

    // The round of the requests: a helper passes over one asked for in an
    // earlier round, a look-ahead's before an error or a minimisation's
    // steps before it expected others.
    SharedWord round_;
    // The copy's filters are numbered as it asks for them (from 1). Once a
    // helper finds one unsolvable, the search meets an error there or
    // before, whose labels are among that filter's error's: a filter the copy
    // meets after it that removes none of them is folded under that error,
    // never solved. The copy asks for none of those until the next
    // follow(), and a helper passes over those it was asked for already
    // (their numbers' bits are set). (Shared before the helpers are forked;
    // the copy is never that many filters ahead.)
    static constexpr size_t kMootBits = size_t(1) << 15;
    SharedBits moot_{kMootBits};
    uint32_t lastNumber_ = 0, firstNumber_ = 1;  // (the first since the last follow())
    uint32_t halt_ = UINT32_MAX;
    LabelSet haltLabels_;
    void haltAt(uint32_t number, const LabelSet& errorLabels);
    WorkerPool pool_;
    std::chrono::steady_clock::time_point lastCollect_;  // when topUp() last read the pipes
    Enumeration ahead_;  // the copy of the bookkeeping
    bool aheadDone_ = true;
    size_t sinceFollow_ = 0;  // filters the copy met since the last follow()
    size_t freshSinceFollow_ = 0;  // of those, the ones not asked for before
    // The copy stands at the filter nextFilter() gave last, which it has
    // not yet taken as solvable.
    bool stepOpen_ = false;
    void closeStep();
    // The copy took the filter it stood at as solvable: every so many such
    // steps its state is kept, with their number since the last follow().
    void tookStep();
    struct Kept {
        size_t taken;
        Enumeration state;
    };
    std::deque<Kept> kept_;  // oldest first
    // A state no longer needed, whose memory the next one kept takes over
    // (a copy into it finds its blocks in place).
    std::optional<Enumeration> spare_;
    void toSpare(Enumeration&& e) { spare_ = std::move(e); }
    size_t taken_ = 0, keptAt_ = 0;
    size_t given_ = 0;  // filters nextFilter() gave since the last follow()
    void noteGiven();
    // Folds the found errors under the copy's filter until it stands at one
    // that none lies under (true); false after budget folds or when no
    // filter is left (then the copy is done).
    bool foldToFilter(size_t& budget);
    const PassOver* passOver_ = nullptr;
    std::deque<LabelSet> met_;  // the copy's filters that nextFilter() has not given yet
    std::vector<Request> expected_;  // a minimisation's steps not yet asked for, next last
    // The base of the steps expected last, by number, and the number of the
    // base each helper was sent last (a step's request carries its base
    // only to a helper that does not have it).
    int32_t base_ = -1;
    LabelSet baseLabels_;
    std::vector<int32_t> baseSent_;
    // By label: its step under an earlier base whose solvable answer holds
    // for the base expected last, sent and not answered when that base was
    // expected (see expectSteps).
    std::unordered_map<int32_t, Request> carried_;
    int32_t carryFrom_ = INT32_MAX;  // the first base whose solvable steps hold for the base expected last
    // Moves the round on (what the helpers were asked is done with), with
    // nothing carried and the bases from carryFrom on carrying from now.
    void newRound(int32_t carryFrom);
    // Looked up for every filter the search meets: hashed, not ordered.
    // By request: its helper and its answer (1 solvable, 0 unsolvable, -1
    // not come yet), with the labels of the error of an unsolvable step.
    struct Asked {
        size_t helper;
        int8_t answer;
        std::optional<LabelSet> errorLabels;
        bool sent = false;
        // The search went on without it (solving it itself): its answer is
        // dropped when it comes, unless it is asked for again first.
        bool dropped = false;
        bool guess = false;  // one of guessFilters', asked for at sentAt
        uint32_t number = 0;  // the copy's number of a filter it asked for (0: none)
        std::chrono::steady_clock::time_point sentAt{};
    };
    // (An entry stays where it is until erased: the lists below point at
    // entries, each of a request sent and not yet answered, or not yet sent.)
    using Entry = std::pair<const Request, Asked>;
    std::unordered_map<Request, Asked, RequestHash> requests_;
    // By tag, from firstTag_ on: the request sent with it, until its answer
    // comes (none after).
    std::deque<Entry*> byTag_;
    size_t firstTag_ = 0;
    // By helper: the requests made for it and not yet sent, and whether one
    // of them is needed soon (a minimisation's step, or a filter to solve
    // whole). The search sends a request it waits for at once.
    std::vector<std::vector<Entry*>> outbox_;
    std::vector<bool> urgent_;
    // By helper: whether a guessed filter of it is still to be answered,
    // and whether it has answered anything yet.
    std::vector<bool> guessing_, answered_;
    // By helper: whether it was given a first pass (it then takes nothing
    // else until it answers).
    std::vector<bool> firstPassing_;
    void beginFirstPass(size_t w, const LabelSet& conflict);
    // The helper a look-ahead filter goes to when it has room: by the
    // filter's labels in the largest unit it removes labels of. A helper
    // keeps the outcomes of the units it solved, and that unit's solves,
    // which cost the most, then mostly fall to the helper that has them.
    size_t preferredHelper(const LabelSet& removed) const;
    const UnitTable* units_;
};

}  // namespace qx
