// The state of one solver run and the result it ends with.
//
// A run owns one set of mutable maps (the substitutions, the or-variable map,
// the pending subtyping bounds and the records read after a solved run). They
// are created fresh for every run and every copy of the run's state points at
// the same set, so a binding made anywhere is seen by everything that follows.
// The other parts of the state (pending overloading, the monomorphic
// variables, the typing context) are values: going back to an older typing
// context is a copy.
#pragma once
#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "constraints/counters.h"
#include "constraints/env.h"
#include "platform/console.h"
#include "platform/shared_word.h"
#include "solver/error_kind.h"
#include "solver/pmap.h"
#include "solver/uni.h"
#include "syntax/label_set.h"
#include "syntax/term.h"

namespace qx {

// Type variables with the dependency labels above their occurrences.
struct IeTyvars {
    std::map<std::string, LabelSet> explicitTyvars;
    std::map<int32_t, LabelSet> implicitTyvars;
};

// No variable number in it: at most the dummy variable, with no labels.
inline bool numberFree(const IeTyvars& m) {
    if (!m.explicitTyvars.empty()) return false;
    for (const auto& [v, labels] : m.implicitTyvars)
        if (v != 0 || !labels.empty()) return false;
    return true;
}

// The end of a chain of bindings: the labels of the wrappers met on the way
// and a value without a wrapper at its top.
struct TyBinding {
    LabelSet labels;
    ItyP target;
};
struct SeqBinding {
    LabelSet labels;
    ItySeqP target;
};

// An equality requirement that holds for an unbound type variable itself,
// whatever the status of the occurrence through which it is later bound.
struct EqRequirement {
    int32_t label;  // the node that imposes equality
    LabelSet deps;  // the labels of the constraints that carried it here
};

// The equality requirements by type variable. Most variables a solve
// meets have none, and it asks for each one it binds: a bit per variable
// answers that without a look into the table (which, for a large program,
// would mostly miss the cache).
class EqRequirements {
public:
    const EqRequirement* find(int32_t v) const {
        if (v >= 0 && !marked(size_t(v))) return nullptr;
        auto it = table_.find(v);
        return it == table_.end() ? nullptr : &it->second;
    }
    bool count(int32_t v) const { return find(v) != nullptr; }
    // The first requirement of a variable stays.
    void require(int32_t v, EqRequirement r) {
        if (!table_.try_emplace(v, std::move(r)).second || v < 0) return;
        const size_t word = size_t(v) >> 6;
        if (word >= bits_.size()) bits_.resize(std::max(word + 1, 2 * bits_.size()));
        bits_[word] |= uint64_t(1) << (size_t(v) & 63);
    }

private:
    bool marked(size_t v) const { return (v >> 6) < bits_.size() && (bits_[v >> 6] >> (v & 63) & 1); }
    std::unordered_map<int32_t, EqRequirement> table_;
    std::vector<uint64_t> bits_;
};

using OveMap = std::map<int32_t, std::vector<OverloadingConstraint>>;
using OveMapP = std::shared_ptr<const OveMap>;

// The mutable maps of one run.
struct RunMaps {
    Uni uni;  // the substitutions
    // Pending subtyping bounds of unbound variables, oldest first (the
    // newest bound is the last element). Upper: v <= t; lower: t <= v.
    std::unordered_map<int32_t, ItyList> tyvarUpper, tyvarLower;
    std::unordered_map<int32_t, std::vector<ItySeqP>> seqvarUpper, seqvarLower;
    // For each of these lists, which unbound variables its bounds stand for,
    // so that recording a variable bound need not read the whole list. A
    // bound that stands for an unbound variable keeps standing for it until
    // that variable is bound: to a variable, which counts in varLinks and
    // makes every index stale, or to anything else, after which no variable
    // bound is compared with it (a variable bound again counts too). Kept
    // by the subtyping solver.
    struct VarBoundIndex {
        struct At {
            uint32_t first;    // the position of the earliest such bound
            uint8_t eqMask;    // 1: one of them is a non-equality variable, 2: an equality one
        };
        size_t indexed = 0;    // the list's bounds looked at so far
        uint64_t links = 0;    // varLinks when they were
        std::unordered_map<int32_t, At> at;
    };
    std::unordered_map<int32_t, VarBoundIndex> tyvarUpperIndex, tyvarLowerIndex, seqvarUpperIndex, seqvarLowerIndex;
    // Bindings made so far of a variable to a variable (under wrappers), or
    // of a variable bound already.
    uint64_t varLinks = 0;
    // Type variables that a bound relates have one shape: union-find links
    // (a variable without an entry is its own root), and at each root the
    // labels of the bounds that joined its class.
    std::unordered_map<int32_t, int32_t> shapeParent;
    std::unordered_map<int32_t, LabelSet> shapeLabels;
    EqRequirements eqRequired;
    // Which fresh or-variable each accessor occurrence of an overloaded
    // constant received: label -> (or-variable, fresh or-variable).
    std::map<int32_t, std::pair<int32_t, int32_t>> labOr;
    // The type variable of each labelled node: label -> (type variable, label).
    PooledMap<int32_t, std::pair<int32_t, int32_t>> labTypes;
    // The overloading entries of overloaded constant declarations.
    std::map<int32_t, std::vector<std::optional<std::string>>> oveEnv;
    // Orders the entries of typing contexts; only grows.
    int64_t nextSeq = 0;
};

// One binder of a typing context as a lookup finds it.
struct TycEntry {
    int64_t seq;        // later entries are newer
    EnvP bin;           // the ENVBIN node
    LabelSet labels;    // the labels of the ENVDEPs that enclose it
};
using TycEntryP = Shared<const TycEntry>;

// A binder kind and name, compared by a hash of both first so that a search
// seldom compares names. The name is not copied: in the index it points at
// the binder's own name inside the entry stored under the key, so copying a
// key while a path of the map is rebuilt costs nothing.
struct TycKey {
    size_t hash;
    char kind;
    const std::string* name;
    friend bool operator<(const TycKey& a, const TycKey& b) {
        if (a.hash != b.hash) return a.hash < b.hash;
        if (a.kind != b.kind) return static_cast<unsigned char>(a.kind) < static_cast<unsigned char>(b.kind);
        return *a.name < *b.name;
    }
};

// The typing context: the chain of what the walk has solved, newest at the
// right, with an index of the newest binder of each kind and name.
//
// Within a scope that is later left (a declaration, a generalisation point,
// a local part), new entries go to a second index of their own, newer than
// every entry of the first: the older contexts that the scope's end goes
// back to share the first index, and an entry added to it would copy a path
// of it, where the second, small, costs next to nothing. A lookup takes the
// second index first.
//
// Beside the chain, the entries of it that the gathering of the monomorphic
// variables at a generalisation reads (monomorphic value binders, markers,
// environment variables), newest first, one link per appended entry that
// holds any: a generalisation deep in a long context (a nest of thousands
// of lets) reads these instead of every binder of the chain.
// A generalisation deep in a nest of scopes also passes the markers of the
// scopes around it: each link keeps, for the marker asked for last, the
// monomorphic binders from it down to where the gathering stops, so that the
// next generalisation reads only the links added since.
struct MonoCell {
    const Env* binder;
    std::shared_ptr<const MonoCell> next;
    MonoCell(const Env* b, std::shared_ptr<const MonoCell> n) : binder(b), next(std::move(n)) {}
    ~MonoCell();  // (a long list is let go of without recursion)
};
struct MonoLeaves {
    // (From the pool, as the link itself: a walk appends one for most
    // binders.)
    using Leaves = std::vector<const Env*, PoolAllocator<const Env*>>;
    EnvP entry;     // holds the nodes below
    Leaves leaves;  // in the order a walk of the chain meets them
    std::shared_ptr<const MonoLeaves> older;
    struct Kept {
        bool made = false;
        std::optional<int32_t> marker;
        std::shared_ptr<const MonoCell> binders;
    };
    mutable Kept kept;
    MonoLeaves(EnvP e, Leaves l, std::shared_ptr<const MonoLeaves> o)
        : entry(std::move(e)), leaves(std::move(l)), older(std::move(o)) {}
    ~MonoLeaves();  // (as MonoCell's)
};
struct Tyc {
    EnvP chain;
    PMap<TycKey, TycEntryP> index;
    PMap<TycKey, TycEntryP> recent;
    bool scoped = false;   // entries go to recent
    int64_t barrier = -1;  // seq of the newest unresolved environment variable
    std::shared_ptr<const MonoLeaves> monoLeaves;
};

struct UniEnv {
    std::shared_ptr<RunMaps> run;
    OveMapP ove;                          // pending overloading
    std::shared_ptr<const IeTyvars> mon;  // monomorphic variables at the marker
    std::optional<int32_t> marker;        // marker of the latest generalisation
    Tyc tyc;
};

// What a top-level declaration leaves in the typing context, captured from
// one walk of it so that later solves can append it instead of walking it:
// its part of the chain, oldest first; the monomorphic variables before it,
// those a generalisation found since the marker before it, and those after
// it (all free of variable numbers); the marker of its last
// generalisation when it moved the marker.
struct TycSummary {
    std::vector<EnvP> pieces;
    IeTyvars monBefore, monSince;
    std::shared_ptr<const IeTyvars> monAfter;
    std::optional<int32_t> marker;
    // The open variables its type constructors hold (see open_vars.h).
    std::vector<int32_t> openTy, openSeq;
    // The typing context and the next entry number after it was appended
    // at the start of a solve, kept from the first such append: the
    // initial environment's summary starts every solve that takes it.
    mutable std::shared_ptr<const std::pair<Tyc, int64_t>> fromStart;
};
// What a walk left past its newest unresolved environment variable, where
// that is closed value binders and markers only, with no overloading
// pending and no monomorphic variable: a later walk, whose lookups of older
// entries the variable leaves undecided, reads nothing else of the walk.
// None otherwise.
std::optional<TycSummary> pastNewestBarrier(const UniEnv& u);
class TycSummaries {
public:
    virtual ~TycSummaries() = default;
    virtual void captured(int32_t unit, TycSummary s) = 0;
    virtual const TycSummary* summary(int32_t unit) const = 0;
    // Whether a unit's summary may also hold closed type-constructor and
    // message-header binders (the initial environment's may always).
    virtual bool closedTypesToo() const { return false; }
    // Whether a later unit may look up the atom (where none does, the
    // type a header gave it is left out of the summary).
    virtual bool atomRead(const std::string&) const { return true; }
};
// Labels of ENVLAB nodes that only the error search puts in the environments
// it builds, the node's variable being the unit: the start and the end of a
// unit whose walk is captured, and a unit whose summary is appended.
inline constexpr int32_t kCaptureStartLabel = -1, kCaptureEndLabel = -2, kSummaryLabel = -3;
// The unit number under which the initial environment's walk is captured:
// it comes first in every solve, so that its type constructors, whose
// variables nothing before it can bind, are left the same by every walk.
inline constexpr int32_t kInitialUnit = INT32_MAX;
// Thrown when a summary does not fit the state it would be appended to: the
// solve is redone without summaries.
struct SummaryRefused {};
// Thrown by a solve given up because the word it was told to watch moved off
// its round: the answer is no longer wanted.
struct SolveAbandoned {};

// What a capture of a unit's walk reads of the state before the walk, or
// after it: a solve that keeps these between its top-level declarations
// (which costs it a few pointers each) can make the summary of any walk
// between two of them afterwards, as a capture would have made it then.
struct UnitCheckpoint {
    EnvP chain;
    int64_t barrier = -1;
    std::optional<int32_t> marker;
    std::shared_ptr<const IeTyvars> mon;
    IeTyvars since;  // monOfTyc at the time
    bool noPending = false;  // no overloading pending
};
// The summary of the walk of a unit (numbered unit) between two
// checkpoints of one solve (the initial environment's aside); none where a
// capture would have made none.
std::optional<TycSummary> summaryBetween(const UnitCheckpoint& before, const UnitCheckpoint& after, int32_t unit);

// A file of the checked program, by its label, with so many declarations.
struct CapturedFile {
    int32_t label;
    size_t declarations;
};

// The record handed to every run of the process.
struct SolverSettings {
    TycSummaries* summaries = nullptr;  // set by the error search around its group solves
    // Where set, the declarations of these files (in order, the first ones
    // the walk meets) are walked one by one, and the state before the first
    // and after each is kept in checkpoints (see UnitCheckpoint), the
    // declarations numbered in order over the files. Past a file that is not
    // the next one, or not shaped as its count says, none are kept.
    const std::vector<CapturedFile>* capturedFiles = nullptr;
    std::vector<UnitCheckpoint>* checkpoints = nullptr;
    TermP placeholderSlice;
    bool subtypingSwitch = false;
    bool typeofSwitch = false;
    OutStream* out = nullptr;  // typeof reports and diagnostics; none: not written
    // Where set, the solve ends in SolveAbandoned soon after the word reads
    // anything but abandonRound (a helper's request that a later one made
    // moot: the helper is then free for the requests that count).
    const SharedWord* abandonWord = nullptr;
    uint32_t abandonRound = 0;
};

// Made with the placeholder slice and an unset output stream.
SolverSettings makeSolverSettings();

// The summaries the solves within its lifetime may use and keep.
class SummariesInstalled {
public:
    SummariesInstalled(SolverSettings& s, TycSummaries* summaries) : s_(s) { s_.summaries = summaries; }
    ~SummariesInstalled() { s_.summaries = nullptr; }
    SummariesInstalled(const SummariesInstalled&) = delete;
    SummariesInstalled& operator=(const SummariesInstalled&) = delete;

private:
    SolverSettings& s_;
};

// The solves within its lifetime are given up once the word moves off the
// round (see SolverSettings::abandonWord).
class AbandonedOnRound {
public:
    AbandonedOnRound(SolverSettings& s, const SharedWord& word, uint32_t round) : s_(s) {
        s_.abandonWord = &word;
        s_.abandonRound = round;
    }
    ~AbandonedOnRound() { s_.abandonWord = nullptr; }
    AbandonedOnRound(const AbandonedOnRound&) = delete;
    AbandonedOnRound& operator=(const AbandonedOnRound&) = delete;

private:
    SolverSettings& s_;
};

struct Solved {
    UniEnv uni;
};
struct Unsolvable {
    ErrorRecord error;
};
using SolveResult = std::variant<Solved, Unsolvable>;

// A solve of a whole environment that found no error, kept for the readers
// that would otherwise solve the same environment again, with the counters'
// readings when it started and when it ended. A repeat would draw the same
// numbers once more, each shifted by where the counters then stand.
struct KeptSolve {
    Solved solved;
    ConstraintCounters::Reading before, after;
};

// A type error inside one run: only runSolver catches it.
struct TypeErrorEx {
    ErrorRecord record;
};

// Solves one environment. Type errors end as Unsolvable; internal failures
// (Impossible, Unimplemented, counter overflow) pass through.
SolveResult runSolver(bool subtyping, SolverSettings& settings, ConstraintCounters& counters,
                      const EnvP& env);

// The result of a lookup in a typing context.
struct TycSearch {
    enum class Kind : uint8_t { NOTFOUND, UNDECIDED, FOUND } kind = Kind::NOTFOUND;
    TycEntryP entry;  // for FOUND
};
TycSearch searchTyc(const Tyc& tyc, char binderKind, const std::string& name);
// The binder kinds of the index.
inline constexpr char kVidKey = 'v', kTycKey = 'c', kTyvKey = 't', kAtmKey = 'a';

// The value binder of a name as a lookup gives it, with the labels that
// enclose it pushed into the scheme.
struct VidSearch {
    TycSearch::Kind kind;
    Origin origin = Origin::USERCODE;
    std::optional<Scheme> scheme;
};
VidSearch lookupVid(const Tyc& tyc, const std::string& name);

// The type that the final substitution of a solved run gives the labelled
// node, or none.
std::optional<ItyP> lookupLabelType(const UniEnv& u, int32_t label);

}  // namespace qx
