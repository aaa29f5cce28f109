// Builders of small internal types and environments for the solver's tests,
// and a runner that solves one environment with fresh counters.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "solver/filter.h"
#include "solver/subst.h"
#include "solver/uni_env.h"

namespace qx::test {

inline ItyP tv(int32_t n) { return mkItyVar(n, kNeq); }
inline ItyP tvEq(int32_t n, int32_t l) { return mkItyVar(n, EqStatus::eq(l)); }
inline ItyP etv(const std::string& name, int32_t label) { return mkItyEtv(name, label); }
inline ItyP dep(ItyP t, int32_t l) { return mkItyDep(std::move(t), l); }

// Lists the exceptions by exact name; a name not listed, such as a test's own "T", gets true.
inline bool eqFlag(const std::string& name) {
    return !(name == "Real" || name == "Type" || name == "Prop" || name == "Class" || name == "Deq" || name == "->");
}
// A constructor applied to arguments; label on both the sequence and the name.
inline ItyP con(const std::string& name, ItyList args = {}, int32_t label = 0) {
    return mkItyCon(mkItySeqSeq(std::move(args), label), mkItyConNam(name, eqFlag(name), label));
}
inline ItyP arrow(ItyP a, ItyP b, int32_t label = 0) { return mkArrowIty(label, std::move(a), std::move(b)); }
// Alternatives are numbered from 0 in the order of alts. The label goes on both the sequence and
// the or-type.
inline ItyP orType(ItyList alts, int32_t orVar, int32_t label = 0) {
    return mkItyOr(OrSeq{mkItySeqSeq(std::move(alts), label), orVar, label});
}

inline EnvP dep(EnvP e, int32_t l) { return mkEnvDep(std::move(e), l); }
inline EnvP seq(std::vector<EnvP> es) { return list2env(es); }
inline EnvP eq(ItyP a, ItyP b) { return mkEnv(EnvCst{CsIty{std::move(a), std::move(b)}}); }
// The lower type comes first: under subtyping, Nat then Int solves, and Int then Nat clashes.
inline EnvP sub(ItyP lo, ItyP hi) { return mkEnv(EnvSub{SubIty{std::move(lo), std::move(hi)}}); }
inline EnvP bindVid(const std::string& id, Scheme s, Origin o = Origin::USERCODE) {
    return mkEnv(EnvBin{BindVid{id, std::move(s)}, o});
}
inline EnvP bindMono(const std::string& id, int32_t var) { return bindVid(id, VMono{var, LabelSet()}); }
// Quantifies only the type variables in vars; others in t are left out of the bound. No sequence
// or other variables are quantified, and no constraints are deferred.
inline EnvP bindPoly(const std::string& id, ItyP t, std::set<int32_t> vars, Origin o = Origin::USERCODE) {
    Bound b;
    b.tyVars = std::move(vars);
    return bindVid(id, VPoly{mkBound(std::move(b)), std::move(t), emptyDeferred()}, o);
}
inline EnvP accVid(const std::string& id, int32_t var) { return mkEnv(EnvAcc{AccVid{id, var}}); }
inline EnvP pol(EnvP e, PolKind k) { return mkEnv(EnvPol{std::move(e), k}); }
inline EnvP err(const std::string& m, ErrSort s) { return mkEnv(EnvErr{m, s}); }

inline LabelSet labels(std::vector<int32_t> l) { return LabelSet::fromLabels(std::move(l)); }

// The counters belong to the object and are not reset between calls of solve. A test can hand the
// same counters to filterEnv before solving the filtered environment.
struct SolverRun {
    SolverSettings settings = makeSolverSettings();
    ConstraintCounters counters;
    SolverRun() {
        // Numbers used by hand in the tests stay below the fresh ones.
        counters.tyvarCounter.reset(1000);
        counters.seqvarCounter.reset(1000);
        counters.orvarCounter.reset(1000);
        counters.envvarCounter.reset(1000);
    }
    // Subtyping is off unless asked for, so a test of sub must pass true.
    SolveResult solve(const EnvP& e, bool subtyping = false) { return runSolver(subtyping, settings, counters, e); }
};

// The state of a solved run (a copy: it shares the run's maps).
inline UniEnv solved(const SolveResult& r) {
    // The failure is not fatal: the test goes on with a default UniEnv, and later expectations may
    // fail as a consequence.
    if (auto* u = std::get_if<Unsolvable>(&r)) ADD_FAILURE() << "unsolvable, kind index " << u->error.kind.index();
    auto* s = std::get_if<Solved>(&r);
    return s ? s->uni : UniEnv{};
}

// The reference points into r, so r must outlive its use. Reading a field of
// unsolvable(run.solve(e)) within one expression is fine, but a reference kept from such a
// temporary would dangle.
inline const ErrorRecord& unsolvable(const SolveResult& r) {
    // Static because the fallback is returned by reference and must outlive the call.
    static ErrorRecord none{};
    auto* u = std::get_if<Unsolvable>(&r);
    if (!u) {
        ADD_FAILURE() << "solved";
        return none;
    }
    return u->error;
}

// Calling this without using the result is itself an assertion, since a different kind records a
// failure. K must be default constructible for the fallback, and the returned reference lives only
// as long as r.
template <class K>
const K& kindOf(const SolveResult& r) {
    const ErrorRecord& e = unsolvable(r);
    auto* k = std::get_if<K>(&e.kind);
    if (!k) {
        ADD_FAILURE() << "other kind, index " << e.kind.index();
        static K none{};
        return none;
    }
    return *k;
}

// The name of the outermost constructor of the substituted type of var.
inline std::string headOf(const UniEnv& u, int32_t var) {
    // Substitution comes before stripping because the value bound to var can bring label wrappers
    // of its own.
    ItyP t = stripIty(substIty(tv(var), u));
    // The constructor can be wrapped separately from the type, so it is stripped too before its
    // name is read.
    if (auto* c = std::get_if<ItyConApp>(&t->v)) return std::get<ItyConNam>(stripItycon(c->con)->v).name;
    // Still a variable after substitution means unbound, as when subtyping only records Nat as a
    // lower bound.
    if (std::holds_alternative<ItyVar>(t->v)) return "var";
    if (auto* e = std::get_if<ItyEtv>(&t->v)) return e->name;
    return "or";
}

}  // namespace qx::test
