/*
 * Reads values through the bindings of a run and rebuilds only what changes. Resolving a variable
 * follows its links to the end and shortens them as it goes, while substitution recurses over
 * types and sequences, calling the resolver at each variable it meets. The maps in RunMaps are
 * therefore both read and rewritten here. Open results are stamped with the run's current epoch,
 * so a later call in that epoch returns them at once, and the unbound variables and undecided
 * or-types they rest on get a note of the same epoch.
 */
#include "solver/subst.h"

#include <vector>

#include "solver/type_ops.h"
#include "base/depth_guard.h"

namespace qx {

namespace {

// Follows the chain from v, each binding seen without the wrappers at its
// top, and points every variable on the chain at its end with the labels
// of the rest of the chain.
template <class Map, class P, class Extract, class NextOf, class Apply>
std::optional<std::pair<LabelSet, P>> resolveIn(Map& m, int32_t v, Extract extract, NextOf nextOf, Apply apply) {
    auto it = m.find(v);
    if (it == m.end()) return std::nullopt;
    {
        // Most chains end at the first binding: nothing to point anew.
        auto [labels, bare] = extract(it->second);
        std::optional<int32_t> w = nextOf(*bare);
        // The chain also ends at a variable that has no binding of its own; that variable is then
        // the value returned.
        if (!w || m.find(*w) == m.end()) return std::pair<LabelSet, P>{std::move(labels), std::move(bare)};
    }
    // Holds the address of each binding on the chain with that binding's own labels. The map is
    // only searched until the rewrite below, so the addresses stay good.
    std::vector<std::pair<P*, LabelSet>> path;
    P bare;
    // Terminates only while the bindings form no cycle.
    for (;;) {
        auto [labels, b] = extract(it->second);
        path.push_back({&it->second, std::move(labels)});
        bare = std::move(b);
        std::optional<int32_t> w = nextOf(*bare);
        if (!w) break;
        auto jt = m.find(*w);
        if (jt == m.end()) break;
        it = jt;
    }
    LabelSet acc = path.back().second;
    // Runs backwards from the last link but one, since the last already holds the end. With a
    // bound to b under {1}, b to c under {2} and c to T under {3}, b becomes T under {2,3}, then a
    // becomes T under {1,2,3}. Each variable thus keeps just the labels from itself onwards.
    for (size_t i = path.size() - 1; i-- > 0;) {
        acc.unite(path[i].second);
        *path[i].first = apply(bare, acc);
    }
    return std::pair<LabelSet, P>{std::move(acc), std::move(bare)};
}

// What substitution gives back is a fixed point of it; stamped, it is not
// walked again in this epoch. Closed values are never walked anyway.
template <class P>
const P& stamped(const P& r, const Uni& uni) {
    if (r->open) r->fixedIn = uni.fixEpoch;
    return r;
}

template <class P>
bool fixedNow(const P& t, const Uni& uni) {
    // Epoch 0 matches nothing, so a node whose stamp is 0 is still walked.
    return uni.fixEpoch != 0 && t->fixedIn == uni.fixEpoch;
}

}  // namespace

// Gives 1, 2, 3 and so on. Once UINT32_MAX has been handed out it gives 0 from then on instead of
// wrapping, so an old stamp can't match a reused number; epoch 0 merely turns the shortcut off.
uint32_t freshFixEpoch() {
    static uint32_t last = 0;
    if (last == UINT32_MAX) return 0;
    return ++last;
}

std::optional<TyBinding> resolveTyvar(RunMaps& run, int32_t v) {
    auto r = resolveIn<decltype(run.uni.tyvarSubst), ItyP>(
        run.uni.tyvarSubst, v, [](const ItyP& t) { return extractDepsIty(t); },
        [](const Ity& t) -> std::optional<int32_t> {
            // Only an ItyVar continues the chain; an explicit type variable ends it like a
            // constructed type.
            if (auto* x = std::get_if<ItyVar>(&t.v)) return x->var;
            return std::nullopt;
        },
        [](const ItyP& t, const LabelSet& l) { return applyDepsIty(t, l); });
    if (!r) return std::nullopt;
    return TyBinding{std::move(r->first), std::move(r->second)};
}

std::optional<SeqBinding> resolveSeqvar(RunMaps& run, int32_t v) {
    auto r = resolveIn<decltype(run.uni.seqvarSubst), ItySeqP>(
        run.uni.seqvarSubst, v, [](const ItySeqP& s) { return extractDepsItyseq(s); },
        [](const ItySeq& s) -> std::optional<int32_t> {
            if (auto* x = std::get_if<ItySeqVar>(&s.v)) return x->var;
            return std::nullopt;
        },
        [](const ItySeqP& s, const LabelSet& l) { return applyDepsItyseq(s, l); });
    if (!r) return std::nullopt;
    return SeqBinding{std::move(r->first), std::move(r->second)};
}

ItySeqP substItyseq(const ItySeqP& s, RunMaps& run) {
    if (!s->open) return s;
    Uni& uni = run.uni;
    if (fixedNow(s, uni)) return s;
    ensureStackRoom();
    auto unbound = [&](const ItySeqP& v) -> const ItySeqP& {
        // A stamped result that holds this variable is a fixed point only as long as the variable
        // stays unbound, so the epoch is noted against it.
        uni.seqvarSubst.setNote(std::get<ItySeqVar>(v->v).var, uni.fixEpoch);
        return v;
    };
    ItySeqP r = std::visit(Overloaded{
                               [&](const ItySeqSeq& x) {
                                   return mapSeqItems(s, x, [&](const ItyP& i) { return substIty(i, run); });
                               },
                               [&](const ItySeqVar& v) -> ItySeqP {
                                   auto b = resolveSeqvar(run, v.var);
                                   if (!b) return unbound(s);
                                   // A variable at the end of a chain is known to be unbound, so
                                   // it is noted without another lookup; other values may hold
                                   // bound variables inside and are walked.
                                   ItySeqP in = std::holds_alternative<ItySeqVar>(b->target->v)
                                                    ? unbound(b->target)
                                                    : substItyseq(b->target, run);
                                   return applyDepsItyseq(std::move(in), b->labels);
                               },
                               [&](const ItySeqDep& d) -> ItySeqP {
                                   ItySeqP in = substItyseq(d.seq, run);
                                   // An unchanged child comes back as the same pointer, and the
                                   // original node is then kept, which preserves sharing and
                                   // avoids an allocation.
                                   return in == d.seq ? s : mkItySeqDep(std::move(in), d.labels);
                               },
                           },
                           s->v);
    return stamped(r, uni);
}

ItyP substIty(const ItyP& t, RunMaps& run) {
    if (!t->open) return t;
    Uni& uni = run.uni;
    if (fixedNow(t, uni)) return t;
    ensureStackRoom();
    auto unbound = [&](const ItyP& v) -> const ItyP& {
        uni.tyvarSubst.setNote(std::get<ItyVar>(v->v).var, uni.fixEpoch);
        return v;
    };
    ItyP r = std::visit(Overloaded{
                            [&](const ItyVar& v) -> ItyP {
                                auto b = resolveTyvar(run, v.var);
                                if (!b) return unbound(t);
                                ItyP in = std::holds_alternative<ItyVar>(b->target->v) ? unbound(b->target)
                                                                                       : substIty(b->target, run);
                                // The labels of the whole chain go around the result, so a reader
                                // of the type still finds what the binding depended on.
                                return applyDepsIty(std::move(in), b->labels);
                            },
                            [&](const ItyEtv&) { return t; },
                            [&](const ItyConApp& c) -> ItyP {
                                ItySeqP s = substItyseq(c.seq, run);
                                return s == c.seq ? t : mkItyCon(std::move(s), c.con);
                            },
                            [&](const ItyOr& o) -> ItyP {
                                // The alternatives are substituted before one is picked, so the
                                // one chosen below needs no further walk.
                                ItySeqP s = substItyseq(o.choice.seq, run);
                                auto e = uni.orvarMap.find(o.choice.orVar);
                                if (e != uni.orvarMap.end() && e->second.alternatives.size() == 1) {
                                    // If the sequence yields no item for the remaining
                                    // alternative, control falls through and the or-type is kept.
                                    if (auto a = nthItyseq(e->second.alternatives.front(), s))
                                        return applyDepsIty(std::move(*a), e->second.labels);
                                }
                                // The or-type stays: a new choice for its variable may resolve it.
                                uni.orvarMap.setNote(o.choice.orVar, uni.fixEpoch);
                                return s == o.choice.seq ? t : mkItyOr(OrSeq{std::move(s), o.choice.orVar, o.choice.label});
                            },
                            [&](const ItyDep& d) -> ItyP {
                                ItyP in = substIty(d.ity, run);
                                return in == d.ity ? t : mkItyDep(std::move(in), d.labels);
                            },
                        },
                        t->v);
    return stamped(r, uni);
}

// The state is const, but its maps are reached through u.run, so this call too shortens chains and
// sets notes.
ItyP substIty(const ItyP& t, const UniEnv& u) { return substIty(t, *u.run); }
ItySeqP substItyseq(const ItySeqP& s, const UniEnv& u) { return substItyseq(s, *u.run); }

}  // namespace qx
