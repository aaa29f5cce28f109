#include "solver/filter.h"

#include "base/small_list.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <unordered_set>
#include <vector>

#include "base/depth_guard.h"
#include "base/failures.h"

namespace qx {

namespace {

template <class F>
void eachChild(const Env& e, F&& f) {
    std::visit(Overloaded{
                   [&](const EnvFil& x) { f(x.env); },
                   [&](const EnvDep& x) { f(x.env); },
                   [&](const EnvDeps& x) { f(x.env); },
                   [&](const EnvLoc& x) {
                       f(x.local);
                       f(x.body);
                   },
                   [&](const EnvApp& x) {
                       f(x.first);
                       f(x.second);
                   },
                   [&](const EnvSet& x) {
                       for (const auto& s : x.envs) f(s);
                   },
                   [&](const EnvPol& x) { f(x.env); },
                   [&](const EnvCst& x) {
                       if (auto* c = std::get_if<CsEnv>(&x.cst)) f(c->env);
                   },
                   [](const EnvVar&) {},
                   [](const EnvBin&) {},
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
               e.v);
}

const ItyP& dummyType() {
    static const ItyP t = mkItyVar(0, kNeq);
    return t;
}

EnvP dummyBinder(const EnvBin& b) {
    static const ItySeqP seq0 = mkItySeqVar(0);
    Binder d = std::visit(Overloaded{
                              [](const BindVid& x) -> Binder { return BindVid{x.id, VMono{0, LabelSet()}}; },
                              [](const BindAtm& x) -> Binder { return BindAtm{x.id, VMono{0, LabelSet()}}; },
                              [](const BindTyc& x) -> Binder {
                                  return BindTyc{x.id, TypeFunction{dummyType(), seq0, emptyBound()}};
                              },
                              [](const BindTyv& x) -> Binder { return BindTyv{x.id, dummyType(), Explicitness::EXPLICIT}; },
                          },
                          b.binder());
    return mkEnv(EnvBin{std::move(d), b.origin});
}

bool isVar0(const ItyP& t) {
    auto* v = std::get_if<ItyVar>(&t->v);
    return v && v->var == 0;
}

bool isDummyBinder(const Binder& b) {
    return std::visit(Overloaded{
                          [](const BindVid& x) {
                              auto* m = std::get_if<VMono>(&x.scheme);
                              return m && m->var == 0;
                          },
                          [](const BindAtm& x) {
                              auto* m = std::get_if<VMono>(&x.scheme);
                              return m && m->var == 0;
                          },
                          [](const BindTyc& x) {
                              auto* s = std::get_if<ItySeqVar>(&x.fn.params->v);
                              return isVar0(x.fn.ity) && s && s->var == 0;
                          },
                          [](const BindTyv& x) { return isVar0(x.ity); },
                      },
                      b);
}

}  // namespace

// The labels a filter keeps and does not remove, looked up for every
// labelled part. Where they are many and lie close together, as the labels
// of a whole program do, they are bits: a set of them would cost a node
// each to make, and a search in a tree for every lookup.
class KeptNotRemoved {
public:
    KeptNotRemoved() = default;
    explicit KeptNotRemoved(const std::vector<int32_t>& ascending) {
        const size_t n = ascending.size();
        if (n > kBitsFrom) {
            const int64_t lo = ascending.front(), span = int64_t(ascending.back()) - lo + 1;
            if (uint64_t(span) / 64 <= 4 * n) {
                from_ = int32_t(lo);
                bits_.assign(size_t(span / 64 + 1), 0);
                for (int32_t l : ascending) {
                    const int64_t i = int64_t(l) - lo;
                    bits_[size_t(i >> 6)] |= uint64_t(1) << (i & 63);
                }
                return;
            }
        }
        set_ = LabelSet::fromLabels(ascending);
    }
    bool contains(int32_t l) const {
        if (bits_.empty()) return set_.contains(l);
        const int64_t i = int64_t(l) - from_;
        return i >= 0 && uint64_t(i) < uint64_t(bits_.size()) * 64 && ((bits_[size_t(i >> 6)] >> (i & 63)) & 1);
    }

private:
    static constexpr size_t kBitsFrom = 256;
    LabelSet set_;  // where there are no bits
    std::vector<uint64_t> bits_;
    int32_t from_ = 0;  // the label of the first bit
};

// What a part filters to, and whether that is null (ENVNUL, or sets and
// sequences of null parts only): told with it, since a deep nest of sets
// that filters to null would otherwise be walked again at every level.
struct Filtered {
    EnvP env;
    bool null;
};

// The walk of one filter, with the index of the environment if it has one.
struct FilterWalk {
    const LabelSet& removed;
    const LabelSet& kept;
    KeptNotRemoved both;
    ConstraintCounters& counters;
    FilterIndex* index = nullptr;

    // What e filters to, where the index holds it: with no label of the sets
    // what such a part filters to, and what it filtered to last while its
    // labels are as they were then; walked otherwise.
    Filtered run(const EnvP& e) {
        if (!index) return walk(e);
        auto at = index->parts_.find(e.get());
        if (at == index->parts_.end()) return walk(e);
        FilterIndex::Part& p = at->second;
        if (std::optional<Filtered> known = made(p)) return *known;
        if (!index->holdsSetLabel(p.id)) {
            // (The parts inside it hold none either: the same marks serve.)
            const LabelSet none;
            FilterWalk empty{none, none, KeptNotRemoved(), counters, index};
            Filtered r = empty.walk(e);
            p.bare = r.env;
            p.bareNull = r.null;
            return r;
        }
        const ConstraintCounters::Reading before = counters.read();
        Filtered r = walk(e);
        if (counters.read() == before) keepLast(p, r);
        return r;
    }
    static void keepLast(FilterIndex::Part& p, const Filtered& r) {
        p.last = r.env;
        p.lastNull = r.null;
        p.valid = true;
    }
    // What a part filters to under the current sets, where that was made
    // already: its bare form where it holds no label of them, else its
    // last form while that is valid.
    std::optional<Filtered> made(const FilterIndex::Part& p) const {
        if (!index->holdsSetLabel(p.id)) {
            if (!p.bare) return std::nullopt;
            return Filtered{p.bare, p.bareNull};
        }
        if (!p.valid) return std::nullopt;
        return Filtered{p.last, p.lastNull};
    }
    // With the index: the label is removed or kept (the index holds the
    // labels of the filter under way).
    bool inSets(int32_t l) const {
        const FilterIndex::States& states = index->before_;
        auto at = std::lower_bound(states.begin(), states.end(), l,
                                   [](const std::pair<int32_t, uint8_t>& s, int32_t x) { return s.first < x; });
        return at != states.end() && at->first == l;
    }

    // The dummy of the body of a labelled part that touches the removed set.
    EnvP dummyOf(const EnvP& b) {
        return std::visit(
            Overloaded{
                [&](const EnvBin& x) { return dummyBinder(x); },
                [&](const EnvVar&) { return mkEnv(EnvVar{0}); },
                [&](const EnvLab&) { return envNul(); },
                [&](const EnvTof&) { return envNul(); },
                [&](const EnvOvl&) { return envNul(); },
                [&](const EnvErr&) { return envNul(); },
                [&](const EnvSub&) { return envNul(); },
                [&](const EnvCst&) { return envNul(); },
                [&](const EnvAcc&) { return envNul(); },
                [&](const EnvOve&) { return envNul(); },
                [&](const EnvNul&) -> EnvP { throw Impossible("empty environment should never be labelled"); },
                [&](const EnvMrk&) -> EnvP { throw Impossible("marker environment should never be labelled"); },
                [&](const EnvFil&) -> EnvP { throw Impossible("environment file should never be labelled"); },
                [&](const EnvLoc&) -> EnvP { throw Impossible("local environment should never be labelled"); },
                [&](const EnvSet&) -> EnvP { throw Impossible("environment sets should never be labelled"); },
                [&](const EnvApp&) -> EnvP { throw Impossible("environment sequences should never be labelled"); },
                [&](const EnvPol&) -> EnvP { throw Impossible("pol environment should never be labelled"); },
                [&](const EnvDep&) -> EnvP { throw Impossible("unexpected labelled part"); },
                [&](const EnvDeps&) -> EnvP { throw Impossible("unexpected labelled part"); },
            },
            b->v);
    }

    // e is an ENVDEP or ENVDEPS.
    Filtered labelled(const EnvP& e) {
        // The labels are read off the nest of wrappers in place: most parts
        // are kept whole, and a set of them made for each would cost more
        // than the tests.
        auto eachLabel = [&](auto f) {
            const EnvP* cur = &e;
            for (;;) {
                if (auto* d = std::get_if<EnvDep>(&(*cur)->v)) {
                    if (!f(d->label)) return false;
                    cur = &d->env;
                } else if (auto* ds = std::get_if<EnvDeps>(&(*cur)->v)) {
                    for (int32_t l : ds->labels)
                        if (!f(l)) return false;
                    cur = &ds->env;
                } else {
                    return true;
                }
            }
        };
        // A label neither removed nor kept drops the part (found in the
        // short list of the sets where there is one).
        if (index && !eachLabel([&](int32_t l) { return inSets(l); })) return nul();
        // (The kept set may be as large as the program: its labels not
        // removed are looked up in bits or a tree, not in the short list.)
        if (eachLabel([&](int32_t l) { return both.contains(l); })) return {e, false};
        if (!eachLabel([&](int32_t l) { return removed.contains(l) || kept.contains(l); })) return nul();
        LabelSet labels;
        EnvP d = dummyOf(unwrapDeps(e, labels));
        const bool null = std::holds_alternative<EnvNul>(d->v);
        return {std::move(d), null};
    }

    static Filtered nul() { return {envNul(), true}; }
    static Filtered nonNull(EnvP e) { return {std::move(e), false}; }

    // An ENVAPP of the two, or the one left where the other is null.
    static Filtered join(Filtered r1, Filtered r2) {
        if (r1.null) return r2;
        if (r2.null) return r1;
        return nonNull(mkEnv(EnvApp{std::move(r1.env), std::move(r2.env)}));
    }

    Filtered walk(const EnvP& e) {
        ensureStackRoom();
        if (std::holds_alternative<EnvApp>(e->v)) {
            // A sequence: its parts in order, then joined from the right, so
            // that a long chain costs no recursion.
            std::vector<Filtered> parts;
            const EnvP* cur = &e;
            if (!index) {
                while (auto* a = std::get_if<EnvApp>(&(*cur)->v)) {
                    parts.push_back(run(a->first));
                    cur = &a->second;
                }
                Filtered acc = run(*cur);
                for (size_t i = parts.size(); i-- > 0;) acc = join(std::move(parts[i]), std::move(acc));
                return acc;
            }
            // With the index, the rest of the sequence from an element on
            // is a part too: one that filters as before (or to its bare
            // form) ends the loop, and the others walked are kept for the
            // next filter. (Here rather than in run, which would recurse
            // along the sequence.)
            const ConstraintCounters::Reading before = counters.read();
            std::vector<FilterIndex::Part*> rests;  // by element: the part that starts there, if any
            rests.push_back(nullptr);  // e's own, which run keeps
            std::optional<Filtered> tail;
            while (auto* a = std::get_if<EnvApp>(&(*cur)->v)) {
                parts.push_back(run(a->first));
                cur = &a->second;
                FilterIndex::Part* p = nullptr;
                if (auto at = index->parts_.find(cur->get()); at != index->parts_.end()) p = &at->second;
                if (std::optional<Filtered> known = p ? made(*p) : std::nullopt) {
                    tail = std::move(known);
                    break;
                }
                rests.push_back(p);
            }
            Filtered acc = tail ? std::move(*tail) : run(*cur);
            const bool keep = counters.read() == before;
            for (size_t i = parts.size(); i-- > 0;) {
                acc = join(std::move(parts[i]), std::move(acc));
                FilterIndex::Part* p = i < rests.size() ? rests[i] : nullptr;
                if (!p) continue;
                if (!index->holdsSetLabel(p->id)) {
                    p->bare = acc.env;
                    p->bareNull = acc.null;
                } else if (keep) {
                    keepLast(*p, acc);
                }
            }
            return acc;
        }
        return std::visit(
            Overloaded{
                [&](const EnvNul&) { return Filtered{e, true}; },
                [&](const EnvDep&) { return labelled(e); },
                [&](const EnvDeps&) { return labelled(e); },
                [&](const EnvFil& f) -> Filtered {
                    if (both.contains(f.label)) return nonNull(mkEnv(EnvFil{run(f.env).env, f.label}));
                    if (removed.contains(f.label)) return nonNull(mkEnv(EnvVar{counters.freshEnvvar()}));
                    return nul();
                },
                [&](const EnvCst& c) -> Filtered {
                    auto* ce = std::get_if<CsEnv>(&c.cst);
                    if (!ce) throw Impossible("equality constraint should always be labelled");
                    return nonNull(mkEnv(EnvCst{CsEnv{ce->envVar, run(ce->env).env}}));
                },
                [&](const EnvPol& p) { return nonNull(mkEnv(EnvPol{run(p.env).env, p.kind})); },
                [&](const EnvLoc& l) {
                    EnvP r1 = run(l.local).env;
                    EnvP r2 = run(l.body).env;
                    return nonNull(mkEnv(EnvLoc{std::move(r1), std::move(r2)}));
                },
                [&](const EnvSet& s) {
                    // A set of null parts is null too, as the sequences that
                    // hold it know without walking it again.
                    std::vector<EnvP> dummies, others;
                    bool null = true;
                    for (const auto& x : s.envs) {
                        Filtered r = run(x);
                        null = null && r.null;
                        (isDumEnv(r.env) ? dummies : others).push_back(std::move(r.env));
                    }
                    dummies.insert(dummies.end(), std::make_move_iterator(others.begin()),
                                   std::make_move_iterator(others.end()));
                    return Filtered{mkEnv(EnvSet{std::move(dummies)}), null};
                },
                [&](const EnvApp&) -> Filtered { throw Impossible("unreachable"); },
                [&](const EnvBin&) -> Filtered { throw Impossible("binder should always be labelled"); },
                [&](const EnvVar&) -> Filtered { throw Impossible("variable should always be labelled"); },
                [&](const EnvAcc&) -> Filtered { throw Impossible("accessor should always be labelled"); },
                [&](const EnvSub&) -> Filtered { throw Impossible("subtyping constraint should always be labelled"); },
                [&](const EnvOve&) -> Filtered { throw Impossible("ove environment should always be labelled"); },
                [&](const EnvOvl&) -> Filtered { throw Impossible("envovl should always be labelled"); },
                [&](const EnvLab&) -> Filtered { throw Impossible("lab environment should always be labelled"); },
                [&](const EnvTof&) -> Filtered { throw Impossible("type requests should always be labelled"); },
                [&](const EnvErr&) -> Filtered { throw Impossible("enverr should always be labelled"); },
                [&](const EnvMrk&) -> Filtered {
                    throw Impossible("marker environment should not be generated at initial constraint generation");
                },
            },
            e->v);
    }
};

namespace {

// Parts with fewer nodes than this are walked: looking one up costs about
// as much.
constexpr size_t kIndexedNodes = 12;

}  // namespace

FilterIndex::FilterIndex(const EnvP& env) {
    // Labelled parts are never walked into, and the filter keeps or drops
    // them whole: only structure is worth holding.
    auto structure = [](const Env& e) {
        return std::holds_alternative<EnvApp>(e.v) || std::holds_alternative<EnvLoc>(e.v) ||
               std::holds_alternative<EnvSet>(e.v) || std::holds_alternative<EnvPol>(e.v) ||
               std::holds_alternative<EnvFil>(e.v) || std::holds_alternative<EnvCst>(e.v);
    };
    auto leaf = [](const Env& e) { return std::holds_alternative<EnvDep>(e.v) || std::holds_alternative<EnvDeps>(e.v); };
    // First the nodes under each structure node, children before parents.
    {
        struct Frame {
            const Env* e;
            bool expanded;
            size_t childrenFrom;  // into counts
        };
        std::vector<Frame> todo{{env.get(), false, 0}};
        std::vector<size_t> counts;
        while (!todo.empty()) {
            Frame& f = todo.back();
            const Env* e = f.e;
            if (!f.expanded && !leaf(*e)) {
                f.expanded = true;
                f.childrenFrom = counts.size();
                eachChild(*e, [&](const EnvP& c) { todo.push_back({c.get(), false, 0}); });
                continue;
            }
            size_t n = 1;
            if (f.expanded) {
                for (size_t i = f.childrenFrom; i < counts.size(); ++i) n += counts[i];
                counts.resize(f.childrenFrom);
            }
            todo.pop_back();
            if (structure(*e) && n >= kIndexedNodes && !parts_.count(e)) {
                byId_.push_back(&parts_.emplace(e, Part{uint32_t(parents_.size()), nullptr, nullptr}).first->second);
                parents_.emplace_back();
            }
            counts.push_back(n);
        }
    }
    marked_.assign(parents_.size(), 0);
    seen_.assign(parents_.size(), 0);
    // Then the innermost part around each part and each label the filter
    // reads, as the filter walks.
    struct Item {
        const Env* e;
        uint32_t in;  // the innermost part around it
    };
    std::vector<Item> todo{{env.get(), kNone}};
    // The pairs listed so far (a part and one around it, a label and a part
    // around it), each once: a label that every element of a long list
    // reads lies in as many parts, and a search of its list for each would
    // cost the square of their number.
    auto pair = [](uint32_t a, uint32_t b) { return uint64_t(a) << 32 | b; };
    std::unordered_set<uint64_t> linked, noted;
    while (!todo.empty()) {
        Item it = todo.back();
        todo.pop_back();
        const Env& e = *it.e;
        if (auto at = parts_.find(&e); at != parts_.end()) {
            if (it.in != kNone && linked.insert(pair(at->second.id, it.in)).second)
                parents_[at->second.id].push_back(it.in);
            it.in = at->second.id;
        }
        auto note = [&](int32_t l) {
            if (it.in != kNone && noted.insert(pair(uint32_t(l), it.in)).second) partsOf_[l].push_back(it.in);
        };
        if (leaf(e)) {
            // Every label of the nest, which the filter reads together.
            for (const Env* cur = &e;;) {
                if (auto* d = std::get_if<EnvDep>(&cur->v)) {
                    note(d->label);
                    cur = d->env.get();
                } else if (auto* ds = std::get_if<EnvDeps>(&cur->v)) {
                    for (int32_t l : ds->labels) note(l);
                    cur = ds->env.get();
                } else {
                    break;
                }
            }
            continue;
        }
        if (auto* f = std::get_if<EnvFil>(&e.v)) note(f->label);
        eachChild(e, [&](const EnvP& c) { todo.push_back({c.get(), it.in}); });
    }
}

void FilterIndex::forEachAround(int32_t label, uint32_t stamp, std::vector<uint32_t>& seen, bool invalidate) {
    auto at = partsOf_.find(label);
    if (at == partsOf_.end()) return;
    std::vector<uint32_t>& todo = todo_;
    todo.assign(at->second.begin(), at->second.end());
    while (!todo.empty()) {
        const uint32_t p = todo.back();
        todo.pop_back();
        if (seen[p] == stamp) continue;
        seen[p] = stamp;
        if (invalidate) {
            byId_[p]->valid = false;
            byId_[p]->last = nullptr;
        }
        todo.insert(todo.end(), parents_[p].begin(), parents_[p].end());
    }
}

void FilterIndex::start(States states) {
    if (++stamp_ == 0) {
        std::fill(marked_.begin(), marked_.end(), 0);
        stamp_ = 1;
    }
    if (++seenStamp_ == 0) {
        std::fill(seen_.begin(), seen_.end(), 0);
        seenStamp_ = 1;
    }
    // The labels whose state changed since the filter before: in one list
    // and not the other, or in both with another state.
    size_t i = 0, j = 0;
    while (i < before_.size() || j < states.size()) {
        if (j == states.size() || (i < before_.size() && before_[i].first < states[j].first)) {
            forEachAround(before_[i++].first, seenStamp_, seen_, true);
        } else if (i == before_.size() || states[j].first < before_[i].first) {
            forEachAround(states[j++].first, seenStamp_, seen_, true);
        } else {
            if (before_[i].second != states[j].second) forEachAround(states[j].first, seenStamp_, seen_, true);
            ++i;
            ++j;
        }
    }
    for (const auto& [l, state] : states) forEachAround(l, stamp_, marked_, false);
    before_ = std::move(states);
}

LabelSet getLabEnv(const EnvP& e) {
    std::vector<int32_t> labels;
    std::vector<const Env*> todo{e.get()};
    while (!todo.empty()) {
        const Env* cur = todo.back();
        todo.pop_back();
        if (auto* f = std::get_if<EnvFil>(&cur->v)) labels.push_back(f->label);
        if (auto* d = std::get_if<EnvDep>(&cur->v)) labels.push_back(d->label);
        if (auto* d = std::get_if<EnvDeps>(&cur->v))
            for (int32_t l : d->labels) labels.push_back(l);
        eachChild(*cur, [&](const EnvP& c) { todo.push_back(c.get()); });
    }
    return LabelSet::fromLabels(std::move(labels));
}

std::pair<LabelSet, EnvP> collapseEnv(const EnvP& e) {
    LabelSet labels;
    const EnvP& body = unwrapDeps(e, labels);
    return {std::move(labels), body};
}

bool isDumEnv(const EnvP& e) {
    SmallList<const Env*, 16> todo;
    todo.push_back(e.get());
    while (!todo.empty()) {
        const Env* cur = todo.back();
        todo.pop_back();
        bool dummy = std::visit(Overloaded{
                                    [](const EnvVar& v) { return v.var == 0; },
                                    [](const EnvBin& b) { return isDummyBinder(b.binder()); },
                                    [&](const EnvDep& d) {
                                        todo.push_back(d.env.get());
                                        return true;
                                    },
                                    [&](const EnvDeps& d) {
                                        todo.push_back(d.env.get());
                                        return true;
                                    },
                                    [&](const EnvPol& p) {
                                        todo.push_back(p.env.get());
                                        return true;
                                    },
                                    [&](const EnvLoc& l) {
                                        todo.push_back(l.body.get());
                                        return true;
                                    },
                                    [&](const EnvApp& a) {
                                        todo.push_back(a.second.get());
                                        todo.push_back(a.first.get());
                                        return true;
                                    },
                                    [&](const EnvSet& s) {
                                        for (size_t i = s.envs.size(); i-- > 0;) todo.push_back(s.envs[i].get());
                                        return true;
                                    },
                                    [](const EnvNul&) { return false; },
                                    [](const EnvFil&) { return false; },
                                    [](const EnvAcc&) { return false; },
                                    [](const EnvCst&) { return false; },
                                    [](const EnvSub&) { return false; },
                                    [](const EnvErr&) { return false; },
                                    [](const EnvOvl&) { return false; },
                                    [](const EnvTof&) { return false; },
                                    [](const EnvMrk&) { return false; },
                                    [](const EnvLab&) { return false; },
                                    [](const EnvOve&) { return false; },
                                },
                                cur->v);
        if (!dummy) return false;
    }
    return true;
}

EnvP filterEnv(const LabelSet& removed, const EnvP& e, const LabelSet& kept, ConstraintCounters& counters) {
    std::vector<int32_t> both;
    for (int32_t l : kept)
        if (!removed.contains(l)) both.push_back(l);
    FilterWalk f{removed, kept, KeptNotRemoved(both), counters};
    return f.walk(e).env;
}

EnvP filterEnv(const LabelSet& removed, const EnvP& e, const LabelSet& kept, ConstraintCounters& counters,
               FilterIndex& index) {
    std::vector<int32_t> both;
    FilterIndex::States states;
    {
        auto k = kept.begin(), r = removed.begin();
        while (k != kept.end() || r != removed.end()) {
            if (r == removed.end() || (k != kept.end() && *k < *r)) {
                states.emplace_back(*k, 1);
                both.push_back(*k);
                ++k;
            } else if (k == kept.end() || *r < *k) {
                states.emplace_back(*r, 2);
                ++r;
            } else {
                states.emplace_back(*k, 3);
                ++k;
                ++r;
            }
        }
    }
    index.start(std::move(states));
    FilterWalk f{removed, kept, KeptNotRemoved(both), counters, &index};
    return f.run(e).env;
}

}  // namespace qx
