/*
 * Builds, tests and tears down constraint environments, which are trees of shared immutable nodes.
 * Lists become right-nested EnvApp chains and label sets become EnvDep or EnvDeps wrappers, so
 * trees can grow very deep. For that reason the destructor passes child environments to the
 * teardown helpers, and the null test keeps its own work list instead of recursing.
 */
#include "constraints/env.h"

#include "constraints/teardown.h"
#include "base/small_list.h"

namespace qx {

using teardown::give;

// Every form is listed, so a new form that holds environments cannot be
// forgotten here. The types inside binders and constraints tear themselves
// down iteratively.
Env::~Env() {
    std::visit(Overloaded{
                   [](EnvVar&) {},
                   [](EnvBin&) {},
                   [](EnvAcc&) {},
                   [](EnvCst& c) {
                       // CsEnv is the only constraint alternative with an environment inside; the
                       // others hold types, names or sequences.
                       if (auto* e = std::get_if<CsEnv>(&c.cst)) give(e->env);
                   },
                   [](EnvSub&) {},
                   [](EnvPol& p) { give(p.env); },
                   [](EnvApp& a) {
                       give(a.first);
                       give(a.second);
                   },
                   [](EnvSet& s) {
                       // The children are given up only when sole() yields the vector; on null
                       // this node leaves the list untouched.
                       if (std::vector<EnvP>* envs = s.envs.sole())
                           for (auto& e : *envs) give(e);
                   },
                   [](EnvLoc& l) {
                       give(l.local);
                       give(l.body);
                   },
                   [](EnvDep& d) { give(d.env); },
                   [](EnvFil& f) { give(f.env); },
                   [](EnvErr&) {},
                   [](EnvOvl&) {},
                   [](EnvTof&) {},
                   [](EnvMrk&) {},
                   [](EnvLab&) {},
                   [](EnvOve&) {},
                   [](EnvNul&) {},
                   [](EnvDeps& d) { give(d.env); },
               },
               v);
    // Runs after the visit, once this node has handed over all its children.
    teardown::drain();
}

const EnvP& envNul() {
    // Built on the first call and kept by this static, so the returned reference stays valid
    // between calls. Callers that need an owner copy it.
    static const EnvP e = mkEnv(EnvNul{});
    return e;
}

const DeferredP& emptyDeferred() {
    static const DeferredP d = std::make_shared<const Deferred>();
    return d;
}

EnvP list2env(const std::vector<EnvP>& envs) {
    if (envs.empty()) return envNul();
    // Built from the end, so the first environment encloses the others.
    EnvP acc = envs.back();
    // For [a, b, c], acc starts as c, then becomes EnvApp(b, c) and finally EnvApp(a, EnvApp(b,
    // c)). With one element the loop does not run and that element is returned unwrapped. The
    // empty case must return earlier, because back() needs an element and size() - 1 would wrap
    // around.
    for (size_t i = envs.size() - 1; i-- > 0;) acc = mkEnv(EnvApp{envs[i], std::move(acc)});
    return acc;
}

bool isNullEnv(const EnvP& e) {
    // Most environments asked about are a single constraint or binder.
    if (!std::holds_alternative<EnvSet>(e->v) && !std::holds_alternative<EnvApp>(e->v))
        return std::holds_alternative<EnvNul>(e->v);
    // A work list: sets and sequences may be long or deeply nested.
    SmallList<const Env*, 16> pending;
    // Raw pointers are enough here: e keeps the whole tree alive during the walk.
    pending.push_back(e.get());
    while (!pending.empty()) {
        const Env* p = pending.back();
        pending.pop_back();
        bool null = std::visit(Overloaded{
                                   [](const EnvNul&) { return true; },
                                   [&](const EnvSet& s) {
                                       // An empty set pushes nothing and so counts as null.
                                       for (const auto& x : s.envs) pending.push_back(x.get());
                                       return true;
                                   },
                                   [&](const EnvApp& a) {
                                       // The second goes in before the first, so the first is
                                       // examined first. The order affects only how soon a
                                       // non-null form ends the walk, not the answer.
                                       pending.push_back(a.second.get());
                                       pending.push_back(a.first.get());
                                       return true;
                                   },
                                   [](const EnvVar&) { return false; },
                                   [](const EnvBin&) { return false; },
                                   [](const EnvAcc&) { return false; },
                                   [](const EnvCst&) { return false; },
                                   [](const EnvSub&) { return false; },
                                   [](const EnvPol&) { return false; },
                                   [](const EnvLoc&) { return false; },
                                   [](const EnvDep&) { return false; },
                                   [](const EnvFil&) { return false; },
                                   [](const EnvErr&) { return false; },
                                   [](const EnvOvl&) { return false; },
                                   [](const EnvTof&) { return false; },
                                   [](const EnvMrk&) { return false; },
                                   [](const EnvLab&) { return false; },
                                   [](const EnvOve&) { return false; },
                                   [](const EnvDeps&) { return false; },
                               },
                               p->v);
        if (!null) return false;
    }
    return true;
}

EnvP applyDepsEnv(EnvP env, const LabelSet& labels) {
    // Each pass wraps the previous result, so labels 2 and 5 give EnvDep(EnvDep(env, 2), 5).
    for (int32_t l : labels) env = mkEnvDep(std::move(env), l);
    return env;
}

EnvP depsEnv(EnvP env, const LabelSet& labels) {
    // Keeps the rule that an EnvDeps node never carries an empty set.
    if (labels.empty()) return env;
    return mkEnv(EnvDeps{std::move(env), labels});
}

}  // namespace qx
