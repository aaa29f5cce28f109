// Independent groups of top-level declarations, and what the error
// enumeration may conclude from them without solving the whole program.
//
// Declarations that share no labelled part, no run of overloading left
// pending outside top-level generalisation points and no type variable
// cannot affect each other's solve, as long as what each reads of the
// others stays the same under every filter: a filtered environment is then
// unsolvable exactly when the environment of one group (with the
// declarations its lookups reach), under the labels of the filter that lie
// in that group, is unsolvable; its first error is that of the first such
// group in the order of the walk, and it lies within that group.
//
// A lookup of a name bound by a closed declaration (one whose bindings are
// generalised over every variable, so that each lookup takes a copy) only
// reads that declaration: the two are not joined, but every solve of the
// reader includes the declaration it reads (its provider), and once a
// group holds a found error, and so may be filtered, every declaration that
// reads one of its own joins it. Names bound by other declarations join
// every binder of the name with every lookup of it. A label whose removal
// leaves an unresolved environment variable blocks the lookups after it:
// once a found error holds one, its declaration joins one group with every
// later one. The labels of files are handled apart (a removed file leaves a
// variable that blocks the lookups of later files).
//
// A closed declaration whose group holds no found error has no removed
// label in any solve, nor has any declaration it reads (those would have
// taken it in), so what its readers see of it is a fixed set of entries of
// the typing context. Once a solve has walked it, the entries it left are
// kept, and later solves append them in its place instead of walking it and
// the declarations it reads.
//
// The enumeration only ever removes labels of errors it has found, each one
// taken to hit an error that the filter did not hit yet. So once every group
// with found errors is solvable under each such set of its labels, and every
// group without is solvable as it stands, no filter it can still try has an
// error: the enumeration is complete.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <stdexcept>
#include <unordered_map>
#include <vector>

#include "slicer/candidates.h"
#include "slicer/minimise.h"
#include "slicer/units.h"
#include "syntax/label_set.h"

namespace qx {

// The minimal sets of labels (label 0 aside) that hit every one of errors,
// built one error at a time; none when there would be more than most (or
// too many on the way).
std::optional<std::vector<LabelSet>> minimalHittingSets(const std::vector<LabelSet>& errors, size_t most);

// A set of units (group roots) in ascending order, by a bit per unit: a
// large program starts with a group for nearly every declaration, and a
// tree of them took an allocation each.
class UnitSet {
public:
    class Iterator {
    public:
        using value_type = uint32_t;
        using difference_type = std::ptrdiff_t;
        Iterator() = default;
        Iterator(const std::vector<uint64_t>* words, size_t at) : words_(words), at_(at) { settle(); }
        uint32_t operator*() const { return uint32_t(at_); }
        Iterator& operator++() {
            ++at_;
            settle();
            return *this;
        }
        Iterator operator++(int) {
            Iterator r = *this;
            ++*this;
            return r;
        }
        friend bool operator==(const Iterator& a, const Iterator& b) { return a.at_ == b.at_; }

    private:
        // On the first member at or after at_, or at the end.
        void settle() {
            const size_t end = words_->size() * 64;
            while (at_ < end) {
                const uint64_t w = (*words_)[at_ / 64] >> (at_ % 64);
                if (w != 0) {
                    at_ += size_t(__builtin_ctzll(w));
                    return;
                }
                at_ = (at_ / 64 + 1) * 64;
            }
            at_ = end;
        }
        const std::vector<uint64_t>* words_ = nullptr;
        size_t at_ = 0;
    };

    void reserve(size_t units) {
        if ((units + 63) / 64 > words_.size()) words_.resize((units + 63) / 64, 0);
    }
    void insert(uint32_t u) {
        reserve(size_t(u) + 1);
        uint64_t& w = words_[u / 64];
        const uint64_t bit = uint64_t(1) << (u % 64);
        size_ += (w & bit) ? 0 : 1;
        w |= bit;
    }
    void erase(uint32_t u) {
        if (!count(u)) return;
        words_[u / 64] &= ~(uint64_t(1) << (u % 64));
        --size_;
    }
    size_t count(uint32_t u) const {
        return u / 64 < words_.size() && ((words_[u / 64] >> (u % 64)) & 1) != 0 ? 1 : 0;
    }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    Iterator begin() const { return Iterator(&words_, 0); }
    Iterator end() const { return Iterator(&words_, words_.size() * 64); }

private:
    std::vector<uint64_t> words_;
    size_t size_ = 0;
};

// The labels of the whole environment, as the filters of it need them.
using AllLabels = std::function<const LabelSet&()>;

// Whether removing labels never makes an error in the program of these
// units: an environment solvable under a filter is then solvable under
// every larger one.
bool removingNeverMakesErrors(const UnitTable& units, bool subtyping);

// The groups of a table whose first units only are described hold those
// units. Given a way to describe more (describeTo: at least the units
// before its argument, false where the table is not to be had), they take
// in more of them as their solves reach the last ones described. What
// they conclude of the filters holds as it does for the whole table: a
// group of the units described is a group of the whole table but for the
// units after them (which only join groups), and a walk meets the units
// after them last, so that an unsolvable group among those described
// settles the first error of a filter. Until every unit is described, no
// test finds that no new error is left, and none finds one large group.
class ErrorGroups {
public:
    ErrorGroups(const UnitTable& units, CheckSolver& solver, std::function<bool(size_t)> describeTo = {});

    // What the first solve, of the whole environment, showed.
    void noteFirstSolve(const SolveResult& r);
    // The walks of units between the checkpoints a solve of the whole
    // environment kept (see SolverSettings::capturedFiles): kept as the
    // groups' own captures, for the units whose walks later solves may
    // append.
    void takeWalks(const std::vector<UnitCheckpoint>& checkpoints);
    // A new error of the enumeration, by its labels.
    void addError(const LabelSet& labels);
    // The error of filterEnv(filter, env, allLabels()), or none when it is
    // solvable, for a filter that hits every error found so far; the group
    // solves it needs are small.
    std::optional<Unsolvable> solveFilter(const LabelSet& filter, const EnvP& env, const AllLabels& allLabels);
    // No filter that the enumeration can still reach has an error. It gives
    // up (false) rather than solve once timeLeft() is false. Where removing
    // labels never makes an error, a filter of the whole environment found
    // solvable ahead shows its group solvable under the same labels.
    bool exhausted(const std::function<bool()>& timeLeft, SolvesAhead* ahead = nullptr);

    // No filter that holds this one and hits every error found so far has
    // an error: the enumeration, which from here on only adds labels of
    // found errors, meets no new error in the filters it would make from
    // this one. It gives up (false) rather than make more than budget solves
    // of groups, or any once timeLeft() is false.
    bool nothingNewAbove(const LabelSet& filter, const std::function<bool()>& timeLeft, size_t budget);

    int64_t solves() const { return solves_; }
    // Removing labels never makes an error.
    bool monotone() const { return monotone_; }
    // A solve did not fit the groups: what they conclude is not used.
    bool broken() const { return broken_; }
    // The groups hold every unit of the table.
    bool whole() const { return n_ == t_.units.size(); }
    // A group with found errors holds at least half of the units, so that a
    // solve of a filter walks most of the program.
    bool oneLargeGroup() const;

private:
    enum class Status : uint8_t { UNKNOWN, SOLVABLE, UNSOLVABLE };
    // The units a solve walks (ascending) and those it appends the summary
    // of (ascending), for the units it was asked to solve.
    struct Plan {
        std::vector<uint32_t> walked, summarised;
        std::vector<uint32_t> asked;
        uint32_t limit = UINT32_MAX;
        friend bool operator==(const Plan& a, const Plan& b) {
            return a.walked == b.walked && a.summarised == b.summarised;
        }
    };
    // (By unit a pointer, not the summary itself: a large program has a
    // unit for each declaration, and few of them are ever summarised.)
    class Summaries : public TycSummaries {
    public:
        explicit Summaries(size_t units) : byUnit_(units) {}
        void captured(int32_t unit, TycSummary s) override {
            slot(unit) = std::make_unique<const TycSummary>(std::move(s));
        }
        const TycSummary* summary(int32_t unit) const override {
            return const_cast<Summaries*>(this)->slot(unit).get();
        }
        bool has(uint32_t unit) const { return byUnit_[unit] != nullptr; }
        void adopt(uint32_t unit, std::unique_ptr<const TycSummary> s) { byUnit_[unit] = std::move(s); }
        bool hasInitial() const { return initial_ != nullptr; }

    private:
        std::unique_ptr<const TycSummary>& slot(int32_t unit) {
            return unit == kInitialUnit ? initial_ : byUnit_[size_t(unit)];
        }
        std::vector<std::unique_ptr<const TycSummary>> byUnit_;
        std::unique_ptr<const TycSummary> initial_;  // of the initial environment
    };
    // The making of the label sets the enumeration can remove from a group
    // (where removing labels may make an error), kept where a slice of the
    // groups' test cut it short, so that the next goes on from it: for the
    // errors it is made of, what it has seen and has still to look at, the
    // sets made, and the outcome once it is over (none: too many).
    struct Making {
        std::vector<LabelSet> of;
        std::set<LabelSet> seen{LabelSet()};
        std::vector<LabelSet> todo{LabelSet()};
        std::vector<LabelSet> leaves;
        bool over = false;
        std::optional<std::vector<LabelSet>> made;
    };
    // What the search has learnt of a group, made the first time it learns
    // something: a large program has a group for nearly every declaration,
    // and most of them never get one.
    struct Learnt {
        std::map<LabelSet, bool> solvable;  // by the removed labels of the group
        // The error of a solve in which the group is the only one with
        // removed labels, by the same, with the units that solve walked.
        std::map<LabelSet, std::pair<Plan, Unsolvable>> errorOf;
        // Removed labels of the group under which every set that hits its
        // errors as well is solvable, while the errors stay the same. (So
        // are those above any larger set of removed labels: each one holds
        // one of the former.)
        SolvedSets clearAbove;
        // The minimal hitting sets of some of its errors, by their places
        // in errors (none: too many to solve).
        std::map<std::vector<uint32_t>, std::optional<std::vector<LabelSet>>> hittingSetsOf;
        size_t hittingSetsKept = 0;  // the sets it holds
        std::unique_ptr<Making> reachable;  // (see Making)
    };
    struct Group {
        // Ascending. (From the pool: most groups of a large program are
        // one unit each, and each list was an allocation of its own.)
        std::vector<uint32_t, PoolAllocator<uint32_t>> units;
        std::vector<LabelSet> errors;  // found errors, without label 0 and file labels
        Learnt& learnt() {
            if (!learnt_) learnt_ = std::make_unique<Learnt>();
            return *learnt_;
        }
        const Learnt& known() const {
            static const Learnt nothing;
            return learnt_ ? *learnt_ : nothing;
        }
        void forgetLearnt() { learnt_.reset(); }
        std::unique_ptr<Learnt> takeLearnt() { return std::move(learnt_); }
        void giveLearnt(std::unique_ptr<Learnt> k) { learnt_ = std::move(k); }

    private:
        std::unique_ptr<Learnt> learnt_;
    };
    // The groups by their roots, each in the slot of its root.
    class GroupTable {
    public:
        void make(size_t units) {
            slots_.clear();
            slots_.resize(units);
            live_.assign(units, 0);
        }
        Group& operator[](uint32_t root) {
            live_[root] = 1;
            return slots_[root];
        }
        Group& at(uint32_t root) { return slots_[checked(root)]; }
        const Group& at(uint32_t root) const { return slots_[checked(root)]; }
        void erase(uint32_t root) {
            if (root < live_.size() && live_[root]) {
                live_[root] = 0;
                slots_[root] = Group{};
            }
        }
        template <class F>
        void forEach(F f) const {
            for (uint32_t r = 0; r < live_.size(); ++r)
                if (live_[r]) f(r, slots_[r]);
        }
        template <class F>
        void forEach(F f) {
            for (uint32_t r = 0; r < live_.size(); ++r)
                if (live_[r]) f(r, slots_[r]);
        }

    private:
        uint32_t checked(uint32_t root) const {
            if (root >= live_.size() || !live_[root]) throw std::out_of_range("no group of that root");
            return root;
        }
        std::vector<Group> slots_;
        std::vector<char> live_;
    };

    // The group holds at least half of the units.
    bool large(uint32_t root) const;
    // The groups of the units described so far, with nothing learnt yet.
    void build();
    // The groups of the units before upTo at least (every unit of the table
    // past a share of them), with the found errors added again and what was
    // learnt of each group kept where the group stays as it was; false
    // where the table is not to be had (the groups are then broken).
    bool extend(size_t upTo);
    // Scans and describes further until the units described hold an
    // unsolvable group without found errors or every unit is described;
    // false where it gives up first (timeLeft() false, a scan that settled
    // nothing, a table not to be had).
    bool reachClean(const std::function<bool()>& timeLeft);
    // What the groups conclude is not used from now on. (The table is
    // described to its end all the same: the other users of the table,
    // told of a broken one, read all of it.)
    void breakGroups();
    void noteFirstError(const LabelSet& labels);
    uint32_t find(uint32_t u);
    uint32_t merge(const std::set<uint32_t>& roots);  // the root of their union
    void forget(uint32_t root);
    void file(uint32_t root);
    // The group roots of the labels of s (label 0 and file labels aside);
    // none for a label that belongs to no group.
    std::optional<std::set<uint32_t>> groupsOf(const LabelSet& s, bool attach);
    Status status(uint32_t root, const LabelSet& removed);
    static std::optional<std::vector<LabelSet>> reachableHittingSets(Learnt& k, const std::vector<LabelSet>& errors,
                                                                     size_t units,
                                                                     const std::function<bool()>& timeLeft);
    // Solves the plan under removed and learns from the result; false when
    // the result does not fit the groups.
    bool learn(Plan plan, const std::map<uint32_t, LabelSet>& removedOf, const LabelSet& removed,
               std::optional<Unsolvable>* result);
    // What a solve of these units under removed must walk: every provider
    // of each and the whole group of each provider, up to the unit limit,
    // but for the providers whose summary it can append instead.
    Plan planFor(std::span<const uint32_t> units, const LabelSet& removed, uint32_t limit = UINT32_MAX);
    // Summaries fit a solve under removed: it removes labels of units only.
    bool summariesFit(const LabelSet& removed) const;
    // The root of r joined with every group that reads one of its units.
    uint32_t absorbReaders(uint32_t r);
    // Solves the groups without errors whose status is not known; false
    // when that settles none of them.
    bool scanClean();
    bool verify(uint32_t root, const LabelSet& removed);
    std::optional<Unsolvable> fullSolve(const LabelSet& filter, const EnvP& env, const AllLabels& allLabels);

    const UnitTable& t_;
    CheckSolver& solver_;
    std::function<bool(size_t)> describeTo_;
    uint32_t n_ = 0;  // the units the groups hold: the first ones
    // The labels of the first solve's error and the errors added, in their
    // order, which the groups of more units take in again.
    std::optional<LabelSet> firstError_;
    std::vector<LabelSet> added_;
    bool replaying_ = false;  // the errors are being added again
    // Units described ahead of the first error's, at least, when the groups
    // are made of a table not yet described to its end.
    static constexpr size_t kFirstDescribed = 1024;
    bool broken_ = false;
    bool monotone_ = false;  // removing labels never makes an error
    int64_t solves_ = 0;
    std::vector<uint32_t> parent_;
    // By unit, lists laid end to end (ascending, once each): the closed
    // units its lookups read, and the units that read it.
    struct UnitLists {
        std::vector<size_t> from;  // by unit, with one more for the end
        std::vector<uint32_t> all;
        std::span<const uint32_t> of(uint32_t u) const {
            return std::span<const uint32_t>(all.data() + from[u], all.data() + from[u + 1]);
        }
    };
    UnitLists providers_, readers_;
    // The lists of pairs by their first units (or their second), of the
    // other units.
    static UnitLists unitLists(uint32_t n, const std::vector<std::pair<uint32_t, uint32_t>>& pairs, bool bySecond);
    std::vector<uint32_t> mark_, summaryMark_;  // by unit: the stamp of the last walk that took it
    // Closed declarations whose walk ends at a top-level point of their
    // bare structure: the ones that may be summarised.
    std::vector<char> summarisable_;
    Summaries summaries_;
    bool summariesOff_ = false;  // a summary did not fit: none are taken
    static constexpr size_t kFirstScanUnits = 64;
    size_t scanUnits_ = kFirstScanUnits;  // the units the next scan of clean groups takes
    uint32_t scanReached_ = 0;  // the last unit of the error the last scan that met one met
    uint64_t errorsAdded_ = 0;
    uint32_t lastFailed_ = UINT32_MAX;  // the group that last showed a new error above a filter
    // The state (errors added, clean groups unknown, units) of the last scan
    // that settled nothing.
    std::optional<std::array<size_t, 3>> failedScan_;
    uint32_t stamp_ = 0;
    GroupTable groups_;
    std::unordered_map<int32_t, uint32_t> attached_;  // labels no unit has, by a unit of their group
    std::set<int32_t> fileLabels_, foundFiles_;
    std::set<uint32_t> withErrors_, cleanUnsolvable_;
    UnitSet cleanUnknown_;
};

}  // namespace qx
