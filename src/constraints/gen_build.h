// Small constructors shared by the constraint generators: the generation
// context, fresh variables, and the few shapes of types and environments that
// every generator writes (a labelled equality, a labelled scope, ...).
#pragma once
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "constraints/counters.h"
#include "constraints/env.h"
#include "syntax/label_set.h"
#include "syntax/term.h"

namespace qx {

// One value per check, handed to every generator: the fresh variable
// counters, the stream on which a malformed node is shown before an internal
// error, and how identifier patterns read (set only while a case branch's
// pattern is generated).
// An occurrence of an explicit type variable: the label of its ID_TYVAR node
// and its text.
struct TyvarOcc {
    int32_t label;
    std::string name;
};
using TyvarOccs = std::vector<TyvarOcc>;

struct GenContext {
    ConstraintCounters& counters;
    std::ostream& out;
    // In a case branch's pattern nil, true and false are the built-in
    // constants that the branch matches, not new variables.
    bool constantPatterns = false;
    // The explicit type variables of each local binding's node, outside
    // nested bindings, once they were gathered for its binding: an
    // enclosing one reads them here instead of walking a nest of thousands
    // of lets again at every level.
    std::unordered_map<const Term*, TyvarOccs> explicitTyvarsOf{};

    int32_t freshTy() { return counters.freshTyvar(); }
    int32_t freshSeq() { return counters.freshSeqvar(); }
    int32_t freshEnv() { return counters.freshEnvvar(); }
    int32_t freshOr() { return counters.freshOrvar(); }
};

// What the expression, pattern and type generators return: the environment of
// the node and the type variable that stands for its type.
struct GenResult {
    EnvP env;
    int32_t var;
};

// An entry of the per-file lists of declared names.
struct DeclaredName {
    LabelSet labels;
    std::string name;
};
using DeclaredNames = std::vector<DeclaredName>;

// One of the per-file lists of declared names, looked up by name: the label
// sets of the entries of a name come in declaration order.
class NameList {
public:
    void add(const DeclaredName& e) { byName_[e.name].push_back(e.labels); }
    const std::vector<LabelSet>& labelsOf(const std::string& name) const {
        static const std::vector<LabelSet> none;
        auto it = byName_.find(name);
        return it == byName_.end() ? none : it->second;
    }

private:
    std::unordered_map<std::string, std::vector<LabelSet>> byName_;
};

namespace gb {

// While one is alive on a thread, V gives one shared node per type variable
// there: a variable occurs in several constraints, and each occurrence
// would otherwise be a node of its own.
class SharedTyvarNodes {
public:
    SharedTyvarNodes();
    ~SharedTyvarNodes();
    SharedTyvarNodes(const SharedTyvarNodes&) = delete;
    SharedTyvarNodes& operator=(const SharedTyvarNodes&) = delete;

private:
    ItyList nodes_;  // by variable number
    bool installed_;           // false when an outer one serves the thread
};

// ---- types ----
ItyP V(int32_t n);  // ITYVAR(n, NEQ)
ItySeqP seqOf(ItyList items, int32_t l);
ItySeqP seqVar(int32_t q);
ItyP conOn(ItySeqP seq, std::string name, bool flag, int32_t l);
// ITYCON(ITYSEQSEQ(args, l), ITYCONNAM(name, flag, l)).
ItyP con(std::string name, bool flag, ItyList args, int32_t l);
ItyP arrow(int32_t l, ItyP domain, ItyP range);

// The built-in constructors with their equality flags, all labelled l.
ItyP tInt(int32_t l);
ItyP tBool(int32_t l);
ItyP tLoc(int32_t l);
ItyP tMsg(int32_t l);
ItyP tType(int32_t l);
ItyP tList(ItyP t, int32_t l);
ItyP tBag(ItyP t, int32_t l);
ItyP tClass(ItyP t, int32_t l);
ItyP tDeq(ItyP t, int32_t l);
ItyP tProd(ItyList ts, int32_t l);  // "*" over ts

// ---- environments ----
EnvP nul();
EnvP app(EnvP a, EnvP b);
EnvP dep(EnvP e, int32_t l);
// One ENVDEP per label of the set, the smallest innermost.
EnvP depAll(EnvP e, const LabelSet& labels);
EnvP cst(ItyP a, ItyP b, int32_t l);         // CSITY(a, b) under l
EnvP cstSeq(ItySeqP a, ItySeqP b, int32_t l);  // CSSEQ(a, b) under l
EnvP csEnv(int32_t ev, EnvP e);              // ENVCST(CSENV(ev, e)), unlabelled
EnvP var(int32_t ev);                        // ENVVAR(ev)
EnvP locCst(EnvP e);                         // ENVCST(CSENV(0, e))
EnvP loc(EnvP local, EnvP body);
EnvP polCon(EnvP e);
EnvP polNes(EnvP e);
EnvP polTop(EnvP e);
EnvP set(std::vector<EnvP> es);
EnvP errSyntax(std::string msg);
EnvP errRebound(std::string msg);
EnvP errParse(std::string msg);
EnvP lab(int32_t label, int32_t v);
EnvP sub(ItyP smaller, ItyP larger);  // ENVSUB(SUBITY(smaller, larger))
EnvP tof(std::string id);
EnvP fil(EnvP e, int32_t label);
EnvP ovl(std::string id);
EnvP ove(int32_t ov, std::vector<std::optional<std::string>> names);

EnvP binVidMono(std::string id, int32_t v);           // USERCODE BINDVID(id, VMONO(v, {}))
EnvP binVidOdec(std::string id, int32_t ov, int32_t v);  // USERCODE BINDVID(id, VODEC(empty, (ov, V v)))
EnvP binAtm(std::string id, int32_t v);               // USERCODE BINDATM(id, VMONO(v, {}))
EnvP binTyv(std::string id, int32_t v, bool isExplicit);
EnvP binTyc(std::string id, ItySeqP params, ItyP body);  // empty bound
EnvP accVid(std::string id, int32_t v);
EnvP accAtm(std::string id, int32_t v);
EnvP accTyc(std::string id, int32_t q, int32_t v);


// The orseq type of an overloading: ITYOR((sequence, or-variable, label)).
ItyP orTy(ItySeqP seq, int32_t ov, int32_t label);

}  // namespace gb


}  // namespace qx
