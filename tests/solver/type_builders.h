// Short builders of internal types, schemes and environments for the
// printer tests.
#pragma once
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "constraints/env.h"
#include "constraints/ity.h"

namespace qx::testing {

// kNeq marks a variable with no equality requirement; eqVar puts a labelled equality status in the
// same argument instead.
inline ItyP var(int32_t n) { return mkItyVar(n, kNeq); }
inline ItyP eqVar(int32_t n, int32_t label) { return mkItyVar(n, EqStatus::eq(label)); }
inline ItyP etv(std::string name, int32_t label = 0) { return mkItyEtv(std::move(name), label); }
inline ItyP dep(ItyP t, int32_t label) { return mkItyDep(std::move(t), label); }

inline ItySeqP seq(ItyList items, int32_t label = 0) { return mkItySeqSeq(std::move(items), label); }
inline ItySeqP seqVar(int32_t n) { return mkItySeqVar(n); }
inline ItySeqP seqDep(ItySeqP s, int32_t label) { return mkItySeqDep(std::move(s), label); }

// A constructor built from a bare string gets eq true and label 0; tests that need another status
// or label must call this directly.
inline ItyConP name(std::string n, bool eq = true, int32_t label = 0) {
    return mkItyConNam(std::move(n), eq, label);
}
inline ItyConP conDep(ItyConP c, int32_t label) { return mkItyConDep(std::move(c), label); }

inline ItyP app(ItySeqP s, ItyConP c) { return mkItyCon(std::move(s), std::move(c)); }
inline ItyP app(ItyList args, std::string n) { return app(seq(std::move(args)), name(std::move(n))); }
// The braces select the ItyList overload, because a string does not fit the ItyConP parameter.
// base("Int") is therefore Int applied to an empty sequence with label 0, not to a null sequence.
inline ItyP base(std::string n) { return app({}, std::move(n)); }
// mkArrowIty takes its label first, while the builders here take it last so that it can be left
// out.
inline ItyP arrow(ItyP a, ItyP b, int32_t label = 0) { return mkArrowIty(label, std::move(a), std::move(b)); }
inline OrSeq orseq(ItySeqP s, int32_t orvar, int32_t label = 0) { return OrSeq{std::move(s), orvar, label}; }
inline ItyP orType(ItySeqP s, int32_t orvar, int32_t label = 0) { return mkItyOr(orseq(std::move(s), orvar, label)); }

// The overloading constraint whose printed sides are, in order, shown and
// other: the printers show the second choice first.
inline OverloadingConstraint orEq(OrSeq shown, OrSeq other, std::vector<int32_t> labels) {
    return OverloadingConstraint{LabelSet::fromLabels(std::move(labels)), std::move(other), std::move(shown)};
}
inline Subtyping subIty(ItyP smaller, ItyP larger) { return SubIty{std::move(smaller), std::move(larger)}; }

// An empty list leaves its part of the bound empty, which prints as {}.
inline BoundP bound(std::vector<int32_t> tyvars, std::vector<std::string> etvs, std::vector<int32_t> orvars) {
    Bound b;
    b.tyVars.insert(tyvars.begin(), tyvars.end());
    b.etvs.insert(etvs.begin(), etvs.end());
    b.orVars.insert(orvars.begin(), orvars.end());
    return mkBound(std::move(b));
}

inline Scheme mono(int32_t n, std::vector<int32_t> deps = {}) { return VMono{n, LabelSet::fromLabels(std::move(deps))}; }
inline Scheme poly(BoundP b, ItyP t, std::vector<Subtyping> subs = {}, std::vector<OverloadingConstraint> ors = {}) {
    // The Deferred object is allocated even when subs and ors are both empty, so a scheme built
    // here does not hold a null pointer there.
    return VPoly{std::move(b), std::move(t), std::make_shared<const Deferred>(Deferred{std::move(subs), std::move(ors)})};
}
inline Scheme odec(BoundP b, int32_t orvar, ItyP t) { return VOdec{std::move(b), orvar, std::move(t)}; }

inline EnvP env(EnvForm f) { return mkEnv(std::move(f)); }
// The label comes first here, the reverse of mkEnvDep, so nested calls read from the outer label
// inwards.
inline EnvP envDep(int32_t label, EnvP e) { return mkEnvDep(std::move(e), label); }
inline EnvP envApp(EnvP a, EnvP b) { return env(EnvApp{std::move(a), std::move(b)}); }
// EnvBin stores the binder before the origin, so the two arguments change places.
inline EnvP bin(Origin o, Binder b) { return env(EnvBin{std::move(b), o}); }

}  // namespace qx::testing
