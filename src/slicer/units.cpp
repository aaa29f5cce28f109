#include "slicer/units.h"

#include <algorithm>
#include <iterator>
#include <string_view>
#include <unordered_map>

#include "base/depth_guard.h"
#include "base/failures.h"
#include "base/prefetch.h"
#include "platform/process.h"
#include "platform/side_threads.h"
#include "solver/filter.h"
#include "solver/uni_env.h"

namespace qx {

namespace {

// Programs of at least so many declarations are described on up to
// kMostDescribers threads (the side ones with stacks of
// kDescriberStackBytes), in blocks of kDescribedBlock declarations: a
// thousand take about 3 ms on one thread and 1 on eight, which a large
// program's table, completed after its first error, spends before the
// second. (A description mostly waits for memory: a hundred thousand took
// 90 ms on four threads, 53 on eight and 34 on twelve.) Each thread takes
// kBlocksPerDescriber blocks at least: a thread started costs about as much
// as a few blocks, as it is made and woken on a core that was idle, and
// the stretches a large program's table grows by after its first error
// are a thousand units or two (a thousand of them, on a loaded machine,
// were described in 1.5-1.7 ms on four threads and 1.6-2 on eight, and the
// errors that wait for them came 1-3 ms sooner with four).
constexpr size_t kDescribedAlone = 512, kMostDescribers = 16, kDescribedBlock = 64, kBlocksPerDescriber = 4;
constexpr size_t kDescriberStackBytes = size_t(16) << 20;
// What is asked for ahead of a unit's description: about a small
// declaration's constraints and its tree, below their roots.
constexpr size_t kUnitEnvBytes = 8192, kUnitTreeBytes = 4096, kLine = 64;

// The n parts of a list that list2env made: its ENVAPP spine split n ways.
bool splitList(const EnvP& e, size_t n, std::vector<EnvP>& parts) {
    if (n == 0) return std::holds_alternative<EnvNul>(e->v);
    const EnvP* cur = &e;
    for (size_t i = 0; i + 1 < n; ++i) {
        auto* a = std::get_if<EnvApp>(&(*cur)->v);
        if (!a) return false;
        parts.push_back(a->first);
        cur = &a->second;
    }
    parts.push_back(*cur);
    return true;
}

const char* keyKind(const Binder& b) {
    return std::visit(Overloaded{
                          [](const BindVid&) { return "v"; },
                          [](const BindTyc&) { return "c"; },
                          [](const BindTyv&) { return "t"; },
                          [](const BindAtm&) { return "a"; },
                      },
                      b);
}

// What a thread's descriptions of units find, one run after another, so
// that a description allocates nothing that outlives it but the growth of
// these. Large programs are described on several threads at once (the
// walks read declarations that nothing has touched since constraint
// generation: most of their time is the wait for memory), and no
// description makes or drops a pooled object. Keys are numbered here, so
// that the table numbers each key once for each thread, not at each
// lookup of it.
struct Described {
    std::vector<int32_t> ints;       // labels of units
    UnitKeys keys;                   // the keys it met
    std::vector<uint32_t> keyNumbers;  // keys of units by their numbers in keys, one after another
    std::string scratch;

    void key(std::string_view k) { keyNumbers.push_back(keys.number(k)); }
    void key(char kind, std::string_view name) {
        scratch.assign(1, kind);
        scratch.append(name);
        key(scratch);
    }
};

// A describing thread's output and scratch, kept from one unit to the next:
// a large program has as many units as declarations. (Each on cache lines
// of its own: the threads would otherwise take the lines from each other at
// every step of their walks.)
struct alignas(64) Describer {
    struct Item {
        const Env* env;
        bool bare;  // not below a labelled part
    };
    std::vector<Item> todo;
    std::vector<const Term*> terms;
    std::vector<int32_t> blockers, binderLabels;
    std::vector<std::string> keys;
    std::unordered_map<int32_t, std::vector<std::string>> vars;
    Described out;
    // What its descriptions come to, for the room the table makes for them:
    // counted as they are made, since a pass over a large program's facts
    // afterwards read each from the cache of the thread that wrote it.
    size_t labelsListed = 0, keysListed = 0;
    int32_t mostLabel = -1, mostTermLabel = -1;
    size_t failed = 0;  // descriptions that failed on a side thread
};

struct Span {
    size_t from = 0, to = 0;
};

struct UnitFacts {
    size_t thread = 0;           // whose output holds its spans
    Span labels;                 // sorted, without repeats
    Span blockers, binderLabels, termLabels;
    Span binds, uses;            // keys
    int32_t mostTermLabel = -1;  // the largest of its tree's labels
    int32_t mostLabel = -1;      // the largest of its labels
    bool bareTop = false, typeVariables = false, reordered = false;
    bool done = false;           // the description ran to its end
};

void countFacts(Describer& d, const UnitFacts& f) {
    d.labelsListed += (f.blockers.to - f.blockers.from) + (f.binderLabels.to - f.binderLabels.from);
    d.keysListed += (f.uses.to - f.uses.from) + (f.binds.to - f.binds.from);
    d.mostLabel = std::max(d.mostLabel, f.mostLabel);
    d.mostTermLabel = std::max(d.mostTermLabel, f.mostTermLabel);
}

char keyKindOf(const Accessor& a) {
    return std::visit(Overloaded{
                          [](const AccVid&) { return 'v'; },
                          [](const AccTyc&) { return 'c'; },
                          [](const AccTyv&) { return 't'; },
                          [](const AccAtm&) { return 'a'; },
                      },
                      a);
}

const std::string& accessorName(const Accessor& a) {
    return std::visit([](const auto& x) -> const std::string& { return x.id; }, a);
}

// The binders that e leaves in the typing context after it, by key: the
// binders of a local part, and those that a constraint hands to an
// environment variable, stay inside unless that variable is used.
void exportsOf(const EnvP& e, std::unordered_map<int32_t, std::vector<std::string>>& vars,
               std::vector<std::string>& out) {
    ensureStackRoom();
    const EnvP* cur = &e;
    while (auto* a = std::get_if<EnvApp>(&(*cur)->v)) {
        exportsOf(a->first, vars, out);
        cur = &a->second;
    }
    std::vector<std::string> local;
    std::visit(Overloaded{
                   [&](const EnvBin& b) { out.push_back(binderKey(b.binder())); },
                   [&](const EnvDep& d) { exportsOf(d.env, vars, out); },
                   [&](const EnvDeps& d) { exportsOf(d.env, vars, out); },
                   [&](const EnvFil& f) { exportsOf(f.env, vars, out); },
                   [&](const EnvSet& x) {
                       for (const auto& s : x.envs) exportsOf(s, vars, out);
                   },
                   [&](const EnvLoc& x) {
                       exportsOf(x.local, vars, local);
                       exportsOf(x.body, vars, out);
                   },
                   [&](const EnvPol& x) { exportsOf(x.env, vars, out); },
                   [&](const EnvCst& x) {
                       auto* c = std::get_if<CsEnv>(&x.cst);
                       if (!c) return;
                       exportsOf(c->env, vars, local);
                       if (c->envVar != 0) vars[c->envVar] = std::move(local);
                   },
                   [&](const EnvVar& v) {
                       auto it = vars.find(v.var);
                       if (it != vars.end()) out.insert(out.end(), it->second.begin(), it->second.end());
                   },
                   [](const EnvApp&) {},
                   [](const EnvAcc&) {},
                   [](const EnvSub&) {},
                   [](const EnvErr&) {},
                   [](const EnvOvl&) {},
                   [](const EnvTof&) {},
                   [](const EnvMrk&) {},
                   [](const EnvLab&) {},
                   [](const EnvOve&) {},
                   [](const EnvNul&) {},
               },
               (*cur)->v);
}

// The body of a nest of ENVDEP and ENVDEPS wrappers, with their labels
// pushed outermost first (an ENVDEPS holds its largest label outermost).
const Env* nestBody(const Env& e, std::vector<int32_t>& labels) {
    const Env* body = &e;
    for (;;) {
        if (auto* d = std::get_if<EnvDep>(&body->v)) {
            labels.push_back(d->label);
            body = d->env.get();
        } else if (auto* ds = std::get_if<EnvDeps>(&body->v)) {
            const size_t from = labels.size();
            for (int32_t l : ds->labels) labels.push_back(l);
            std::reverse(labels.begin() + std::ptrdiff_t(from), labels.end());
            body = ds->env.get();
        } else {
            return body;
        }
    }
}

// Everything the grouping needs to know of one unit (its environment env,
// its declaration's tree declaration), from a walk of the tree and two of
// the environment (the second, for the binders it leaves, finds the nodes
// in the cache), into out: the labels first, then blockers, binder labels
// and the tree's labels; the keys it looks up, then those of the binders it
// leaves.
void describe(const EnvP& env, const Term& declaration, Describer& d, Described& out, UnitFacts& f) {
    std::vector<int32_t>& ints = out.ints;
    // The labels of its labelled parts, sorted once they are all in.
    const size_t labelsFrom = ints.size();
    // Blockers and binder labels are few: kept apart until the labels are in.
    std::vector<int32_t>& blockers = d.blockers;
    std::vector<int32_t>& binderLabels = d.binderLabels;
    blockers.clear();
    binderLabels.clear();
    f.uses.from = out.keyNumbers.size();
    d.todo.assign(1, Describer::Item{env.get(), true});
    while (!d.todo.empty()) {
        Describer::Item it = d.todo.back();
        d.todo.pop_back();
        const Env& e = *it.env;
        auto push = [&](const EnvP& c, bool bare) { d.todo.push_back({c.get(), bare}); };
        auto labelled = [&]() {
            // The chain's labels are the last ones pushed.
            const size_t from = ints.size();
            const Env* body = nestBody(e, ints);
            if (std::holds_alternative<EnvVar>(body->v))
                blockers.insert(blockers.end(), ints.begin() + std::ptrdiff_t(from), ints.end());
            // A binder is recorded under the label right around it.
            if (std::holds_alternative<EnvBin>(body->v)) binderLabels.push_back(ints.back());
            // Most bodies are binders, lookups and constraints: those
            // are done here.
            auto* cst = std::get_if<EnvCst>(&body->v);
            if (auto* a = std::get_if<EnvAcc>(&body->v)) {
                out.key(keyKindOf(a->acc()), accessorName(a->acc()));
            } else if (!std::holds_alternative<EnvBin>(body->v) &&
                       !(cst && !std::holds_alternative<CsEnv>(cst->cst))) {
                d.todo.push_back({body, false});
            }
        };
        std::visit(Overloaded{
                       [&](const EnvDep&) { labelled(); },
                       [&](const EnvDeps&) { labelled(); },
                       [&](const EnvFil& x) {
                           ints.push_back(x.label);
                           push(x.env, it.bare);
                       },
                       [&](const EnvLoc& x) {
                           push(x.local, it.bare);
                           push(x.body, it.bare);
                       },
                       [&](const EnvApp& x) {
                           push(x.first, it.bare);
                           push(x.second, it.bare);
                       },
                       [&](const EnvSet& x) {
                           for (const auto& s : x.envs) {
                               // Filtering moves the dummy elements of a set to its front.
                               if (it.bare && isDumEnv(s)) f.reordered = true;
                               push(s, it.bare);
                           }
                       },
                       [&](const EnvPol& x) {
                           if (it.bare && x.kind == PolKind::TOP) f.bareTop = true;
                           push(x.env, it.bare);
                       },
                       [&](const EnvCst& x) {
                           if (auto* c = std::get_if<CsEnv>(&x.cst)) push(c->env, it.bare);
                       },
                       [](const EnvBin&) {},
                       [&](const EnvAcc& a) { out.key(keyKindOf(a.acc()), accessorName(a.acc())); },
                       [&](const EnvOvl& o) { out.key('c', o.id.get()); },
                       [&](const EnvTof& t) { out.key('v', t.id.get()); },
                       [](const EnvVar&) {},
                       [](const EnvSub&) {},
                       [](const EnvErr&) {},
                       [](const EnvMrk&) {},
                       [](const EnvLab&) {},
                       [](const EnvOve&) {},
                       [](const EnvNul&) {},
                   },
                   e.v);
    }
    f.uses.to = out.keyNumbers.size();
    auto at = ints.begin() + std::ptrdiff_t(labelsFrom);
    std::sort(at, ints.end());
    ints.erase(std::unique(at, ints.end()), ints.end());
    f.labels = {labelsFrom, ints.size()};
    if (ints.size() > labelsFrom) f.mostLabel = ints.back();
    f.blockers.from = ints.size();
    ints.insert(ints.end(), blockers.begin(), blockers.end());
    f.blockers.to = f.binderLabels.from = ints.size();
    ints.insert(ints.end(), binderLabels.begin(), binderLabels.end());
    f.binderLabels.to = f.termLabels.from = ints.size();
    // The tree's labelled nodes, for the index of declarations by label.
    d.terms.assign(1, &declaration);
    while (!d.terms.empty()) {
        const Term* t = d.terms.back();
        d.terms.pop_back();
        if (t->cls == Cls::ID && t->kind == ID_TYVAR) f.typeVariables = true;
        if (t->label >= 0) {
            ints.push_back(t->label);
            f.mostTermLabel = std::max(f.mostTermLabel, t->label);
        }
        for (const TermP& c : t->children) d.terms.push_back(c.get());
    }
    f.termLabels.to = ints.size();
    f.binds.from = out.keyNumbers.size();
    d.keys.clear();
    d.vars.clear();
    exportsOf(env, d.vars, d.keys);
    for (const std::string& k : d.keys) out.key(k);
    f.binds.to = out.keyNumbers.size();
    f.done = true;
}

}  // namespace

size_t UnitKeys::slotOf(std::string_view k, size_t hash) const {
    for (size_t at = hash & mask_;; at = (at + 1) & mask_) {
        const Slot& s = slots_[at];
        if (s.number == 0 || (s.hash == uint32_t(hash) && texts_[s.number - 1] == k)) return at;
    }
}

uint32_t UnitKeys::number(std::string_view k) {
    if (slots_.empty()) grow(16);
    const size_t hash = std::hash<std::string_view>{}(k);
    Slot& s = slots_[slotOf(k, hash)];
    if (s.number != 0) return s.number - 1;
    texts_.emplace_back(k);
    s = Slot{uint32_t(texts_.size()), uint32_t(hash)};
    if (2 * texts_.size() > slots_.size()) grow(texts_.size());
    return uint32_t(texts_.size() - 1);
}

std::optional<uint32_t> UnitKeys::find(std::string_view k) const {
    if (slots_.empty()) return std::nullopt;
    const Slot& s = slots_[slotOf(k, std::hash<std::string_view>{}(k))];
    if (s.number == 0) return std::nullopt;
    return s.number - 1;
}

void UnitKeys::grow(size_t keys) {
    size_t slots = 16;
    while (slots < 2 * keys) slots *= 2;
    std::vector<Slot> old = std::exchange(slots_, std::vector<Slot>(slots));
    mask_ = slots - 1;
    for (const Slot& s : old)
        if (s.number != 0) {
            size_t at = s.hash & mask_;
            while (slots_[at].number != 0) at = (at + 1) & mask_;
            slots_[at] = s;
        }
}

std::string binderKey(const Binder& b) {
    std::string key = keyKind(b);
    key += std::visit([](const auto& x) -> const std::string& { return x.id; }, b);
    return key;
}

namespace {

// A table for the labels of a set only is made of at least so many units:
// below that, the whole table takes a few milliseconds at most.
constexpr size_t kPartialFrom = 512;
// The first units are described for such a table while they are at most
// this share of the program; past that, the whole table is made.
constexpr size_t kPartialShare = 4;

// A declaration's constraints and its tree were each made together, the
// root last: asked for while the unit before it is described, they come in
// as a stream instead of one miss per node.
void prefetchUnit(const Unit& u, const Term& declaration) {
    prefetchAround(u.env.get(), kUnitEnvBytes, kLine);
    prefetchAround(&declaration, kUnitTreeBytes, kLine);
}

// The declaration trees of the units, in their order.
std::vector<const Term*> unitTrees(const Term& program) {
    std::vector<const Term*> trees;
    for (const TermP& f : program.children)
        for (const TermP& d : f->children) trees.push_back(d.get());
    return trees;
}

// Describes the units of t from t.described on: all of them, or, given
// covering, the first ones until every label of covering outside the
// initial environment and the files lies in one (unless that takes more
// than a share of the program); adds their declarations to index and makes
// the tables by label anew. False where a label is not one the tables hold.
bool describeUnits(UnitTable& t, const std::vector<const Term*>& trees, size_t describers,
                   const LabelSet* covering, DeclarationIndex& index, size_t upTo = SIZE_MAX) {
    const size_t n = std::min(t.units.size(), std::max(upTo, t.described)), from = t.described;
    // (Grown as the units are described one by one: a large program's
    // facts, made at once, were a megabyte of pages to fault in before the
    // first error's few hundred units.)
    std::vector<UnitFacts> facts;
    std::vector<Describer> scratch(1);
    size_t to = from;
    bool partial = false;  // the labels lie in the units described so far
    if (covering && n >= kPartialFrom) {
        std::vector<int32_t> files;
        for (const UnitFile& f : t.files) files.push_back(f.label);
        std::sort(files.begin(), files.end());
        std::vector<int32_t> left, next;
        for (int32_t l : *covering)
            if (!t.initialLabels.contains(l) && !std::binary_search(files.begin(), files.end(), l)) left.push_back(l);
        // One by one on this thread (a failure ends the check as any other
        // would), until the labels are in or the share is spent.
        Describer& d = scratch[0];
        for (; !left.empty() && to < n && (to - from) * kPartialShare <= n; ++to) {
            UnitFacts& f = facts.emplace_back();
            if (to + 1 < n) prefetchUnit(t.units[to + 1], *trees[to + 1]);
            describe(t.units[to].env, *trees[to], d, d.out, f);
            countFacts(d, f);
            const int32_t* ints = d.out.ints.data();
            next.clear();
            std::set_difference(left.begin(), left.end(), ints + f.labels.from, ints + f.labels.to,
                                std::back_inserter(next));
            left.swap(next);
        }
        partial = left.empty();
    }
    if (!partial) {
        facts.resize(n - from);
        // The rest, side by side where there are many. A description that
        // failed on a side thread (its stack is smaller) is made again
        // here, where a failure ends the check as any other would.
        const size_t start = to;
        const size_t blocks = (n - start + kDescribedBlock - 1) / kDescribedBlock;
        size_t threads = n - start >= kDescribedAlone
                             ? std::min({usableCores(), kMostDescribers, blocks / kBlocksPerDescriber})
                             : 1;
        if (describers != 0) threads = std::min(threads, describers);
        scratch.resize(std::max<size_t>(threads, 1));
        forBlocksOnThreads(n - start, kDescribedBlock, threads, kDescriberStackBytes,
                           [&](size_t thread, size_t a, size_t b) {
                               Describer& d = scratch[thread];
                               for (size_t i = start + a; i < start + b; ++i) {
                                   UnitFacts& f = facts[i - from];
                                   try {
                                       f.thread = thread;
                                       if (i + 1 < start + b) prefetchUnit(t.units[i + 1], *trees[i + 1]);
                                       describe(t.units[i].env, *trees[i], d, d.out, f);
                                       countFacts(d, f);
                                   } catch (...) {
                                       f = UnitFacts{};
                                       ++d.failed;
                                   }
                               }
                           });
        to = n;
    }
    size_t failed = 0;
    for (const Describer& d : scratch) failed += d.failed;
    if (failed > 0)
        for (size_t i = from; i < to; ++i) {
            UnitFacts& f = facts[i - from];
            if (f.done) continue;
            f = UnitFacts{};
            describe(t.units[i].env, *trees[i], scratch[0], scratch[0].out, f);
            countFacts(scratch[0], f);
        }
    size_t labelsListed = 0, keysListed = 0;
    int32_t mostLabel = -1, mostTermLabel = -1;
    for (const Describer& d : scratch) {
        labelsListed += d.labelsListed;
        keysListed += d.keysListed;
        mostLabel = std::max(mostLabel, d.mostLabel);
        mostTermLabel = std::max(mostTermLabel, d.mostTermLabel);
    }
    // The tables by label take room for the whole table, as far as the
    // units described so far tell: a table described in parts otherwise
    // copied them at each growth, into pages faulted in anew. (Room that is
    // not written to costs nothing; the keys' slots are all written when
    // made, so they grow as before.) No label of a unit is larger than the
    // last declaration's (its tree's root, numbered after every node below
    // it): a projection from first units whose labels are many (a file that
    // parsed as one long expression, with its errors after it) stays within
    // that.
    const size_t labelsAtMost = trees.empty() || trees.back()->label < 0 ? 0 : size_t(trees.back()->label) + 1;
    const auto forWhole = [&](size_t need) {
        if (to == 0 || to >= t.units.size()) return need;
        const double scaled = double(need) * double(t.units.size()) / double(to) * 1.125;
        return std::max(need, std::min(scaled < 1e15 ? size_t(scaled) : need, labelsAtMost));
    };
    t.keys.reserve(t.keys.size() + (to - from) + 1024);
    index.reserveLabels(size_t(mostTermLabel) + 1, forWhole(size_t(mostTermLabel) + 1));
    // By describing thread: the table's numbers of its keys, as they come.
    constexpr uint32_t kUnnumbered = UINT32_MAX;
    std::vector<std::vector<uint32_t>> tableNumbers(scratch.size());
    // The tables by label grow by the units described now, taken in their
    // order after the units before them, as a pass over every unit would
    // fill them, while their labels are at hand: each label's first owner,
    // and every owner of a label that several units share, in the order of
    // the units. (The units not described yet count as without a point:
    // they come after every unit a filter of the table takes.)
    if (mostLabel >= 0 && size_t(mostLabel) >= t.firstOwner.size()) {
        if (size_t(mostLabel) >= t.firstOwner.capacity()) t.firstOwner.reserve(forWhole(size_t(mostLabel) + 1));
        t.firstOwner.resize(size_t(mostLabel) + 1, UnitTable::kNoUnit);
    }
    t.bareTopsBefore.resize(t.units.size() + 1);  // (its first entry, the first call's, is 0)
    int32_t* labelList = nullptr;
    uint32_t* keyList = nullptr;
    if (labelsListed > 0) labelList = t.labelLists.emplace_back(new int32_t[labelsListed]).get();
    if (keysListed > 0) keyList = t.keyLists.emplace_back(new uint32_t[keysListed]).get();
    auto listed = [&](const int32_t* a, const int32_t* b) -> std::span<const int32_t> {
        const size_t k = size_t(b - a);
        if (k == 0) return {};
        std::copy(a, b, labelList);
        std::span<const int32_t> r(labelList, k);
        labelList += k;
        return r;
    };
    for (size_t i = from; i < to; ++i) {
        UnitFacts& f = facts[i - from];
        const Described& out = scratch[f.thread].out;
        Unit& u = t.units[i];
        const int32_t* ints = out.ints.data();
        u.labels = LabelSet::fromSortedLabels(ints + f.labels.from, ints + f.labels.to);
        for (const int32_t* l = ints + f.labels.from; l != ints + f.labels.to; ++l) {
            if (*l < 0) return false;
            uint32_t& first = t.firstOwner[size_t(*l)];
            if (first == UnitTable::kNoUnit) {
                first = uint32_t(i);
            } else {
                auto& all = t.sharedOwners[*l];
                if (all.empty()) all.push_back(first);
                all.push_back(uint32_t(i));
            }
        }
        t.bareTopsBefore[i + 1] = t.bareTopsBefore[i] + (f.bareTop ? 1 : 0);
        u.blockers = listed(ints + f.blockers.from, ints + f.blockers.to);
        u.binderLabels = listed(ints + f.binderLabels.from, ints + f.binderLabels.to);
        u.typeVariables = f.typeVariables;
        u.bareTop = f.bareTop;
        u.reordered = f.reordered;
        index.add(ints + f.termLabels.from, ints + f.termLabels.to);
        auto keys = [&](const Span& s, std::span<const uint32_t>& into) {
            std::vector<uint32_t>& numbers = tableNumbers[f.thread];
            if (s.to == s.from) {
                into = {};
                return;
            }
            into = std::span<const uint32_t>(keyList, s.to - s.from);
            for (size_t k = s.from; k < s.to; ++k) {
                const uint32_t own = out.keyNumbers[k];
                if (own >= numbers.size()) numbers.resize(out.keys.size(), kUnnumbered);
                uint32_t& n = numbers[own];
                if (n == kUnnumbered) n = t.keys.number(out.keys.text(own));
                *keyList++ = n;
            }
        };
        keys(f.uses, u.uses);
        keys(f.binds, u.binds);
    }
    t.described = to;
    for (size_t i = to; i < t.units.size(); ++i) t.bareTopsBefore[i + 1] = t.bareTopsBefore[i];
    return true;
}

}  // namespace

std::optional<UnitTable> buildUnitTable(const EnvP& env, const TermP& programP, size_t describers,
                                        const LabelSet* covering) {
    const Term& program = *programP;
    auto* top = std::get_if<EnvApp>(&env->v);
    if (!top) return std::nullopt;
    UnitTable t;
    t.initial = top->first;
    std::vector<EnvP> files;
    if (!splitList(top->second, program.children.size(), files)) return std::nullopt;
    // (Reserved once: every growth of the list would move each unit made
    // so far.)
    size_t declarations = 0;
    for (const TermP& f : program.children) declarations += f->children.size();
    t.units.reserve(declarations);
    for (size_t i = 0; i < files.size(); ++i) {
        auto* f = std::get_if<EnvFil>(&files[i]->v);
        const Term& fileNode = *program.children[i];
        if (!f || f->label != fileNode.label) return std::nullopt;
        std::vector<EnvP> decs;
        if (!splitList(f->env, fileNode.children.size(), decs)) return std::nullopt;
        t.files.push_back(UnitFile{f->label, t.units.size(), decs.size()});
        for (size_t k = 0; k < decs.size(); ++k) {
            Unit u;
            u.env = std::move(decs[k]);
            u.file = i;
            u.decKind = fileNode.children[k]->kind;
            t.units.push_back(std::move(u));
        }
    }
    t.initialLabels = getLabEnv(t.initial).with(0);
    auto index = std::make_shared<DeclarationIndex>(programP);
    if (!describeUnits(t, unitTrees(program), describers, covering, *index)) return std::nullopt;
    t.declarations = std::move(index);
    return t;
}

bool completeUnitTable(UnitTable& t, const TermP& program, size_t describers) {
    return extendUnitTable(t, program, t.units.size(), describers);
}

bool extendUnitTable(UnitTable& t, const TermP& program, size_t upTo, size_t describers) {
    if (t.described >= std::min(upTo, t.units.size())) return true;
    // (The index grows in place: what it tells of the units described
    // before stays the same.)
    return describeUnits(t, unitTrees(*program), describers, nullptr, *t.declarations, upTo);
}

bool BindingLabels::has(int32_t l) {
    if (l == 0 || t_.initialLabels.contains(l)) return true;
    for (const UnitFile& f : t_.files)
        if (f.label == l) return true;
    bool owned = false, binds = false;
    t_.forEachOwner(l, [&](uint32_t u) {
        owned = true;
        auto [at, fresh] = byUnit_.try_emplace(u);
        std::vector<int32_t>& labels = at->second;
        if (fresh) {
            std::vector<int32_t> nest;
            std::vector<const Env*> todo{t_.units[u].env.get()};
            while (!todo.empty()) {
                const Env* e = todo.back();
                todo.pop_back();
                nest.clear();
                const Env* body = nestBody(*e, nest);
                if (std::holds_alternative<EnvBin>(body->v) || std::holds_alternative<EnvVar>(body->v))
                    labels.insert(labels.end(), nest.begin(), nest.end());
                forEachInner(*body, [&](const Env* inner) { todo.push_back(inner); });
            }
            std::sort(labels.begin(), labels.end());
            labels.erase(std::unique(labels.begin(), labels.end()), labels.end());
        }
        binds = binds || std::binary_search(labels.begin(), labels.end(), l);
    });
    return binds || !owned;
}

std::vector<uint32_t> unitsTouching(const UnitTable& t, const LabelSet& a, const LabelSet& b) {
    std::vector<uint32_t> r;
    for (const LabelSet* s : {&a, &b})
        for (int32_t l : *s) {
            if (l == 0) continue;
            t.forEachOwner(l, [&](uint32_t u) { r.push_back(u); });
        }
    std::sort(r.begin(), r.end());
    r.erase(std::unique(r.begin(), r.end()), r.end());
    return r;
}

namespace {

// filterEnv(removed, env, kept), where kept holds only labels of env (a
// minimisation keeps a few of them): through the index of env, made the
// first time.
EnvP filterSmall(const EnvP& env, std::shared_ptr<FilterIndex>& index, const LabelSet& removed,
                 const LabelSet& kept, ConstraintCounters& counters) {
    if (!index) index = std::make_shared<FilterIndex>(env);
    return filterEnv(removed, env, kept, counters, *index);
}

// filterEnv(removed, u.env, kept) for unit i, whose removed labels are
// removed: a unit's filter reads only its own labels of the kept set. Kept
// for later only where it draws no fresh variable, so that every solve
// draws what filtering it anew would.
EnvP filteredKept(KeptFilters& cache, size_t i, const Unit& u, const LabelSet& removed, const LabelSet& kept,
                  ConstraintCounters& counters) {
    auto key = std::make_tuple(uint32_t(i), removed, intersectionOf(kept, u.labels));
    if (auto it = cache.byLabels.find(key); it != cache.byLabels.end()) return it->second;
    const ConstraintCounters::Reading before = counters.read();
    EnvP e = filterSmall(u.env, u.filterIndex, removed, std::get<2>(key), counters);
    if (counters.read() == before) {
        if (cache.byLabels.size() >= KeptFilters::kMost) cache.byLabels.clear();
        cache.byLabels.emplace(std::move(key), e);
    }
    return e;
}

// ENVAPP of the two, with the null ones left out as filterEnv leaves them.
EnvP join(EnvP a, EnvP b) {
    if (isNullEnv(a)) return b;
    if (isNullEnv(b)) return a;
    return mkEnv(EnvApp{std::move(a), std::move(b)});
}

}  // namespace

EnvP filterUnits(const UnitTable& t, const std::vector<uint32_t>& included, const LabelSet& removed,
                 const LabelSet* kept, ConstraintCounters& counters, UnitSummaryUse summaries) {
    static const std::vector<uint32_t> none;
    const std::vector<uint32_t>& summarised = summaries.summarised ? *summaries.summarised : none;
    const std::vector<uint32_t>& captured = summaries.captured ? *summaries.captured : none;
    auto sentinel = [](int32_t label, size_t unit) { return mkEnv(EnvLab{label, int32_t(unit)}); };
    size_t nextSummarised = 0, nextCaptured = 0;
    // Without a kept set, each part is filtered with its own labels as the
    // kept set: the same decisions, at the cost of the part alone.
    EnvP initial;
    if ((!kept || t.initialLabels.isSubsetOf(*kept)) && !intersects(removed, t.initialLabels)) {
        // With none of its labels removed and all of them kept, the initial
        // environment filters to the same every time: made once.
        if (!t.initialWhole) t.initialWhole = filterEnv(removed, t.initial, t.initialLabels, counters);
        initial = t.initialWhole;
    } else if (kept) {
        initial = filterSmall(t.initial, t.initialIndex, intersectionOf(removed, t.initialLabels),
                              intersectionOf(*kept, t.initialLabels), counters);
    } else {
        initial = filterEnv(removed, t.initial, t.initialLabels, counters);
    }
    const EnvP emptyTopPoint = mkEnv(EnvPol{envNul(), PolKind::TOP});
    std::vector<EnvP> files;
    size_t next = 0;  // into included
    for (const UnitFile& f : t.files) {
        const size_t end = f.first + f.count;
        if (removed.contains(f.label)) {
            files.push_back(mkEnv(EnvVar{counters.freshEnvvar()}));
        } else if (kept && !kept->contains(f.label)) {
            files.push_back(envNul());
        } else {
            std::vector<EnvP> parts;
            // Only the units taken are visited, so that a solve of a few
            // units costs nothing for the rest of the program.
            bool bareTop = false;  // in the run of left-out units since the last part
            size_t gapFrom = f.first;
            for (;;) {
                size_t i = end;
                bool summary = false;
                if (nextSummarised < summarised.size() && summarised[nextSummarised] < end) {
                    i = summarised[nextSummarised];
                    summary = true;
                }
                if (next < included.size() && included[next] < end && included[next] < i) {
                    i = included[next];
                    summary = false;
                }
                if (i == end) break;
                if (t.bareTopsBefore[i] != t.bareTopsBefore[gapFrom]) bareTop = true;
                gapFrom = i + 1;
                const Unit& u = t.units[i];
                if (summary) {
                    ++nextSummarised;
                    if (next < included.size() && included[next] == i) ++next;
                    if (bareTop || u.bareTop) parts.push_back(emptyTopPoint);
                    bareTop = false;
                    parts.push_back(sentinel(kSummaryLabel, i));
                } else {
                    ++next;
                    if (bareTop) parts.push_back(emptyTopPoint);
                    bareTop = false;
                    const bool capture = nextCaptured < captured.size() && captured[nextCaptured] == i;
                    if (capture) {
                        ++nextCaptured;
                        parts.push_back(sentinel(kCaptureStartLabel, i));
                    }
                    const LabelSet r = intersectionOf(removed, u.labels);
                    if (!kept && !r.empty() && summaries.filtered) {
                        auto [at, fresh] = summaries.filtered->try_emplace({uint32_t(i), r});
                        if (fresh) at->second = filterEnv(r, u.env, u.labels, counters);
                        parts.push_back(at->second);
                    } else if (kept && summaries.filteredKept) {
                        parts.push_back(filteredKept(*summaries.filteredKept, i, u, r, *kept, counters));
                    } else if (kept) {
                        parts.push_back(filterSmall(u.env, u.filterIndex, r, intersectionOf(*kept, u.labels), counters));
                    } else if (!r.empty()) {
                        parts.push_back(filterEnv(r, u.env, u.labels, counters));
                    } else {
                        // Filtered with nothing removed and all its labels kept, a
                        // unit stays the same: made once.
                        if (!u.whole) u.whole = u.reordered ? filterEnv(r, u.env, u.labels, counters) : u.env;
                        parts.push_back(u.whole);
                    }
                    if (capture) parts.push_back(sentinel(kCaptureEndLabel, i));
                }
            }
            if (end > gapFrom && t.bareTopsBefore[end] != t.bareTopsBefore[gapFrom]) bareTop = true;
            if (bareTop) parts.push_back(emptyTopPoint);
            EnvP acc = envNul();
            for (size_t i = parts.size(); i-- > 0;) acc = join(std::move(parts[i]), std::move(acc));
            files.push_back(mkEnv(EnvFil{std::move(acc), f.label}));
        }
        while (next < included.size() && included[next] < end) ++next;
        while (nextSummarised < summarised.size() && summarised[nextSummarised] < end) ++nextSummarised;
        while (nextCaptured < captured.size() && captured[nextCaptured] < end) ++nextCaptured;
    }
    EnvP acc = envNul();
    for (size_t i = files.size(); i-- > 0;) acc = join(std::move(files[i]), std::move(acc));
    switch (summaries.initial) {
        case UnitSummaryUse::Initial::WALK: break;
        case UnitSummaryUse::Initial::CAPTURE:
            acc = join(sentinel(kCaptureEndLabel, size_t(kInitialUnit)), std::move(acc));
            return join(sentinel(kCaptureStartLabel, size_t(kInitialUnit)), join(std::move(initial), std::move(acc)));
        case UnitSummaryUse::Initial::APPEND:
            return join(sentinel(kSummaryLabel, size_t(kInitialUnit)), std::move(acc));
    }
    return join(std::move(initial), std::move(acc));
}

std::vector<CapturedFile> capturedFiles(const Term& program) {
    std::vector<CapturedFile> files;
    size_t declarations = 0;
    for (const TermP& f : program.children) {
        files.push_back(CapturedFile{f->label, f->children.size()});
        declarations += f->children.size();
    }
    if (declarations < kPartialFrom) files.clear();
    return files;
}

void DeclarationIndex::add(const int32_t* first, const int32_t* last) {
    const int64_t added = added_++;
    const int32_t n = added <= INT32_MAX ? int32_t(added) : kSeveral;
    for (const int32_t* l = first; l != last; ++l) {
        if (*l < 0) continue;
        if (size_t(*l) >= declOf_.size()) declOf_.resize(size_t(*l) + 1, kNowhere);
        int32_t& at = declOf_[size_t(*l)];
        at = at == kNowhere || at == n ? n : kSeveral;
    }
}

TermP DeclarationIndex::reduced(const LabelSet& labels) const {
    std::vector<int64_t> decs;
    for (int32_t l : labels) {
        if (l < 0 || size_t(l) >= declOf_.size()) continue;
        if (declOf_[size_t(l)] == kSeveral) return program_;
        if (declOf_[size_t(l)] >= 0) decs.push_back(declOf_[size_t(l)]);
    }
    std::sort(decs.begin(), decs.end());
    decs.erase(std::unique(decs.begin(), decs.end()), decs.end());
    const Term& p = *program_;
    TermList files;
    int64_t first = 0;
    size_t next = 0;
    for (const TermP& f : p.children) {
        const int64_t end = first + int64_t(f->children.size());
        TermList kept;
        for (; next < decs.size() && decs[next] < end; ++next) kept.push_back(f->children[size_t(decs[next] - first)]);
        files.push_back(mk_term(f->kind, f->label, f->value, f->regions, f->parents, std::move(kept)));
        first = end;
    }
    return mk_term(p.kind, p.label, p.value, p.regions, p.parents, std::move(files));
}

}  // namespace qx
