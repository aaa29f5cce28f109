/*
 * Builds the type, sequence and environment nodes that the constraint generators combine, mostly
 * as thin wrappers over the mk constructors. Type helpers go through con, which turns a name and
 * arguments into a constructor type, while environment helpers wrap one variant each and leave
 * labelling to dep, except that cst and cstSeq label their result themselves. The only state is a
 * per-thread table of type variable nodes, which V uses while a SharedTyvarNodes object is alive
 * on that thread. Without one, V asks mkItyVar for a node on each call.
 */
#include "constraints/gen_build.h"

#include <algorithm>

namespace qx::gb {

namespace {
// Points into the SharedTyvarNodes object that installed it, and is null when there is none. Being
// thread_local, it is never shared between threads, so V needs no lock.
thread_local ItyList* tyvarNodes = nullptr;
// Past this, variables get nodes of their own rather than a huge table.
constexpr int32_t kSharedTyvarLimit = int32_t(1) << 26;
}  // namespace

// Only the outermost object on a thread installs its table. A nested one finds the pointer set,
// leaves it alone and lets V go on filling the outer table.
SharedTyvarNodes::SharedTyvarNodes() : installed_(tyvarNodes == nullptr) {
    if (installed_) tyvarNodes = &nodes_;
}
SharedTyvarNodes::~SharedTyvarNodes() {
    // Clearing only what this object installed keeps the outer table in use after a nested object
    // ends. It also leaves no pointer to nodes_ behind once the owner is gone.
    if (installed_) tyvarNodes = nullptr;
}

// Within the table's range, equal numbers give the same node, so a node's address does not tell
// two occurrences of a variable apart. Negative numbers must be turned away before the conversion
// to size_t, where they would become huge indexes.
ItyP V(int32_t n) {
    ItyList* t = tyvarNodes;
    if (!t || n < 0 || n >= kSharedTyvarLimit) return mkItyVar(n, kNeq);
    const size_t i = size_t(n);
    // Grows to at least double, so rising numbers do not cause a resize each time. With 8 slots, n
    // = 8 gives 16 and n = 100 gives 101. Slots stay null until first asked for.
    if (i >= t->size()) t->resize(std::max(i + 1, t->size() * 2));
    ItyP& slot = (*t)[i];
    if (!slot) slot = mkItyVar(n, kNeq);
    return slot;
}
ItySeqP seqOf(ItyList items, int32_t l) { return mkItySeqSeq(std::move(items), l); }
ItySeqP seqVar(int32_t q) { return mkItySeqVar(q); }
ItyP conOn(ItySeqP seq, std::string name, bool flag, int32_t l) {
    return mkItyCon(std::move(seq), mkItyConNam(std::move(name), flag, l));
}
// The one label goes on both the argument sequence and the constructor name. Use conOn when the
// sequence already exists or is a variable.
ItyP con(std::string name, bool flag, ItyList args, int32_t l) {
    return conOn(seqOf(std::move(args), l), std::move(name), flag, l);
}
ItyP arrow(int32_t l, ItyP domain, ItyP range) { return mkArrowIty(l, std::move(domain), std::move(range)); }

ItyP tInt(int32_t l) { return con("Int", true, {}, l); }
ItyP tBool(int32_t l) { return con("Bool", true, {}, l); }
ItyP tLoc(int32_t l) { return con("Loc", true, {}, l); }
ItyP tMsg(int32_t l) { return con("Msg", true, {}, l); }
ItyP tType(int32_t l) { return con("Type", false, {}, l); }
ItyP tList(ItyP t, int32_t l) { return con("List", true, {std::move(t)}, l); }
ItyP tBag(ItyP t, int32_t l) { return con("Bag", true, {std::move(t)}, l); }
ItyP tClass(ItyP t, int32_t l) { return con("Class", false, {std::move(t)}, l); }
ItyP tDeq(ItyP t, int32_t l) { return con("Deq", false, {std::move(t)}, l); }
// Takes its arguments as given, without nesting. Longer tuples are turned into pairs by mkTupleIty
// before they come here.
ItyP tProd(ItyList ts, int32_t l) { return con("*", true, std::move(ts), l); }

EnvP nul() { return envNul(); }
EnvP app(EnvP a, EnvP b) { return mkEnv(EnvApp{std::move(a), std::move(b)}); }
EnvP dep(EnvP e, int32_t l) { return mkEnvDep(std::move(e), l); }
EnvP depAll(EnvP e, const LabelSet& labels) { return applyDepsEnv(std::move(e), labels); }
EnvP cst(ItyP a, ItyP b, int32_t l) { return dep(mkEnv(EnvCst{CsIty{std::move(a), std::move(b)}}), l); }
EnvP cstSeq(ItySeqP a, ItySeqP b, int32_t l) { return dep(mkEnv(EnvCst{CsSeq{std::move(a), std::move(b)}}), l); }
EnvP csEnv(int32_t ev, EnvP e) { return mkEnv(EnvCst{CsEnv{ev, std::move(e)}}); }
EnvP var(int32_t ev) { return mkEnv(EnvVar{ev}); }
// Uses the fixed number 0 where other callers pass a variable from freshEnv.
EnvP locCst(EnvP e) { return csEnv(0, std::move(e)); }
EnvP loc(EnvP local, EnvP body) { return mkEnv(EnvLoc{std::move(local), std::move(body)}); }
EnvP polCon(EnvP e) { return mkEnv(EnvPol{std::move(e), PolKind::CON}); }
EnvP polNes(EnvP e) { return mkEnv(EnvPol{std::move(e), PolKind::NES}); }
EnvP polTop(EnvP e) { return mkEnv(EnvPol{std::move(e), PolKind::TOP}); }
EnvP set(std::vector<EnvP> es) { return mkEnv(EnvSet{std::move(es)}); }
// The three error helpers differ only in their sort. They attach no label, so the caller adds the
// positions with dep.
EnvP errSyntax(std::string msg) { return mkEnv(EnvErr{std::move(msg), ErrSort::SYNTAX}); }
EnvP errRebound(std::string msg) { return mkEnv(EnvErr{std::move(msg), ErrSort::REBOUND}); }
EnvP errParse(std::string msg) { return mkEnv(EnvErr{std::move(msg), ErrSort::PARSE}); }
EnvP lab(int32_t label, int32_t v) { return mkEnv(EnvLab{label, v}); }
EnvP sub(ItyP smaller, ItyP larger) { return mkEnv(EnvSub{SubIty{std::move(smaller), std::move(larger)}}); }
EnvP tof(std::string id) { return mkEnv(EnvTof{std::move(id)}); }
EnvP fil(EnvP e, int32_t label) { return mkEnv(EnvFil{std::move(e), label}); }
EnvP ovl(std::string id) { return mkEnv(EnvOvl{std::move(id)}); }
EnvP ove(int32_t ov, std::vector<std::optional<std::string>> names) {
    return mkEnv(EnvOve{ov, std::move(names)});
}

namespace {
// Marks the binders built below as USERCODE, so a binder of another origin cannot be made through
// these helpers.
EnvP bin(Binder b) { return mkEnv(EnvBin{std::move(b), Origin::USERCODE}); }
}  // namespace

EnvP binVidMono(std::string id, int32_t v) { return bin(BindVid{std::move(id), VMono{v, LabelSet{}}}); }
EnvP binVidOdec(std::string id, int32_t ov, int32_t v) {
    return bin(BindVid{std::move(id), VOdec{emptyBound(), ov, V(v)}});
}
EnvP binAtm(std::string id, int32_t v) { return bin(BindAtm{std::move(id), VMono{v, LabelSet{}}}); }
EnvP binTyv(std::string id, int32_t v, bool isExplicit) {
    return bin(BindTyv{std::move(id), V(v), isExplicit ? Explicitness::EXPLICIT : Explicitness::IMPLICIT});
}
// The body comes before the parameters in TypeFunction, the reverse of the argument order here.
EnvP binTyc(std::string id, ItySeqP params, ItyP body) {
    return bin(BindTyc{std::move(id), TypeFunction{std::move(body), std::move(params), emptyBound()}});
}
EnvP accVid(std::string id, int32_t v) { return mkEnv(EnvAcc{AccVid{std::move(id), v}}); }
EnvP accAtm(std::string id, int32_t v) { return mkEnv(EnvAcc{AccAtm{std::move(id), v}}); }
EnvP accTyc(std::string id, int32_t q, int32_t v) { return mkEnv(EnvAcc{AccTyc{std::move(id), q, v}}); }

ItyP orTy(ItySeqP seq, int32_t ov, int32_t label) { return mkItyOr(OrSeq{std::move(seq), ov, label}); }

}  // namespace qx::gb
