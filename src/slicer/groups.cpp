#include "slicer/groups.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "slicer/candidates.h"
#include "solver/filter.h"

namespace qx {

namespace {

// Declarations whose constraints lie inside a top-level generalisation
// point or that have none: no overloading is left pending after them.
bool sealedKind(int32_t kind) {
    switch (kind) {
        case DEC_LET:
        case DEC_LETR:
        case DEC_INFIX:
        case DEC_TYPEOF:
        case DEC_PARSE:
        case DEC_SPEC: return true;
        default: return false;
    }
}

// Declarations whose bindings a lookup may copy, when they read only such
// declarations and name no explicit type variable.
bool closedKind(int32_t kind) {
    switch (kind) {
        case DEC_LET:
        case DEC_LETR:
        case DEC_PARAM:
        case DEC_MSGS: return true;
        default: return false;
    }
}

// Hitting sets the enumeration can make from one group's errors are capped:
// past this many, the group is taken as not known to be complete.
constexpr size_t kMaxHittingSets = 4096;
// Nor is it when their solves together would walk more units than this.
constexpr size_t kMaxVerifiedUnits = size_t(1) << 14;
// Where removing labels cannot make an error, the minimal hitting sets of a
// group's errors are what it solves; past this many it is not known to be
// complete.
constexpr size_t kMaxMinimalSets = size_t(1) << 10;
// Hitting sets a group keeps for the test above filters, at most.
constexpr size_t kMaxKeptHittingSets = size_t(1) << 16;

}  // namespace

// The label sets the enumeration can remove from a group: each label hits
// an error of the group that the labels before it miss. None when there
// are too many to solve, or once timeLeft() is false (making them may take
// longer than their solves: tens of thousands of sets for many errors; the
// next call goes on from where this one stopped, while the errors are the
// same).
std::optional<std::vector<LabelSet>> ErrorGroups::reachableHittingSets(Learnt& k, const std::vector<LabelSet>& errors,
                                                                       size_t units,
                                                                       const std::function<bool()>& timeLeft) {
    if (!k.reachable || k.reachable->of != errors) {
        k.reachable = std::make_unique<Making>();
        k.reachable->of = errors;
    }
    Making& m = *k.reachable;
    auto end = [&](std::optional<std::vector<LabelSet>> made) {
        m.over = true;
        m.made = std::move(made);
        m.seen.clear();
        m.todo.clear();
        m.leaves.clear();
        return m.made;
    };
    for (size_t step = 1; !m.over && !m.todo.empty(); ++step) {
        if (step % 256 == 0 && !timeLeft()) return std::nullopt;
        LabelSet s = std::move(m.todo.back());
        m.todo.pop_back();
        bool hitsAll = true;
        for (const LabelSet& e : errors) {
            if (intersects(e, s)) continue;
            hitsAll = false;
            for (int32_t l : e) {
                LabelSet next = s.with(l);
                if (m.seen.insert(next).second) m.todo.push_back(std::move(next));
            }
        }
        if (m.seen.size() > 16 * kMaxHittingSets) return end(std::nullopt);
        if (!hitsAll) continue;
        m.leaves.push_back(std::move(s));
        // Each one costs a solve of the group.
        if (m.leaves.size() > kMaxHittingSets || m.leaves.size() * units > kMaxVerifiedUnits) return end(std::nullopt);
    }
    if (!m.over) return end(std::move(m.leaves));
    return m.made;
}

namespace {

// The minimal hitting sets a group of this many units is given to solve at
// most: each costs a solve of it.
size_t mostMinimalSets(size_t units) {
    return std::min(kMaxMinimalSets, 2 * kMaxVerifiedUnits / std::max<size_t>(units, 1));
}

}  // namespace

std::optional<std::vector<LabelSet>> minimalHittingSets(const std::vector<LabelSet>& errors, size_t most) {
    // One label of each error's own labels (those of no other error), one
    // for each error, make a minimal hitting set: there are at least the
    // product of their numbers. Past most, building them all only to find
    // that out would cost thousands of sets.
    if (!errors.empty()) {
        std::unordered_map<int32_t, uint32_t> errorsOf;
        for (const LabelSet& e : errors)
            for (int32_t l : e)
                if (l != 0) ++errorsOf[l];
        size_t atLeast = 1;
        for (const LabelSet& e : errors) {
            size_t own = 0;
            for (int32_t l : e)
                if (l != 0 && errorsOf[l] == 1) ++own;
            if (own == 0) {
                atLeast = 0;
                break;
            }
            atLeast = atLeast > most / own ? most + 1 : atLeast * own;
        }
        if (atLeast > most) return std::nullopt;
    }
    std::vector<LabelSet> sets{LabelSet()};
    for (const LabelSet& e : errors) {
        std::vector<LabelSet> next;
        for (const LabelSet& h : sets) {
            if (intersects(e, h)) {
                next.push_back(h);
                continue;
            }
            for (int32_t l : e)
                if (l != 0) next.push_back(h.with(l));
            if (next.size() > 16 * kMaxMinimalSets) return std::nullopt;
        }
        // Smallest first: a set that holds an earlier one is not minimal.
        std::stable_sort(next.begin(), next.end(),
                         [](const LabelSet& a, const LabelSet& b) { return a.size() < b.size(); });
        SolvedSets kept;
        sets.clear();
        for (LabelSet& h : next) {
            if (kept.holdsSubsetOf(h)) continue;
            kept.insert(h);
            sets.push_back(std::move(h));
        }
        if (sets.size() > most) return std::nullopt;
    }
    return sets;
}

ErrorGroups::UnitLists ErrorGroups::unitLists(uint32_t n, const std::vector<std::pair<uint32_t, uint32_t>>& pairs,
                                              bool bySecond) {
    // Counted out by unit, each list then sorted and its repeats dropped.
    UnitLists r;
    r.from.assign(size_t(n) + 1, 0);
    for (const auto& [a, b] : pairs) ++r.from[(bySecond ? b : a) + 1];
    std::partial_sum(r.from.begin(), r.from.end(), r.from.begin());
    std::vector<uint32_t> all(pairs.size());
    {
        std::vector<size_t> at(r.from.begin(), r.from.end() - 1);
        for (const auto& [a, b] : pairs) all[at[bySecond ? b : a]++] = bySecond ? a : b;
    }
    size_t kept = 0;
    for (uint32_t u = 0; u < n; ++u) {
        const size_t first = r.from[u], last = r.from[u + 1];
        std::sort(all.begin() + std::ptrdiff_t(first), all.begin() + std::ptrdiff_t(last));
        r.from[u] = kept;
        for (size_t i = first; i < last; ++i)
            if (i == first || all[i] != all[i - 1]) all[kept++] = all[i];
    }
    r.from[n] = kept;
    all.resize(kept);
    r.all = std::move(all);
    return r;
}

ErrorGroups::ErrorGroups(const UnitTable& units, CheckSolver& solver, std::function<bool(size_t)> describeTo)
    : t_(units), solver_(solver), describeTo_(std::move(describeTo)), summaries_(units.units.size()) {
    // (Groups made at a program's first error: the next one tends to lie
    // within as many units again.)
    const size_t d = t_.described, n = t_.units.size();
    const bool described = !describeTo_ || d == n || describeTo_(std::min(n, std::max(2 * d, d + kFirstDescribed)));
    build();
    if (!described) breakGroups();
}

void ErrorGroups::build() {
    const uint32_t n = uint32_t(t_.described);
    n_ = n;
    parent_.resize(n);
    std::iota(parent_.begin(), parent_.end(), 0u);
    mark_.assign(n, 0);
    summaryMark_.assign(n, 0);
    stamp_ = 0;
    // By the number of each key, the units that bind it (ascending, once
    // each) and the units that look it up (in order), the lists laid end to
    // end: a large program has as many keys as declarations, and a list of
    // its own for each would be an allocation each.
    size_t occurrences = 0;
    for (uint32_t i = 0; i < n; ++i) occurrences += t_.units[i].binds.size() + t_.units[i].uses.size();
    std::vector<std::pair<uint32_t, uint32_t>> bound;  // (key, unit), in the order of the units
    std::vector<uint32_t> useKey;                      // by lookup, in the order of the units: its key
    std::vector<size_t> usesFrom(size_t(n) + 1, 0);
    bound.reserve(occurrences);
    useKey.reserve(occurrences);
    std::vector<uint32_t> own;
    for (uint32_t i = 0; i < n; ++i) {
        own.assign(t_.units[i].binds.begin(), t_.units[i].binds.end());
        std::sort(own.begin(), own.end());
        own.erase(std::unique(own.begin(), own.end()), own.end());
        for (uint32_t k : own) bound.emplace_back(k, i);
        useKey.insert(useKey.end(), t_.units[i].uses.begin(), t_.units[i].uses.end());
        usesFrom[i + 1] = useKey.size();
    }
    const size_t keys = t_.keys.size();
    std::vector<size_t> bindersFrom(keys + 1, 0), usersFrom(keys + 1, 0);
    for (const auto& [k, u] : bound) ++bindersFrom[k + 1];
    for (uint32_t k : useKey) ++usersFrom[k + 1];
    std::partial_sum(bindersFrom.begin(), bindersFrom.end(), bindersFrom.begin());
    std::partial_sum(usersFrom.begin(), usersFrom.end(), usersFrom.begin());
    std::vector<uint32_t> binders(bound.size()), users(useKey.size());
    {
        std::vector<size_t> at(bindersFrom.begin(), bindersFrom.end() - 1);
        for (const auto& [k, u] : bound) binders[at[k]++] = u;
        at.assign(usersFrom.begin(), usersFrom.end() - 1);
        for (uint32_t i = 0; i < n; ++i)
            for (size_t j = usesFrom[i]; j < usesFrom[i + 1]; ++j) users[at[useKey[j]]++] = i;
    }
    auto bindersOf = [&](uint32_t k) {
        return std::span<const uint32_t>(binders.data() + bindersFrom[k], binders.data() + bindersFrom[k + 1]);
    };
    auto usersOf = [&](uint32_t k) {
        return std::span<const uint32_t>(users.data() + usersFrom[k], users.data() + usersFrom[k + 1]);
    };
    // The unit a lookup of key k by unit i reads: the last one before it
    // that binds the key (one of i's own bindings is read within i).
    auto readBy = [&](uint32_t k, uint32_t i) -> std::optional<uint32_t> {
        const std::span<const uint32_t> bs = bindersOf(k);
        auto at = std::lower_bound(bs.begin(), bs.end(), i);
        if (at == bs.begin()) return std::nullopt;
        return *(at - 1);
    };
    // Closed units: their bindings are generalised over every variable, so
    // that a lookup takes a copy of the type and shares no variable with
    // other lookups. That holds for the bindings of a declaration solved
    // within a top-level generalisation point (or a parameter's, or a
    // message header's, whose types are written out) when it names no
    // explicit type variable and reads only closed units.
    std::vector<char> open(n, 0);
    for (uint32_t i = 0; i < n; ++i) {
        const Unit& u = t_.units[i];
        bool o = u.typeVariables || !closedKind(u.decKind);
        for (size_t j = usesFrom[i]; j < usesFrom[i + 1] && !o; ++j)
            if (std::optional<uint32_t> p = readBy(useKey[j], i); p && open[*p]) o = true;
        open[i] = o;
    }
    summarisable_.assign(n, 0);
    for (uint32_t i = 0; i < n; ++i) {
        const Unit& u = t_.units[i];
        summarisable_[i] = !open[i] && (u.decKind == DEC_LET || u.decKind == DEC_LETR) && u.bareTop;
    }
    auto link = [&](uint32_t a, uint32_t b) {
        a = find(a);
        b = find(b);
        if (a != b) parent_[std::max(a, b)] = std::min(a, b);
    };
    std::vector<std::pair<uint32_t, uint32_t>> reads;  // (reader, provider)
    for (uint32_t k = 0; k < keys; ++k) {
        const std::span<const uint32_t> us = bindersOf(k);
        if (us.empty()) continue;
        const bool anyOpen = std::any_of(us.begin(), us.end(), [&](uint32_t b) { return open[b] != 0; });
        if (anyOpen) {
            // Every binder of a name an open unit binds, with every lookup of it.
            for (uint32_t u : us) link(us.front(), u);
            for (uint32_t u : usersOf(k)) link(us.front(), u);
            continue;
        }
        for (uint32_t u : usersOf(k)) {
            std::optional<uint32_t> p = readBy(k, u);
            if (!p) continue;
            reads.emplace_back(u, *p);
        }
    }
    providers_ = unitLists(n, reads, false);
    readers_ = unitLists(n, reads, true);
    for (const auto& [label, us] : t_.sharedOwners)
        for (uint32_t u : us) link(us.front(), u);
    // Overloading left pending by a declaration reaches every later one up
    // to the next top-level generalisation point.
    std::optional<uint32_t> pending;
    for (uint32_t i = 0; i < n; ++i) {
        const Unit& u = t_.units[i];
        if (!sealedKind(u.decKind)) {
            if (pending) link(*pending, i);
            pending = i;
        } else if (u.bareTop) {
            pending.reset();
        }
    }
    groups_.make(n);
    std::vector<uint32_t> roots;
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t r = find(i);
        if (r == i) roots.push_back(i);
        groups_[r].units.push_back(i);
    }
    withErrors_.clear();
    cleanUnsolvable_.clear();
    cleanUnknown_ = UnitSet();
    cleanUnknown_.reserve(n);
    for (uint32_t r : roots) cleanUnknown_.insert(r);
    attached_.clear();
    foundFiles_.clear();
    fileLabels_.clear();
    for (const UnitFile& f : t_.files) fileLabels_.insert(f.label);
    failedScan_.reset();
    monotone_ = removingNeverMakesErrors(t_, solver_.subtyping);
}

bool ErrorGroups::extend(size_t upTo) {
    if (broken_) return false;
    // (Past a share of the table, the rest: each growth makes the groups
    // anew.)
    if (4 * upTo >= 3 * t_.units.size()) upTo = t_.units.size();
    if (!describeTo_ || !describeTo_(upTo) || t_.described <= n_) {
        breakGroups();
        return false;
    }
    // What was learnt of a group holds for a group of the same units and
    // errors (the groups only grow, and the units they take in come after
    // every unit walked for what was learnt).
    struct Old {
        uint32_t root;
        size_t units;
        std::vector<LabelSet> errors;
        std::unique_ptr<Learnt> learnt;
    };
    std::vector<Old> old;
    groups_.forEach([&](uint32_t r, Group& g) {
        if (std::unique_ptr<Learnt> k = g.takeLearnt())
            old.push_back(Old{r, g.units.size(), std::move(g.errors), std::move(k)});
    });
    build();
    if (firstError_) noteFirstError(*firstError_);
    replaying_ = true;
    for (const LabelSet& e : std::exchange(added_, {})) addError(e);
    replaying_ = false;
    if (broken_) return false;
    for (Old& o : old) {
        if (find(o.root) != o.root) continue;
        Group& g = groups_.at(o.root);
        if (g.units.size() != o.units || g.errors != o.errors) continue;
        g.giveLearnt(std::move(o.learnt));
        file(o.root);
    }
    // A group with found errors that holds most of the units described may
    // well be most of the program: what depends on that is not put off.
    if (!whole())
        for (uint32_t r : withErrors_)
            if (2 * groups_.at(r).units.size() >= n_) return extend(t_.units.size());
    return true;
}

void ErrorGroups::breakGroups() {
    broken_ = true;
    if (!whole() && describeTo_) describeTo_(t_.units.size());
}

bool ErrorGroups::reachClean(const std::function<bool()>& timeLeft) {
    while (!broken_ && !whole() && cleanUnsolvable_.empty()) {
        if (!timeLeft()) return false;
        // The next scan takes its units from those described. Where they
        // make half of it or more, it takes those alone: the error it looks
        // for lies among them as often as not, and the units after them are
        // described only once it does not.
        const size_t first = cleanUnknown_.empty() ? n_ : *cleanUnknown_.begin();
        if (first + scanUnits_ > n_ && 2 * (n_ - first) < scanUnits_) {
            if (!extend(std::max(first + scanUnits_ + scanUnits_ / 2, size_t(n_) + n_ / 2))) return false;
            continue;
        }
        if (!scanClean()) return false;
    }
    return !broken_;
}

bool removingNeverMakesErrors(const UnitTable& units, bool subtyping) {
    // Only overloaded constants leave overloading that a top-level point can
    // find unresolved once the constraints that settle it are removed, and
    // bounds are not monotone under subtyping. A type constructor declared
    // with parameters, cut off from them by a filter, shares one sequence of
    // parameters among all its uses, which then clash where they give it
    // different arguments. Without any of these, an environment solvable
    // under a filter is solvable under every larger one.
    const UnitKeys& keys = units.keys;
    auto typeParameters = [&](const Unit& u) {
        return u.typeVariables &&
               std::any_of(u.binds.begin(), u.binds.end(), [&](uint32_t k) { return keys.text(k)[0] == 'c'; });
    };
    return !subtyping && std::none_of(units.units.begin(), units.units.end(), [&](const Unit& u) {
        return u.decKind == DEC_OCONS || typeParameters(u);
    });
}

bool ErrorGroups::summariesFit(const LabelSet& removed) const {
    return !summariesOff_ && !solver_.subtyping && t_.walksUnchangedOutside(removed);
}

ErrorGroups::Plan ErrorGroups::planFor(std::span<const uint32_t> units, const LabelSet& removed, uint32_t limit) {
    if (++stamp_ == 0) {
        std::fill(mark_.begin(), mark_.end(), 0);
        std::fill(summaryMark_.begin(), summaryMark_.end(), 0);
        stamp_ = 1;
    }
    Plan plan;
    plan.asked.assign(units.begin(), units.end());
    plan.limit = limit;
    const bool summaries = summariesFit(removed);
    std::vector<uint32_t>& out = plan.walked;
    out.reserve(units.size());
    std::vector<uint32_t> todo;
    for (uint32_t u : units)
        if (mark_[u] != stamp_) {
            mark_[u] = stamp_;
            out.push_back(u);
            todo.push_back(u);
        }
    while (!todo.empty()) {
        const uint32_t u = todo.back();
        todo.pop_back();
        for (uint32_t p : providers_.of(u)) {
            if (mark_[p] == stamp_) continue;
            if (summaries && summaries_.has(p) && groups_.at(find(p)).errors.empty()) {
                if (summaryMark_[p] != stamp_) {
                    summaryMark_[p] = stamp_;
                    plan.summarised.push_back(p);
                }
                continue;
            }
            // The provider's whole group: its other units may share pending
            // overloading or labels with it.
            for (uint32_t v : groups_.at(find(p)).units) {
                if (v > limit || mark_[v] == stamp_) continue;
                mark_[v] = stamp_;
                out.push_back(v);
                todo.push_back(v);
            }
        }
    }
    std::sort(out.begin(), out.end());
    // A unit walked anyway is not summarised.
    std::erase_if(plan.summarised, [&](uint32_t p) { return mark_[p] == stamp_; });
    std::sort(plan.summarised.begin(), plan.summarised.end());
    return plan;
}

uint32_t ErrorGroups::absorbReaders(uint32_t r) {
    std::set<uint32_t> roots{r};
    std::vector<uint32_t> todo(groups_.at(r).units.begin(), groups_.at(r).units.end());
    while (!todo.empty()) {
        const uint32_t u = todo.back();
        todo.pop_back();
        for (uint32_t w : readers_.of(u)) {
            const uint32_t rw = find(w);
            if (!roots.insert(rw).second) continue;
            const auto& us = groups_.at(rw).units;
            todo.insert(todo.end(), us.begin(), us.end());
        }
    }
    return merge(roots);
}

uint32_t ErrorGroups::find(uint32_t u) {
    uint32_t r = u;
    while (parent_[r] != r) r = parent_[r];
    while (parent_[u] != r) {
        uint32_t next = parent_[u];
        parent_[u] = r;
        u = next;
    }
    return r;
}

void ErrorGroups::forget(uint32_t root) {
    withErrors_.erase(root);
    cleanUnknown_.erase(root);
    cleanUnsolvable_.erase(root);
}

void ErrorGroups::file(uint32_t root) {
    forget(root);
    const Group& g = groups_.at(root);
    if (!g.errors.empty()) {
        withErrors_.insert(root);
        return;
    }
    const std::map<LabelSet, bool>& solvable = g.known().solvable;
    auto it = solvable.find(LabelSet());
    if (it == solvable.end()) cleanUnknown_.insert(root);
    else if (!it->second) cleanUnsolvable_.insert(root);
}

uint32_t ErrorGroups::merge(const std::set<uint32_t>& roots) {
    // A root is the first unit of its group, so that the sets of roots list
    // groups in the order of the walk.
    const uint32_t a = *roots.begin();
    if (roots.size() == 1) return a;
    // The largest group's lists take the others in, in the order of roots.
    uint32_t big = a;
    for (uint32_t r : roots)
        if (groups_.at(r).units.size() > groups_.at(big).units.size()) big = r;
    auto units = std::move(groups_.at(big).units);
    std::vector<LabelSet> errors = std::move(groups_.at(big).errors);
    for (uint32_t b : roots) {
        if (b == big) continue;
        Group& gb = groups_.at(b);
        units.insert(units.end(), gb.units.begin(), gb.units.end());
        errors.insert(errors.end(), gb.errors.begin(), gb.errors.end());
    }
    for (uint32_t b : roots) {
        if (b == a) continue;
        forget(b);
        groups_.erase(b);
        parent_[b] = a;
    }
    Group& ga = groups_.at(a);
    ga.units = std::move(units);
    ga.errors = std::move(errors);
    std::sort(ga.units.begin(), ga.units.end());
    // What was known of the parts says nothing of the whole.
    ga.forgetLearnt();
    file(a);
    return a;
}

std::optional<std::set<uint32_t>> ErrorGroups::groupsOf(const LabelSet& s, bool attach) {
    std::set<uint32_t> roots;
    std::vector<int32_t> loose;
    for (int32_t l : s) {
        if (l == 0 || fileLabels_.count(l)) continue;
        if (uint32_t owner = t_.ownerOf(l); owner != UnitTable::kNoUnit) {
            roots.insert(find(owner));
        } else if (auto at = attached_.find(l); at != attached_.end()) {
            roots.insert(find(at->second));
        } else if (attach) {
            loose.push_back(l);
        } else {
            return std::nullopt;
        }
    }
    if (attach && !roots.empty())
        for (int32_t l : loose) attached_[l] = *roots.begin();
    return roots;
}

void ErrorGroups::addError(const LabelSet& labels) {
    if (broken_) return;
    added_.push_back(labels);
    ++errorsAdded_;
    for (int32_t l : labels)
        if (fileLabels_.count(l)) foundFiles_.insert(l);
    const uint32_t n = n_;
    for (int32_t l : labels) {
        // The first unit that has l as a blocker, among those with a part
        // under l (a blocker's label is one of its unit's).
        std::optional<uint32_t> first;
        t_.forEachOwner(l, [&](uint32_t u) {
            const std::span<const int32_t> bs = t_.units[u].blockers;
            if (!first && std::find(bs.begin(), bs.end(), l) != bs.end()) first = u;
        });
        if (!first) continue;
        std::set<uint32_t> later;
        for (uint32_t v = *first; v < n; ++v) later.insert(find(v));
        merge(later);
    }
    std::optional<std::set<uint32_t>> roots = groupsOf(labels, false);
    if (!roots) {
        // Labels that no unit has: they go with the error's group.
        roots = groupsOf(labels, true);
        roots = groupsOf(labels, false);
    }
    if (!roots || roots->empty()) {
        breakGroups();
        return;
    }
    // A group that may be filtered takes in every declaration that reads it.
    const uint32_t r = absorbReaders(merge(*roots));
    std::vector<int32_t> own;
    for (int32_t l : labels)
        if (l != 0 && !fileLabels_.count(l)) own.push_back(l);
    groups_.at(r).errors.push_back(LabelSet::fromLabels(std::move(own)));
    groups_.at(r).learnt().clearAbove = SolvedSets();
    file(r);
    // (As where more units are described.)
    if (!replaying_ && !whole() && 2 * groups_.at(r).units.size() >= n_) extend(t_.units.size());
}

ErrorGroups::Status ErrorGroups::status(uint32_t root, const LabelSet& removed) {
    const Group& g = groups_.at(root);
    const std::map<LabelSet, bool>& solvable = g.known().solvable;
    auto it = solvable.find(removed);
    if (it == solvable.end()) return Status::UNKNOWN;
    return it->second ? Status::SOLVABLE : Status::UNSOLVABLE;
}

bool ErrorGroups::learn(Plan plan, const std::map<uint32_t, LabelSet>& removedOf, const LabelSet& removed,
                        std::optional<Unsolvable>* result) {
    ++solves_;
    // The walks to keep: units that may be summarised, of groups without
    // found errors, not yet kept.
    std::vector<uint32_t> captured;
    if (summariesFit(removed))
        for (uint32_t u : plan.walked)
            if (summarisable_[u] && !summaries_.has(u) && groups_.at(find(u)).errors.empty() &&
                !intersects(removed, t_.units[u].labels))
                captured.push_back(u);
    std::optional<SolveResult> solved;
    {
        SummariesInstalled installed(solver_.settings, &summaries_);
        try {
            const auto initial = !summariesFit(removed)     ? UnitSummaryUse::Initial::WALK
                                 : summaries_.hasInitial() ? UnitSummaryUse::Initial::APPEND
                                                           : UnitSummaryUse::Initial::CAPTURE;
            solved = solver_.solve(filterUnits(t_, plan.walked, removed, nullptr, solver_.counters,
                                               UnitSummaryUse{&plan.summarised, &captured, initial}));
        } catch (const SummaryRefused&) {
            summariesOff_ = true;
        }
    }
    if (!solved) {
        plan = planFor(plan.asked, removed, plan.limit);
        solved = solver_.solve(filterUnits(t_, plan.walked, removed, nullptr, solver_.counters));
    }
    SolveResult& r = *solved;
    const std::vector<uint32_t>& included = plan.walked;
    std::map<uint32_t, size_t> count;  // included units by group
    for (uint32_t u : included) ++count[find(u)];
    auto removedFor = [&](uint32_t root) {
        auto it = removedOf.find(root);
        return it == removedOf.end() ? LabelSet() : it->second;
    };
    auto note = [&](uint32_t root, bool ok) {
        groups_.at(root).learnt().solvable[removedFor(root)] = ok;
        file(root);
    };
    auto whole = [&](uint32_t root) { return count[root] == groups_.at(root).units.size(); };
    if (std::holds_alternative<Solved>(r)) {
        *result = std::nullopt;
        for (const auto& [root, k] : count)
            if (whole(root)) note(root, true);
        return true;
    }
    Unsolvable& u = std::get<Unsolvable>(r);
    std::optional<std::set<uint32_t>> roots = groupsOf(u.error.labels, false);
    if (!roots || roots->empty()) return false;
    for (uint32_t root : *roots)
        if (!count.count(root)) return false;
    // Each label of the error came from a unit walked before the error was
    // met: every group that lies wholly before the latest of those units was
    // solved to its end.
    uint32_t reached = 0;
    for (int32_t l : u.error.labels)
        if (uint32_t owner = t_.ownerOf(l); owner != UnitTable::kNoUnit) reached = std::max(reached, owner);
    // An error across groups (one with a unit it reads) is not yet a found
    // one: it says which group fails only once it is.
    if (roots->size() == 1) {
        const uint32_t h = *roots->begin();
        note(h, false);
        const bool aloneRemoved = std::all_of(removedOf.begin(), removedOf.end(), [&](const auto& g) {
            return g.first == h || !count.count(g.first);
        });
        if (whole(h) && aloneRemoved) groups_.at(h).learnt().errorOf.insert_or_assign(removedFor(h), std::make_pair(plan, u));
    }
    for (const auto& [root, k] : count)
        if (!roots->count(root) && whole(root) && groups_.at(root).units.back() < reached) note(root, true);
    *result = std::move(u);
    return true;
}

void ErrorGroups::takeWalks(const std::vector<UnitCheckpoint>& checkpoints) {
    if (broken_) return;
    for (uint32_t u = 0; u < n_ && size_t(u) + 1 < checkpoints.size(); ++u) {
        if (!summarisable_[u] || summaries_.has(u) || !groups_.at(find(u)).errors.empty()) continue;
        if (std::optional<TycSummary> s = summaryBetween(checkpoints[u], checkpoints[u + 1], int32_t(u)))
            summaries_.adopt(u, std::make_unique<const TycSummary>(std::move(*s)));
    }
}

void ErrorGroups::noteFirstSolve(const SolveResult& r) {
    const Unsolvable* u = std::get_if<Unsolvable>(&r);
    if (!u) return;
    firstError_ = u->error.labels;
    noteFirstError(u->error.labels);
}

void ErrorGroups::noteFirstError(const LabelSet& labels) {
    std::optional<std::set<uint32_t>> roots = groupsOf(labels, false);
    if (!roots || roots->empty()) {
        breakGroups();
        return;
    }
    uint32_t reached = 0;
    for (int32_t l : labels)
        if (uint32_t owner = t_.ownerOf(l); owner != UnitTable::kNoUnit) reached = std::max(reached, owner);
    std::vector<uint32_t> before;
    for (uint32_t root : cleanUnknown_)
        if (!roots->count(root) && groups_.at(root).units.back() < reached) before.push_back(root);
    for (uint32_t root : before) {
        groups_.at(root).learnt().solvable[LabelSet()] = true;
        file(root);
    }
    if (roots->size() == 1) {
        const uint32_t h = *roots->begin();
        groups_.at(h).learnt().solvable[LabelSet()] = false;
        file(h);
    }
}

bool ErrorGroups::scanClean() {
    // The groups first in the walk, up to a number of units that doubles
    // while the scans come out solvable: a scan costs in proportion to the
    // distance to the next unsolvable group, not to the rest of the program.
    // A scan that settled nothing settles nothing again until the groups
    // or the errors change.
    const std::array<size_t, 3> state{size_t(errorsAdded_), cleanUnknown_.size(), scanUnits_};
    if (failedScan_ == state) return false;
    const uint32_t from = cleanUnknown_.empty() ? 0 : *cleanUnknown_.begin();
    std::vector<uint32_t> included;
    for (uint32_t root : cleanUnknown_) {
        if (included.size() >= scanUnits_) break;
        const auto& us = groups_.at(root).units;
        included.insert(included.end(), us.begin(), us.end());
    }
    std::optional<Unsolvable> found;
    const size_t before = cleanUnknown_.size();
    if (!learn(planFor(included, LabelSet()), {}, LabelSet(), &found)) breakGroups();
    // The next unsolvable group tends to lie about as far on as this one
    // did from the one a scan met before it (errors spread through a
    // program): the next scan takes a quarter more than that distance, so
    // that it seldom needs a second one, and not much more, as a scan
    // filters every unit it takes while its solve stops at the error.
    if (found) {
        uint32_t reached = from;
        for (int32_t l : found->error.labels)
            if (const uint32_t owner = t_.ownerOf(l); owner != UnitTable::kNoUnit) reached = std::max(reached, owner);
        const uint32_t since = scanReached_ < reached ? scanReached_ : from;
        const size_t distance = size_t(reached - since) + 1;
        scanUnits_ = std::max<size_t>(kFirstScanUnits, distance + distance / 4);
        scanReached_ = reached;
    } else if (included.size() >= scanUnits_) {
        // (A scan cut short by the units described says nothing of the
        // distance.)
        scanUnits_ *= 2;
    }
    // A solve whose error lies across groups settles none of them: that
    // error is not a found one yet.
    if (broken_ || cleanUnknown_.size() == before) {
        failedScan_ = state;
        return false;
    }
    return true;
}

bool ErrorGroups::verify(uint32_t root, const LabelSet& removed) {
    std::optional<Unsolvable> ignored;
    if (!learn(planFor(groups_.at(root).units, removed), {{root, removed}}, removed, &ignored)) breakGroups();
    return !broken_;
}

std::optional<Unsolvable> ErrorGroups::fullSolve(const LabelSet& filter, const EnvP& env,
                                                 const AllLabels& allLabels) {
    ++solves_;
    SolveResult r = solver_.solve(filterEnv(filter, env, allLabels(), solver_.counters));
    if (Unsolvable* u = std::get_if<Unsolvable>(&r)) return std::move(*u);
    return std::nullopt;
}

std::optional<Unsolvable> ErrorGroups::solveFilter(const LabelSet& filter, const EnvP& env,
                                                   const AllLabels& allLabels) {
    if (!whole() && !reachClean([] { return true; })) return fullSolve(filter, env, allLabels);
    if (broken_) return fullSolve(filter, env, allLabels);
    for (int32_t l : filter)
        if (fileLabels_.count(l)) return fullSolve(filter, env, allLabels);
    std::map<uint32_t, LabelSet> removedOf;
    for (int32_t l : filter) {
        std::optional<std::set<uint32_t>> roots = groupsOf(LabelSet::singleton(l), false);
        if (!roots || roots->size() != 1) return fullSolve(filter, env, allLabels);
        removedOf[*roots->begin()].insert(l);
    }
    std::set<uint32_t> touched(withErrors_);
    for (const auto& [root, s] : removedOf) touched.insert(root);
    std::vector<uint32_t> unsolvable;
    std::vector<uint32_t> open;  // touched groups not known to be solvable
    for (uint32_t root : touched) {
        const LabelSet removed = removedOf.count(root) ? removedOf[root] : LabelSet();
        // A group still unknown after its solve met an error across groups.
        if (status(root, removed) == Status::UNKNOWN && (!verify(root, removed) || status(root, removed) == Status::UNKNOWN))
            return fullSolve(filter, env, allLabels);
        if (status(root, removed) == Status::UNSOLVABLE) unsolvable.push_back(root);
        if (status(root, removed) != Status::SOLVABLE) open.push_back(root);
    }
    auto untouched = [&](const auto& s) {
        return std::all_of(touched.begin(), touched.end(), [&](uint32_t r) { return !s.count(r); });
    };
    while (unsolvable.empty() && cleanUnsolvable_.empty() && !cleanUnknown_.empty())
        if (!scanClean()) return fullSolve(filter, env, allLabels);
    if (!untouched(cleanUnknown_) || !untouched(cleanUnsolvable_)) return fullSolve(filter, env, allLabels);
    for (uint32_t root : cleanUnsolvable_) unsolvable.push_back(root);
    if (unsolvable.empty()) return std::nullopt;
    // The walk meets an error by the end of the first unsolvable group: what
    // lies after that is never reached.
    uint32_t last = UINT32_MAX;
    for (uint32_t root : unsolvable) last = std::min(last, groups_.at(root).units.back());
    std::vector<uint32_t> included;
    auto add = [&](uint32_t root) {
        for (uint32_t u : groups_.at(root).units)
            if (u <= last) included.push_back(u);
    };
    for (uint32_t root : open) add(root);
    // Roots are first units: the groups after the last unit have none before it.
    for (auto it = cleanUnknown_.begin(); it != cleanUnknown_.end() && *it <= last; ++it) add(*it);
    for (auto it = cleanUnsolvable_.begin(); it != cleanUnsolvable_.end() && *it <= last; ++it) add(*it);
    Plan plan = planFor(included, filter, last);
    // A group left alone was solved so already.
    // The same units under the same removed labels were solved so already.
    if (open.size() == 1) {
        const Group& g = groups_.at(open.front());
        const auto& errorOf = g.known().errorOf;
        auto it = errorOf.find(removedOf.count(open.front()) ? removedOf[open.front()] : LabelSet());
        if (it != errorOf.end() && it->second.first == plan) return it->second.second;
    }
    std::optional<Unsolvable> r;
    if (!learn(std::move(plan), removedOf, filter, &r) || !r) {
        breakGroups();
        return fullSolve(filter, env, allLabels);
    }
    return r;
}

bool ErrorGroups::nothingNewAbove(const LabelSet& filter, const std::function<bool()>& timeLeft, size_t budget) {
    // Without monotony a larger filter may have an error that a smaller one
    // lacks; a removed file blocks lookups across groups.
    if (broken_ || !monotone_ || !cleanUnsolvable_.empty()) return false;
    if (!whole() && (!reachClean(timeLeft) || !whole())) return false;
    // A found file label is taken only where its file holds every
    // declaration: a filter that removes it leaves no declaration to fail.
    if (!foundFiles_.empty()) {
        if (foundFiles_.size() != 1) return false;
        for (const UnitFile& f : t_.files)
            if (f.count != 0 && f.label != *foundFiles_.begin()) return false;
    }
    std::map<uint32_t, std::vector<int32_t>> removedOf;
    for (int32_t l : filter) {
        if (foundFiles_.count(l)) continue;
        if (fileLabels_.count(l)) return false;
        uint32_t root;
        if (uint32_t owner = t_.ownerOf(l); owner != UnitTable::kNoUnit) root = find(owner);
        else if (auto at = attached_.find(l); at != attached_.end()) root = find(at->second);
        else return false;
        if (!withErrors_.count(root)) return false;
        removedOf[root].push_back(l);  // ascending, as the filter's labels come
    }
    // A larger filter that hits every found error holds, in each group, the
    // group's part of this one and a minimal hitting set of the group's
    // errors that this one misses: those being solvable, so is it. The
    // group that failed last is asked first, since it tends to fail again.
    std::vector<uint32_t> order;
    order.reserve(withErrors_.size());
    if (withErrors_.count(lastFailed_)) order.push_back(lastFailed_);
    for (uint32_t root : withErrors_)
        if (root != lastFailed_) order.push_back(root);
    std::vector<std::pair<uint32_t, LabelSet>> unknown;
    // Groups clear once their unknown sets are solvable, with their removed labels.
    std::vector<std::pair<uint32_t, LabelSet>> pending;
    for (uint32_t root : order) {
        Group& g = groups_.at(root);
        Learnt& k = g.learnt();
        auto it = removedOf.find(root);
        static const std::vector<int32_t> nothing;
        const std::vector<int32_t>& ownLabels = it == removedOf.end() ? nothing : it->second;
        if (k.clearAbove.holdsSubsetOf(std::span<const int32_t>(ownLabels))) continue;
        // Nothing is known of a large group's solves (its filters go to the
        // helpers): the first set asked about would be unknown.
        if (large(root) && k.solvable.empty()) return false;
        const LabelSet own = LabelSet::fromLabels(ownLabels);
        std::vector<uint32_t> missedAt;
        for (uint32_t i = 0; i < g.errors.size(); ++i) {
            const LabelSet& e = g.errors[i];
            if (intersects(e, own)) continue;
            if (e.empty()) return false;
            missedAt.push_back(i);
        }
        // Many filters miss the same errors of a group: their hitting sets
        // are made once.
        auto known = k.hittingSetsOf.find(missedAt);
        if (known == k.hittingSetsOf.end()) {
            std::vector<LabelSet> missed;
            for (uint32_t i : missedAt) missed.push_back(g.errors[i]);
            std::optional<std::vector<LabelSet>> made = minimalHittingSets(missed, mostMinimalSets(g.units.size()));
            const size_t n = made ? made->size() : 0;
            if (k.hittingSetsKept + n > kMaxKeptHittingSets) {
                k.hittingSetsOf.clear();
                k.hittingSetsKept = 0;
            }
            k.hittingSetsKept += n;
            known = k.hittingSetsOf.emplace(std::move(missedAt), std::move(made)).first;
        }
        const std::optional<std::vector<LabelSet>>& sets = known->second;
        if (!sets) return false;
        const size_t before = unknown.size();
        for (const LabelSet& h : *sets) {
            LabelSet s = unionOf(own, h);
            switch (status(root, s)) {
                case Status::SOLVABLE: break;
                case Status::UNSOLVABLE: lastFailed_ = root; return false;
                case Status::UNKNOWN:
                    // A solve of a group that is most of the program costs
                    // what the enumeration's own solve of a filter costs,
                    // and these are seldom filters it would solve.
                    if (unknown.size() >= budget || large(root)) return false;
                    unknown.push_back({root, std::move(s)});
                    break;
            }
        }
        if (unknown.size() == before) k.clearAbove.insert(own);
        else pending.emplace_back(root, own);
    }
    for (const auto& [root, s] : unknown) {
        if (!timeLeft() || !verify(root, s)) return false;
        if (status(root, s) != Status::SOLVABLE) {
            lastFailed_ = root;
            return false;
        }
    }
    for (const auto& [root, own] : pending) groups_.at(root).learnt().clearAbove.insert(own);
    while (!cleanUnknown_.empty())
        if (!timeLeft() || !scanClean() || !cleanUnsolvable_.empty()) return false;
    return cleanUnsolvable_.empty();
}

bool ErrorGroups::large(uint32_t root) const { return 2 * groups_.at(root).units.size() >= t_.units.size(); }

bool ErrorGroups::oneLargeGroup() const {
    // (A table not described to its end is not read by other means.)
    if (broken_) return t_.complete();
    if (!whole()) return false;
    return std::any_of(withErrors_.begin(), withErrors_.end(), [&](uint32_t r) { return large(r); });
}

bool ErrorGroups::exhausted(const std::function<bool()>& timeLeft, SolvesAhead* ahead) {
    if (broken_) return false;
    if (!whole() && (!reachClean(timeLeft) || !whole())) return false;
    if (!foundFiles_.empty()) {
        // A removed file blocks the lookups of every later file: only a
        // tail of files without declarations may follow the first one.
        size_t first = t_.files.size();
        for (size_t i = 0; i < t_.files.size(); ++i)
            if (foundFiles_.count(t_.files[i].label)) first = std::min(first, i);
        for (size_t i = first + 1; i < t_.files.size(); ++i)
            if (t_.files[i].count != 0) return false;
        // Only a group that starts before that file can reach across it.
        if (!t_.units.empty() && t_.units.front().file < first) {
            bool across = false;
            groups_.forEach([&](uint32_t, const Group& g) {
                across = across ||
                         (t_.units[g.units.front()].file < first && t_.units[g.units.back()].file >= first);
            });
            if (across) return false;
        }
    }
    if (!cleanUnsolvable_.empty()) return false;
    const std::vector<uint32_t> roots(withErrors_.begin(), withErrors_.end());
    for (uint32_t root : roots) {
        const std::vector<LabelSet> errors = groups_.at(root).errors;
        std::optional<std::vector<LabelSet>> sets =
            monotone_ ? minimalHittingSets(errors, mostMinimalSets(groups_.at(root).units.size()))
                      : reachableHittingSets(groups_.at(root).learnt(), errors, groups_.at(root).units.size(),
                                             timeLeft);
        if (!sets) return false;
        // Only where the group is most of the program does a solve of the
        // whole environment cost about what the group's solve costs.
        SolvesAhead* const fetch = monotone_ && large(root) ? ahead : nullptr;
        if (fetch) {
            std::vector<LabelSet> unknown;
            for (const LabelSet& s : *sets)
                if (status(root, s) == Status::UNKNOWN) unknown.push_back(s);
            fetch->expect(unknown);
        }
        const bool allSolvable = std::all_of(sets->begin(), sets->end(), [&](const LabelSet& s) {
            if (fetch && status(root, s) == Status::UNKNOWN) {
                if (std::optional<bool> ok = fetch->solvable(s); ok && *ok) {
                    groups_.at(root).learnt().solvable[s] = true;
                    return true;
                }
            }
            if (status(root, s) == Status::UNKNOWN && (!timeLeft() || !verify(root, s))) return false;
            return status(root, s) == Status::SOLVABLE;
        });
        if (fetch) fetch->expect({});
        if (!allSolvable) return false;
    }
    // A solve of a hitting set also walks the groups that its group reads,
    // with all their units, and may meet an error in one without found
    // errors, as a scan of those groups may: that error is a new one.
    while (cleanUnsolvable_.empty() && !cleanUnknown_.empty())
        if (!timeLeft() || !scanClean()) return false;
    return cleanUnsolvable_.empty();
}

}  // namespace qx
