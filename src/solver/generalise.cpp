// Closing a binder's type against the state of the run, and generalising it
// over the variables that stay monomorphic.
#include "solver/solver_impl.h"
#include "solver/subst.h"
#include "solver/type_ops.h"
#include "base/depth_guard.h"

namespace qx {

namespace {

// The labels of the wrappers and bindings on the way from a closed type down
// to the value at hand, one frame per wrapper. They are joined only where a
// bound is gathered, which a run without subtyping never does.
struct PathLabels {
    // Null in the root frame and otherwise a pointer into the wrapper node being walked, so a
    // frame must not outlive the walk of that node.
    const LabelSet* labels = nullptr;
    const PathLabels* up = nullptr;

    // Walks from the innermost frame to the root and builds the union afresh on each call, so its
    // cost grows with the depth of the path. Callers hold off until a bound needs it.
    LabelSet all() const {
        LabelSet r;
        for (const PathLabels* p = this; p; p = p->up)
            if (p->labels) r.unite(*p->labels);
        return r;
    }
};

// Walks a type and returns it with the run's bindings followed, beside the subtyping constraints
// gathered at variables that are still unbound. The visited sets in r span the whole walk and
// belong to the caller. An unchanged part comes back as the same node, which lets the levels above
// compare handles and skip rebuilding.
struct Closer {
    const UniEnv& u;
    CloseVisited& r;
    PolKind kind;
    const Solver& solver;

    // Runs f and adds l to a type error that passes through. The calls nest as the wrappers do, so
    // an error raised deep in a type has picked up the labels of each enclosing wrapper by the
    // time it leaves the walk.
    template <class F>
    auto withLabels(const LabelSet& l, F&& f) {
        try {
            return f();
        } catch (TypeErrorEx& e) {
            // The error is caught by reference and rethrown with a bare throw, so the next frame
            // up extends this same record and not a copy.
            e.record.labels.unite(l);
            // The label set has just grown, so the id and regions the record held before are
            // dropped and not carried along with the new set.
            e.record.id = 0;
            e.record.regions.clear();
            throw;
        }
    }

    void append(std::vector<Subtyping>& to, std::vector<Subtyping> from) {
        to.insert(to.end(), std::make_move_iterator(from.begin()), std::make_move_iterator(from.end()));
    }

    // A bound gathered at a variable is in the scheme only because the path
    // leads to the variable, so the gathered constraint carries the path's
    // labels: without them an instance's error would not name the
    // constraints that took the bound into the scheme.
    std::pair<ItySeqP, std::vector<Subtyping>> seq(const ItySeqP& s, const PathLabels& path) {
        ensureStackRoom();
        return std::visit(
            Overloaded{
                [&](const ItySeqDep& d) {
                    return withLabels(d.labels, [&] {
                        // The frame is a temporary that lives until this call returns, which is as
                        // long as anything below reads it through its up pointer. It must not be
                        // stored or captured for later use.
                        auto [s1, c] = seq(d.seq, PathLabels{&d.labels, &path});
                        return std::pair{s1 == d.seq ? s : mkItySeqDep(s1, d.labels), std::move(c)};
                    });
                },
                [&](const ItySeqSeq& x) {
                    ItyList items;
                    std::vector<Subtyping> cs;
                    bool same = true;
                    for (const auto& i : x.items) {
                        auto [t, c] = ity(i, path);
                        // One changed item makes the whole list new, while unchanged items still
                        // share their nodes with the old one.
                        same = same && t == i;
                        items.push_back(std::move(t));
                        append(cs, std::move(c));
                    }
                    return std::pair{same ? s : mkItySeqSeq(std::move(items), x.label), std::move(cs)};
                },
                [&](const ItySeqVar& v) -> std::pair<ItySeqP, std::vector<Subtyping>> {
                    RunMaps& run = *u.run;
                    // A bound variable is replaced by its target, which is closed in turn. The
                    // binding's labels are wrapped around the target first, so they reach the path
                    // and any error raised below.
                    if (auto b = resolveSeqvar(run, v.var))
                        return seq(applyDepsItyseq(b->target, b->labels), path);
                    // The variable is marked before its bounds are walked. A bound that leads back
                    // to the variable then ends here, where marking it afterwards would recurse
                    // without end. A second occurrence yields no constraints, since the first one
                    // gathers them.
                    if (!r.seqvars.insert(v.var).second) return {s, {}};
                    std::vector<Subtyping> cs;
                    ItySeqP reached;
                    // Joining the path's labels is put off until the first bound needs them, and
                    // the result then serves the other bounds of this variable.
                    auto at = [&] { return reached ? reached : (reached = applyDepsItyseq(s, path.all())); };
                    if (auto it = run.seqvarUpper.find(v.var); it != run.seqvarUpper.end()) {
                        // The list is copied because the recursion below has mutable access to the
                        // run, and the loop must not depend on the map's entry staying as it is.
                        auto list = it->second;
                        // The bounds are taken from last to first, each followed by what its own
                        // walk gathered. A list of a then b gives the constraint for b, those
                        // found inside b, the constraint for a, and those found inside a.
                        for (auto jt = list.rbegin(); jt != list.rend(); ++jt) {
                            auto [x, c] = seq(*jt, path);
                            cs.push_back(SubSeq{at(), x});
                            append(cs, std::move(c));
                        }
                    }
                    if (auto it = run.seqvarLower.find(v.var); it != run.seqvarLower.end()) {
                        auto list = it->second;
                        for (auto jt = list.rbegin(); jt != list.rend(); ++jt) {
                            auto [y, c] = seq(*jt, path);
                            // For a lower bound the variable stands on the right. Swapping the
                            // sides would turn it into an upper bound in every instance of the
                            // scheme.
                            cs.push_back(SubSeq{y, at()});
                            append(cs, std::move(c));
                        }
                    }
                    return {s, std::move(cs)};
                },
            },
            s->v);
    }

    std::pair<ItyP, std::vector<Subtyping>> ity(const ItyP& t, const PathLabels& path) {
        ensureStackRoom();
        return std::visit(
            Overloaded{
                [&](const ItyDep& d) {
                    return withLabels(d.labels, [&] {
                        auto [t1, c] = ity(d.ity, PathLabels{&d.labels, &path});
                        return std::pair{t1 == d.ity ? t : mkItyDep(t1, d.labels), std::move(c)};
                    });
                },
                [&](const ItyVar& v) -> std::pair<ItyP, std::vector<Subtyping>> {
                    RunMaps& run = *u.run;
                    // Binding comes first: the equality requirement and the pending bounds below
                    // are looked up only for a variable that resolves to nothing.
                    if (auto b = resolveTyvar(run, v.var)) return ity(applyDepsIty(b->target, b->labels), path);
                    // An equality requirement that the variable carries for
                    // itself shows in the scheme, so instances keep it: in
                    // the type and in every bound gathered at the variable.
                    // An instance's variable has no requirement of its own,
                    // only the statuses of its occurrences, and a bound met
                    // without it could bind the variable unchecked first.
                    ItyP self = t;
                    // An occurrence that already has an equality status keeps it, with its own
                    // label. Only one without takes the status from the run, wrapped in the labels
                    // the requirement depends on.
                    if (!v.eq.isEq()) {
                        if (const EqRequirement* q = run.eqRequired.find(v.var))
                            self = applyDepsIty(mkItyVar(v.var, EqStatus::eq(q->label)), q->deps);
                    }
                    // Repeated occurrences return self and not t, so the equality status shows at
                    // each of them although the bounds are gathered once.
                    if (!r.tyvars.insert(v.var).second) return {self, {}};
                    std::vector<Subtyping> cs;
                    ItyP reached;
                    // Built from self, so the gathered bounds carry the equality status as well as
                    // the path's labels.
                    auto at = [&] { return reached ? reached : (reached = applyDepsIty(self, path.all())); };
                    if (auto it = run.tyvarUpper.find(v.var); it != run.tyvarUpper.end()) {
                        auto list = it->second;
                        for (auto jt = list.rbegin(); jt != list.rend(); ++jt) {
                            auto [a, c] = ity(*jt, path);
                            cs.push_back(subItyOf(at(), a));
                            append(cs, std::move(c));
                        }
                    }
                    if (auto it = run.tyvarLower.find(v.var); it != run.tyvarLower.end()) {
                        auto list = it->second;
                        for (auto jt = list.rbegin(); jt != list.rend(); ++jt) {
                            auto [b, c] = ity(*jt, path);
                            cs.push_back(subItyOf(b, at()));
                            append(cs, std::move(c));
                        }
                    }
                    return {self, std::move(cs)};
                },
                [&](const ItyEtv&) -> std::pair<ItyP, std::vector<Subtyping>> { return {t, {}}; },
                [&](const ItyConApp& c) -> std::pair<ItyP, std::vector<Subtyping>> {
                    auto [s, cs] = seq(c.seq, path);
                    return {s == c.seq ? t : mkItyCon(s, c.con), std::move(cs)};
                },
                [&](const ItyOr& o) -> std::pair<ItyP, std::vector<Subtyping>> {
                    // The members are closed before the choice is examined. An alternative picked
                    // from s therefore needs no second walk, and the constraints gathered from the
                    // other members are returned too.
                    auto [s, cs] = seq(o.choice.seq, path);
                    RunMaps& run = *u.run;
                    if (auto it = run.uni.orvarMap.find(o.choice.orVar);
                        it != run.uni.orvarMap.end() && it->second.alternatives.size() == 1) {
                        // With exactly one alternative left, the or-type gives way to the member
                        // it selects, wrapped in the labels that settled the choice. If s has no
                        // such member, the or-type is treated as unresolved below.
                        if (auto a = nthItyseq(it->second.alternatives.front(), s))
                            return {applyDepsIty(*a, it->second.labels), std::move(cs)};
                    }
                    // Reached only by an or-type that was not replaced above. The raise names the
                    // or-type's own label; the enclosing withLabels calls add those of the
                    // wrappers around it.
                    if (kind == PolKind::TOP) solver.raise(ek::TOPOVERLOAD{}, LabelSet::singleton(o.choice.label));
                    return {s == o.choice.seq ? t : mkItyOr(OrSeq{s, o.choice.orVar, o.choice.label}), std::move(cs)};
                },
            },
            t->v);
    }
};

}  // namespace

// Starts the walk with an empty path. Variables already in r count as visited, so passing the same
// r to several calls gathers the bounds of a variable they share only in the first that meets it.
std::pair<ItyP, std::vector<Subtyping>> closeIty(const ItyP& t, const UniEnv& u, CloseVisited& r, PolKind k,
                                                 const Solver& s) {
    Closer c{u, r, k, s};
    return c.ity(t, PathLabels{});
}

namespace {

// Generalising gathers the bound's variables into one accumulator: a bound
// of its own for every variable met, merged on the way up, cost a set and a
// shared node per occurrence.
struct Generaliser {
    // Matters for or-types alone: it decides whether their variables enter the bound.
    PolKind k;
    // Held by reference, so it must outlive the walk. It maps each monomorphic variable to the
    // labels that keep it so.
    const IeTyvars& mon;
    Bound bound;

    // Rebuilds a sequence only where an item changed. A sequence variable is returned as it is and
    // does not enter the bound.
    ItySeqP seq(const ItySeqP& s) {
        ensureStackRoom();
        return std::visit(Overloaded{
                              [&](const ItySeqVar&) { return s; },
                              [&](const ItySeqDep& d) {
                                  ItySeqP s1 = seq(d.seq);
                                  return s1 == d.seq ? s : mkItySeqDep(s1, d.labels);
                              },
                              [&](const ItySeqSeq& x) {
                                  ItyList items;
                                  items.reserve(x.items.size());
                                  bool same = true;
                                  for (const auto& i : x.items) {
                                      ItyP t = ity(i);
                                      same = same && t == i;
                                      items.push_back(std::move(t));
                                  }
                                  return same ? s : mkItySeqSeq(std::move(items), x.label);
                              },
                          },
                          s->v);
    }

    ItyP ity(const ItyP& t) {
        ensureStackRoom();
        return std::visit(Overloaded{
                              [&](const ItyVar& v) {
                                  // A monomorphic variable stays out of the bound and is wrapped
                                  // in the labels that hold it back. With variable 3 listed under
                                  // label 7, a type over variables 3 and 5 gets 3 wrapped in label
                                  // 7 and a bound holding just 5.
                                  if (auto it = mon.implicitTyvars.find(v.var); it != mon.implicitTyvars.end())
                                      return applyDepsIty(t, it->second);
                                  bound.tyVars.insert(v.var);
                                  return t;
                              },
                              [&](const ItyEtv& e) {
                                  // Explicit type variables follow the same rule, but are looked
                                  // up by name and collected in a set of their own.
                                  if (auto it = mon.explicitTyvars.find(e.name); it != mon.explicitTyvars.end())
                                      return applyDepsIty(t, it->second);
                                  bound.etvs.insert(e.name);
                                  return t;
                              },
                              [&](const ItyConApp& c) {
                                  ItySeqP s = seq(c.seq);
                                  return s == c.seq ? t : mkItyCon(s, c.con);
                              },
                              [&](const ItyDep& d) {
                                  ItyP t1 = ity(d.ity);
                                  return t1 == d.ity ? t : mkItyDep(t1, d.labels);
                              },
                              [&](const ItyOr& o) {
                                  ItySeqP s = seq(o.choice.seq);
                                  // For a kind other than CON the or-type stays in the type while
                                  // its variable is left out of the bound.
                                  if (k == PolKind::CON) bound.orVars.insert(o.choice.orVar);
                                  return s == o.choice.seq ? t : mkItyOr(OrSeq{s, o.choice.orVar, o.choice.label});
                              },
                          },
                          t->v);
    }

    // Moves the accumulator out, so it is to be called once, after the walk has filled it. An
    // empty bound uses the shared empty one and allocates nothing.
    BoundP made() { return bound.empty() ? emptyBound() : mkBound(std::move(bound)); }
};

}  // namespace

std::pair<ItySeqP, BoundP> generaliseItyseq(PolKind k, const ItySeqP& s, const IeTyvars& mon) {
    Generaliser g{k, mon, {}};
    // The walk must finish before made() is called, since it fills the bound that made() hands
    // over.
    ItySeqP r = g.seq(s);
    return {std::move(r), g.made()};
}

std::pair<ItyP, BoundP> generaliseIty(PolKind k, const ItyP& t, const IeTyvars& mon) {
    Generaliser g{k, mon, {}};
    ItyP r = g.ity(t);
    return {std::move(r), g.made()};
}

}  // namespace qx
