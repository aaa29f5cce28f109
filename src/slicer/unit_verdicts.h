// Whether a filter of the whole environment is solvable, found declaration
// by declaration and shared between filters.
//
// Where every top-level declaration leaves only closed entries in the
// typing context (their types generalised over all their variables), the
// walk of a declaration depends on its own filtered constraints and on the
// entries that the declarations it looks up left, and on nothing else: the
// whole environment is solvable exactly when each declaration, walked after
// the entries of the declarations it reads, is. Whether a walk succeeds
// does not depend on the labels that the entries carry, only on their types
// up to the names of their bound variables. So a declaration's outcome is
// kept by its removed labels and the kinds of entries its providers left,
// and the many filters of the error search that differ only in labels whose
// removal leaves the same types (a constraint removed here or there in the
// same declaration, say) share their solves.
//
// Only the answer is found this way, not an error: the entries kept for a
// kind carry the labels of the filter that first made it.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/shared_word.h"
#include "slicer/minimise.h"
#include "slicer/units.h"
#include "solver/uni_env.h"
#include "syntax/label_set.h"

namespace qx {

class UnitVerdicts {
public:
    UnitVerdicts(const UnitTable& t, CheckSolver& solver);

    // Whether filterEnv(removed, env, every label of env) is solvable; none
    // when this way cannot tell, or once stopped() says so before a solve
    // (the outcomes found so far are kept).
    std::optional<bool> solvable(const LabelSet& removed, const std::function<bool()>& stopped = {});
    // Makes ready, ahead of the first answer, what every answer starts
    // from, as far as it gets before stopped() says so: true once all is
    // ready. (Nothing an answer says depends on when this is done.)
    bool warm(const std::function<bool()>& stopped);
    // Everything an answer starts from is ready.
    bool warmed() const { return started_; }

    // Whether every set of labels of the errors that hits each of them
    // leaves the whole environment solvable: then no filter the error
    // search can still try has an error. Where removing labels never makes
    // an error (monotone), only the sets in which every label is the one
    // label of some error that they hit are looked at (an unsolvable set
    // holds an unsolvable one of those). False when one is found
    // unsolvable; none when this way cannot tell, when it would keep more
    // than a bound of partial sets, or once timeLeft() is false or it has
    // made mostSolves solves of units (then outOfTime, if given, is set: a
    // later call may go on from the outcomes kept).
    //
    // A share of the test (index of count) tries only some of the sets: at
    // the declaration with the most labels of the errors, the partial sets
    // and that declaration's labels added to them go to the shares by a
    // hash of those labels, so that every set lies in exactly one share.
    // Every share computes the same partial sets before that declaration
    // (up to the numbers of their kinds, which stand for the same
    // summaries), so the shares together answer as the whole test: all yes
    // where it says yes, some no where it says no.
    struct Share {
        size_t index, count;
    };
    static constexpr uint64_t kMostUnitSolves = 2048;
    std::optional<bool> everyHittingSetSolvable(const std::vector<LabelSet>& errors, bool monotone,
                                                const std::function<bool()>& timeLeft,
                                                uint64_t mostSolves = kMostUnitSolves, bool* outOfTime = nullptr,
                                                Share share = Share{0, 1});
    // The same for the sets that remove the labels of filter besides:
    // whether every filter larger than it that hits each of the errors
    // leaves the environment solvable (none where it hits them all).
    std::optional<bool> everyHittingSetAboveSolvable(const LabelSet& filter, const std::vector<LabelSet>& errors,
                                                     bool monotone, const std::function<bool()>& timeLeft,
                                                     uint64_t mostSolves = kMostUnitSolves,
                                                     bool* outOfTime = nullptr, Share share = Share{0, 1});

    // A summary's kind: its entries with their labels dropped and their
    // bound variables numbered in order of appearance; none when it holds
    // an entry of another form.
    static std::optional<std::string> kindOf(const TycSummary& s);

    // Outcomes of units shared with the other processes that share table
    // (the helpers of one search, forked after it was made), each found by
    // one of them: an outcome depends only on the unit, its removed labels
    // and the texts of the kinds it reads, and its kind is known by its
    // text. A share of the test first solves the outcomes that fall to it,
    // so that the other shares find them. (None: each keeps its own.)
    void shareOutcomes(SharedTable* table);
    // Outcomes taken from the table so far, not solved here.
    size_t outcomesFoundShared() const { return sharedFound_; }
    // A helper's verdicts: its copy of verdicts (made here where there is
    // none), sharing outcomes through table.
    static UnitVerdicts& ofHelper(std::optional<UnitVerdicts>& verdicts, const UnitTable& units, CheckSolver& solver,
                                  SharedTable* table) {
        if (!verdicts) verdicts.emplace(units, solver);
        verdicts->shareOutcomes(table);
        return *verdicts;
    }

private:
    // Outcomes of a unit's solve besides its kind: unsolvable, not known,
    // and solvable but leaving a variable that blocks later lookups.
    // (kBlocksBare: leaving nothing past that variable that a later unit
    // could read, so that every such walk of the unit is alike for them.)
    static constexpr int32_t kUnsolvable = -1, kUnknown = -2, kBlocks = -3, kBlocksBare = -4;
    // A unit whose walk leaves a variable that blocks the lookups of later
    // units: it and its number (by its removed labels and the kinds it
    // reads, or by the unit alone where the walk leaves nothing past the
    // variable).
    struct Barrier {
        uint32_t unit;
        int32_t id;
    };
    // By barrier number: the walk that made it, which later units are
    // solved after: the blocking unit's removed labels and the kinds of the
    // units it reads, as they were when the number was made, whatever they
    // are in the filter at hand (a set made unit by unit keeps only the
    // kinds units after it read, and a number by the unit alone stands for
    // walks under other labels, past which every later unit reads the
    // same).
    // (Past an earlier blocking unit, prev: only what the walk reads after
    // that one's variable counts.)
    // (bare: the walk left a lone blocking variable, past which a later
    // unit reads nothing but what the units after it leave, whatever the
    // unit that blocked: the later units' outcomes are shared between all
    // such walks.)
    struct BarrierWalk {
        uint32_t unit = 0;
        std::vector<int32_t> removed;
        std::vector<std::pair<uint32_t, int32_t>> reads;
        int32_t prev = -1;
        bool bare = false;
    };
    size_t chainLength(int32_t id) const {
        size_t k = 0;
        for (; id >= 0; id = barrierWalks_[size_t(id)].prev) ++k;
        return k;
    }
    std::deque<BarrierWalk> barrierWalks_;
    // The number of the barrier by key, the blocking unit being u with the
    // removed labels, walked after the barrier after if given (the key then
    // names that one too, unless what the walk leaves past its variable,
    // past, names all that later units read).
    int32_t barrierOf(std::vector<int32_t> key, uint32_t u, const std::vector<int32_t>& removed,
                      const Barrier* after = nullptr, int32_t past = -1, bool bare = false);
    struct KeyHash {
        size_t operator()(const std::vector<int32_t>& k) const;
    };
    // The outcome of unit i under the removed labels of it, after the
    // summaries of the current kinds of the units it reads.
    // (With a blocking unit: after its walk, reading only what lies after it.)
    // A unit's outcome, and where its walk fixed variables that the
    // summaries of units it read left open, the new kinds of those units
    // (an index into updates_; -1 for none).
    // (For a walk that leaves a blocking variable, past: the number of the
    // text of what it leaves past the variable, where that is closed; -1
    // otherwise.)
    struct Outcome {
        Outcome(int32_t k, int32_t u = -1, int32_t p = -1) : kind(k), updates(u), past(p) {}
        int32_t kind;
        int32_t updates;
        int32_t past;
    };
    using Updates = std::vector<std::pair<uint32_t, int32_t>>;
    Outcome solveUnit(uint32_t i, const std::vector<int32_t>& removed, const Barrier* barrier);
    // The number by which a reader's outcomes key a kind of a unit it
    // reads: the same for kinds that differ only in entries the reader
    // does not look up (below kOpenKindKey, the kind itself, for one with
    // open variables or not read that way).
    int32_t readKind(uint32_t reader, int32_t kind);
    static constexpr int32_t kOpenKindKey = -1000;
    std::unordered_map<uint64_t, int32_t> readKinds_;
    std::unordered_map<std::string, int32_t> readTexts_;
    std::vector<std::vector<uint32_t>> usesOf_;  // by unit: the keys it looks up (ascending)
    int32_t outcome(uint32_t i, const std::vector<int32_t>& removed, const Barrier* barrier,
                    const Updates** updates = nullptr, int32_t* past = nullptr);
    std::unordered_map<std::string, int32_t> pastKinds_;  // numbers of what blocking walks leave past the variable
    // The kinds of the units read (ascending) whose summaries hold open
    // variables, as the run of a walk after them left those: an update for
    // each one whose variables it fixed; false where it fixed one to a type
    // that is not closed, or constrained one it left unbound.
    bool reclosed(const std::vector<uint32_t>& read, RunMaps& run, Updates& updates);
    std::deque<Updates> updates_;
    // The kind is a summary that holds open variables.
    bool openKind(int32_t kind) const {
        return kind >= 0 && (!summaries_[size_t(kind)].openTy.empty() || !summaries_[size_t(kind)].openSeq.empty());
    }
    // Solves the units with nothing removed, which every answer starts
    // from: true once done, false when stopped (if given) said so before a
    // unit (a later call goes on from there).
    bool solveUnits(const std::function<bool()>* stopped);
    bool start();
    std::optional<bool> query(const LabelSet& removed);
    // Partial sets of the hitting-set test (defined with it).
    struct PartialSet;
    void dropDominated(std::vector<PartialSet>& sets);
    // Kind general is as general as kind specific or more (both of one unit).
    bool generalOrSame(int32_t general, int32_t specific);
    std::map<std::pair<int32_t, int32_t>, bool> generality_;
    // The file holds every unit, and removing it leaves the environment
    // solvable (kept by file).
    bool solvableWithout(int32_t file);
    std::map<int32_t, bool> fileRemovals_;
    uint64_t unitSolves_ = 0;  // solves of units so far
    // The answer for the units walked together in the current query.
    // blocking: the block is this unit, which leaves a blocking variable,
    // and every unit after it.
    int blockAnswer(std::vector<uint32_t>& block, const std::vector<std::pair<uint32_t, int32_t>>& owned,
                    std::optional<uint32_t> blocking);

    // While a query may be stopped: asked before each solve not yet made.
    const std::function<bool()>* stopped_ = nullptr;
    struct Stopped {};
    void stopIfAsked() const {
        if (stopped_ && (*stopped_)()) throw Stopped{};
    }

    // The numbers that the sharing processes give kinds (by kind; -1 where
    // it has none) and the kinds of texts read (by their number here), and
    // the kind of a unit by its shared number (unit << 32 | number).
    SharedTable* shared_ = nullptr;
    std::vector<int32_t> sharedKind_, sharedRead_;
    size_t sharedFound_ = 0;
    std::unordered_map<uint64_t, int32_t> kindOfShared_;
    std::vector<int32_t> sharedKeyBuffer_, textWords_;
    // The shared number of a text of kind tag (of unit), drawn where it is
    // new; -1 where the table is full.
    int32_t sharedNumber(int32_t tag, uint32_t unit, const std::string& text);
    void shareKind(uint32_t unit, int32_t kind, const std::string& text);
    void shareRead(int32_t read, const std::string& text);
    // Makes sharedKeyBuffer_ the key of unit i's outcome under removed (and
    // the current kinds of the units it reads) in shared numbers: false
    // where it has none (a barrier, an open kind, a kind not shared).
    bool sharedKey(uint32_t i, const std::vector<int32_t>& removed, const Barrier* barrier);

    const UnitTable& t_;
    CheckSolver& solver_;
    bool started_ = false, off_ = false;
    size_t solved_ = 0;  // units solved with nothing removed, in order
    std::vector<std::vector<uint32_t>> readFrom_, readers_;  // by unit, ascending
    std::unordered_set<int32_t> blockers_, files_;
    std::unordered_set<std::string> atomsRead_;  // atoms that some unit looks up
    // By unit: the fewest labels of the errors with which the sets of its
    // labels to try were too many to find (0: never).
    std::vector<size_t> pickingsFailed_;
    // By unit: outcomes by key (removed labels of the unit, -1, the kinds
    // of the units it reads), and the kinds it made by their text.
    std::vector<std::unordered_map<std::vector<int32_t>, Outcome, KeyHash>> outcomes_;
    size_t keptOutcomes_ = 0;  // in all of them
    // Outcomes, block answers and filtered units kept at most.
    static constexpr size_t kMaxKept = size_t(1) << 20;
    std::vector<std::unordered_map<std::string, int32_t>> kinds_;
    std::deque<TycSummary> summaries_;  // by kind
    // The summary of a unit's kind in the filter being answered, if it has one.
    const std::function<const TycSummary*(uint32_t)> summaryOf_;
    std::vector<int32_t> keyBuffer_;
    std::map<std::pair<uint32_t, LabelSet>, EnvP> filtered_;
    std::optional<TycSummary> initial_;
    std::vector<int32_t> base_;     // by unit: its kind with nothing removed
    std::vector<int32_t> current_;  // by unit: its kind in the filter being answered
    std::vector<uint32_t> unsettled_;  // units with no kind with nothing removed
    std::vector<uint32_t> queued_;     // by unit: the last query that took it
    std::vector<uint32_t> inBlock_;    // by unit: the last query that walked it in its block
    // Answers of blocks (1 solvable, 0 unsolvable, -1 not known) by key:
    // the block's units, -1, their removed labels, -1, the kinds of the
    // units outside it that they read.
    std::unordered_map<std::vector<int32_t>, int, KeyHash> blockAnswers_;
    // Blocking units' numbers by key: the unit, -1, its removed labels, -1,
    // the kinds it reads (the unit alone where it leaves nothing past the
    // variable).
    std::unordered_map<std::vector<int32_t>, int32_t, KeyHash> barriers_;
    uint32_t query_ = 0;
};

}  // namespace qx
