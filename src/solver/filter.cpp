#include "solver/filter.h"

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

struct Filter {
    const LabelSet& removed;
    const LabelSet& kept;
    LabelSet both;  // kept and not removed
    ConstraintCounters& counters;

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
    EnvP labelled(const EnvP& e) {
        auto [labels, body] = collapseEnv(e);
        // Membership by search: the kept set is as large as the program.
        bool whole = true;
        for (int32_t l : labels) whole = whole && both.contains(l);
        if (whole) return e;
        for (int32_t l : labels)
            if (!removed.contains(l) && !kept.contains(l)) return envNul();
        return dummyOf(body);
    }

    static EnvP join(EnvP r1, EnvP r2) {
        if (isNullEnv(r1)) return r2;
        if (isNullEnv(r2)) return r1;
        return mkEnv(EnvApp{std::move(r1), std::move(r2)});
    }

    EnvP run(const EnvP& e) {
        ensureStackRoom();
        if (std::holds_alternative<EnvApp>(e->v)) {
            // A sequence: its parts in order, then joined from the right, so
            // that a long chain costs no recursion.
            std::vector<EnvP> parts;
            const EnvP* cur = &e;
            while (auto* a = std::get_if<EnvApp>(&(*cur)->v)) {
                parts.push_back(run(a->first));
                cur = &a->second;
            }
            EnvP acc = run(*cur);
            for (size_t i = parts.size(); i-- > 0;) acc = join(std::move(parts[i]), std::move(acc));
            return acc;
        }
        return std::visit(
            Overloaded{
                [&](const EnvNul&) { return e; },
                [&](const EnvDep&) { return labelled(e); },
                [&](const EnvDeps&) { return labelled(e); },
                [&](const EnvFil& f) -> EnvP {
                    if (both.contains(f.label)) return mkEnv(EnvFil{run(f.env), f.label});
                    if (removed.contains(f.label)) return mkEnv(EnvVar{counters.freshEnvvar()});
                    return envNul();
                },
                [&](const EnvCst& c) -> EnvP {
                    auto* ce = std::get_if<CsEnv>(&c.cst);
                    if (!ce) throw Impossible("equality constraint should always be labelled");
                    return mkEnv(EnvCst{CsEnv{ce->envVar, run(ce->env)}});
                },
                [&](const EnvPol& p) { return mkEnv(EnvPol{run(p.env), p.kind}); },
                [&](const EnvLoc& l) {
                    EnvP r1 = run(l.local);
                    EnvP r2 = run(l.body);
                    return mkEnv(EnvLoc{std::move(r1), std::move(r2)});
                },
                [&](const EnvSet& s) {
                    std::vector<EnvP> dummies, others;
                    for (const auto& x : s.envs) {
                        EnvP r = run(x);
                        (isDumEnv(r) ? dummies : others).push_back(std::move(r));
                    }
                    dummies.insert(dummies.end(), std::make_move_iterator(others.begin()),
                                   std::make_move_iterator(others.end()));
                    return mkEnv(EnvSet{std::move(dummies)});
                },
                [&](const EnvApp&) -> EnvP { throw Impossible("unreachable"); },
                [&](const EnvBin&) -> EnvP { throw Impossible("binder should always be labelled"); },
                [&](const EnvVar&) -> EnvP { throw Impossible("variable should always be labelled"); },
                [&](const EnvAcc&) -> EnvP { throw Impossible("accessor should always be labelled"); },
                [&](const EnvSub&) -> EnvP { throw Impossible("subtyping constraint should always be labelled"); },
                [&](const EnvOve&) -> EnvP { throw Impossible("ove environment should always be labelled"); },
                [&](const EnvOvl&) -> EnvP { throw Impossible("envovl should always be labelled"); },
                [&](const EnvLab&) -> EnvP { throw Impossible("lab environment should always be labelled"); },
                [&](const EnvTof&) -> EnvP { throw Impossible("type requests should always be labelled"); },
                [&](const EnvErr&) -> EnvP { throw Impossible("enverr should always be labelled"); },
                [&](const EnvMrk&) -> EnvP {
                    throw Impossible("marker environment should not be generated at initial constraint generation");
                },
            },
            e->v);
    }
};

}  // namespace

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
    std::vector<const Env*> todo{e.get()};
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
    Filter f{removed, kept, LabelSet::fromLabels(std::move(both)), counters};
    return f.run(e);
}

}  // namespace qx
