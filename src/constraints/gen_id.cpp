/*
 * Turns one identifier leaf into an environment entry under the leaf's own label, paired with the
 * fresh type variable that stands for its type. A binding occurrence yields a binder and a use
 * occurrence an accessor, and both draw from the same counters, so the order of calls fixes the
 * numbering. Names are not looked up here.
 */
#include "constraints/gen_id.h"

#include <array>
#include <string_view>

#include "base/failures.h"

namespace qx {

namespace {

// Constructors of the initial environment that user code may not rebind.
bool isReserved(std::string_view x) {
    static constexpr std::array<std::string_view, 7> kReserved{"nil",  "fst",   "snd", "true",
                                                               "false", "inl", "inr"};
    for (auto r : kReserved)
        if (r == x) return true;
    return false;
}

// A node of the right kind that has children is still rejected, and both callers then raise
// Impossible.
bool isLeafOfKind(const Term& t, TermKind k) {
    return t.cls == Cls::ID && t.kind == k && t.children.empty();
}

EnvP dep(int32_t label, EnvForm f) { return mkEnvDep(mkEnv(std::move(f)), label); }

}  // namespace

std::pair<EnvP, int32_t> gen_id_bind(const Term& t, ConstraintCounters& counters, std::ostream& out) {
    const int32_t l = t.label;
    if (isLeafOfKind(t, ID_TYVAR)) {
        int32_t n = counters.freshTyvar();
        return {dep(l, EnvBin{BindTyv{t.value, mkItyVar(n, kNeq), Explicitness::EXPLICIT}, Origin::USERCODE}),
                n};
    }
    if (isLeafOfKind(t, ID_VID)) {
        int32_t n = counters.freshTyvar();
        EnvP b = dep(l, EnvBin{BindVid{t.value, VMono{n, LabelSet{}}}, Origin::USERCODE});
        if (!isReserved(t.value)) return {std::move(b), n};
        // The binder is kept behind the error, so the name is still bound for the code that
        // follows. Binding "nil" yields a REBOUND entry and then the ordinary binder.
        return {mkEnv(EnvApp{dep(l, EnvErr{t.value, ErrSort::REBOUND}), std::move(b)}), n};
    }
    out << toString_term(t);
    out.flush();
    throw Impossible("term is not an identifier");
}

std::pair<EnvP, int32_t> gen_id_bound(const Term& t, ConstraintCounters& counters) {
    const int32_t l = t.label;
    if (isLeafOfKind(t, ID_TYVAR)) {
        int32_t n = counters.freshTyvar();
        return {dep(l, EnvAcc{AccTyv{t.value, n}}), n};
    }
    if (!isLeafOfKind(t, ID_VID)) throw Impossible("term is not an identifier");
    int32_t n = counters.freshTyvar();
    EnvP a = dep(l, EnvAcc{AccVid{t.value, n}});
    if (t.value != "=") return {std::move(a), n};
    // m is the compared type and n the type of the operator itself, tied to Deq m. Callers get n;
    // m is reachable only through the label entry.
    int32_t m = counters.freshTyvar();
    ItyP deq = mkItyCon(mkItySeqSeq({mkItyVar(m, kNeq)}, l), mkItyConNam("Deq", false, l));
    EnvP cst = dep(l, EnvCst{CsIty{std::move(deq), mkItyVar(n, kNeq)}});
    EnvP lab = dep(l, EnvLab{l, m});
    return {list2env({std::move(a), std::move(cst), std::move(lab)}), n};
}

}  // namespace qx
