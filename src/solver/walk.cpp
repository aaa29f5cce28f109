// The environment walk of one solver run, the typing context and its
// lookups, the accessors, local scopes and generalisation points.
#include <algorithm>
#include <set>

#include "base/small_list.h"
#include "solver/solver_impl.h"
#include "constraints/print_env.h"
#include "solver/open_vars.h"
#include "solver/subst.h"
#include "solver/typeof_report.h"
#include "solver/type_ops.h"
#include "base/depth_guard.h"
#include "base/failures.h"
#include "base/prefetch.h"

namespace qx {

namespace {
// What a generalisation point asks for around itself (see there): about
// one small declaration's constraints before it, two after it.
constexpr size_t kDeclarationBytesBelow = 4096, kDeclarationBytesAbove = 8192;
}  // namespace

SolverSettings makeSolverSettings() {
    SolverSettings s;
    s.placeholderSlice = mk_term(PROG_P, 0, "", {}, {}, {});
    return s;
}

SolveResult runSolver(bool subtyping, SolverSettings& settings, ConstraintCounters& counters, const EnvP& env) {
    settings.subtypingSwitch = subtyping;
    UniEnv u;
    u.run = std::make_shared<RunMaps>();
    u.ove = std::make_shared<const OveMap>();
    auto mon = std::make_shared<IeTyvars>();
    mon->implicitTyvars.emplace(0, LabelSet());
    u.mon = std::move(mon);
    u.tyc.chain = envNul();
    Solver solver(settings, counters);
    try {
        UniEnv r = solver.walk(env, std::move(u), LabelSet(), 0);
        settings.typeofSwitch = false;
        return Solved{std::move(r)};
    } catch (TypeErrorEx& e) {
        settings.typeofSwitch = false;
        return Unsolvable{std::move(e.record)};
    }
}

void Solver::raise(ErrorKind kind, LabelSet labels) const {
    throw TypeErrorEx{ErrorRecord{0, settings_.placeholderSlice, {}, std::move(kind), std::move(labels)}};
}

// ---- typing context ----

namespace {

// The key refers to name, which must outlive it.
TycKey keyOf(char kind, const std::string& name) {
    std::string k;
    k.reserve(name.size() + 1);
    k.push_back(kind);
    k += name;
    return TycKey{std::hash<std::string>{}(k), kind, &name};
}

char binderKey(const Binder& b) {
    return std::visit(Overloaded{
                          [](const BindVid&) { return kVidKey; },
                          [](const BindTyc&) { return kTycKey; },
                          [](const BindTyv&) { return kTyvKey; },
                          [](const BindAtm&) { return kAtmKey; },
                      },
                      b);
}

const std::string& binderName(const Binder& b) {
    return std::visit([](const auto& x) -> const std::string& { return x.id; }, b);
}

[[noreturn]] void unexpectedTyc() { throw Impossible("Unexpected type environment in unification environment"); }

// Visits one entry of a typing context with f, which handles the seven forms
// a context is made of (ENVNUL, ENVMRK, ENVVAR, ENVDEP, ENVDEPS, ENVAPP,
// ENVBIN); any other form is an internal failure.
template <class F>
void visitTycForm(const Env& e, F f) {
    std::visit(Overloaded{
                   std::move(f),
                   [](const EnvAcc&) { unexpectedTyc(); },
                   [](const EnvCst&) { unexpectedTyc(); },
                   [](const EnvSub&) { unexpectedTyc(); },
                   [](const EnvPol&) { unexpectedTyc(); },
                   [](const EnvSet&) { unexpectedTyc(); },
                   [](const EnvLoc&) { unexpectedTyc(); },
                   [](const EnvFil&) { unexpectedTyc(); },
                   [](const EnvErr&) { unexpectedTyc(); },
                   [](const EnvOvl&) { unexpectedTyc(); },
                   [](const EnvTof&) { unexpectedTyc(); },
                   [](const EnvLab&) { unexpectedTyc(); },
                   [](const EnvOve&) { unexpectedTyc(); },
               },
               e.v);
}

}  // namespace

Tyc Solver::appendTyc(Tyc tyc, RunMaps& run, const EnvP& entry, const LabelSet& wrap) {
    Tyc r = std::move(tyc);
    r.chain = mkEnv(EnvApp{std::move(r.chain), depsEnv(entry, wrap)});
    // Index what the entry holds, older parts first, each binder with the
    // labels of the ENVDEPs above it.
    struct Item {
        const EnvP* env;
        LabelSet labels;
    };
    // Most entries are one binder under its wrappers: no heap for them.
    SmallList<Item, 8> todo;
    todo.push_back({&entry, wrap});
    // What monOfTyc reads of the entry, oldest first.
    SmallList<const Env*, 4> leaves;
    while (!todo.empty()) {
        Item it = std::move(todo.back());
        todo.pop_back();
        const EnvP& e = *it.env;
        visitTycForm(*e, Overloaded{
                       [&](const EnvNul&) {},
                       [&](const EnvMrk&) { leaves.push_back(e.get()); },
                       [&](const EnvVar&) {
                           r.barrier = run.nextSeq++;
                           leaves.push_back(e.get());
                       },
                       [&](const EnvDep& d) { todo.push_back({&d.env, it.labels.with(d.label)}); },
                       [&](const EnvDeps& d) { todo.push_back({&d.env, unionOf(it.labels, d.labels)}); },
                       [&](const EnvApp& a) {
                           todo.push_back({&a.second, it.labels});
                           todo.push_back({&a.first, std::move(it.labels)});
                       },
                       [&](const EnvBin& b) {
                           if (auto* vid = std::get_if<BindVid>(&b.binder()); vid && std::holds_alternative<VMono>(vid->scheme))
                               leaves.push_back(e.get());
                           auto entryP = makePooled<const TycEntry>(TycEntry{run.nextSeq++, e, std::move(it.labels)});
                           (r.scoped ? r.recent : r.index)
                               .set(keyOf(binderKey(b.binder()), binderName(b.binder())), std::move(entryP));
                       },
                   });
    }
    // A walk of the chain takes the newer part of each pair first, the
    // opposite of the order above.
    if (!leaves.empty()) {
        MonoLeaves::Leaves newestFirst(leaves.begin(), leaves.end());
        std::reverse(newestFirst.begin(), newestFirst.end());
        r.monoLeaves = std::allocate_shared<MonoLeaves>(PoolAllocator<MonoLeaves>{}, entry, std::move(newestFirst),
                                                        std::move(r.monoLeaves));
    }
    return r;
}

TycSearch searchTyc(const Tyc& tyc, char binderKind, const std::string& name) {
    const TycKey key = keyOf(binderKind, name);
    const TycEntryP* e = tyc.recent.find(key);
    if (!e) e = tyc.index.find(key);
    int64_t at = e ? (*e)->seq : -1;
    if (tyc.barrier > at) return TycSearch{TycSearch::Kind::UNDECIDED, nullptr};
    if (!e) return TycSearch{TycSearch::Kind::NOTFOUND, nullptr};
    return TycSearch{TycSearch::Kind::FOUND, *e};
}

namespace {

// The scheme with the labels that enclose its binder pushed in.
Scheme pushLabels(const Scheme& s, const LabelSet& labels) {
    if (labels.empty()) return s;
    return std::visit(
        Overloaded{
            [&](const VMono& m) -> Scheme { return VMono{m.var, unionOf(m.deps, labels)}; },
            [&](const VOdec& o) -> Scheme { return VOdec{o.bound, o.orVar, applyDepsIty(o.ity, labels)}; },
            [&](const VPoly& p) -> Scheme {
                if (p.deferred->empty()) return VPoly{p.bound, applyDepsIty(p.ity, labels), p.deferred};
                Deferred d;
                for (const auto& sub : p.deferred->subtypings)
                    d.subtypings.push_back(std::visit(
                        Overloaded{
                            [&](const SubIty& x) -> Subtyping {
                                return SubIty{applyDepsIty(x.left, labels), applyDepsIty(x.right, labels)};
                            },
                            [&](const SubNam& x) -> Subtyping {
                                return SubNam{applyDepsItycon(x.left, labels), applyDepsItycon(x.right, labels)};
                            },
                            [&](const SubSeq& x) -> Subtyping {
                                return SubSeq{applyDepsItyseq(x.left, labels), applyDepsItyseq(x.right, labels)};
                            },
                            [&](const SubImp& x) -> Subtyping {
                                return SubImp{applyDepsItyseq(x.left, labels), applyDepsItyseq(x.right, labels)};
                            },
                        },
                        sub));
                for (const auto& o : p.deferred->overloads)
                    d.overloads.push_back(OverloadingConstraint{unionOf(o.labels, labels), o.first, o.second});
                return VPoly{p.bound, applyDepsIty(p.ity, labels), std::make_shared<const Deferred>(std::move(d))};
            },
        },
        s);
}

const Binder& binderOf(const TycEntry& e) { return std::get<EnvBin>(e.bin->v).binder(); }
Origin originOf(const TycEntry& e) { return std::get<EnvBin>(e.bin->v).origin; }

}  // namespace

VidSearch lookupVid(const Tyc& tyc, const std::string& name) {
    TycSearch r = searchTyc(tyc, kVidKey, name);
    VidSearch v{r.kind, Origin::USERCODE, std::nullopt};
    if (r.kind == TycSearch::Kind::FOUND) {
        v.origin = originOf(*r.entry);
        v.scheme = pushLabels(std::get<BindVid>(binderOf(*r.entry)).scheme, r.entry->labels);
    }
    return v;
}

std::optional<ItyP> lookupLabelType(const UniEnv& u, int32_t label) {
    auto it = u.run->labTypes.find(label);
    if (it == u.run->labTypes.end()) return std::nullopt;
    return substIty(mkItyVar(it->second.first, kNeq), *u.run);
}

// ---- the walk ----

UniEnv Solver::walk(const EnvP& env, UniEnv u, const LabelSet& L, int32_t acc) {
    ensureStackRoom();
    StackLease lease(*this);
    Stack& st = lease.stack();
    st.push_back(Task{env, L, acc, std::nullopt});
    while (!st.empty()) {
        // (Read every so many tasks: a read of shared memory costs more
        // than a task.)
        if (settings_.abandonWord && ++tasksSinceLook_ >= 256) {
            tasksSinceLook_ = 0;
            if (settings_.abandonWord->load() != settings_.abandonRound) throw SolveAbandoned{};
        }
        Task t = std::move(st.back());
        st.pop_back();
        if (t.cst)
            unify(*t.cst, u, t.labels, st);
        else
            step(t, u, st);
    }
    return u;
}

void Solver::step(const Task& t, UniEnv& u, Stack& st) {
    const LabelSet& L = t.labels;
    const EnvForm& form = t.env->v;
    // A switch, not a visit: this runs for every node of every walk.
    switch (form.index()) {
        case formIndex<EnvNul, EnvForm>:
            return;
        case formIndex<EnvApp, EnvForm>: {
            // A pair's task would be taken next and only push its parts: a
            // nest of pairs in first places pushes its parts at once, in the
            // same order, and empty parts, which do nothing, are left out.
            const EnvApp* a = std::get_if<EnvApp>(&form);
            for (;;) {
                if (!std::holds_alternative<EnvNul>(a->second->v))
                    st.push_back(Task{a->second, t.labels, t.acc, std::nullopt});
                const EnvForm& first = a->first->v;
                if (const EnvApp* inner = std::get_if<EnvApp>(&first)) {
                    a = inner;
                    continue;
                }
                if (!std::holds_alternative<EnvNul>(first)) st.push_back(Task{a->first, t.labels, t.acc, std::nullopt});
                return;
            }
        }
        case formIndex<EnvSet, EnvForm>: {
            const EnvSet& s = *std::get_if<EnvSet>(&form);
            for (size_t i = s.envs.size(); i-- > 0;) st.push_back(Task{s.envs[i], t.labels, t.acc, std::nullopt});
            return;
        }
        case formIndex<EnvDep, EnvForm>:
        case formIndex<EnvDeps, EnvForm>:
            labelled(t, u, st);
            return;
        case formIndex<EnvFil, EnvForm>: {
            const EnvFil& f = *std::get_if<EnvFil>(&form);
            try {
                // (Checkpoints are kept while the files come in their order.)
                const std::vector<CapturedFile>* files = settings_.checkpoints ? settings_.capturedFiles : nullptr;
                if (files && !capturesOff_ &&
                    (filesCaptured_ >= files->size() || (*files)[filesCaptured_].label != f.label))
                    capturesOff_ = true;
                if (files && !capturesOff_)
                    u = walkCapturing(f.env, u, L.with(f.label), t.acc, (*files)[filesCaptured_++].declarations);
                else
                    u = walk(f.env, u, L.with(f.label), t.acc);
            } catch (TypeErrorEx& ex) {
                ex.record.labels.insert(f.label);
                ex.record.id = 0;
                ex.record.regions.clear();
                throw;
            }
            return;
        }
        case formIndex<EnvLoc, EnvForm>:
            u = local(*std::get_if<EnvLoc>(&form), std::move(u), L, t.acc);
            return;
        case formIndex<EnvPol, EnvForm>:
            u = generalisationPoint(*std::get_if<EnvPol>(&form), std::move(u), L, t.acc);
            return;
        case formIndex<EnvBin, EnvForm>: {
            const EnvBin& b = *std::get_if<EnvBin>(&form);
            EnvP entry = t.env;
            if (auto* tc = std::get_if<BindTyc>(&b.binder())) {
                ItyP ity = substIty(tc->fn.ity, *u.run);
                ItySeqP params = substItyseq(tc->fn.params, *u.run);
                BoundP bound = mergeBound(getIEtyvarsIty(ity), getIEtyvarsItyseq(params));
                entry = mkEnv(EnvBin{BindTyc{tc->id, TypeFunction{ity, params, bound}}, b.origin});
            }
            u.tyc = appendTyc(std::move(u.tyc), *u.run, entry, L);
            return;
        }
        case formIndex<EnvVar, EnvForm>: {
            const EnvVar& v = *std::get_if<EnvVar>(&form);
            // Follow bindings to other environment variables (through
            // their label wrappers, whose labels stay with the result).
            int32_t n = v.var;
            LabelSet extra;
            EnvP resolved = t.env;
            std::set<int32_t> seen{n};
            for (;;) {
                auto it = u.run->uni.envvarSubst.find(n);
                if (it == u.run->uni.envvarSubst.end()) {
                    if (n != v.var) resolved = mkEnv(EnvVar{n});
                    break;
                }
                LabelSet ls;
                const Env* b = unwrapDeps(it->second, ls).get();
                auto* w = std::get_if<EnvVar>(&b->v);
                if (!w) {
                    resolved = it->second;
                    break;
                }
                extra.unite(ls);
                if (!seen.insert(w->var).second) {
                    resolved = mkEnv(EnvVar{w->var});
                    break;
                }
                n = w->var;
            }
            u.tyc = appendTyc(std::move(u.tyc), *u.run, depsEnv(resolved, extra), L);
            return;
        }
        case formIndex<EnvAcc, EnvForm>:
            accessor(std::get_if<EnvAcc>(&form)->acc(), u, L, t.acc, st);
            return;
        case formIndex<EnvCst, EnvForm>:
            unify(std::get_if<EnvCst>(&form)->cst, u, L, st);
            return;
        case formIndex<EnvSub, EnvForm>:
            subtyping(std::get_if<EnvSub>(&form)->sub, u, L, st);
            return;
        case formIndex<EnvErr, EnvForm>: {
            const EnvErr& e = *std::get_if<EnvErr>(&form);
            switch (e.sort) {
                case ErrSort::SYNTAX: raise(ek::SYNTAXERROR{e.message}, L);
                case ErrSort::REBOUND: raise(ek::UNREBOUNDABLE{e.message}, L);
                case ErrSort::PARSE: raise(ek::UNPARSABLE{e.message}, L);
            }
            throw Impossible("unknown error sort");
        }
        case formIndex<EnvOvl, EnvForm>:
            overloadCheck(*std::get_if<EnvOvl>(&form), u, L);
            return;
        case formIndex<EnvTof, EnvForm>: {
            if (!settings_.typeofSwitch) return;
            const EnvTof& tof = *std::get_if<EnvTof>(&form);
            VidSearch r = lookupVid(u.tyc, tof.id);
            if (r.kind == TycSearch::Kind::UNDECIDED) return;
            reportTypeof(tof.id, r.scheme ? &*r.scheme : nullptr, settings_.out);
            return;
        }
        case formIndex<EnvMrk, EnvForm>:
            throw Impossible("marker environment should not be generated at inital constraint generation");
        case formIndex<EnvLab, EnvForm>: {
            const EnvLab& l = *std::get_if<EnvLab>(&form);
            if (l.label < 0) unitSummary(l, u);
            else u.run->labTypes.insert_or_assign(l.label, std::pair{l.var, l.label});
            return;
        }
        case formIndex<EnvOve, EnvForm>: {
            const EnvOve& o = *std::get_if<EnvOve>(&form);
            if (!u.run->oveEnv.emplace(o.orVar, o.names).second) throw Impossible("");
            return;
        }
    }
    throw Impossible("unknown environment form");
}

void Solver::labelled(const Task& t, UniEnv& u, Stack& st) {
    // A nest of wrappers adds its labels at once; the innermost label (the
    // smallest of an ENVDEPS) becomes the accessor label.
    LabelSet inner;
    const EnvP* body;
    int32_t acc;
    if (auto* d = std::get_if<EnvDep>(&t.env->v)) {
        inner = t.labels.with(d->label);
        acc = d->label;
        body = &d->env;
    } else {
        const auto& ds = std::get<EnvDeps>(t.env->v);
        inner = unionOf(t.labels, ds.labels);
        acc = ds.labels.min();
        body = &ds.env;
    }
    for (;;) {
        if (auto* d = std::get_if<EnvDep>(&(*body)->v)) {
            inner.insert(d->label);
            acc = d->label;
            body = &d->env;
        } else if (auto* ds = std::get_if<EnvDeps>(&(*body)->v)) {
            inner.unite(ds->labels);
            acc = ds->labels.min();
            body = &ds->env;
        } else {
            break;
        }
    }
    // The body would be the next task taken: it is walked at once.
    step(Task{*body, std::move(inner), acc, std::nullopt}, u, st);
}

// ---- summaries of units ----

namespace {

bool sameMon(const IeTyvars& a, const IeTyvars& b) {
    return a.explicitTyvars == b.explicitTyvars && a.implicitTyvars == b.implicitTyvars;
}

// Every variable of the type is one the bound renames at instantiation
// (sequence variables are shared by every instance, so none may occur), or
// an open variable of the unit openUnit's summary.
bool closedBy(const ItyP& t, const Bound& b, int32_t openUnit = -1);
bool closedBy(const ItySeqP& s, const Bound& b, int32_t openUnit = -1) {
    ensureStackRoom();
    if (!s->open) return true;
    return std::visit(Overloaded{
                          [&](const ItySeqSeq& x) {
                              return std::all_of(x.items.begin(), x.items.end(),
                                                 [&](const ItyP& i) { return closedBy(i, b, openUnit); });
                          },
                          [&](const ItySeqVar& v) { return isOpenVarOf(openUnit, v.var); },
                          [&](const ItySeqDep& d) { return closedBy(d.seq, b, openUnit); },
                      },
                      s->v);
}
bool closedBy(const ItyP& t, const Bound& b, int32_t openUnit) {
    ensureStackRoom();
    if (!t->open) return true;
    return std::visit(Overloaded{
                          [&](const ItyVar& v) {
                              return v.var == 0 || b.tyVars.count(v.var) != 0 || isOpenVarOf(openUnit, v.var);
                          },
                          [&](const ItyEtv& e) { return b.etvs.count(e.name) != 0; },
                          [&](const ItyConApp& c) { return closedBy(c.seq, b, openUnit); },
                          [&](const ItyOr& o) {
                              return b.orVars.count(o.choice.orVar) != 0 && closedBy(o.choice.seq, b, openUnit);
                          },
                          [&](const ItyDep& d) { return closedBy(d.ity, b, openUnit); },
                      },
                      t->v);
}

// A piece of a typing context made of closed value binders and markers
// only (with closedTypes, closed type-constructor and message-header
// binders too, the type constructors' open variables being openUnit's;
// tycons: any type-constructor binder); found: whether it holds marker m.
bool summarisable(const EnvP& piece, std::optional<int32_t> m, bool& found, bool tycons, bool closedTypes,
                  int32_t openUnit) {
    SmallList<const Env*, 16> todo;
    todo.push_back(piece.get());
    while (!todo.empty()) {
        const Env* e = todo.back();
        todo.pop_back();
        bool ok = std::visit(Overloaded{
                                 [](const EnvNul&) { return true; },
                                 [&](const EnvMrk& k) {
                                     found = found || (m && *m == k.marker);
                                     return true;
                                 },
                                 [&](const EnvDep& d) {
                                     todo.push_back(d.env.get());
                                     return true;
                                 },
                                 [&](const EnvDeps& d) {
                                     todo.push_back(d.env.get());
                                     return true;
                                 },
                                 [&](const EnvApp& a) {
                                     todo.push_back(a.first.get());
                                     todo.push_back(a.second.get());
                                     return true;
                                 },
                                 [&](const EnvBin& b) {
                                     if (auto* tyc = std::get_if<BindTyc>(&b.binder())) {
                                         if (tycons) return true;
                                         const TypeFunction& fn = tyc->fn;
                                         return closedTypes && closedBy(fn.ity, *fn.bound, openUnit) &&
                                                closedBy(fn.params, *fn.bound, openUnit);
                                     }
                                     const Scheme* scheme = nullptr;
                                     if (auto* vid = std::get_if<BindVid>(&b.binder())) scheme = &vid->scheme;
                                     if (auto* atm = std::get_if<BindAtm>(&b.binder()); atm && closedTypes)
                                         scheme = &atm->scheme;
                                     auto* poly = scheme ? std::get_if<VPoly>(scheme) : nullptr;
                                     return poly && poly->deferred->empty() && closedBy(poly->ity, *poly->bound);
                                 },
                                 [](const auto&) { return false; },
                             },
                             e->v);
        if (!ok) return false;
    }
    return true;
}

}  // namespace

std::optional<TycSummary> pastNewestBarrier(const UniEnv& u) {
    if (u.tyc.barrier < 0 || !u.ove->empty() || !numberFree(*u.mon)) return std::nullopt;
    TycSummary s;
    bool found = false;
    for (const Env* e = u.tyc.chain.get();;) {
        auto* a = std::get_if<EnvApp>(&e->v);
        if (!a) return std::nullopt;
        LabelSet ignored;
        if (std::holds_alternative<EnvVar>(unwrapDeps(a->second, ignored)->v)) break;
        if (!summarisable(a->second, std::nullopt, found, false, false, -1)) return std::nullopt;
        s.pieces.push_back(a->second);
        e = a->first.get();
    }
    std::reverse(s.pieces.begin(), s.pieces.end());
    s.monAfter = u.mon;
    return s;
}

namespace {

// The open variables of a captured unit's type functions: each free
// variable, which the walk left unbound and unconstrained, takes the unit's
// next open number.
struct OpenRenaming {
    int32_t unit;
    std::map<int32_t, int32_t> ty, seq;
    std::vector<int32_t> tyOrder, seqOrder;

    ItyP tyVar(const ItyVar& v, const RunMaps& run) {
        auto it = ty.find(v.var);
        if (it == ty.end()) {
            if (v.var < 0 || run.uni.tyvarSubst.contains(v.var) || constrainedBesideBinding(run, v.var))
                return nullptr;
            const std::optional<int32_t> n = openVar(unit, ty.size() + seq.size());
            if (!n) return nullptr;
            it = ty.emplace(v.var, *n).first;
            tyOrder.push_back(*n);
        }
        return mkItyVar(it->second, v.eq);
    }
    ItySeqP seqVar(int32_t v, const RunMaps& run) {
        auto it = seq.find(v);
        if (it == seq.end()) {
            if (v < 0 || run.uni.seqvarSubst.contains(v) || seqConstrainedBesideBinding(run, v)) return nullptr;
            const std::optional<int32_t> n = openVar(unit, ty.size() + seq.size());
            if (!n) return nullptr;
            it = seq.emplace(v, *n).first;
            seqOrder.push_back(*n);
        }
        return mkItySeqVar(it->second);
    }
};

// The scheme of every atom that no later lookup reads: its type can tell
// no later walk apart, so any type a header left it stands as this one.
const Scheme& unreadAtomScheme() {
    static const Scheme s = [] {
        auto b = std::make_shared<Bound>();
        b->tyVars.insert(1);
        return Scheme{VPoly{std::move(b), mkItyVar(1, kNeq), emptyDeferred()}};
    }();
    return s;
}

// The piece with each message-header binder whose type is a variable the
// substitution has bound to a closed type given that type instead, as a
// scheme that every lookup copies (an atom that no later unit reads: the
// scheme above), and each type constructor's free variables renamed to
// the unit's open ones; none when a read binder's variable is left open
// (or stands for a removed binding), or a free variable is not one the
// walk left alone.
EnvP withHeadersClosed(const EnvP& piece, RunMaps& run, const TycSummaries& summaries, OpenRenaming& open) {
    return mapBinders(piece, [&](const EnvP& bin, const EnvBin& b) -> EnvP {
        if (auto* tyc = std::get_if<BindTyc>(&b.binder())) {
            // (The initial environment's are kept as they are.)
            const TypeFunction& fn = tyc->fn;
            if (open.unit == kInitialUnit || (closedBy(fn.ity, *fn.bound) && closedBy(fn.params, *fn.bound)))
                return bin;
            return withFreeVarsMapped(bin, b, *tyc,
                                      FreeVarMap{[&](const ItyVar& v) { return open.tyVar(v, run); },
                                                 [&](int32_t v) { return open.seqVar(v, run); }});
        }
        auto* atm = std::get_if<BindAtm>(&b.binder());
        auto* mono = atm ? std::get_if<VMono>(&atm->scheme) : nullptr;
        if (!mono) return bin;
        if (!summaries.atomRead(atm->id)) return mkEnv(EnvBin(BindAtm{atm->id, unreadAtomScheme()}, b.origin));
        if (mono->var == 0) return nullptr;
        ItyP t = substIty(mkItyVar(mono->var, kNeq), run);
        if (isDummyType(t) || !closedBy(t, *emptyBound())) return nullptr;
        return mkEnv(EnvBin(
            BindAtm{atm->id, VPoly{emptyBound(), applyDepsIty(std::move(t), mono->deps), emptyDeferred()}}, b.origin));
    });
}

}  // namespace

UniEnv Solver::walkCapturing(const EnvP& list, UniEnv u, const LabelSet& L, int32_t acc, size_t count) {
    // The list is split as the table of units splits it (its ENVAPP spine,
    // the last declaration its tail), and the state after the last
    // declaration of the file before is the one this file starts from, or
    // the declarations are not numbered so.
    std::vector<UnitCheckpoint>& kept = *settings_.checkpoints;
    if (unitsCaptured_ > 0 && count > 0) {
        const UnitCheckpoint& last = kept.back();
        if (last.chain.get() != u.tyc.chain.get() || last.barrier != u.tyc.barrier || last.marker != u.marker ||
            last.mon.get() != u.mon.get() || last.noPending != u.ove->empty()) {
            capturesOff_ = true;
            return walk(list, std::move(u), L, acc);
        }
    }
    const EnvP* cur = &list;
    for (size_t i = 0; i < count; ++i) {
        const EnvP* part = cur;
        const EnvApp* a = nullptr;
        if (i + 1 < count) {
            a = std::get_if<EnvApp>(&(*cur)->v);
            if (!a) {
                capturesOff_ = true;
                return walk(*cur, std::move(u), L, acc);
            }
            part = &a->first;
        }
        if (unitsCaptured_++ == 0) kept.push_back(checkpointOf(u));
        u = walk(*part, std::move(u), L, acc);
        kept.push_back(checkpointOf(u));
        if (a) cur = &a->second;
    }
    return count == 0 ? walk(list, std::move(u), L, acc) : u;
}

UnitCheckpoint Solver::checkpointOf(const UniEnv& u, bool since) {
    return UnitCheckpoint{u.tyc.chain, u.tyc.barrier, u.marker, u.mon, since ? monOfTyc(u) : IeTyvars(), u.ove->empty()};
}

void Solver::captureStart(int32_t unit, const UniEnv& u) { captures_.push_back(Capture{unit, checkpointOf(u)}); }

// A captured unit: what it leaves in the typing context is its part of the
// chain, as long as the rest of the state after it holds nothing a later
// part could tell from that of a walk of it (pending overloading left, a
// monomorphic variable, a new barrier, a binder that instances do not copy).
// A summarised unit appends that part, where the state before it is as it
// was when captured.

namespace {

// The summary of the chain's part between before and after (given a way to
// close the types of its headers, as the summaries want them closed), as a
// capture makes it; none where the part cannot be summarised.
std::optional<TycSummary> summaryOf(const UnitCheckpoint& before, const UnitCheckpoint& after, int32_t unit,
                                    const std::function<EnvP(const EnvP&, OpenRenaming&)>* closeHeaders) {
    if (!numberFree(*before.mon) || !numberFree(before.since)) return std::nullopt;
    if (after.barrier != before.barrier || !after.noPending || !numberFree(*after.mon)) return std::nullopt;
    TycSummary s;
    if (after.marker != before.marker) s.marker = after.marker;
    bool found = !s.marker;
    OpenRenaming open{unit, {}, {}, {}, {}};
    for (const Env* e = after.chain.get(); e != before.chain.get();) {
        auto* a = std::get_if<EnvApp>(&e->v);
        if (!a) return std::nullopt;
        EnvP piece = closeHeaders ? (*closeHeaders)(a->second, open) : a->second;
        if (!piece || !summarisable(piece, s.marker, found, unit == kInitialUnit, closeHeaders != nullptr, unit))
            return std::nullopt;
        s.pieces.push_back(std::move(piece));
        e = a->first.get();
    }
    s.openTy = std::move(open.tyOrder);
    s.openSeq = std::move(open.seqOrder);
    if (!found) return std::nullopt;
    std::reverse(s.pieces.begin(), s.pieces.end());
    s.monBefore = *before.mon;
    s.monSince = before.since;
    s.monAfter = after.mon;
    return s;
}

}  // namespace

std::optional<TycSummary> summaryBetween(const UnitCheckpoint& before, const UnitCheckpoint& after, int32_t unit) {
    return summaryOf(before, after, unit, nullptr);
}

void Solver::captureEnd(int32_t unit, const UniEnv& u) {
    if (captures_.empty() || captures_.back().unit != unit) return;
    Capture c = std::move(captures_.back());
    captures_.pop_back();
    const std::function<EnvP(const EnvP&, OpenRenaming&)> close = [&](const EnvP& piece, OpenRenaming& open) {
        return withHeadersClosed(piece, *u.run, *settings_.summaries, open);
    };
    std::optional<TycSummary> s =
        summaryOf(c.before, checkpointOf(u, false), unit, settings_.summaries->closedTypesToo() ? &close : nullptr);
    if (s) settings_.summaries->captured(unit, std::move(*s));
}

void Solver::unitSummary(const EnvLab& l, UniEnv& u) {
    if (!settings_.summaries) return;
    if (l.label == kCaptureStartLabel) {
        captureStart(l.var, u);
        return;
    }
    if (l.label == kCaptureEndLabel) {
        captureEnd(l.var, u);
        return;
    }
    const TycSummary* s = settings_.summaries->summary(l.var);
    if (!s || !sameMon(*u.mon, s->monBefore) || !sameMon(monOfTyc(u), s->monSince)) throw SummaryRefused{};
    const bool atStart = u.tyc.chain.get() == envNul().get() && u.tyc.index.empty() && u.tyc.recent.empty() &&
                         !u.tyc.scoped && u.tyc.barrier == -1 && u.run->nextSeq == 0;
    if (atStart && s->fromStart) {
        u.tyc = s->fromStart->first;
        u.run->nextSeq = s->fromStart->second;
    } else {
        for (const EnvP& piece : s->pieces) u.tyc = appendTyc(std::move(u.tyc), *u.run, piece, LabelSet());
        if (atStart) s->fromStart = std::make_shared<const std::pair<Tyc, int64_t>>(u.tyc, u.run->nextSeq);
    }
    u.mon = s->monAfter;
    if (s->marker) u.marker = s->marker;
}

// ---- accessors ----

void Solver::accessor(const Accessor& a, UniEnv& u, const LabelSet& L, int32_t acc, Stack& st) {
    std::visit(
        Overloaded{
            [&](const AccVid& x) {
                VidSearch r = lookupVid(u.tyc, x.id);
                if (r.kind == TycSearch::Kind::UNDECIDED) return;
                if (r.kind == TycSearch::Kind::NOTFOUND) raise(ek::FREEID{x.id}, L);
                Instance in = instantiate(acc, *r.scheme, u);
                if (isDummyType(in.type)) return;
                ItyP ty = relabelIty(in.type, r.origin == Origin::PRELUDE, acc);
                push(st, in.env, L);
                // (Its task would be taken next: unified at once.)
                unifyIty(std::move(ty), mkItyVar(x.var, kNeq), u, L, st);
            },
            [&](const AccAtm& x) {
                TycSearch r = searchTyc(u.tyc, kAtmKey, x.id);
                if (r.kind == TycSearch::Kind::UNDECIDED) return;
                if (r.kind == TycSearch::Kind::NOTFOUND) raise(ek::FREEATOMS{x.id}, L);
                Scheme s = pushLabels(std::get<BindAtm>(binderOf(*r.entry)).scheme, r.entry->labels);
                Instance in = instantiate(acc, s, u);
                if (isDummyType(in.type)) return;
                unify(CsIty{mkItyVar(x.var, kNeq), in.type}, u, L, st);
            },
            [&](const AccTyv& x) {
                TycSearch r = searchTyc(u.tyc, kTyvKey, x.id);
                if (r.kind == TycSearch::Kind::UNDECIDED) return;
                if (r.kind == TycSearch::Kind::NOTFOUND) raise(ek::FREEID{x.id}, L);
                const auto& b = std::get<BindTyv>(binderOf(*r.entry));
                auto [d, bare] = extractDepsIty(b.ity);
                d.unite(r.entry->labels);
                auto* v = std::get_if<ItyVar>(&bare->v);
                if (!v) throw Impossible("explicit type variable binder should bind an implicit type variable");
                if (v->var == 0) return;
                ItyP ty = b.expl == Explicitness::EXPLICIT ? mkItyEtv(x.id, acc) : mkItyVar(v->var, kNeq);
                unify(CsIty{mkItyVar(x.var, kNeq), ty}, u, unionOf(L, d), st);
            },
            [&](const AccTyc& x) {
                TycSearch r = searchTyc(u.tyc, kTycKey, x.id);
                if (r.kind == TycSearch::Kind::UNDECIDED) return;
                if (r.kind == TycSearch::Kind::NOTFOUND) raise(ek::FREEID{x.id}, L);
                const auto& fn = std::get<BindTyc>(binderOf(*r.entry)).fn;
                Renaming ren = renamingOf(*fn.bound, counters_, false);
                ItySeqP params = renameItyseq(ren, applyDepsItyseq(fn.params, r.entry->labels));
                ItyP body = renameIty(ren, applyDepsIty(fn.ity, r.entry->labels));
                if (isDummyType(body)) return;
                if (auto* sv = std::get_if<ItySeqVar>(&stripItyseq(params)->v); sv && sv->var == 0) return;
                bool prelude = r.entry && originOf(*r.entry) == Origin::PRELUDE;
                body = relabelIty(body, prelude, acc);
                params = relabelItyseq(params, prelude, acc);
                pushCst(st, CsIty{body, mkItyVar(x.var, kNeq)}, L);
                // (Its task would be taken next: unified at once.)
                unifySeq(mkItySeqVar(x.seqVar), std::move(params), u, L, st);
            },
        },
        a);
}

// ---- local scopes and generalisation points ----

namespace {

// Whether a part of a typing context holds an entry (a binder, a marker, an
// environment variable), not only the pairs and wrappers of empty parts.
bool holdsEntries(const EnvP& piece) {
    SmallList<const Env*, 16> todo;
    todo.push_back(piece.get());
    while (!todo.empty()) {
        const Env* e = todo.back();
        todo.pop_back();
        if (auto* a = std::get_if<EnvApp>(&e->v)) {
            todo.push_back(a->first.get());
            todo.push_back(a->second.get());
        } else if (auto* d = std::get_if<EnvDep>(&e->v)) {
            todo.push_back(d->env.get());
        } else if (auto* ds = std::get_if<EnvDeps>(&e->v)) {
            todo.push_back(ds->env.get());
        } else if (!std::holds_alternative<EnvNul>(e->v)) {
            return true;
        }
    }
    return false;
}

}  // namespace

UniEnv Solver::local(const EnvLoc& e, UniEnv u, const LabelSet& L, int32_t acc) {
    Tyc before = u.tyc;
    u.tyc.scoped = true;
    UniEnv u1 = walk(e.local, std::move(u), L, acc);
    int32_t m = counters_.freshMarker();
    u1.tyc = appendTyc(std::move(u1.tyc), *u1.run, mkEnv(EnvMrk{m}), LabelSet());
    UniEnv u2 = walk(e.body, std::move(u1), L, acc);
    EnvP after = envAfterMarker(m, u2.tyc.chain);
    // The walked context goes first, so that before is held here alone.
    u2.tyc = Tyc{};
    // A body that left nothing (an expression's scope) appends nothing:
    // in a nest of such scopes, each would otherwise append the empty parts
    // of all those inside it again.
    if (!holdsEntries(after)) u2.tyc = std::move(before);
    else u2.tyc = appendTyc(std::move(before), *u2.run, after, LabelSet());
    return u2;
}

UniEnv Solver::generalisationPoint(const EnvPol& e, UniEnv u, const LabelSet& L, int32_t acc) {
    // A top-level declaration's constraints were made together, the parts
    // walked first last, just before this point, and the next declaration's
    // right after them. Asked for now, while this one is walked, they come
    // in as a stream instead of one miss per node: the walk of a large
    // program waits on memory for most of its nodes otherwise.
    if (e.kind == PolKind::TOP) prefetchAround(&e, kDeclarationBytesBelow, kDeclarationBytesAbove);
    int32_t m = counters_.freshMarker();
    Tyc before = u.tyc;
    u.tyc.scoped = true;
    u.tyc = appendTyc(std::move(u.tyc), *u.run, mkEnv(EnvMrk{m}), LabelSet());
    if (e.kind == PolKind::TOP) u.ove = std::make_shared<const OveMap>();
    UniEnv u2 = walk(e.env, std::move(u), L, acc);
    if (e.kind == PolKind::TOP) {
        for (const auto& [key, list] : *u2.ove) {
            if (list.empty()) continue;
            const OverloadingConstraint& c = list.front();
            LabelSet labels = unionOf(c.labels, L);
            labels.unite(getDepsItyseq(c.first.seq));
            labels.unite(getDepsItyseq(c.second.seq));
            raise(ek::TOPOVERLOAD{}, std::move(labels));
        }
    }
    EnvP after = envAfterMarker(m, u2.tyc.chain);
    auto [labels, bindings] = stripBind(after);
    u2.tyc = std::move(before);
    UniEnv u3 = updateUniEnvEnv(std::move(u2), bindings, labels, e.kind);
    if (e.kind == PolKind::TOP) u3.ove = std::make_shared<const OveMap>();
    return u3;
}

UniEnv Solver::updateUniEnvEnv(UniEnv u, const EnvP& bindings, const LabelSet& labels, PolKind k) {
    // The bindings, left to right, without recursion on their number.
    SmallList<const EnvP*, 8> order, todo;
    todo.push_back(&bindings);
    while (!todo.empty()) {
        const EnvP* e = todo.back();
        todo.pop_back();
        if (auto* a = std::get_if<EnvApp>(&(*e)->v)) {
            todo.push_back(&a->second);
            todo.push_back(&a->first);
        } else if (!std::holds_alternative<EnvNul>((*e)->v)) {
            order.push_back(e);
        }
    }
    for (const EnvP* ep : order) {
        const EnvP& e = *ep;
        auto* bin = std::get_if<EnvBin>(&e->v);
        bool accepted = bin && (std::holds_alternative<BindTyc>(bin->binder()) || std::holds_alternative<BindVid>(bin->binder()));
        if (!accepted) {
            if (settings_.out) {
                settings_.out->write(toStringEnv(*e));
                settings_.out->flush();
            }
            throw Impossible("The environment should be a constrained binder");
        }
        auto* vid = std::get_if<BindVid>(&bin->binder());
        if (!vid || std::holds_alternative<VPoly>(vid->scheme)) {
            u.tyc = appendTyc(std::move(u.tyc), *u.run, e, labels);
            continue;
        }
        Scheme scheme = vid->scheme;
        if (auto* mono = std::get_if<VMono>(&vid->scheme)) {
            ItyP t = applyDepsIty(mkItyVar(mono->var, kNeq), unionOf(mono->deps, labels));
            Generalised g = generaliseBinding(k, u, t);
            scheme = VPoly{g.bound, g.type,
                           g.subtypings.empty() && g.overloads.empty()
                               ? emptyDeferred()
                               : std::make_shared<const Deferred>(Deferred{std::move(g.subtypings), std::move(g.overloads)})};
            if (k != PolKind::NES) {
                int32_t m = counters_.freshMarker();
                u.mon = g.mon;
                u.marker = m;
                u.tyc = appendTyc(std::move(u.tyc), *u.run, mkEnv(EnvMrk{m}), LabelSet());
            }
        } else {
            const auto& od = std::get<VOdec>(vid->scheme);
            Generalised g = generaliseBinding(k, u, applyDepsIty(od.ity, labels));
            scheme = VOdec{g.bound, od.orVar, g.type};
            if (k != PolKind::NES) {
                int32_t m = counters_.freshMarker();
                u.mon = g.mon;
                u.marker = m;
                u.tyc = appendTyc(std::move(u.tyc), *u.run, mkEnv(EnvMrk{m}), LabelSet());
            }
        }
        u.tyc = appendTyc(std::move(u.tyc), *u.run, mkEnv(EnvBin{BindVid{vid->id, std::move(scheme)}, bin->origin}), labels);
    }
    return u;
}

namespace {

// Where in a link the gathering of monomorphic variables stops for the
// marker: at that marker or an environment variable (the number of leaves
// when it goes on past the link).
size_t stopOf(const MonoLeaves& m, const std::optional<int32_t>& marker) {
    for (size_t i = 0; i < m.leaves.size(); ++i) {
        const Env* e = m.leaves[i];
        if (auto* k = std::get_if<EnvMrk>(&e->v)) {
            if (marker && *marker == k->marker) return i;
        } else if (std::holds_alternative<EnvVar>(e->v)) {
            return i;
        }
    }
    return m.leaves.size();
}

// Lets go of the links a pointer alone holds one after the other.
template <class T, class Next>
void releaseChain(std::shared_ptr<const T> p, Next next) {
    while (p && p.use_count() == 1) {
        std::shared_ptr<const T> n = std::move(next(const_cast<T&>(*p)));
        p = std::move(n);
    }
}

}  // namespace

MonoCell::~MonoCell() {
    releaseChain(std::move(next), [](MonoCell& c) -> std::shared_ptr<const MonoCell>& { return c.next; });
}

MonoLeaves::~MonoLeaves() {
    // (Each link let go of lets go of its own binders, as MonoCell's do.)
    releaseChain(std::move(older), [](MonoLeaves& m) -> std::shared_ptr<const MonoLeaves>& { return m.older; });
}

IeTyvars Solver::monOfTyc(const UniEnv& u) {
    // The chain newest first, down to the marker of the latest
    // generalisation or an environment variable: the links down to one
    // that kept its binders for this marker, or to the stop.
    // (Each with where the gathering stops in it.)
    SmallList<std::pair<const MonoLeaves*, size_t>, 16> path;
    std::shared_ptr<const MonoCell> binders;
    for (const MonoLeaves* m = u.tyc.monoLeaves.get(); m; m = m->older.get()) {
        if (m->kept.made && m->kept.marker == u.marker) {
            binders = m->kept.binders;
            break;
        }
        path.push_back({m, stopOf(*m, u.marker)});
        if (path.back().second < m->leaves.size()) break;
    }
    for (size_t i = path.size(); i-- > 0;) {
        const auto [m, stop] = path[i];
        if (stop < m->leaves.size()) binders = nullptr;
        for (size_t j = stop; j-- > 0;)
            if (std::holds_alternative<EnvBin>(m->leaves[j]->v))
                binders = std::make_shared<MonoCell>(m->leaves[j], binders);
        m->kept = MonoLeaves::Kept{true, u.marker, binders};
    }
    IeTyvars acc;
    for (const MonoCell* c = binders.get(); c; c = c->next.get()) {
        const auto& mono = std::get<VMono>(std::get<BindVid>(std::get<EnvBin>(c->binder->v).binder()).scheme);
        IeTyvars v = getDepsIEtyvarsIty(applyDepsIty(substIty(mkItyVar(mono.var, kNeq), *u.run), mono.deps));
        for (auto& [k, l] : v.explicitTyvars) acc.explicitTyvars.try_emplace(k, std::move(l));
        for (auto& [k, l] : v.implicitTyvars) acc.implicitTyvars.try_emplace(k, std::move(l));
    }
    return acc;
}

Solver::Generalised Solver::generaliseBinding(PolKind k, const UniEnv& u, const ItyP& t) {
    CloseVisited visited;
    auto [T, C] = closeIty(t, u, visited, k, *this);
    IeTyvars M = monOfTyc(u);
    // The monomorphic variables of the marker, brought up to date; the
    // highest-numbered variable that reaches a variable gives its labels.
    IeTyvars A;
    A.explicitTyvars = u.mon->explicitTyvars;
    for (auto it = u.mon->implicitTyvars.rbegin(); it != u.mon->implicitTyvars.rend(); ++it) {
        IeTyvars v = getDepsIEtyvarsIty(applyDepsIty(substIty(mkItyVar(it->first, kNeq), *u.run), it->second));
        for (auto& [key, l] : v.explicitTyvars) A.explicitTyvars.try_emplace(key, std::move(l));
        for (auto& [key, l] : v.implicitTyvars) A.implicitTyvars.try_emplace(key, std::move(l));
    }
    for (auto& [key, l] : A.explicitTyvars) M.explicitTyvars.try_emplace(key, std::move(l));
    for (auto& [key, l] : A.implicitTyvars) M.implicitTyvars.try_emplace(key, std::move(l));
    auto mon = std::make_shared<const IeTyvars>(std::move(M));

    Generalised g;
    g.mon = mon;
    auto [T2, B] = generaliseIty(k, T, *mon);
    g.type = std::move(T2);
    // The bounds of the pending or-constraints and of the subtypings go into
    // one set each, made a bound once at the end: merged bound by bound,
    // each merge copied every variable gathered so far, which a binder with
    // thousands of subtypings (nested injections under subtyping) made
    // quadratic.
    Bound gathered;
    auto gather = [&](const BoundP& b) {
        gathered.orVars.insert(b->orVars.begin(), b->orVars.end());
        gathered.etvs.insert(b->etvs.begin(), b->etvs.end());
        gathered.tyVars.insert(b->tyVars.begin(), b->tyVars.end());
    };
    // The pending or-constraints: their variables join the bound too, so
    // that every instance gets fresh ones.
    for (const auto& [key, list] : *u.ove) {
        for (const auto& c : list) {
            auto [s2, b2] = generaliseItyseq(k, c.second.seq, *mon);
            auto [s1, b1] = generaliseItyseq(k, c.first.seq, *mon);
            gather(b2);
            gather(b1);
            g.overloads.push_back(OverloadingConstraint{c.labels, OrSeq{std::move(s1), c.first.orVar, c.first.label},
                                                        OrSeq{std::move(s2), c.second.orVar, c.second.label}});
        }
    }
    for (const auto& c : C) {
        g.subtypings.push_back(std::visit(
            Overloaded{
                [&](const SubIty& x) -> Subtyping {
                    auto [r, br] = generaliseIty(k, x.right, *mon);
                    auto [l, bl] = generaliseIty(k, x.left, *mon);
                    gather(br);
                    gather(bl);
                    return SubIty{std::move(l), std::move(r)};
                },
                [&](const SubNam& x) -> Subtyping { return x; },
                [&](const SubSeq& x) -> Subtyping {
                    auto [l, bl] = generaliseItyseq(k, x.left, *mon);
                    auto [r, br] = generaliseItyseq(k, x.right, *mon);
                    gather(bl);
                    gather(br);
                    return SubSeq{std::move(l), std::move(r)};
                },
                [&](const SubImp& x) -> Subtyping {
                    auto [l, bl] = generaliseItyseq(k, x.left, *mon);
                    auto [r, br] = generaliseItyseq(k, x.right, *mon);
                    gather(bl);
                    gather(br);
                    return SubImp{std::move(l), std::move(r)};
                },
            },
            c));
    }
    // (Where nothing was gathered the bound stays the same object.)
    if (!gathered.empty()) {
        gather(B);
        g.bound = mkBound(std::move(gathered));
    } else {
        g.bound = std::move(B);
    }
    return g;
}

void Solver::overloadCheck(const EnvOvl& e, const UniEnv& u, const LabelSet& L) {
    TycSearch r = searchTyc(u.tyc, kTycKey, e.id);
    if (r.kind != TycSearch::Kind::FOUND) return;
    const auto& fn = std::get<BindTyc>(binderOf(*r.entry)).fn;
    // The body as the lookup gives it carries the labels around the binder;
    // they say nothing about its shape, so the test looks through them.
    if (std::holds_alternative<ItyVar>(extractDepsIty(fn.ity).second->v)) return;
    LabelSet labels = unionOf(getDepsIty(fn.ity), r.entry->labels);
    labels.unite(L);
    raise(ek::SYNTAXERROR{"In an overloading statement, a type variable cannot be overloaded to two types with the "
                          "same type constructor"},
          std::move(labels));
}

}  // namespace qx
