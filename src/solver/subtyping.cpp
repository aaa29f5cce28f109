// Subtyping constraints. Every form reads left <= right: SUBITY(a, b) is
// a <= b (an argument below the domain it is passed to), SUBNAM, SUBSEQ and
// SUBIMP likewise. The related constructors: Nat <= Int, List <= Bag, and
// Unit and "*" each below the other.
#include <unordered_set>

#include "solver/solver_impl.h"
#include "solver/subst.h"
#include "solver/type_ops.h"
#include "base/depth_guard.h"
#include "base/failures.h"

namespace qx {

namespace {

// (supertype, subtype)
constexpr std::pair<const char*, const char*> kTyconSubPairs[] = {{"Int", "Nat"}, {"Bag", "List"}};

bool nameBelow(const std::string& x, const std::string& y) {
    if (x == y) return true;
    for (const auto& [sup, sub] : kTyconSubPairs)
        if (x == sub && y == sup) return true;
    return (x == "Unit" && y == "*") || (x == "*" && y == "Unit");
}

const std::string& headName(const ItyConP& c) { return std::get<ItyConNam>(stripItycon(c)->v).name; }

// A type without its wrappers and, when it is a bound variable, the value
// its bindings end in: what a recorded bound stands for by now. Only read:
// no labels are collected and no chain is shortened.
const ItyP& settled(const RunMaps& run, const ItyP& t) {
    const ItyP* cur = &t;
    for (;;) {
        while (auto* d = std::get_if<ItyDep>(&(*cur)->v)) cur = &d->ity;
        auto* v = std::get_if<ItyVar>(&(*cur)->v);
        if (!v) return *cur;
        auto it = run.uni.tyvarSubst.find(v->var);
        if (it == run.uni.tyvarSubst.end()) return *cur;
        cur = &it->second;
    }
}
const ItySeqP& settled(const RunMaps& run, const ItySeqP& s) {
    const ItySeqP* cur = &s;
    for (;;) {
        while (auto* d = std::get_if<ItySeqDep>(&(*cur)->v)) cur = &d->seq;
        auto* v = std::get_if<ItySeqVar>(&(*cur)->v);
        if (!v) return *cur;
        auto it = run.uni.seqvarSubst.find(v->var);
        if (it == run.uni.seqvarSubst.end()) return *cur;
        cur = &it->second;
    }
}

// The unbound variable a bound stands for, if it stands for one.
std::optional<int32_t> varOf(const RunMaps& run, const ItyP& t) {
    const ItyP& x = settled(run, t);
    if (auto* v = std::get_if<ItyVar>(&x->v)) return v->var;
    return std::nullopt;
}
std::optional<int32_t> varOf(const RunMaps& run, const ItySeqP& s) {
    const ItySeqP& x = settled(run, s);
    if (auto* v = std::get_if<ItySeqVar>(&x->v)) return v->var;
    return std::nullopt;
}

// The unbound variable node a settled bound is, if it is one, and the bit
// that its equality status takes in an index (sequence variables have none).
const ItyVar* varNode(const ItyP& t) { return std::get_if<ItyVar>(&t->v); }
const ItySeqVar* varNode(const ItySeqP& s) { return std::get_if<ItySeqVar>(&s->v); }
uint8_t eqBit(const ItyVar& v) { return v.eq.isEq() ? 2 : 1; }
uint8_t eqBit(const ItySeqVar&) { return 1; }

using VarBoundIndex = RunMaps::VarBoundIndex;
using IndexMap = std::unordered_map<int32_t, VarBoundIndex>;

// The index of v's list, brought up to date with the list: the bounds added
// since it was last read are looked at, and all of them again when a
// variable has been bound to a variable since (or the list is not the one
// it was made from).
template <class List>
const VarBoundIndex& indexOf(const RunMaps& run, IndexMap& indexes, int32_t v, const List& list) {
    VarBoundIndex& ix = indexes[v];
    if (ix.links != run.varLinks || ix.indexed > list.size()) {
        ix.at.clear();
        ix.indexed = 0;
        ix.links = run.varLinks;
    }
    for (; ix.indexed < list.size(); ++ix.indexed)
        if (const auto* w = varNode(settled(run, list[ix.indexed]))) {
            auto it = ix.at.try_emplace(w->var, VarBoundIndex::At{uint32_t(ix.indexed), 0}).first;
            it->second.eqMask |= eqBit(*w);
        }
    return ix;
}

// Two bounds that stand for the same type by now, labels aside.
bool sameSeq(const RunMaps& run, const ItySeqP& a0, const ItySeqP& b0);
bool sameIty(const RunMaps& run, const ItyP& a0, const ItyP& b0) {
    ensureStackRoom();
    const ItyP& a = settled(run, a0);
    const ItyP& b = settled(run, b0);
    if (a == b) return true;
    return std::visit(
        Overloaded{
            [&](const ItyVar& x) {
                auto* y = std::get_if<ItyVar>(&b->v);
                return y && y->var == x.var && y->eq.isEq() == x.eq.isEq();
            },
            [&](const ItyEtv& x) {
                auto* y = std::get_if<ItyEtv>(&b->v);
                return y && y->name == x.name;
            },
            [&](const ItyConApp& x) {
                auto* y = std::get_if<ItyConApp>(&b->v);
                return y && headName(x.con) == headName(y->con) && sameSeq(run, x.seq, y->seq);
            },
            [&](const ItyOr& x) {
                auto* y = std::get_if<ItyOr>(&b->v);
                return y && y->choice.orVar == x.choice.orVar && sameSeq(run, x.choice.seq, y->choice.seq);
            },
            [](const ItyDep&) { return false; },
        },
        a->v);
}
bool sameSeq(const RunMaps& run, const ItySeqP& a0, const ItySeqP& b0) {
    const ItySeqP& a = settled(run, a0);
    const ItySeqP& b = settled(run, b0);
    if (a == b) return true;
    if (auto* x = std::get_if<ItySeqVar>(&a->v)) {
        auto* y = std::get_if<ItySeqVar>(&b->v);
        return y && y->var == x->var;
    }
    auto* x = std::get_if<ItySeqSeq>(&a->v);
    auto* y = std::get_if<ItySeqSeq>(&b->v);
    if (!x || !y || x->items.size() != y->items.size()) return false;
    for (size_t i = 0; i < x->items.size(); ++i)
        if (!sameIty(run, x->items[i], y->items[i])) return false;
    return true;
}

bool sameUnder(const RunMaps& run, const ItyP& a, const ItyP& b) { return sameIty(run, a, b); }
bool sameUnder(const RunMaps& run, const ItySeqP& a, const ItySeqP& b) { return sameSeq(run, a, b); }

template <class Map>
const typename Map::mapped_type* listOf(const Map& m, int32_t v) {
    auto it = m.find(v);
    return it == m.end() ? nullptr : &it->second;
}

// ---- shapes ----
//
// Subtyping relates types of one shape only (Nat and Int, List and Bag, Unit
// and "*" differ in their names, not in their arguments), so the variables
// that bounds relate form classes of one shape. A variable related to a type
// that holds a variable of its own class would have a shape that holds
// itself: no finite type is one, and building it up copy by copy never ends.

int32_t shapeRoot(RunMaps& run, int32_t v) {
    int32_t root = v;
    for (auto it = run.shapeParent.find(root); it != run.shapeParent.end(); it = run.shapeParent.find(root))
        root = it->second;
    while (v != root) {
        auto it = run.shapeParent.find(v);
        v = it->second;
        it->second = root;
    }
    return root;
}

// `why` gives the labels of the bound that relates a and b; they are
// gathered only when the bound joins two classes.
template <class Why>
void linkShapes(RunMaps& run, int32_t a, int32_t b, Why why) {
    int32_t ra = shapeRoot(run, a), rb = shapeRoot(run, b);
    if (ra == rb) return;
    run.shapeParent[ra] = rb;
    LabelSet joined = why();
    if (auto it = run.shapeLabels.find(ra); it != run.shapeLabels.end()) {
        joined.unite(it->second);
        run.shapeLabels.erase(it);
    }
    run.shapeLabels[rb].unite(joined);
}

// Whether a type, read through the bindings of the run, holds a variable of
// the class. An or-type has the shape of one of its alternatives, not of all
// of them: it is not looked into.
struct ShapeReach {
    RunMaps& run;
    int32_t root;
    std::unordered_set<int32_t> seenTyvars, seenSeqvars;

    bool ity(const ItyP& t) {
        ensureStackRoom();
        return std::visit(Overloaded{
                              [&](const ItyDep& d) { return ity(d.ity); },
                              [&](const ItyVar& v) {
                                  auto it = run.uni.tyvarSubst.find(v.var);
                                  if (it != run.uni.tyvarSubst.end())
                                      return seenTyvars.insert(v.var).second && ity(it->second);
                                  return shapeRoot(run, v.var) == root;
                              },
                              [](const ItyEtv&) { return false; },
                              [&](const ItyConApp& c) { return seq(c.seq); },
                              [](const ItyOr&) { return false; },
                          },
                          t->v);
    }
    bool seq(const ItySeqP& s) {
        ensureStackRoom();
        return std::visit(Overloaded{
                              [&](const ItySeqDep& d) { return seq(d.seq); },
                              [&](const ItySeqVar& v) {
                                  auto it = run.uni.seqvarSubst.find(v.var);
                                  if (it != run.uni.seqvarSubst.end())
                                      return seenSeqvars.insert(v.var).second && seq(it->second);
                                  return false;
                              },
                              [&](const ItySeqSeq& x) {
                                  for (const auto& i : x.items)
                                      if (ity(i)) return true;
                                  return false;
                              },
                          },
                          s->v);
    }
};

// The labels of the circularity when t (solved under L) holds a variable of
// v's class: those of t with its bindings, and those of the bounds that made
// the class.
std::optional<LabelSet> shapeCycle(RunMaps& run, int32_t v, const ItyP& t, const LabelSet& L) {
    ShapeReach reach{run, shapeRoot(run, v), {}, {}};
    if (!reach.ity(t)) return std::nullopt;
    LabelSet labels = unionOf(getDepsIty(substIty(t, run)), L);
    if (auto it = run.shapeLabels.find(reach.root); it != run.shapeLabels.end()) labels.unite(it->second);
    return labels;
}

}  // namespace

std::optional<FreshCopy> freshSubIty(const ItyP& t, bool subSide, ConstraintCounters& counters) {
    ensureStackRoom();
    return std::visit(
        Overloaded{
            [&](const ItyVar&) -> std::optional<FreshCopy> { return std::nullopt; },
            [&](const ItyOr&) -> std::optional<FreshCopy> { return std::nullopt; },
            [&](const ItyEtv&) -> std::optional<FreshCopy> { return FreshCopy{envNul(), t}; },
            [&](const ItyDep& d) -> std::optional<FreshCopy> {
                auto r = freshSubIty(d.ity, subSide, counters);
                if (r) r->type = mkItyDep(r->type, d.labels);
                return r;
            },
            [&](const ItyConApp& c) -> std::optional<FreshCopy> {
                const std::string& name = headName(c.con);
                // A variable below Int or Bag, or above Nat or List, is not
                // forced to have the same constructor.
                for (const auto& [sup, sub] : kTyconSubPairs)
                    if (name == (subSide ? sup : sub)) return std::nullopt;
                ItySeqP fresh = mkItySeqVar(counters.freshSeqvar());
                ItySeqP lo = subSide ? fresh : c.seq, hi = subSide ? c.seq : fresh;
                Subtyping k = name == "->" ? Subtyping(SubImp{lo, hi}) : Subtyping(SubSeq{lo, hi});
                return FreshCopy{mkEnv(EnvSub{std::move(k)}), mkItyCon(fresh, c.con)};
            },
        },
        t->v);
}

std::optional<FreshSeqCopy> freshSubItyseq(const ItySeqP& s, bool subSide, ConstraintCounters& counters) {
    return std::visit(Overloaded{
                          [&](const ItySeqVar&) -> std::optional<FreshSeqCopy> { return std::nullopt; },
                          [&](const ItySeqDep& d) -> std::optional<FreshSeqCopy> {
                              auto r = freshSubItyseq(d.seq, subSide, counters);
                              if (r) r->seq = mkItySeqDep(r->seq, d.labels);
                              return r;
                          },
                          [&](const ItySeqSeq& x) -> std::optional<FreshSeqCopy> {
                              ItyList fresh;
                              std::vector<EnvP> cs;
                              for (const auto& t : x.items) {
                                  ItyP v = mkItyVar(counters.freshTyvar(), kNeq);
                                  cs.push_back(mkEnv(EnvSub{subSide ? subItyOf(v, t) : subItyOf(t, v)}));
                                  fresh.push_back(std::move(v));
                              }
                              return FreshSeqCopy{list2env(cs), mkItySeqSeq(std::move(fresh), x.label)};
                          },
                      },
                      s->v);
}

// ---- recorded bounds ----
//
// A bound that the variable already has (the same type by now, labels
// aside) entails nothing new and is not recorded again: transitivity would
// otherwise hand the same constraints back for ever. A bound that is the
// variable itself by now (v <= v) holds.

namespace {

// Records r as a bound of v on one side (into `same`: upper, v <= r, or
// lower, r <= v) and gives the constraints it entails with the bounds of
// the other side, in their order: x <= r for each lower bound x of an upper
// bound r, r <= x for each upper bound x of a lower bound r.
// A bound that stands for a variable is the same as a recorded one exactly
// when that one stands for the same variable (with the same equality
// status): the index answers it. Other bounds are compared one by one.
template <class T, class Map, class Sub>
EnvP recordBound(RunMaps& run, int32_t v, const T& r, Map& same, IndexMap& sameIndex, const Map& other, bool upper,
                 Sub sub) {
    auto& list = same[v];
    if (const auto* w = varNode(settled(run, r))) {
        const VarBoundIndex& ix = indexOf(run, sameIndex, v, list);
        if (auto it = ix.at.find(w->var); it != ix.at.end() && (it->second.eqMask & eqBit(*w))) return envNul();
    } else {
        for (const auto& x : list)
            if (sameUnder(run, x, r)) return envNul();
    }
    list.push_back(r);
    std::vector<EnvP> cs;
    if (auto* rest = listOf(other, v))
        for (auto it = rest->rbegin(); it != rest->rend(); ++it) cs.push_back(mkEnv(EnvSub{upper ? sub(*it, r) : sub(r, *it)}));
    return list2env(cs);
}

LabelSet depsOf(RunMaps& run, const ItyP& t) { return getDepsIty(substIty(t, run)); }
LabelSet depsOf(RunMaps& run, const ItySeqP& s) { return getDepsItyseq(substItyseq(s, run)); }

// Whether w lies on the other side of v already (above v when r = w is to be
// recorded below v, and the twin): the labels of the recorded bound that
// puts it there, with those of the bindings through which it stands for its
// variable.
template <class Map>
std::optional<LabelSet> onOtherSide(RunMaps& run, int32_t v, int32_t w, const Map& upperOf, IndexMap& upperIndex,
                                    const Map& lowerOf, IndexMap& lowerIndex) {
    // The earliest bound of the list that stands for n.
    auto find = [&](const Map& m, IndexMap& indexes, int32_t of, int32_t n) -> std::optional<LabelSet> {
        if (auto* list = listOf(m, of)) {
            const VarBoundIndex& ix = indexOf(run, indexes, of, *list);
            if (auto it = ix.at.find(n); it != ix.at.end()) return depsOf(run, (*list)[it->second.first]);
        }
        return std::nullopt;
    };
    if (auto l = find(upperOf, upperIndex, w, v)) return l;
    return find(lowerOf, lowerIndex, v, w);
}

}  // namespace

EnvP Solver::recordTyvarBound(UniEnv& u, bool upper, int32_t v, const ItyP& r) {
    if (v == 0) return envNul();
    RunMaps& run = *u.run;
    if (auto w = varOf(run, r)) {
        if (*w == v) return envNul();
        // A cycle makes the two variables equal, which both of its bounds
        // entail: the equality carries the labels of each.
        std::optional<LabelSet> cycle =
            upper ? onOtherSide(run, v, *w, run.tyvarUpper, run.tyvarUpperIndex, run.tyvarLower, run.tyvarLowerIndex)
                  : onOtherSide(run, v, *w, run.tyvarLower, run.tyvarLowerIndex, run.tyvarUpper, run.tyvarUpperIndex);
        if (cycle) return mkEnv(EnvCst{CsIty{r, applyDepsIty(mkItyVar(v, kNeq), *cycle)}});
        linkShapes(run, v, *w, [&] { return depsOf(run, r); });
    } else if (auto c = shapeCycle(run, v, r, LabelSet())) {
        raise(ek::CIRCULARITY{}, std::move(*c));
    }
    return upper ? recordBound(run, v, r, run.tyvarUpper, run.tyvarUpperIndex, run.tyvarLower, true, subItyOf)
                 : recordBound(run, v, r, run.tyvarLower, run.tyvarLowerIndex, run.tyvarUpper, false, subItyOf);
}

EnvP Solver::recordSeqvarBound(UniEnv& u, bool upper, int32_t n, const ItySeqP& s) {
    if (n == 0) return envNul();
    RunMaps& run = *u.run;
    if (auto m = varOf(run, s)) {
        if (*m == n) return envNul();
        std::optional<LabelSet> cycle =
            upper ? onOtherSide(run, n, *m, run.seqvarUpper, run.seqvarUpperIndex, run.seqvarLower, run.seqvarLowerIndex)
                  : onOtherSide(run, n, *m, run.seqvarLower, run.seqvarLowerIndex, run.seqvarUpper, run.seqvarUpperIndex);
        if (cycle) return mkEnv(EnvCst{CsSeq{applyDepsItyseq(mkItySeqVar(n), *cycle), s}});
    }
    auto sub = [](ItySeqP a, ItySeqP b) { return Subtyping(SubSeq{std::move(a), std::move(b)}); };
    return upper ? recordBound(run, n, s, run.seqvarUpper, run.seqvarUpperIndex, run.seqvarLower, true, sub)
                 : recordBound(run, n, s, run.seqvarLower, run.seqvarLowerIndex, run.seqvarUpper, false, sub);
}

// ---- the ENVSUB arm ----

void Solver::subtyping(const Subtyping& sub, UniEnv& u, const LabelSet& L0, Stack& st) {
    if (!settings_.subtypingSwitch) {
        std::visit(Overloaded{
                       [&](const SubIty& x) { unify(CsIty{x.left, x.right}, u, L0, st); },
                       [&](const SubNam& x) { unify(CsNam{x.left, x.right}, u, L0, st); },
                       [&](const SubSeq& x) { unify(CsSeq{x.left, x.right}, u, L0, st); },
                       [&](const SubImp& x) { unify(CsSeq{x.left, x.right}, u, L0, st); },
                   },
                   sub);
        return;
    }
    std::visit(Overloaded{
                   [&](const SubIty& x) { subType(x.left, x.right, u, L0, st); },
                   [&](const SubNam& x) { subName(x, L0); },
                   [&](const SubSeq& x) { subSequence(x.left, x.right, false, u, L0, st); },
                   [&](const SubImp& x) { subSequence(x.left, x.right, true, u, L0, st); },
               },
               sub);
}

// SUBNAM: the related constructors, else a clash.
void Solver::subName(const SubNam& x, LabelSet L) {
    ItyConP c1 = x.left, c2 = x.right;
    peelDeps(c1, L);
    peelDeps(c2, L);
    const auto& a = std::get<ItyConNam>(c1->v);
    const auto& b = std::get<ItyConNam>(c2->v);
    if (nameBelow(a.name, b.name)) return;
    raise(ek::TYCONSCLASH{NamedEndpoint{a.name, a.label}, NamedEndpoint{b.name, b.label}}, std::move(L));
}

// SUBSEQ and SUBIMP (`arrow`: the argument and result of arrows): bound
// variables stand for their values, then an unbound variable or the items.
void Solver::subSequence(ItySeqP s1, ItySeqP s2, bool arrow, UniEnv& u, LabelSet L, Stack& st) {
    RunMaps& run = *u.run;
    for (;;) {
        peelDeps(s1, L);
        peelDeps(s2, L);
        auto* v = std::get_if<ItySeqVar>(&s1->v);
        auto* w = std::get_if<ItySeqVar>(&s2->v);
        if (v && w && v->var == w->var) return;
        if (v) {
            if (auto b = resolveSeqvar(run, v->var)) {
                L.unite(b->labels);
                s1 = b->target;
                continue;
            }
        }
        if (w) {
            if (auto b = resolveSeqvar(run, w->var)) {
                L.unite(b->labels);
                s2 = b->target;
                continue;
            }
        }
        if (arrow && (v || w)) {
            // An arrow has an argument and a result whatever else is
            // known: an unbound side becomes two fresh variables, so that
            // the argument is related contravariantly (a bound recorded
            // on the sequence would be woken as a plain sequence) and no
            // solved arrow keeps a sequence variable.
            const auto* other = std::get_if<ItySeqSeq>(&(v ? s2 : s1)->v);
            ItySeqP pair = mkItySeqSeq({mkItyVar(counters_.freshTyvar(), kNeq), mkItyVar(counters_.freshTyvar(), kNeq)},
                                       other ? other->label : 0);
            bindItyseqvar(pair, u, L, v ? v->var : w->var, st);
            continue;
        }
        if (v || w) return subSequenceVariable(s1, s2, u, L, st);
        return subSequenceItems(s1, s2, arrow, std::move(L), st);
    }
}

// An unbound sequence variable on either side, or both.
void Solver::subSequenceVariable(const ItySeqP& s1, const ItySeqP& s2, UniEnv& u, const LabelSet& L, Stack& st) {
    auto solve = [&](EnvP e) { push(st, std::move(e), L); };
    auto* v = std::get_if<ItySeqVar>(&s1->v);
    auto* w = std::get_if<ItySeqVar>(&s2->v);
    if (v && w) {
        EnvP e1 = recordSeqvarBound(u, true, v->var, applyDepsItyseq(s2, L));
        EnvP e2 = recordSeqvarBound(u, false, w->var, applyDepsItyseq(s1, L));
        solve(std::move(e2));
        solve(std::move(e1));
        return;
    }
    if (v) {
        if (auto f = freshSubItyseq(s2, true, counters_)) {
            solve(f->env);
            bindItyseqvar(f->seq, u, L, v->var, st);
            return;
        }
        solve(recordSeqvarBound(u, true, v->var, s2));
        return;
    }
    if (auto f = freshSubItyseq(s1, false, counters_)) {
        solve(f->env);
        bindItyseqvar(f->seq, u, L, w->var, st);
        return;
    }
    solve(recordSeqvarBound(u, false, w->var, s1));
}

// Two sequences of items: related item by item.
void Solver::subSequenceItems(const ItySeqP& s1, const ItySeqP& s2, bool arrow, LabelSet L, Stack& st) {
    auto solve = [&](EnvP e) { push(st, std::move(e), L); };
    const auto& x1 = std::get<ItySeqSeq>(s1->v).items;
    const auto& x2 = std::get<ItySeqSeq>(s2->v).items;
    if (arrow) {
        if (x1.size() != 2 || x2.size() != 2) throw Impossible("the arrow type should have 2 arguments");
        // The argument is contravariant, the result covariant.
        solve(mkEnv(EnvSub{subItyOf(x2[0], x1[0])}));
        solve(mkEnv(EnvSub{subItyOf(x1[1], x2[1])}));
        return;
    }
    if (x1.size() != x2.size())
        raise(ek::ARITYCLASH{ArityEndpoint{int32_t(x1.size()), std::get<ItySeqSeq>(s1->v).label},
                             ArityEndpoint{int32_t(x2.size()), std::get<ItySeqSeq>(s2->v).label}},
              std::move(L));
    for (size_t i = x1.size(); i-- > 0;) solve(mkEnv(EnvSub{subItyOf(x1[i], x2[i])}));
}

// SUBITY: lo <= hi. Bound variables stand for their values (the subtype's
// first), then an unbound variable or the structure of both sides.
void Solver::subType(ItyP lo, ItyP hi, UniEnv& u, LabelSet L, Stack& st) {
    RunMaps& run = *u.run;
    for (;;) {
        // The subtype's wrappers first.
        peelDeps(lo, L);
        peelDeps(hi, L);
        auto* p = std::get_if<ItyVar>(&hi->v);
        auto* q = std::get_if<ItyVar>(&lo->v);
        if (p && q && p->var == q->var) return;
        if (q) {
            if (auto b = resolveTyvar(run, q->var)) {
                L.unite(b->labels);
                lo = b->target;
                continue;
            }
        }
        if (p) {
            if (auto b = resolveTyvar(run, p->var)) {
                L.unite(b->labels);
                hi = b->target;
                continue;
            }
        }
        if (p || q) return subTypeVariable(lo, hi, u, L, st);
        return subTypeStructure(lo, hi, u, L, st);
    }
}

// An unbound type variable on either side, or both.
void Solver::subTypeVariable(const ItyP& lo, const ItyP& hi, UniEnv& u, const LabelSet& L, Stack& st) {
    RunMaps& run = *u.run;
    auto solve = [&](EnvP e) { push(st, std::move(e), L); };
    auto* p = std::get_if<ItyVar>(&hi->v);
    auto* q = std::get_if<ItyVar>(&lo->v);
    if (p && q) {
        EqStatus e = !q->eq.isEq() ? p->eq : (!p->eq.isEq() ? q->eq : EqStatus::eq(q->eq.label));
        ItyP p2 = applyDepsIty(mkItyVar(p->var, e), L), q2 = applyDepsIty(mkItyVar(q->var, e), L);
        EnvP e1 = recordTyvarBound(u, true, q->var, p2);
        EnvP e2 = recordTyvarBound(u, false, p->var, q2);
        solve(std::move(e2));
        solve(std::move(e1));
        return;
    }
    if (p) {  // the variable is the supertype
        if (auto c = shapeCycle(run, p->var, lo, L)) raise(ek::CIRCULARITY{}, std::move(*c));
        if (auto f = freshSubIty(lo, false, counters_)) {
            solve(f->env);
            bindItyvar(f->type, u, L, p->var, p->eq, st);
            return;
        }
        solve(recordTyvarBound(u, false, p->var, applyDepsIty(lo, L)));
        return;
    }
    // the variable is the subtype
    if (auto c = shapeCycle(run, q->var, hi, L)) raise(ek::CIRCULARITY{}, std::move(*c));
    if (auto f = freshSubIty(hi, true, counters_)) {
        solve(f->env);
        bindItyvar(f->type, u, L, q->var, q->eq, st);
        return;
    }
    solve(recordTyvarBound(u, true, q->var, applyDepsIty(hi, L)));
}

// Neither side a variable: or-types, constructed types, explicit type
// variables.
void Solver::subTypeStructure(const ItyP& lo, const ItyP& hi, UniEnv& u, const LabelSet& L, Stack& st) {
    RunMaps& run = *u.run;
    auto solve = [&](EnvP e) { push(st, std::move(e), L); };
    bool hiOr = std::holds_alternative<ItyOr>(hi->v), loOr = std::holds_alternative<ItyOr>(lo->v);
    bool hiCon = std::holds_alternative<ItyConApp>(hi->v), loCon = std::holds_alternative<ItyConApp>(lo->v);
    auto deferred = [&] {
        int32_t n = counters_.freshTyvar();
        run.tyvarUpper[n] = {applyDepsIty(hi, L)};
        run.tyvarLower[n] = {applyDepsIty(lo, L)};
    };
    if (hiOr && loOr) return deferred();
    if (hiOr && loCon) {
        if (auto f = freshSubIty(lo, false, counters_)) {
            solve(f->env);
            unify(CsIty{hi, f->type}, u, L, st);
            return;
        }
        return deferred();
    }
    if (hiCon && loOr) {
        if (auto f = freshSubIty(hi, true, counters_)) {
            solve(f->env);
            unify(CsIty{f->type, lo}, u, L, st);
            return;
        }
        return deferred();
    }
    if (hiCon && loCon) {
        const auto& c1 = std::get<ItyConApp>(hi->v);
        const auto& c2 = std::get<ItyConApp>(lo->v);
        auto [L2, d2] = extractDepsItycon(c2.con);
        auto [L1, d1] = extractDepsItycon(c1.con);
        LabelSet L3 = unionOf(L, unionOf(L1, L2));
        bool arrow = headName(d2) == "->" && headName(d1) == "->";
        Subtyping seq = arrow ? Subtyping(SubImp{c2.seq, c1.seq}) : Subtyping(SubSeq{c2.seq, c1.seq});
        push(st, mkEnv(EnvSub{std::move(seq)}), L3);
        push(st, mkEnv(EnvSub{SubNam{d2, d1}}), L3);
        return;
    }
    // An explicit type variable on either side: related only by
    // equality, so it is solved as the equality of the two types.
    unify(CsIty{hi, lo}, u, L, st);
}

}  // namespace qx
