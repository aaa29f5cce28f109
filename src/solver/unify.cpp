// The one place that unifies and binds: equality constraints between types,
// constructors, sequences and environment variables, the binding of type and
// sequence variables with their occurs and equality checks, and scheme
// instantiation.
#include <set>

#include "solver/solver_impl.h"
#include "solver/subst.h"
#include "solver/type_ops.h"
#include "base/depth_guard.h"
#include "base/failures.h"

namespace qx {

namespace {

// Declared ahead because the two searches call each other: a constructed type leads into its
// argument sequence and each item leads back here.
bool occursIty(int32_t v, const ItyP& t);

// Looks for the type variable v in the items of a sequence. A sequence variable counts as free of
// v, since v numbers a type variable; sequence variables have their own check in bindItyseqvar.
bool occursSeq(int32_t v, const ItySeqP& s) {
    // A node not marked open is answered at once, without a walk over its items, so the cost
    // follows the open parts of the type and not its whole size.
    if (!s->open) return false;
    ensureStackRoom();
    return std::visit(Overloaded{
                          [&](const ItySeqSeq& x) {
                              for (const auto& i : x.items)
                                  if (occursIty(v, i)) return true;
                              return false;
                          },
                          [](const ItySeqVar&) { return false; },
                          [&](const ItySeqDep& d) { return occursSeq(v, d.seq); },
                      },
                      s->v);
}

// The search reads the nodes as they stand and follows no substitution. The caller has to
// substitute first: with variable 2 bound to variable 1, a type that mentions 2 would otherwise
// seem free of 1.
bool occursIty(int32_t v, const ItyP& t) {
    if (!t->open) return false;
    ensureStackRoom();
    // Wrappers are stripped in a loop on a plain pointer, so a long chain of them uses no stack; t
    // keeps the nodes alive meanwhile. After the loop the ItyDep case of the visit can't be taken.
    const Ity* cur = t.get();
    while (auto* d = std::get_if<ItyDep>(&cur->v)) cur = d->ity.get();
    return std::visit(Overloaded{
                          [&](const ItyVar& x) { return x.var == v; },
                          [](const ItyEtv&) { return false; },
                          [&](const ItyConApp& c) { return occursSeq(v, c.seq); },
                          [&](const ItyOr& o) { return occursSeq(v, o.choice.seq); },
                          [](const ItyDep&) { return false; },
                      },
                      cur->v);
}

// The equality version of a type, or the label of the first part that does
// not admit equality with the wrapper labels on the way to it. Every type
// variable met keeps the requirement for itself.
struct ToEq {
    // The run and the label set below are held by reference, so a ToEq must not outlive the
    // variables it was built from. bindItyvar uses it as a local.
    RunMaps& run;
    int32_t eqLabel;
    const LabelSet& why;
    // Set just before the first nullopt is returned and then passed up unchanged: the label of the
    // offending part, and the wrapper labels met on the way down to it.
    std::optional<std::pair<int32_t, LabelSet>> failure;

    // Records that var must admit equality, and why: the labels of the path to it together with
    // those of the requirement being spread. effectiveStatus reads this back when var is bound
    // later.
    void require(int32_t var, int32_t label, const LabelSet& path) {
        if (var == 0) return;
        run.eqRequired.require(var, EqRequirement{label, unionOf(path, why)});
    }

    // The path is taken by value and grows only on the way down through wrappers, so the labels of
    // one branch never leak into the failure reported for a sibling.
    std::optional<ItyConP> con(const ItyConP& c, LabelSet path) {
        ensureStackRoom();
        return std::visit(Overloaded{
                              [&](const ItyConNam& n) -> std::optional<ItyConP> {
                                  if (n.eq) return c;
                                  failure = {n.label, path};
                                  return std::nullopt;
                              },
                              [&](const ItyConDep& d) -> std::optional<ItyConP> {
                                  auto in = con(d.con, unionOf(path, d.labels));
                                  if (!in) return std::nullopt;
                                  // When nothing changed below, the original node is handed back
                                  // instead of a copy. The callers compare nodes to see this, so
                                  // unchanged parts of a type stay shared.
                                  return *in == d.con ? c : mkItyConDep(*in, d.labels);
                              },
                          },
                          c->v);
    }

    // Items are converted left to right and the first failure ends the walk. Requirements already
    // recorded for the variables of earlier items stay in the run.
    std::optional<ItySeqP> seq(const ItySeqP& s, LabelSet path) {
        ensureStackRoom();
        return std::visit(Overloaded{
                              [&](const ItySeqSeq& x) -> std::optional<ItySeqP> {
                                  ItyList items;
                                  items.reserve(x.items.size());
                                  bool same = true;
                                  for (const auto& i : x.items) {
                                      auto r = ity(i, path);
                                      if (!r) return std::nullopt;
                                      same = same && *r == i;
                                      items.push_back(std::move(*r));
                                  }
                                  return same ? s : mkItySeqSeq(std::move(items), x.label);
                              },
                              [&](const ItySeqVar&) -> std::optional<ItySeqP> { return s; },
                              [&](const ItySeqDep& d) -> std::optional<ItySeqP> {
                                  auto in = seq(d.seq, unionOf(path, d.labels));
                                  if (!in) return std::nullopt;
                                  return *in == d.seq ? s : mkItySeqDep(*in, d.labels);
                              },
                          },
                          s->v);
    }

    // Gives the type with its variables marked as equality ones, or nullopt with failure set. The
    // result is the node t itself when no part had to change.
    std::optional<ItyP> ity(const ItyP& t, LabelSet path) {
        ensureStackRoom();
        return std::visit(Overloaded{
                              [&](const ItyVar& v) -> std::optional<ItyP> {
                                  // A variable that already has equality status keeps its own
                                  // label as the origin of the requirement; only one without the
                                  // status takes eqLabel and gets a new node.
                                  if (v.eq.isEq()) {
                                      require(v.var, v.eq.label, path);
                                      return t;
                                  }
                                  require(v.var, eqLabel, path);
                                  return mkItyVar(v.var, EqStatus::eq(eqLabel));
                              },
                              [&](const ItyEtv& e) -> std::optional<ItyP> {
                                  // An explicit variable admits equality by its spelling alone:
                                  // ''a passes, while 'a fails because its second character is a
                                  // letter. The size test comes first so that a one-character name
                                  // is not read past its end.
                                  if (const std::string& n = e.name; n.size() >= 2 && n[0] == '\'' && n[1] == '\'') return t;
                                  failure = {e.label, path};
                                  return std::nullopt;
                              },
                              [&](const ItyConApp& c) -> std::optional<ItyP> {
                                  // The constructor is tested before its arguments, so if both
                                  // fail, it is the constructor's label that is reported.
                                  auto c2 = con(c.con, path);
                                  if (!c2) return std::nullopt;
                                  auto s2 = seq(c.seq, path);
                                  if (!s2) return std::nullopt;
                                  return (*c2 == c.con && *s2 == c.seq) ? t : mkItyCon(*s2, *c2);
                              },
                              [&](const ItyOr& o) -> std::optional<ItyP> {
                                  auto s2 = seq(o.choice.seq, path);
                                  if (!s2) return std::nullopt;
                                  // The rebuilt or-type keeps orVar and its label. A choice
                                  // recorded for that variable in orvarMap therefore still applies
                                  // to the new node.
                                  return *s2 == o.choice.seq ? t : mkItyOr(OrSeq{*s2, o.choice.orVar, o.choice.label});
                              },
                              [&](const ItyDep& d) -> std::optional<ItyP> {
                                  auto in = ity(d.ity, unionOf(path, d.labels));
                                  if (!in) return std::nullopt;
                                  return *in == d.ity ? t : mkItyDep(*in, d.labels);
                              },
                          },
                          t->v);
    }
};

// Equal names agree, and so do two fixed pairs in either order: "*" with "Unit" is accepted,
// "Unit" with "Type" is not.
bool namesAgree(const std::string& x, const std::string& y) {
    if (x == y) return true;
    auto pair = [&](const char* a, const char* b) { return (x == a && y == b) || (x == b && y == a); };
    return pair("Unit", "*") || pair("Type", "Prop");
}

// The constructor must already be free of ItyConDep wrappers, otherwise std::get throws. Callers
// strip them first with peelDeps or extractDepsItycon, which also keeps their labels. The
// reference lives only as long as the node.
const ItyConNam& bareName(const ItyConP& c) { return std::get<ItyConNam>(c->v); }

// The value under its dependency wrappers.
const Ity& bareOf(const ItyP& t) {
    // The walk moves a pointer from handle to handle and copies none, so the result refers into
    // the tree of t and is valid only while that tree is.
    const ItyP* h = &t;
    while (auto* d = std::get_if<ItyDep>(&(*h)->v)) h = &d->ity;
    return **h;
}
const ItySeq& bareOf(const ItySeqP& s) {
    const ItySeqP* h = &s;
    while (auto* d = std::get_if<ItySeqDep>(&(*h)->v)) h = &d->seq;
    return **h;
}
bool isVariable(const Ity& t) { return std::holds_alternative<ItyVar>(t.v); }
bool isVariable(const ItySeq& s) { return std::holds_alternative<ItySeqVar>(s.v); }

// Binding v to a variable, or binding it again, changes what the subtyping
// bounds recorded so far stand for: their indexes go stale.
template <class P, class Map>
void countVarLink(RunMaps& run, const P& value, const Map& subst, int32_t v) {
    // Must run before the new entry is stored: afterwards contains(v) would be true for each
    // binding, and a first binding to a plain constructed type would count as a link too.
    if (isVariable(bareOf(value)) || subst.contains(v)) ++run.varLinks;
}

}  // namespace

// The status written on a variable's node can lag behind a requirement recorded by ToEq, so the
// map is consulted as well. Note that why is filled only when the answer comes from that map; on
// the other returns it is left as the caller passed it.
EqStatus Solver::effectiveStatus(const RunMaps& run, int32_t v, EqStatus s, LabelSet& why) const {
    if (s.isEq()) return s;
    const EqRequirement* r = run.eqRequired.find(v);
    if (!r) return s;
    why = r->deps;
    return EqStatus::eq(r->label);
}

// Works in a fixed order: substitute, check for a cycle, turn the type into its equality version
// if v needs one, store the binding, then requeue the subtyping bounds that waited on v. A failure
// in the first steps raises before anything is stored for v.
void Solver::bindItyvar(const ItyP& type, UniEnv& u, const LabelSet& L, int32_t v, EqStatus status, Stack& st) {
    RunMaps& run = *u.run;
    LabelSet why;
    EqStatus eff = effectiveStatus(run, v, status, why);
    // Substituting first lets the occurs check see through earlier bindings. The labels L are
    // wrapped round the result, so whoever later resolves v also learns which constraints led to
    // this binding.
    ItyP t2 = applyDepsIty(substIty(type, run), L);
    // Every variable of a substituted type is noted in the epoch: one that
    // is not cannot occur in it.
    if (run.uni.noted(run.uni.tyvarSubst, v) && occursIty(v, t2)) raise(ek::CIRCULARITY{}, getDepsIty(t2));
    ItyP T = t2;
    // Takes effect when the node's status or a recorded requirement asks for equality. Otherwise T
    // stays the substituted type.
    if (eff.isEq()) {
        ToEq conv{run, eff.label, why, std::nullopt};
        auto r = conv.ity(t2, LabelSet());
        if (!r) {
            // The error rests on three things: the wrappers leading to the offending part, the
            // constraint that caused this binding, and the reasons v needs equality.
            LabelSet labels = unionOf(conv.failure->second, L);
            labels.unite(why);
            raise(ek::EQTYPE{eff.label, conv.failure->first}, std::move(labels));
        }
        // The variables it made equality ones owe that to v's requirement:
        // its labels go with the binding, as the labels of a wrapper that
        // made an equality status go with the types it reaches.
        T = applyDepsIty(std::move(*r), why);
    }
    // Variable 0 goes through the checks above but never gets an entry. The same exception is made
    // for sequence, or-type and environment variables.
    if (v != 0) {
        if (settings_.subtypingSwitch) countVarLink(run, T, run.uni.tyvarSubst, v);
        // willSet is called before the map changes, as with the other writes to tyvarSubst,
        // seqvarSubst and orvarMap here. A new write to one of them should keep the pair together
        // and in this order.
        run.uni.willSet(run.uni.tyvarSubst, v);
        run.uni.tyvarSubst.insert_or_assign(v, T);
    }
    if (!settings_.subtypingSwitch) return;
    // Wake the bounds that waited on v: v <= l becomes T <= l, u <= v becomes u <= T.
    std::vector<EnvP> woken;
    // The bounds are taken from the newest to the oldest, and v's side is replaced by T, which is
    // already substituted and labelled.
    auto upper = run.tyvarUpper.find(v);
    if (upper != run.tyvarUpper.end())
        for (auto it = upper->second.rbegin(); it != upper->second.rend(); ++it)
            woken.push_back(mkEnv(EnvSub{subItyOf(T, *it)}));
    auto lower = run.tyvarLower.find(v);
    if (lower != run.tyvarLower.end())
        for (auto it = lower->second.rbegin(); it != lower->second.rend(); ++it)
            woken.push_back(mkEnv(EnvSub{subItyOf(*it, T)}));
    // The bounds are now copied into woken, so they are removed here; left in place they would be
    // queued again if v were bound again.
    run.tyvarUpper.erase(v);
    run.tyvarLower.erase(v);
    // The woken bounds are queued and not solved here. The empty label set loses nothing of L,
    // because T was wrapped in it above.
    if (!woken.empty()) push(st, list2env(woken), LabelSet());
}

// The counterpart of bindItyvar for sequences, with the same order of steps but no equality stage,
// since a sequence variable carries no such status.
void Solver::bindItyseqvar(const ItySeqP& seq, UniEnv& u, const LabelSet& L, int32_t v, Stack& st) {
    RunMaps& run = *u.run;
    ItySeqP s2 = applyDepsItyseq(substItyseq(seq, run), L);
    // The full list of sequence variables is gathered only if v has been noted in the current
    // epoch. Otherwise v can't occur in s2 and the walk is saved.
    if (run.uni.noted(run.uni.seqvarSubst, v) && getItyvarseqsItyseq(s2).count(v))
        raise(ek::CIRCULARITY{}, getDepsItyseq(s2));
    if (v != 0) {
        if (settings_.subtypingSwitch) countVarLink(run, s2, run.uni.seqvarSubst, v);
        run.uni.willSet(run.uni.seqvarSubst, v);
        run.uni.seqvarSubst.insert_or_assign(v, s2);
    }
    if (!settings_.subtypingSwitch) return;
    std::vector<EnvP> woken;
    auto upper = run.seqvarUpper.find(v);
    if (upper != run.seqvarUpper.end())
        for (auto it = upper->second.rbegin(); it != upper->second.rend(); ++it)
            woken.push_back(mkEnv(EnvSub{SubSeq{s2, *it}}));
    auto lower = run.seqvarLower.find(v);
    if (lower != run.seqvarLower.end())
        for (auto it = lower->second.rbegin(); it != lower->second.rend(); ++it)
            woken.push_back(mkEnv(EnvSub{SubSeq{*it, s2}}));
    run.seqvarUpper.erase(v);
    run.seqvarLower.erase(v);
    if (!woken.empty()) push(st, list2env(woken), LabelSet());
}

// Picks the routine for the kind of constraint. Only types and sequences get the stack, because
// they alone leave further constraints to be solved later; names are settled on the spot and
// environments by a walk of their own.
void Solver::unify(const Constraint& c, UniEnv& u, LabelSet L, Stack& st) {
    std::visit(Overloaded{
                   [&](const CsIty& x) { unifyIty(x.left, x.right, u, std::move(L), st); },
                   [&](const CsNam& x) { unifyNam(x.left, x.right, std::move(L)); },
                   [&](const CsSeq& x) { unifySeq(x.left, x.right, u, std::move(L), st); },
                   [&](const CsEnv& x) { unifyEnvVar(x.envVar, x.env, u, std::move(L)); },
               },
               c);
}

// Solves one constraint to the end before it returns, unlike pushCst, which leaves it for later.
// The or-type code uses it where the result has to be in place before waiting constraints are
// released.
UniEnv Solver::unifyNow(const ItyP& a, const ItyP& b, const UniEnv& u, const LabelSet& L) {
    return walk(mkEnv(EnvCst{CsIty{a, b}}), u, L, 0);
}

// Both types and the label set are taken by value because the loop rewrites them: following a
// binding or peeling a wrapper replaces a side and adds its labels to L. An error raised at the
// end thus names each step that led there.
void Solver::unifyIty(ItyP t1, ItyP t2, UniEnv& u, LabelSet L, Stack& st) {
    RunMaps& run = *u.run;
    // Each round ends in a return, an error, one step along a binding, or an exchange of sides
    // that brings the deciding kind to the right. The right side is tested in the order variable,
    // explicit variable, constructed type, or-type.
    for (;;) {
        // The right side's wrappers first.
        peelDeps(t2, L);
        peelDeps(t1, L);
        if (auto* v2 = std::get_if<ItyVar>(&t2->v)) {
            if (auto* v1 = std::get_if<ItyVar>(&t1->v)) {
                // A variable against itself needs no binding. Without this exit an unbound one
                // would be bound to itself and reported as circular.
                if (v1->var == v2->var) return;
                // If either variable demands equality, the pair does; the right one's label is
                // preferred when both do.
                EqStatus e = v2->eq.isEq() ? v2->eq : v1->eq;
                // A variable with the status it already has is its own node.
                auto withStatus = [&](const ItyP& t, const ItyVar& v) { return v.eq == e ? t : mkItyVar(v.var, e); };
                auto bj = resolveTyvar(run, v2->var);
                auto bi = resolveTyvar(run, v1->var);
                if (bj && bi) {
                    L.unite(bi->labels);
                    L.unite(bj->labels);
                    t1 = bi->target;
                    t2 = bj->target;
                } else if (bi) {
                    L.unite(bi->labels);
                    // The side that stays a variable takes over the joint status before its
                    // partner is replaced. Say the left is an equality variable 3 bound to int and
                    // the right a plain variable 5: 5 becomes an equality variable, and the next
                    // round checks int for equality when it binds 5.
                    t2 = withStatus(t2, *v2);
                    t1 = bi->target;
                } else if (bj) {
                    L.unite(bj->labels);
                    t1 = withStatus(t1, *v1);
                    t2 = bj->target;
                } else {
                    // With both unbound, the right variable is bound to the left: 4 against 7
                    // stores 4 as the value of 7. Both sides get the joint status, so the
                    // requirement survives on the variable that stays free.
                    bindItyvar(withStatus(t1, *v1), u, L, v2->var, e, st);
                    return;
                }
                continue;
            }
            if (auto b = resolveTyvar(run, v2->var)) {
                L.unite(b->labels);
                t2 = b->target;
                continue;
            }
            bindItyvar(t1, u, L, v2->var, v2->eq, st);
            return;
        }
        if (auto* e2 = std::get_if<ItyEtv>(&t2->v)) {
            if (auto* e1 = std::get_if<ItyEtv>(&t1->v)) {
                // Explicit type variables are never bound; two of them agree only if they have the
                // same name, wherever each was written.
                if (e1->name == e2->name) return;
                raise(ek::CTYVARCLASH{NamedEndpoint{e2->name, e2->label}, NamedEndpoint{e1->name, e1->label}}, L);
            }
            // The variable moves to the right, where the next round follows or makes its binding.
            // That branch never exchanges the sides, so this can't go back and forth.
            if (std::holds_alternative<ItyVar>(t1->v)) {
                std::swap(t1, t2);
                continue;
            }
            if (auto* c1 = std::get_if<ItyConApp>(&t1->v)) {
                // Labels wrapped round the constructor itself are not reached by peelDeps on the
                // type, so they are collected here for the error.
                auto [d, k] = extractDepsItycon(c1->con);
                const auto& n = bareName(k);
                raise(ek::ETYVARCLASH{NamedEndpoint{e2->name, e2->label}, NamedEndpoint{n.name, n.label}},
                      unionOf(d, L));
            }
            // An explicit type variable against an or-type: resolved like a
            // constructed type, the variable's name standing for the head.
            orAgainstHead(t2, std::get<ItyOr>(t1->v), u, L, st);
            return;
        }
        if (auto* c2 = std::get_if<ItyConApp>(&t2->v)) {
            auto* c1 = std::get_if<ItyConApp>(&t1->v);
            // The left is a variable, an explicit variable or an or-type here. Each of these has a
            // branch that accepts a constructed type on its left, so one exchange is enough.
            if (!c1) {
                std::swap(t1, t2);
                continue;
            }
            auto [d2, k2] = extractDepsItycon(c2->con);
            auto [d1, k1] = extractDepsItycon(c1->con);
            // The arguments are compared only because the constructors stand at these places, so
            // the labels round both constructors go with the argument constraint too.
            LabelSet L2 = unionOf(L, unionOf(d1, d2));
            // The sides are reversed on purpose: unifySeq reverses them again when it hands out
            // the items, so they regain their order unless a binding was followed in between.
            // Queuing the sequences also keeps deeply nested types from nesting calls of these two
            // routines.
            pushCst(st, CsSeq{c2->seq, c1->seq}, L2);
            // The names' task would be the next one taken: unified at once.
            unifyNam(c2->con, c1->con, std::move(L2));
            return;
        }
        const auto& o2 = std::get<ItyOr>(t2->v);
        // A variable on the right gets bound to the whole or-type; an explicit variable on the
        // right is matched against the alternatives by name.
        if (std::holds_alternative<ItyVar>(t1->v) || std::holds_alternative<ItyEtv>(t1->v)) {
            std::swap(t1, t2);
            continue;
        }
        if (std::holds_alternative<ItyConApp>(t1->v)) {
            orAgainstHead(t1, o2, u, L, st);
            return;
        }
        orAgainstOr(std::get<ItyOr>(t1->v), o2, u, L, st);
        return;
    }
}

// Constructor names hold no variables, so nothing is bound here: the names agree or the call
// raises. L serves only the error.
void Solver::unifyNam(ItyConP c1, ItyConP c2, LabelSet L) {
    peelDeps(c1, L);
    peelDeps(c2, L);
    const auto& x = bareName(c1);
    const auto& y = bareName(c2);
    if (namesAgree(x.name, y.name)) return;
    raise(ek::TYCONSCLASH{NamedEndpoint{x.name, x.label}, NamedEndpoint{y.name, y.label}}, std::move(L));
}

// Follows the same scheme as unifyIty, but the left side leads. With two unbound variables it is
// the left one that gets bound, to the right.
void Solver::unifySeq(ItySeqP s1, ItySeqP s2, UniEnv& u, LabelSet L, Stack& st) {
    RunMaps& run = *u.run;
    for (;;) {
        // The left side is examined first.
        peelDeps(s1, L);
        peelDeps(s2, L);
        if (auto* p = std::get_if<ItySeqVar>(&s1->v)) {
            if (auto* q = std::get_if<ItySeqVar>(&s2->v)) {
                if (p->var == q->var) return;
                auto bp = resolveSeqvar(run, p->var);
                auto bq = resolveSeqvar(run, q->var);
                if (!bp && !bq) {
                    bindItyseqvar(s2, u, L, p->var, st);
                    return;
                }
                // Each bound side moves one step on its own. If only one is bound, the other stays
                // a variable and is dealt with in the next round.
                if (bp) {
                    L.unite(bp->labels);
                    s1 = bp->target;
                }
                if (bq) {
                    L.unite(bq->labels);
                    s2 = bq->target;
                }
                continue;
            }
            if (auto bp = resolveSeqvar(run, p->var)) {
                L.unite(bp->labels);
                s1 = bp->target;
                continue;
            }
            bindItyseqvar(s2, u, L, p->var, st);
            return;
        }
        // A variable on the left has either returned or restarted the loop, and the wrappers are
        // gone, so only a plain sequence can be here.
        const auto& x1 = std::get<ItySeqSeq>(s1->v);
        if (auto* q = std::get_if<ItySeqVar>(&s2->v)) {
            if (auto bq = resolveSeqvar(run, q->var)) {
                L.unite(bq->labels);
                // The order matters: the known sequence is saved to the right before the left is
                // overwritten with the binding's target, which the next round then examines first.
                s2 = s1;
                s1 = bq->target;
                continue;
            }
            bindItyseqvar(s1, u, L, q->var, st);
            return;
        }
        const auto& x2 = std::get<ItySeqSeq>(s2->v);
        // Lengths must match exactly: two items against three is an error before any item is
        // compared, and each endpoint keeps its own count and label.
        if (x1.items.size() != x2.items.size())
            raise(ek::ARITYCLASH{ArityEndpoint{int32_t(x1.items.size()), x1.label},
                                 ArityEndpoint{int32_t(x2.items.size()), x2.label}},
                  std::move(L));
        const LabelSet shared = std::move(L);
        // The first items' task would be the next one taken: unified at once.
        for (size_t i = x1.items.size(); i-- > 1;) pushCst(st, CsIty{x2.items[i], x1.items[i]}, shared);
        if (!x1.items.empty()) unifyIty(x2.items[0], x1.items[0], u, shared, st);
        return;
    }
}

// Binds v to env. If env is another variable the link is stored as it is; otherwise env is first
// solved by a walk, and v stands for the part that walk added to the context.
void Solver::unifyEnvVar(int32_t v, EnvP env, UniEnv& u, LabelSet L) {
    RunMaps& run = *u.run;
    std::set<int32_t> seen;
    for (;;) {
        if (std::holds_alternative<EnvDep>(env->v) || std::holds_alternative<EnvDeps>(env->v)) {
            env = unwrapDeps(env, L);
            continue;
        }
        if (auto* w = std::get_if<EnvVar>(&env->v)) {
            if (w->var == v) return;
            auto it = run.uni.envvarSubst.find(v);
            if (it != run.uni.envvarSubst.end()) {
                // Bound already: the roles exchange; a cycle of such
                // exchanges has nothing left to record.
                if (!seen.insert(v).second) return;
                // The number is copied out first, because w points into the node that env holds
                // and the next assignment may release it. With 1 bound to E and env being variable
                // 2, the next round relates 2 to E.
                int32_t next = w->var;
                env = it->second;
                v = next;
                continue;
            }
            if (v != 0) run.uni.envvarSubst.insert_or_assign(v, depsEnv(env, L));
            return;
        }
        // A fresh marker shows where the context ended before the walk, so the entries that env
        // itself adds can be cut out afterwards. It is new for each call, so nested walks can't
        // mistake each other's markers.
        int32_t m = counters_.freshMarker();
        // The context to go back to is held here alone while the walk runs,
        // so that what is appended to it afterwards is added in place.
        Tyc before = std::move(u.tyc);
        // Copied after the context was moved out, so this takes the other parts of u; the context
        // is put back into the copy on the next line.
        UniEnv u1 = u;
        u1.tyc = before;
        u1.tyc.scoped = true;
        u1.tyc = appendTyc(std::move(u1.tyc), run, mkEnv(EnvMrk{m}), LabelSet());
        UniEnv u2 = walk(env, std::move(u1), L, 0);
        // Only what follows the marker belongs to v. The labels L are wrapped round it, so uses of
        // v depend on this constraint.
        EnvP after = depsEnv(envAfterMarker(m, u2.tyc.chain), L);
        if (v != 0) run.uni.envvarSubst.insert_or_assign(v, std::move(after));
        // The caller's context returns without the entries of env, which are to be reached through
        // v alone. The other results of the walk stay in u.
        u2.tyc = std::move(before);
        u = std::move(u2);
        return;
    }
}

// ---- or-types ----

namespace {

// The candidate search of an or-type for a head (a constructor name, or an
// explicit type variable's name when etvHead is set).
struct CandSearch {
    // NOTFOUND is the start and means that each alternative seen so far is decided and differs.
    // NONE means that at least one is undecided, so no error may be raised. FOUND means a head
    // matched.
    enum class Kind : uint8_t { NONE, FOUND, NOTFOUND } kind = Kind::NOTFOUND;
    int32_t position = 0;
    LabelSet labels;
    ItyP type;
    std::vector<NamedEndpoint> alternatives;  // highest position first
};

// An undecided search proves nothing, so it gathers no labels.
void addLabels(CandSearch& r, const LabelSet& l) {
    if (r.kind != CandSearch::Kind::NONE) r.labels.unite(l);
}

CandSearch findInIty(CandSearch acc, const ItyP& t, const ItyP& whole, const std::string& name, bool etvHead, int32_t i);

CandSearch findInCon(CandSearch acc, const ItyConP& c, const ItyP& whole, const std::string& name, bool etvHead,
                     int32_t i) {
    if (auto* d = std::get_if<ItyConDep>(&c->v)) {
        // A wrapper counts when the constructor inside matches, or when its mismatch helps to show
        // that nothing fits. An undecided result takes no labels.
        bool wasNotFound = acc.kind == CandSearch::Kind::NOTFOUND;
        CandSearch r = findInCon(acc, d->con, whole, name, etvHead, i);
        if (r.kind == CandSearch::Kind::FOUND || (r.kind == CandSearch::Kind::NOTFOUND && wasNotFound))
            r.labels.unite(d->labels);
        return r;
    }
    const auto& n = std::get<ItyConNam>(c->v);
    if (!etvHead && n.name == name) {
        // A match starts a fresh result, which drops labels and names gathered from earlier
        // mismatches and also overrides NONE. Searching int in (variable, bool, int) gives NONE,
        // NONE and then FOUND at position 2.
        CandSearch r;
        r.kind = CandSearch::Kind::FOUND;
        r.position = i;
        // For whole, findInIty passes the constructed type without its outer ItyDep wrappers.
        // Their labels come back in labels instead.
        r.type = whole;
        return r;
    }
    // Inserting at the front gives the documented order: int, real, word is listed as word, real,
    // int. Once an alternative is undecided the list is no longer needed.
    if (acc.kind == CandSearch::Kind::NOTFOUND) acc.alternatives.insert(acc.alternatives.begin(), NamedEndpoint{n.name, n.label});
    return acc;
}

CandSearch findInIty(CandSearch acc, const ItyP& t, const ItyP& whole, const std::string& name, bool etvHead, int32_t i) {
    ensureStackRoom();
    return std::visit(
        Overloaded{
            [&](const ItyVar&) {
                // A variable could still become the wanted type, so it wipes out the mismatches
                // before it: (bool, variable) ends as NONE.
                CandSearch r;
                r.kind = CandSearch::Kind::NONE;
                return r;
            },
            // An or-type among the alternatives is not decided yet.
            [&](const ItyOr&) {
                CandSearch r;
                r.kind = CandSearch::Kind::NONE;
                return r;
            },
            [&](const ItyConApp& c) { return findInCon(std::move(acc), c.con, t, name, etvHead, i); },
            [&](const ItyEtv& e) {
                if (etvHead && e.name == name) {
                    CandSearch r;
                    r.kind = CandSearch::Kind::FOUND;
                    r.position = i;
                    r.type = t;
                    return r;
                }
                if (acc.kind == CandSearch::Kind::NOTFOUND)
                    acc.alternatives.insert(acc.alternatives.begin(), NamedEndpoint{e.name, e.label});
                return acc;
            },
            [&](const ItyDep& d) {
                bool wasNotFound = acc.kind == CandSearch::Kind::NOTFOUND;
                CandSearch r = findInIty(acc, d.ity, whole, name, etvHead, i);
                if (r.kind == CandSearch::Kind::FOUND || (r.kind == CandSearch::Kind::NOTFOUND && wasNotFound))
                    r.labels.unite(d.labels);
                return r;
            },
        },
        t->v);
}

// Searches the positions in filter, or all of them when it is null. An empty sequence ends as
// NOTFOUND with no names, which the caller turns into an error.
CandSearch findOrCandidate(const std::vector<int32_t>* filter, const ItySeqP& s, const std::string& name, bool etvHead) {
    std::vector<LabelSet> wraps;
    const ItySeq* cur = s.get();
    while (auto* d = std::get_if<ItySeqDep>(&cur->v)) {
        wraps.push_back(d->labels);
        cur = d->seq.get();
    }
    CandSearch acc;
    if (std::holds_alternative<ItySeqVar>(cur->v)) {
        acc.kind = CandSearch::Kind::NONE;
        return acc;
    }
    const auto& x = std::get<ItySeqSeq>(cur->v);
    for (size_t i = 0; i < x.items.size(); ++i) {
        // Positions always count within the whole sequence, not within the filter, so they can be
        // stored as a choice and used later to pick the item.
        if (filter && std::find(filter->begin(), filter->end(), int32_t(i)) == filter->end()) continue;
        if (acc.kind == CandSearch::Kind::FOUND) break;
        acc = findInIty(std::move(acc), x.items[i], x.items[i], name, etvHead, int32_t(i));
    }
    // Any decided outcome depends on the wrappers round the sequence, because they stand behind
    // the alternatives it offers.
    for (const LabelSet& l : wraps) addLabels(acc, l);
    return acc;
}

// An or-type's alternatives by the name of their head, when every one is
// decided: constructor label, position, labels, type.
struct Cand {
    int32_t conLabel;
    int32_t position;
    LabelSet labels;
    ItyP type;
};
using CandMap = std::map<std::string, Cand>;

// Gives a map with a single entry for a decided alternative and nullopt for an undecided one. The
// stored type lacks the outer wrappers, whose labels are added to the entry on the way back up.
std::optional<CandMap> orFullIty(int32_t i, const ItyP& t) {
    ensureStackRoom();
    return std::visit(Overloaded{
                          [&](const ItyVar&) -> std::optional<CandMap> { return std::nullopt; },
                          [&](const ItyOr&) -> std::optional<CandMap> { return std::nullopt; },
                          [&](const ItyEtv& e) -> std::optional<CandMap> {
                              return CandMap{{e.name, Cand{e.label, i, LabelSet(), t}}};
                          },
                          [&](const ItyDep& d) -> std::optional<CandMap> {
                              auto r = orFullIty(i, d.ity);
                              if (r)
                                  for (auto& [k, c] : *r) c.labels.unite(d.labels);
                              return r;
                          },
                          [&](const ItyConApp& c) -> std::optional<CandMap> {
                              auto [labels, k] = extractDepsItycon(c.con);
                              const auto& n = bareName(k);
                              return CandMap{{n.name, Cand{n.label, i, std::move(labels), t}}};
                          },
                      },
                      t->v);
}

std::optional<CandMap> orFull(const ItySeqP& s) {
    std::vector<LabelSet> wraps;
    const ItySeq* cur = s.get();
    while (auto* d = std::get_if<ItySeqDep>(&cur->v)) {
        wraps.push_back(d->labels);
        cur = d->seq.get();
    }
    if (std::holds_alternative<ItySeqVar>(cur->v)) return std::nullopt;
    CandMap m;
    const auto& x = std::get<ItySeqSeq>(cur->v);
    for (size_t i = 0; i < x.items.size(); ++i) {
        auto e = orFullIty(int32_t(i), x.items[i]);
        // One undecided alternative is enough to give up, since it could still turn into any head
        // and no comparison by name would be final.
        if (!e) return std::nullopt;
        // Two alternatives with one head name: the first one stands for both
        // (the declaration's own check reports the repetition).
        for (auto& [k, c] : *e) m.try_emplace(k, std::move(c));
    }
    // The sequence's own wrappers apply to each alternative alike.
    for (auto& [k, c] : m)
        for (const LabelSet& l : wraps) c.labels.unite(l);
    return m;
}

}  // namespace

// Matches a constructed or explicit-variable head against an or-type. A choice already narrowed to
// one alternative is simply used; otherwise the head's name selects one, which is stored for vR.
void Solver::orAgainstHead(const ItyP& head, const ItyOr& o, UniEnv& u, const LabelSet& L, Stack& st) {
    RunMaps& run = *u.run;
    const int32_t vR = o.choice.orVar;
    std::optional<OrChoice> e;
    // The choice is copied, because the entry in orvarMap may be replaced further down while its
    // labels are still needed.
    if (auto it = run.uni.orvarMap.find(vR); it != run.uni.orvarMap.end()) e = it->second;
    if (e && e->alternatives.size() == 1) {
        auto r = nthItyseqDeps(e->alternatives.front(), o.choice.seq);
        if (!r) return;
        pushCst(st, CsIty{head, *r}, unionOf(e->labels, L));
        return;
    }
    std::string name;
    int32_t conLabel;
    LabelSet D1;
    bool etvHead = false;
    if (auto* c = std::get_if<ItyConApp>(&head->v)) {
        auto [lt, k] = extractDepsItycon(c->con);
        const auto& n = bareName(k);
        name = n.name;
        conLabel = n.label;
        D1 = unionOf(lt, L);
    } else {
        // Anything but a constructed type must be an explicit variable here; another kind of head
        // would make std::get throw. The calls in unifyIty keep to these two kinds.
        const auto& x = std::get<ItyEtv>(head->v);
        name = x.name;
        conLabel = x.label;
        D1 = L;
        etvHead = true;
    }
    CandSearch c = findOrCandidate(e ? &e->alternatives : nullptr, o.choice.seq, name, etvHead);
    if (c.kind == CandSearch::Kind::NOTFOUND) {
        LabelSet labels = unionOf(D1, c.labels);
        // Alternatives ruled out by an earlier narrowing were never searched, so the error also
        // depends on the labels of that narrowing.
        if (e) labels.unite(e->labels);
        raise(ek::OVERLOAD{NamedEndpoint{name, conLabel}, std::move(c.alternatives)}, std::move(labels));
    }
    if (!e) {
        if (c.kind == CandSearch::Kind::NONE) return;
        LabelSet D2 = unionOf(c.labels, D1);
        if (vR != 0) {
            run.uni.willSet(run.uni.orvarMap, vR);
            // From now on the or-type counts as decided. For alternatives int, real and the head
            // real, position 1 is stored, and later meetings go straight to that item through the
            // branch at the top.
            run.uni.orvarMap.insert_or_assign(vR, OrChoice{D2, {c.position}});
        }
        pushCst(st, CsIty{head, c.type}, D2);
        return;
    }
    if (c.kind == CandSearch::Kind::FOUND) {
        LabelSet D2 = unionOf(c.labels, D1);
        if (vR != 0) {
            run.uni.willSet(run.uni.orvarMap, vR);
            run.uni.orvarMap.insert_or_assign(vR, OrChoice{D2, {c.position}});
        }
        // Solved at once, so that the constraints released below already see what the head
        // determines.
        u = unifyNow(head, c.type, u, D2);
    }
    LabelSet L2 = unionOf(e->labels, L);
    std::vector<OverloadingConstraint> pending;
    if (auto it = u.ove->find(vR); it != u.ove->end()) {
        pending = it->second;
        // The map is shared between copies of the environment, so it is never edited in place: a
        // changed copy replaces it. The pending list was copied before, as the old map may be
        // released here.
        auto ove = std::make_shared<OveMap>(*u.ove);
        ove->erase(vR);
        u.ove = std::move(ove);
    }
    pushPending(st, pending, L2);
}

// Puts constraints between pairs of or-types back on the stack. Each pair is turned round; for
// those filed by orAgainstOr, this places the variable just decided on the right, the side that
// orAgainstOr tries first.
void Solver::pushPending(Stack& st, const std::vector<OverloadingConstraint>& pending, const LabelSet& L) {
    // Solved from the last to the first: the last is pushed last.
    for (const auto& c : pending)
        pushCst(st, CsIty{mkItyOr(c.second), mkItyOr(c.first)}, unionOf(c.labels, L));
}

// If either side is down to one alternative, the other is constrained against that type. Otherwise
// both sets are cut down to the heads they share, and the constraint is settled when one remains
// or kept waiting when several do.
void Solver::orAgainstOr(const ItyOr& o1, const ItyOr& o2, UniEnv& u, const LabelSet& L, Stack& st) {
    RunMaps& run = *u.run;
    const int32_t vL = o1.choice.orVar, vR = o2.choice.orVar;
    std::optional<OrChoice> e2, e1;
    if (auto it = run.uni.orvarMap.find(vR); it != run.uni.orvarMap.end()) e2 = it->second;
    if (auto it = run.uni.orvarMap.find(vL); it != run.uni.orvarMap.end()) e1 = it->second;
    if (e2 && e2->alternatives.size() == 1) {
        auto r = nthItyseqDeps(e2->alternatives.front(), o2.choice.seq);
        if (!r) return;
        pushCst(st, CsIty{mkItyOr(o1.choice), *r}, unionOf(e2->labels, L));
        return;
    }
    if (e1 && e1->alternatives.size() == 1) {
        auto r = nthItyseqDeps(e1->alternatives.front(), o1.choice.seq);
        if (!r) return;
        pushCst(st, CsIty{mkItyOr(o2.choice), *r}, unionOf(e1->labels, L));
        return;
    }
    // The sets can be compared only when each alternative on both sides is decided; until then no
    // choice is changed.
    auto M2 = orFull(o2.choice.seq);
    if (!M2) return;
    auto M1 = orFull(o1.choice.seq);
    if (!M1) return;
    // Without a recorded choice each position is still open; with one, only those it lists.
    auto allowed = [](const std::optional<OrChoice>& e, int32_t p) {
        return !e || std::find(e->alternatives.begin(), e->alternatives.end(), p) != e->alternatives.end();
    };
    LabelSet labels1 = e1 ? e1->labels : LabelSet(), labels2 = e2 ? e2->labels : LabelSet();
    std::vector<int32_t> pos1, pos2;
    ItyList types1, types2;
    std::vector<NamedEndpoint> names1, names2;  // the allowed alternatives, for OVERLOADS
    // A disjointness depends on every allowed alternative of both sides, and
    // on the sets that offer them: without their labels the minimised slice
    // would no longer be an error.
    LabelSet disjoint;
    for (const auto& [name, c] : *M1)
        if (allowed(e1, c.position)) {
            names1.push_back(NamedEndpoint{name, c.conLabel});
            disjoint.unite(c.labels);
        }
    // Goes through the names in map order, so equal indexes in the lists refer to the same head.
    // Left (int, real, word) against right (real, int) gives pos1 = 0, 1 and pos2 = 1, 0.
    for (const auto& [name, c2] : *M2) {
        if (!allowed(e2, c2.position)) continue;
        names2.push_back(NamedEndpoint{name, c2.conLabel});
        disjoint.unite(c2.labels);
        auto it = M1->find(name);
        if (it == M1->end() || !allowed(e1, it->second.position)) continue;
        labels1.unite(it->second.labels);
        labels2.unite(c2.labels);
        pos1.push_back(it->second.position);
        pos2.push_back(c2.position);
        types1.push_back(it->second.type);
        types2.push_back(c2.type);
    }
    // Both narrowed choices get the same labels, because each now depends on the alternatives, and
    // earlier narrowings, of the other.
    LabelSet all = unionOf(unionOf(labels1, labels2), L);
    if (pos1.empty()) raise(ek::OVERLOADS{std::move(names2), std::move(names1)}, unionOf(all, disjoint));
    if (vR != 0) {
        run.uni.willSet(run.uni.orvarMap, vR);
        run.uni.orvarMap.insert_or_assign(vR, OrChoice{all, pos2});
    }
    if (vL != 0) {
        run.uni.willSet(run.uni.orvarMap, vL);
        run.uni.orvarMap.insert_or_assign(vL, OrChoice{all, pos1});
    }
    if (pos1.size() == 1) {
        u = unifyNow(types1.front(), types2.front(), u, all);
        std::vector<OverloadingConstraint> pending;
        // Copied only after unifyNow, which may have put a new map into u; an earlier copy would
        // undo its changes.
        auto ove = std::make_shared<OveMap>(*u.ove);
        // An entry is erased as soon as it is collected, so if both sides have the same variable
        // its constraints are taken once.
        for (int32_t key : {vR, vL}) {
            auto it = ove->find(key);
            if (it == ove->end()) continue;
            pending.insert(pending.end(), it->second.begin(), it->second.end());
            ove->erase(it);
        }
        u.ove = std::move(ove);
        pushPending(st, pending, all);
        return;
    }
    // Several heads are still shared, so the pair waits. It is filed under both variables, each
    // time with the key's own choice first, and whichever is decided first releases it.
    auto ove = std::make_shared<OveMap>(*u.ove);
    (*ove)[vR].push_back(OverloadingConstraint{all, o2.choice, o1.choice});
    (*ove)[vL].push_back(OverloadingConstraint{all, o1.choice, o2.choice});
    u.ove = std::move(ove);
}

// ---- instantiation ----

Solver::Instance Solver::instantiate(int32_t label, const Scheme& s, UniEnv& u) {
    // Gives the type for one use of a scheme, together with an environment of constraints the
    // caller still has to solve. A VMono variable is not renamed, so its uses share one type,
    // while the other two kinds get fresh variables per use.
    return std::visit(
        Overloaded{
            [&](const VMono& m) { return Instance{envNul(), applyDepsIty(mkItyVar(m.var, kNeq), m.deps)}; },
            [&](const VOdec& o) {
                Renaming r = renamingOf(*o.bound, counters_, true);
                ItyP t = renameIty(r, o.ity);
                // Notes under the label of this use which fresh or-variable replaced the declared
                // one, so the alternative chosen for the use can be looked up by that label.
                // Nothing is noted if the or-variable is not among the bound ones.
                if (auto it = r.orv.find(o.orVar); it != r.orv.end())
                    u.run->labOr.insert_or_assign(label, std::pair{o.orVar, it->second});
                return Instance{envNul(), std::move(t)};
            },
            [&](const VPoly& p) {
                // One renaming serves the type, the overloads and the subtypings, so that the
                // copied constraints speak about the same fresh variables as the instance's type.
                Renaming r = renamingOf(*p.bound, counters_, true);
                ItyP t = renameIty(r, p.ity);
                const auto& overloads = p.deferred->overloads;
                std::vector<EnvP> cs;  // in the order of the scheme's list
                std::shared_ptr<OveMap> ove;
                for (size_t i = overloads.size(); i-- > 0;) {
                    const auto& c = overloads[i];
                    OrSeq a = renameOrSeq(r, c.first), b = renameOrSeq(r, c.second);
                    // If the scheme's own pair is still waiting, the renamed pair is made to wait
                    // too, under both of its new variables. Otherwise it becomes a constraint to
                    // be solved with the instance.
                    if (u.ove->count(c.second.orVar)) {
                        // The map is copied at the first pair that has to wait, so an instance
                        // without one leaves the shared map alone.
                        if (!ove) ove = std::make_shared<OveMap>(*u.ove);
                        (*ove)[b.orVar].push_back(OverloadingConstraint{c.labels, a, b});
                        (*ove)[a.orVar].push_back(OverloadingConstraint{c.labels, b, a});
                    } else {
                        // The instance's own choices are constrained, not the
                        // scheme's: every instance gets its own.
                        cs.push_back(applyDepsEnv(mkEnv(EnvCst{CsIty{mkItyOr(a), mkItyOr(b)}}), c.labels));
                    }
                }
                // Installed only after the loop, so the test above always sees the map as it was
                // on entry.
                if (ove) u.ove = std::move(ove);
                EnvP eo = envNul();
                // The loop above filled cs from the last overload to the first, and each step here
                // puts its constraint in front. Overloads c0, c1, c2 therefore end up as c0, then
                // c1, then c2.
                for (const auto& c : cs) eo = mkEnv(EnvApp{c, std::move(eo)});
                const auto& subs = p.deferred->subtypings;
                EnvP es = envNul();
                // These are appended behind the ones already there while counting down, so s0, s1
                // come out as s1 followed by s0.
                for (size_t i = subs.size(); i-- > 0;) es = mkEnv(EnvApp{std::move(es), mkEnv(EnvSub{renameSubtyping(r, subs[i])})});
                // Without any deferred constraints the plain empty environment is returned, and
                // the caller gets no hollow EnvApp nodes to walk.
                EnvP env = (cs.empty() && subs.empty()) ? envNul() : mkEnv(EnvApp{std::move(eo), std::move(es)});
                return Instance{std::move(env), std::move(t)};
            },
        },
        s);
}

}  // namespace qx
