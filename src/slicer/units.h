// The top-level declarations of a check's environment as separate units, and
// filtered environments built from the units that matter only.
//
// A filtered environment in which a declaration keeps none of its labelled
// parts still walks that declaration's bare structure (its scopes and
// generalisation points, all empty). Such a walk changes nothing but one
// thing: a top-level generalisation point drops the pending overloading. A
// run of such declarations can therefore stand as one empty top-level point
// (or nothing, when the run has none), which makes the solves of small label
// sets cost in proportion to what they keep, not to the program's size.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "constraints/counters.h"
#include "constraints/env.h"
#include "solver/filter.h"
#include "solver/uni_env.h"
#include "syntax/label_set.h"
#include "syntax/term.h"

namespace qx {

class DeclarationIndex;

struct Unit {
    EnvP env;
    size_t file;       // index into UnitTable::files
    int32_t decKind;   // the declaration node's kind
    LabelSet labels;   // the labels of its labelled parts
    // Labels of labelled parts whose body is an environment variable: left
    // out, they become a variable that blocks later lookups.
    // (These lists and the keys below lie in the table's lists.)
    std::span<const int32_t> blockers;
    std::span<const int32_t> binderLabels;  // the labels under which its binders are recorded
    // Binder kinds and names it leaves in the typing context after it, and
    // the ones it looks up anywhere (accessors, overloading checks, typeof
    // requests), each as kind letter + name, by its number in the table's
    // keys.
    std::span<const uint32_t> binds, uses;
    bool bareTop = false;  // its bare structure has a top-level generalisation point
    bool typeVariables = false;  // its declaration names an explicit type variable
    bool reordered = false;  // filtering reorders a set of its bare structure
    mutable EnvP whole;    // it filtered with nothing removed and all its labels kept, once made
    // For its filters under small kept sets, once the first is made.
    mutable std::shared_ptr<FilterIndex> filterIndex;
};

// A binder's kind letter and name, as units' binds and uses hold them.
std::string binderKey(const Binder& b);

// The keys that units bind and look up, each with a number of its own (in
// the order they first come): a large program has about as many keys as
// declarations, and several lookups of each.
class UnitKeys {
public:
    uint32_t number(std::string_view k);
    // Room for so many keys without growing.
    void reserve(size_t keys) {
        if (2 * keys > slots_.size()) grow(keys);
    }
    std::optional<uint32_t> find(std::string_view k) const;
    const std::string& text(uint32_t k) const { return texts_[k]; }
    size_t size() const { return texts_.size(); }

private:
    // (Half full at most, and of two words: a large program's table is
    // written anew at each growth, every page of it faulted in.)
    struct Slot {
        uint32_t number = 0;  // 0 when free, else the key's number plus one
        uint32_t hash = 0;    // the low bits of its hash
    };
    void grow(size_t keys);
    // The slot that holds k (of that hash), or the free one where it goes.
    size_t slotOf(std::string_view k, size_t hash) const;
    std::vector<Slot> slots_;
    size_t mask_ = 0;
    std::deque<std::string> texts_;  // by number
};

struct UnitFile {
    int32_t label;
    size_t first, count;  // its units
};

struct UnitTable {
    EnvP initial;
    LabelSet initialLabels;  // its labels and 0
    mutable EnvP initialWhole;  // it filtered with none of its labels removed, once made
    mutable std::shared_ptr<FilterIndex> initialIndex;  // as a unit's filterIndex
    std::vector<UnitFile> files;
    std::vector<Unit> units;  // in the order of the walk
    UnitKeys keys;  // of the units' binds and uses
    // The units' lists, laid end to end in a block for each time units are
    // described (a large program's would be four allocations a unit), and
    // shared by the copies of the table.
    std::vector<std::shared_ptr<int32_t[]>> labelLists;
    std::vector<std::shared_ptr<uint32_t[]>> keyLists;
    // The first unit with a part under each label (by label; kNoUnit for
    // none), and all of them for the few labels that several units share.
    static constexpr uint32_t kNoUnit = UINT32_MAX;
    std::vector<uint32_t> firstOwner;
    // By unit: the number of units before it whose bare structure has a
    // top-level generalisation point (one more entry for the end).
    std::vector<uint32_t> bareTopsBefore;
    std::unordered_map<int32_t, std::vector<uint32_t>> sharedOwners;
    // The declarations of the checked tree by label, made in the same walk
    // (and grown as more units are described: what it tells of the labels
    // of units described before stays the same).
    std::shared_ptr<DeclarationIndex> declarations;
    // How many of the units, the first ones, are described (the others
    // have no labels nor points yet): all of them unless the table was made
    // for filters of a set of labels that lie in the first units only.
    size_t described = 0;
    bool complete() const { return described == units.size(); }

    uint32_t ownerOf(int32_t l) const {
        return l >= 0 && size_t(l) < firstOwner.size() ? firstOwner[size_t(l)] : kNoUnit;
    }
    // Every removed label lies in a unit and none in the initial
    // environment: a walk that meets none of them reads what it read with
    // nothing removed, so what it left may be kept and appended (a removed
    // label of the initial environment or of no unit may change what any
    // declaration reads).
    bool walksUnchangedOutside(const LabelSet& removed) const {
        for (int32_t l : removed)
            if (l == 0 || ownerOf(l) == kNoUnit || initialLabels.contains(l)) return false;
        return true;
    }
    // The label is one of a unit described, of the initial environment or
    // of a file.
    bool describedHolds(int32_t l) const {
        return ownerOf(l) != kNoUnit || initialLabels.contains(l) ||
               std::any_of(files.begin(), files.end(), [&](const UnitFile& f) { return f.label == l; });
    }
    template <class F>
    void forEachOwner(int32_t l, F f) const {
        if (auto it = sharedOwners.find(l); it != sharedOwners.end()) {
            for (uint32_t u : it->second) f(u);
        } else if (uint32_t u = ownerOf(l); u != kNoUnit) {
            f(u);
        }
    }
};

// The units of env, the environment that constraint generation made for the
// checked tree program; none when env is not shaped as that makes it. A
// large program's units are described on several threads, at most
// describers of them where that is given. Given covering, a large
// program's table may be made for the filters of covering's labels only:
// its first units are described until they hold those labels. A
// declaration's labelled parts each hold a label of its own, and its
// labels are its own or earlier declarations': such a filter leaves every
// later unit bare, and a bare unit after every unit a filter keeps a part
// of changes nothing in its solve.
std::optional<UnitTable> buildUnitTable(const EnvP& env, const TermP& program, size_t describers = 0,
                                        const LabelSet* covering = nullptr);
// Describes the units of t that are not yet (t made of env and program as
// above); false where the table is not to be had after all.
bool completeUnitTable(UnitTable& t, const TermP& program, size_t describers = 0);
// The same for the units before upTo only.
bool extendUnitTable(UnitTable& t, const TermP& program, size_t upTo, size_t describers = 0);

// The declarations of each file of program, for a solve that keeps a
// checkpoint between each two (see SolverSettings::capturedFiles), where
// the program is one whose table is described in parts; none otherwise.
std::vector<CapturedFile> capturedFiles(const Term& program);

// Calls f on each environment directly inside e: the parts of its
// structure and the environment of an environment constraint (not the body
// of a labelled part).
template <class F>
void forEachInner(const Env& e, F f) {
    std::visit(Overloaded{
                   [&](const EnvFil& x) { f(x.env.get()); },
                   [&](const EnvLoc& x) {
                       f(x.local.get());
                       f(x.body.get());
                   },
                   [&](const EnvApp& x) {
                       f(x.first.get());
                       f(x.second.get());
                   },
                   [&](const EnvSet& x) {
                       for (const EnvP& s : x.envs) f(s.get());
                   },
                   [&](const EnvPol& x) { f(x.env.get()); },
                   [&](const EnvCst& x) {
                       if (auto* c = std::get_if<CsEnv>(&x.cst)) f(c->env.get());
                   },
                   [](const auto&) {},
               },
               e.v);
}

// Whether a label labels a binder, an environment variable or a file:
// leaving it out of a kept set then changes what later lookups find. Also
// true for the initial environment's labels and for a label of no unit
// described. Each unit is walked once, when one of its labels is first
// asked about.
class BindingLabels {
public:
    explicit BindingLabels(const UnitTable& t) : t_(t) {}
    bool has(int32_t l);

private:
    const UnitTable& t_;
    // By unit: the labels of its parts around binders and environment
    // variables, ascending.
    std::unordered_map<uint32_t, std::vector<int32_t>> byUnit_;
};

// The units (ascending indices) that have a labelled part under one of the
// labels of a or b, label 0 aside.
std::vector<uint32_t> unitsTouching(const UnitTable& t, const LabelSet& a, const LabelSet& b);

// Units filtered under a kept set, by unit and by their labels removed and
// kept (a minimisation's steps differ in a label or two: the other units
// filter as they did in the step before). At most kMost are held.
struct KeptFilters {
    static constexpr size_t kMost = size_t(1) << 14;
    std::map<std::tuple<uint32_t, LabelSet, LabelSet>, EnvP> byLabels;
};

// An environment whose solve is the solve of filterEnv(removed, env, kept),
// where the units outside `included` (ascending) must have no label in
// removed or kept. No kept set stands for the labels of the initial
// environment, of every file and of the included units. Fresh variables for
// removed files are drawn in the same order as filterEnv draws them.
//
// The summarised units (ascending, none of them included) stand for the
// typing-context entries that a walk of each left (see TycSummary), after
// the empty top-level point of their bare structure; the walks of the
// captured ones (ascending, included, with nothing removed) are recorded
// for that. Both go with the solver's summaries.
struct UnitSummaryUse {
    const std::vector<uint32_t>* summarised = nullptr;
    const std::vector<uint32_t>* captured = nullptr;
    // The initial environment: walked, walked and captured, or its summary
    // appended.
    enum class Initial : uint8_t { WALK, CAPTURE, APPEND } initial = Initial::WALK;
    // Units filtered under some of their labels (without a kept set), kept
    // for later solves that remove the same ones.
    std::map<std::pair<uint32_t, LabelSet>, EnvP>* filtered = nullptr;
    // With a kept set: units filtered by their removed and kept labels, for
    // later solves that remove and keep the same ones of them.
    KeptFilters* filteredKept = nullptr;
};
EnvP filterUnits(const UnitTable& t, const std::vector<uint32_t>& included, const LabelSet& removed,
                 const LabelSet* kept, ConstraintCounters& counters, UnitSummaryUse summaries = {});

// Which top-level declaration of the checked tree each node label lies in.
class DeclarationIndex {
public:
    // Made declaration by declaration, in the order of the tree, every one
    // of them added: the unit table walks each declaration's tree once for
    // its own needs and for this.
    explicit DeclarationIndex(const TermP& program) : program_(program) {}
    // Adds the next declaration, by the labels of its tree's nodes.
    void add(const int32_t* first, const int32_t* last);
    // Room for the labels below n at once: a large program has millions,
    // and growing by the declaration copied and faulted the table in anew
    // at each doubling.
    // (room: what to make room for, where more are to come.)
    void reserveLabels(size_t n, size_t room = 0) {
        if (room > declOf_.capacity()) declOf_.reserve(room);
        if (n > declOf_.size()) declOf_.resize(n, kNowhere);
    }
    // The tree with, in each file, only the declarations that hold a node
    // labelled in labels. A declaration without such a node slices to a hole
    // that its file drops, and has no regions: the slice and the regions of
    // labels are those of the whole tree.
    TermP reduced(const LabelSet& labels) const;

private:
    static constexpr int32_t kNowhere = -1, kSeveral = -2;
    TermP program_;
    // By label: the number over all files of the declaration that holds it,
    // or one of the two above (several: the tree is not reduced). (Numbers
    // of declarations past the range of the entries read as several.)
    std::vector<int32_t> declOf_;
    int64_t added_ = 0;
};

}  // namespace qx
