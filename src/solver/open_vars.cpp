/*
 * Rewrites types and binders by asking a caller's map for a value in place of each variable that
 * the given bound does not hold. A null result means refusal: it passes straight up through the
 * enclosing nodes, so callers get either a complete value or none. Parts that do not change keep
 * their nodes. The groundness test is the same walk with a map that refuses, and the binder
 * functions apply it to the body and parameters of a type function. The last two functions only
 * look up a run's tables.
 */
#include "solver/open_vars.h"

#include <utility>

#include "base/depth_guard.h"

namespace qx {

ItySeqP mapFreeVars(const ItySeqP& s, const Bound& b, const FreeVarMap& f) {
    ensureStackRoom();
    // A sequence not marked open is returned without a look inside. The mark must therefore be set
    // wherever an item holds something that f would replace or the walk would refuse, or that part
    // would be missed.
    if (!s->open) return s;
    return std::visit(Overloaded{
                          [&](const ItySeqSeq& x) -> ItySeqP {
                              ItyList items;
                              bool same = true;
                              for (const ItyP& i : x.items) {
                                  ItyP m = mapFreeVars(i, b, f);
                                  // The first refusal ends the walk, so f is not asked about the
                                  // items after it and must not count on seeing every variable.
                                  if (!m) return nullptr;
                                  same = same && m == i;
                                  items.push_back(std::move(m));
                              }
                              return same ? s : mkItySeqSeq(std::move(items), x.label);
                          },
                          [&](const ItySeqVar& v) -> ItySeqP { return f.seq(v.var); },
                          [&](const ItySeqDep& d) -> ItySeqP {
                              ItySeqP m = mapFreeVars(d.seq, b, f);
                              if (!m) return nullptr;
                              return m == d.seq ? s : mkItySeqDep(std::move(m), d.labels);
                          },
                      },
                      s->v);
}

ItyP mapFreeVars(const ItyP& t, const Bound& b, const FreeVarMap& f) {
    ensureStackRoom();
    return std::visit(Overloaded{
                          [&](const ItyVar& v) -> ItyP {
                              // Variable 0 passes through as a quantified variable does, without f
                              // being asked.
                              if (v.var == 0 || b.tyVars.count(v.var) != 0) return t;
                              return f.ty(v);
                          },
                          [&](const ItyEtv& e) -> ItyP { return b.etvs.count(e.name) != 0 ? t : nullptr; },
                          [&](const ItyConApp& c) -> ItyP {
                              ItySeqP m = mapFreeVars(c.seq, b, f);
                              if (!m) return nullptr;
                              return m == c.seq ? t : mkItyCon(std::move(m), c.con);
                          },
                          [&](const ItyOr& o) -> ItyP {
                              // The or-variable is tested before the members are walked: a free
                              // one refuses the type whatever its members are.
                              if (b.orVars.count(o.choice.orVar) == 0) return nullptr;
                              ItySeqP m = mapFreeVars(o.choice.seq, b, f);
                              if (!m) return nullptr;
                              return m == o.choice.seq ? t
                                                       : mkItyOr(OrSeq{std::move(m), o.choice.orVar, o.choice.label});
                          },
                          [&](const ItyDep& d) -> ItyP {
                              ItyP m = mapFreeVars(d.ity, b, f);
                              if (!m) return nullptr;
                              return m == d.ity ? t : mkItyDep(std::move(m), d.labels);
                          },
                      },
                      t->v);
}

namespace {

// Both functions return null, so any variable that reaches them makes the walk fail. The map is
// built on first use and shared from then on.
const FreeVarMap& refuseAll() {
    static const FreeVarMap f{[](const ItyVar&) { return ItyP(); }, [](int32_t) { return ItySeqP(); }};
    return f;
}

}  // namespace

// With an empty bound, explicit type variables and or-types are refused by the walk itself, and
// the variables it asks about by the map. Getting a value back is the whole test; the value is
// dropped.
bool ground(const ItyP& t) { return mapFreeVars(t, *emptyBound(), refuseAll()) != nullptr; }
bool ground(const ItySeqP& s) { return mapFreeVars(s, *emptyBound(), refuseAll()) != nullptr; }

// Descends through label wrappers and both halves of an ENVAPP. Other environments are returned
// whole, so a binder nested inside one of them is not offered to f.
EnvP mapBinders(const EnvP& piece, const std::function<EnvP(const EnvP& bin, const EnvBin& b)>& f) {
    ensureStackRoom();
    return std::visit(
        Overloaded{
            [&](const EnvDep& d) -> EnvP {
                EnvP inner = mapBinders(d.env, f);
                if (!inner) return nullptr;
                return inner == d.env ? piece : mkEnvDep(std::move(inner), d.label);
            },
            [&](const EnvDeps& d) -> EnvP {
                EnvP inner = mapBinders(d.env, f);
                if (!inner) return nullptr;
                return inner == d.env ? piece : depsEnv(std::move(inner), d.labels);
            },
            [&](const EnvApp& a) -> EnvP {
                EnvP first = mapBinders(a.first, f);
                // The second half is mapped only if the first gave a result, so the one null test
                // below covers a refusal in either. Binders reach f in the order of the chain.
                EnvP second = first ? mapBinders(a.second, f) : nullptr;
                if (!second) return nullptr;
                return first == a.first && second == a.second ? piece
                                                              : mkEnv(EnvApp{std::move(first), std::move(second)});
            },
            [&](const EnvBin& b) -> EnvP { return f(piece, b); },
            [&](const auto&) -> EnvP { return piece; },
        },
        piece->v);
}

// Expects tyc to be the binding held in b, and b the one held in bin, because bin is what comes
// back when nothing changes.
EnvP withFreeVarsMapped(const EnvP& bin, const EnvBin& b, const BindTyc& tyc, const FreeVarMap& f) {
    const TypeFunction& fn = tyc.fn;
    // The body goes first, and a refusal there skips the parameters and leaves params null, so
    // testing params is enough for both.
    ItyP ity = mapFreeVars(fn.ity, *fn.bound, f);
    ItySeqP params = ity ? mapFreeVars(fn.params, *fn.bound, f) : nullptr;
    if (!params) return nullptr;
    if (ity == fn.ity && params == fn.params) return bin;
    // The bound is reused as it stands, since the walk leaves its variables in place. A value from
    // f must not mention a variable of that bound, or it would become quantified here.
    return mkEnv(EnvBin(BindTyc{tyc.id, TypeFunction{std::move(ity), std::move(params), fn.bound}}, b.origin));
}

bool constrainedBesideBinding(const RunMaps& run, int32_t tyvar) {
    // These tests ask whether an entry exists and not what it holds, so a variable whose list of
    // bounds is present but empty still counts as constrained.
    return run.eqRequired.count(tyvar) || run.shapeParent.count(tyvar) || run.tyvarUpper.count(tyvar) ||
           run.tyvarLower.count(tyvar);
}
bool seqConstrainedBesideBinding(const RunMaps& run, int32_t seqvar) {
    return run.seqvarUpper.count(seqvar) || run.seqvarLower.count(seqvar);
}

}  // namespace qx
