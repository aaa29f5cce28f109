// Subtyping constraints. Every form reads left <= right: SUBITY(a, b) is
// a <= b (an argument below the domain it is passed to), SUBNAM, SUBSEQ and
// SUBIMP likewise. The related constructors: Nat <= Int, List <= Bag, and
// Unit and "*" each below the other.
#include "solver/solver_impl.h"
#include "solver/subst.h"
#include "solver/type_ops.h"
#include "syntax/depth_guard.h"
#include "syntax/failures.h"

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

// The variable number under the ITYDEP wrappers, if it is a variable.
std::optional<int32_t> varUnder(const ItyP& t) {
    if (auto* v = std::get_if<ItyVar>(&stripIty(t)->v)) return v->var;
    return std::nullopt;
}
std::optional<int32_t> seqVarUnder(const ItySeqP& s) {
    auto [l, bare] = extractDepsItyseq(s);
    if (auto* v = std::get_if<ItySeqVar>(&bare->v)) return v->var;
    return std::nullopt;
}

template <class List, class Under>
bool holds(const List* list, int32_t v, Under under) {
    if (!list) return false;
    for (const auto& x : *list)
        if (under(x) == std::optional<int32_t>(v)) return true;
    return false;
}

template <class Map>
const typename Map::mapped_type* listOf(const Map& m, int32_t v) {
    auto it = m.find(v);
    return it == m.end() ? nullptr : &it->second;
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
                              std::vector<ItyP> fresh;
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

EnvP Solver::recordUpper(UniEnv& u, int32_t v, const ItyP& r) {
    if (v == 0) return envNul();
    RunMaps& run = *u.run;
    if (auto w = varUnder(r)) {
        if (holds(listOf(run.tyvarUpper, *w), v, varUnder) || holds(listOf(run.tyvarLower, v), *w, varUnder))
            return mkEnv(EnvCst{CsIty{r, mkItyVar(v, kNeq)}});
    }
    run.tyvarUpper[v].push_back(r);
    std::vector<EnvP> cs;
    if (auto* lower = listOf(run.tyvarLower, v))
        for (auto it = lower->rbegin(); it != lower->rend(); ++it) cs.push_back(mkEnv(EnvSub{subItyOf(*it, r)}));
    return list2env(cs);
}

EnvP Solver::recordLower(UniEnv& u, int32_t v, const ItyP& r) {
    if (v == 0) return envNul();
    RunMaps& run = *u.run;
    if (auto w = varUnder(r)) {
        if (holds(listOf(run.tyvarUpper, v), *w, varUnder) || holds(listOf(run.tyvarLower, *w), v, varUnder))
            return mkEnv(EnvCst{CsIty{r, mkItyVar(v, kNeq)}});
    }
    run.tyvarLower[v].push_back(r);
    std::vector<EnvP> cs;
    if (auto* upper = listOf(run.tyvarUpper, v))
        for (auto it = upper->rbegin(); it != upper->rend(); ++it) cs.push_back(mkEnv(EnvSub{subItyOf(r, *it)}));
    return list2env(cs);
}

EnvP Solver::addUpperBoundSeq(UniEnv& u, int32_t n, const ItySeqP& s) {
    if (n == 0) return envNul();
    RunMaps& run = *u.run;
    if (auto m = seqVarUnder(s)) {
        if (holds(listOf(run.seqvarUpper, *m), n, seqVarUnder) || holds(listOf(run.seqvarLower, n), *m, seqVarUnder))
            return mkEnv(EnvCst{CsSeq{mkItySeqVar(n), s}});
    }
    run.seqvarUpper[n].push_back(s);
    std::vector<EnvP> cs;
    if (auto* lower = listOf(run.seqvarLower, n))
        for (auto it = lower->rbegin(); it != lower->rend(); ++it) cs.push_back(mkEnv(EnvSub{SubSeq{*it, s}}));
    return list2env(cs);
}

EnvP Solver::addLowerBoundSeq(UniEnv& u, int32_t n, const ItySeqP& s) {
    if (n == 0) return envNul();
    RunMaps& run = *u.run;
    if (auto m = seqVarUnder(s)) {
        if (holds(listOf(run.seqvarUpper, n), *m, seqVarUnder) || holds(listOf(run.seqvarLower, *m), n, seqVarUnder))
            return mkEnv(EnvCst{CsSeq{mkItySeqVar(n), s}});
    }
    run.seqvarLower[n].push_back(s);
    std::vector<EnvP> cs;
    if (auto* upper = listOf(run.seqvarUpper, n))
        for (auto it = upper->rbegin(); it != upper->rend(); ++it) cs.push_back(mkEnv(EnvSub{SubSeq{s, *it}}));
    return list2env(cs);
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
    LabelSet L = L0;
    RunMaps& run = *u.run;
    auto solve = [&](EnvP e) { push(st, std::move(e), L); };

    if (auto* x = std::get_if<SubNam>(&sub)) {
        ItyConP c1 = x->left, c2 = x->right;
        peelDeps(c1, L);
        peelDeps(c2, L);
        const auto& a = std::get<ItyConNam>(c1->v);
        const auto& b = std::get<ItyConNam>(c2->v);
        if (nameBelow(a.name, b.name)) return;
        raise(ek::TYCONSCLASH{NamedEndpoint{a.name, a.label}, NamedEndpoint{b.name, b.label}}, std::move(L));
    }

    if (std::holds_alternative<SubSeq>(sub) || std::holds_alternative<SubImp>(sub)) {
        bool imp = std::holds_alternative<SubImp>(sub);
        ItySeqP s1 = imp ? std::get<SubImp>(sub).left : std::get<SubSeq>(sub).left;
        ItySeqP s2 = imp ? std::get<SubImp>(sub).right : std::get<SubSeq>(sub).right;
        for (;;) {
            if (imp) {
                // The arrow's sides are looked at right first: a list below
                // an unbound variable becomes its bound with the wrappers it
                // still has, so their labels stay with the bound.
                peelDeps(s2, L);
                auto* w = std::get_if<ItySeqVar>(&s2->v);
                if (w && !run.uni.seqvarSubst.contains(w->var) &&
                    std::holds_alternative<ItySeqSeq>(extractDepsItyseq(s1).second->v)) {
                    solve(addLowerBoundSeq(u, w->var, s1));
                    return;
                }
            }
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
            if (v && w) {
                EnvP e1 = addUpperBoundSeq(u, v->var, applyDepsItyseq(s2, L));
                EnvP e2 = addLowerBoundSeq(u, w->var, applyDepsItyseq(s1, L));
                solve(std::move(e2));
                solve(std::move(e1));
                return;
            }
            if (v) {
                if (!imp) {
                    if (auto f = freshSubItyseq(s2, true, counters_)) {
                        solve(f->env);
                        bindItyseqvar(f->seq, u, L, v->var, st);
                        return;
                    }
                }
                solve(addUpperBoundSeq(u, v->var, s2));
                return;
            }
            if (w) {
                if (!imp) {
                    if (auto f = freshSubItyseq(s1, false, counters_)) {
                        solve(f->env);
                        bindItyseqvar(f->seq, u, L, w->var, st);
                        return;
                    }
                }
                solve(addLowerBoundSeq(u, w->var, s1));
                return;
            }
            const auto& x1 = std::get<ItySeqSeq>(s1->v).items;
            const auto& x2 = std::get<ItySeqSeq>(s2->v).items;
            if (imp) {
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
            return;
        }
    }

    // SUBITY: lo <= hi.
    const auto& si = std::get<SubIty>(sub);
    ItyP lo = si.left, hi = si.right;
    for (;;) {
        // The subtype's wrappers first.
        peelDeps(lo, L);
        peelDeps(hi, L);
        auto* p = std::get_if<ItyVar>(&hi->v);
        auto* q = std::get_if<ItyVar>(&lo->v);
        if (p && q) {
            if (p->var == q->var) return;
            EqStatus e = !q->eq.isEq() ? p->eq : (!p->eq.isEq() ? q->eq : EqStatus::eq(q->eq.label));
            if (auto b = resolveTyvar(run, q->var)) {
                L.unite(b->labels);
                lo = b->target;
                continue;
            }
            if (auto b = resolveTyvar(run, p->var)) {
                L.unite(b->labels);
                hi = b->target;
                continue;
            }
            ItyP p2 = applyDepsIty(mkItyVar(p->var, e), L), q2 = applyDepsIty(mkItyVar(q->var, e), L);
            EnvP e1 = recordUpper(u, q->var, p2);
            EnvP e2 = recordLower(u, p->var, q2);
            solve(std::move(e2));
            solve(std::move(e1));
            return;
        }
        if (p) {  // the variable is the supertype
            if (auto b = resolveTyvar(run, p->var)) {
                L.unite(b->labels);
                hi = b->target;
                continue;
            }
            if (auto f = freshSubIty(lo, false, counters_)) {
                solve(f->env);
                bindItyvar(f->type, u, L, p->var, p->eq, st);
                return;
            }
            solve(recordLower(u, p->var, applyDepsIty(lo, L)));
            return;
        }
        if (q) {  // the variable is the subtype
            if (auto b = resolveTyvar(run, q->var)) {
                L.unite(b->labels);
                lo = b->target;
                continue;
            }
            if (auto f = freshSubIty(hi, true, counters_)) {
                solve(f->env);
                bindItyvar(f->type, u, L, q->var, q->eq, st);
                return;
            }
            solve(recordUpper(u, q->var, applyDepsIty(hi, L)));
            return;
        }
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
        return;
    }
}

}  // namespace qx
