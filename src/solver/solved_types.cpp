/*
 * Reads types and value schemes out of a solved environment. Substitution replaces type and
 * sequence variables by what the solver bound them to, following chains to their end and leaving a
 * scheme's quantified type variables alone. The search walks the environment in order for the nth
 * binding of a name, counting down at each match, and converts a matching scheme to polymorphic
 * form through that substitution. Its answer is one of three: found, go on with a remaining count,
 * or stop.
 */
#include "solver/solved_types.h"

#include <vector>

#include "base/checked.h"
#include "base/depth_guard.h"
#include "base/failures.h"

namespace qx {

// The two substitution functions call each other and hand excluded down unchanged. It limits type
// variables only: or-variables and sequence variables are resolved whatever it holds. The bindings
// must be free of cycles, as nothing here detects one.
ItyP substItyExcept(const std::set<int32_t>& excluded, const ItyP& t, const Uni& uni) {
    ensureStackRoom();
    // The wrappers at the top are kept in their own order around the result;
    // a bound variable is replaced by its type, substituted again, so that a
    // chain of bindings is followed to its end.
    std::vector<LabelSet> wrappers;
    ItyP q = t;
    // Peeling the wrappers in a loop spares the recursion a level for each one, and leaves q as
    // something other than an ITYDEP, on which the visit below relies.
    while (const auto* d = std::get_if<ItyDep>(&q->v)) {
        wrappers.push_back(d->labels);
        q = d->ity;
    }
    ItyP r = std::visit(
        Overloaded{
            [&](const ItyVar& v) -> ItyP {
                // Tested before the lookup, so a quantified variable stays in the type even if the
                // substitution has a binding for it.
                if (excluded.count(v.var)) return q;
                auto it = uni.tyvarSubst.find(v.var);
                if (it == uni.tyvarSubst.end()) return q;
                // The bound type may itself be a variable or contain some. With 4 bound to 5 and 5
                // bound to a constructor type, variable 4 ends as that constructor type.
                return substItyExcept(excluded, it->second, uni);
            },
            [&](const ItyEtv&) { return q; },
            [&](const ItyConApp& c) {
                return mkItyCon(substItyseqExcept(excluded, c.seq, uni), stripItycon(c.con));
            },
            [&](const ItyOr& o) -> ItyP {
                // The members are substituted before one is chosen, so the chosen member can be
                // returned without another pass.
                ItySeqP seq = substItyseqExcept(excluded, o.choice.seq, uni);
                auto it = uni.orvarMap.find(o.choice.orVar);
                // Only a choice narrowed to one alternative is replaced, with the labels that
                // narrowed it. If several remain, or the sequence has no such member, the or-type
                // is rebuilt around the substituted members.
                if (it != uni.orvarMap.end() && it->second.alternatives.size() == 1) {
                    if (auto alt = nthItyseq(it->second.alternatives.front(), seq))
                        return applyDepsIty(*alt, it->second.labels);
                }
                return mkItyOr(OrSeq{std::move(seq), o.choice.orVar, o.choice.label});
            },
            [&](const ItyDep&) -> ItyP { throw Impossible("unreachable ITYDEP"); },
        },
        q->v);
    // Runs backwards because the outermost wrapper was stored first. Labels 1 around labels 2 are
    // stored in that order, so 2 is put back first and 1 ends up outside again.
    for (size_t i = wrappers.size(); i-- > 0;) r = mkItyDep(std::move(r), wrappers[i]);
    return r;
}

ItySeqP substItyseqExcept(const std::set<int32_t>& excluded, const ItySeqP& s, const Uni& uni) {
    ensureStackRoom();
    std::vector<LabelSet> wrappers;
    ItySeqP q = s;
    while (const auto* d = std::get_if<ItySeqDep>(&q->v)) {
        wrappers.push_back(d->labels);
        q = d->seq;
    }
    ItySeqP r = std::visit(Overloaded{
                               [&](const ItySeqSeq& x) {
                                   ItyList items;
                                   items.reserve(x.items.size());
                                   for (const auto& i : x.items) items.push_back(substItyExcept(excluded, i, uni));
                                   return mkItySeqSeq(std::move(items), x.label);
                               },
                               [&](const ItySeqVar& v) -> ItySeqP {
                                   // There is no test against excluded here: its numbers are those
                                   // of type variables, and a sequence variable may have the same
                                   // number.
                                   auto it = uni.seqvarSubst.find(v.var);
                                   if (it == uni.seqvarSubst.end()) return q;
                                   return substItyseqExcept(excluded, it->second, uni);
                               },
                               [&](const ItySeqDep&) -> ItySeqP { throw Impossible("unreachable ITYSEQDEP"); },
                           },
                           q->v);
    for (size_t i = wrappers.size(); i-- > 0;) r = mkItySeqDep(std::move(r), wrappers[i]);
    return r;
}

namespace {

// Gives the monomorphic case an empty exclusion set without building one for each conversion.
const std::set<int32_t> kNoVars;

// Brings the three forms of scheme to one, so that a caller of the search handles VPoly alone.
VPoly convertScheme(const Scheme& s, const Uni& uni) {
    return std::visit(Overloaded{
                          [&](const VPoly& p) {
                              // The scheme's own bound serves as the exclusion set, which keeps
                              // its quantified variables from being replaced by a binding.
                              return VPoly{p.bound, substItyExcept(p.bound->tyVars, p.ity, uni), p.deferred};
                          },
                          [&](const VMono& m) {
                              // A monomorphic scheme is just a variable, so it is wrapped as a
                              // type and resolved. Its bound is empty because nothing in it is
                              // quantified, and its dependency labels go outside those found on
                              // the way.
                              ItyP t = substItyExcept(kNoVars, mkItyVar(m.var, kNeq), uni);
                              return VPoly{emptyBound(), applyDepsIty(std::move(t), m.deps), emptyDeferred()};
                          },
                          [&](const VOdec& o) {
                              return VPoly{o.bound, substItyExcept(o.bound->tyVars, o.ity, uni), emptyDeferred()};
                          },
                      },
                      s);
}

// The answer of one environment that is not a sequence.
SchemeSearch searchLeaf(const Env& e, const Uni& uni, const std::string& name, int32_t n) {
    // For the kinds of environment that must not occur in a solved one. The visitor names each
    // kind separately, so a newly added kind has to be decided here before the code compiles.
    auto unexpected = []() -> SchemeSearch { throw Impossible("Unexpected solving environment"); };
    return std::visit(Overloaded{
                          [&](const EnvNul&) -> SchemeSearch { return SchemeContinue{n}; },
                          [&](const EnvMrk&) -> SchemeSearch { return SchemeContinue{n}; },
                          [&](const EnvVar&) -> SchemeSearch { return SchemeStop{}; },
                          [&](const EnvBin& b) -> SchemeSearch {
                              // Only value bindings can match; another kind of binder with the
                              // same name is passed over. The count goes back unchanged with the
                              // match, and the caller works out whether it was the one wanted.
                              const auto* v = std::get_if<BindVid>(&b.binder());
                              if (v && v->id == name) return SchemeFound{n, convertScheme(v->scheme, uni)};
                              return SchemeContinue{n};
                          },
                          [&](const EnvDep&) -> SchemeSearch { throw Impossible("unreachable ENVDEP"); },
                          [&](const EnvDeps&) -> SchemeSearch { throw Impossible("unreachable ENVDEPS"); },
                          [&](const EnvApp&) -> SchemeSearch { throw Impossible("unreachable ENVAPP"); },
                          [&](const EnvAcc&) { return unexpected(); },
                          [&](const EnvCst&) { return unexpected(); },
                          [&](const EnvSub&) { return unexpected(); },
                          [&](const EnvPol&) { return unexpected(); },
                          [&](const EnvSet&) { return unexpected(); },
                          [&](const EnvLoc&) { return unexpected(); },
                          [&](const EnvFil&) { return unexpected(); },
                          [&](const EnvErr&) { return unexpected(); },
                          [&](const EnvOvl&) { return unexpected(); },
                          [&](const EnvTof&) { return unexpected(); },
                          [&](const EnvLab&) { return unexpected(); },
                          [&](const EnvOve&) { return unexpected(); },
                      },
                      e.v);
}

}  // namespace

// Searching for the second match, the first is found with count 2, the count drops to 1, and the
// next match is found with count 1 and returned. If matches run out, the answer is a
// SchemeContinue, or a SchemeFound whose count is above 1 when the last part searched matched. A
// caller must therefore check the count before taking a found scheme as the nth.
SchemeSearch searchNthScheme(const EnvP& env, const Uni& uni, const std::string& name, int32_t n) {
    // Solved environments are long ENVAPP chains, so the walk keeps its own
    // stack: one frame per ENVAPP whose first part is being searched, holding
    // its second part and the count it was entered with.
    struct Frame {
        // A plain pointer is enough, because env keeps the whole structure alive during the
        // search.
        const Env* second;
        int32_t entryCount;
    };
    std::vector<Frame> frames;
    const Env* cur = env.get();
    int32_t count = n;
    for (;;) {
        for (;;) {
            // Label wrappers are stepped through, and their labels are not added to the scheme
            // that is found.
            if (const auto* d = std::get_if<EnvDep>(&cur->v)) {
                cur = d->env.get();
            } else if (const auto* ds = std::get_if<EnvDeps>(&cur->v)) {
                cur = ds->env.get();
            } else if (const auto* a = std::get_if<EnvApp>(&cur->v)) {
                frames.push_back({a->second.get(), count});
                cur = a->first.get();
            } else {
                break;
            }
        }
        SchemeSearch r = searchLeaf(*cur, uni, name, count);
        // Hand the answer to the enclosing sequences until one of them goes
        // on with its second part.
        for (;;) {
            // A stop ends the whole search at once, whatever frames are left. It comes from an
            // environment variable, so bindings after one are not consulted.
            if (frames.empty() || std::holds_alternative<SchemeStop>(r)) return r;
            Frame f = frames.back();
            frames.pop_back();
            if (const auto* c = std::get_if<SchemeContinue>(&r)) {
                cur = f.second;
                // The count carries on from the first part, so matches are numbered across the
                // whole chain and not afresh in each part.
                count = c->count;
                break;
            }
            const auto& found = std::get<SchemeFound>(r);
            // Count 1 marks the wanted match, so the remaining frames are dropped unsearched.
            if (found.count == 1) return r;
            // Reached only after a match, so a search started with n below 1 throws here if a
            // sequence encloses the match, and otherwise ends without this error.
            if (f.entryCount < 1) throw Impossible("We cannot search for the nth scheme for n < 1");
            // This match is used up and the search goes on behind it. The result is at least 1
            // when the search began with n of at least 1, because a count of 1 has already
            // returned.
            count = checkedSub(found.count, 1);
            cur = f.second;
            break;
        }
    }
}

}  // namespace qx
