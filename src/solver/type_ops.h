// Pure queries and rebuilders of internal types and typing contexts that the
// solver and its readers share. Recursion goes by the nesting depth of a
// type, never by the length of a list or a chain.
#pragma once
#include <cstdint>
#include <optional>
#include <set>
#include <utility>

#include "constraints/env.h"
#include "solver/uni_env.h"

namespace qx {

// The alternative at 0-based position n, wrapped in the sequence's own label
// (innermost) and in its ITYSEQDEP labels; none when out of range or when
// the sequence is a variable.
std::optional<ItyP> nthItyseqDeps(int32_t n, const ItySeqP& s);

// The numbers of the ITYVARs of a type (sequence variables not looked into).
std::set<int32_t> getItyvarsIty(const ItyP& t);
// The sequence variables of a sequence, through constructor arguments and
// or-type alternatives.
std::set<int32_t> getItyvarseqsItyseq(const ItySeqP& s);

// The implicit and explicit type variables of a value as a bound; variable 0
// and or-variables are never collected.
BoundP getIEtyvarsIty(const ItyP& t);
BoundP getIEtyvarsItyseq(const ItySeqP& s);

// The type variables of a value with the labels above their occurrences.
IeTyvars getDepsIEtyvarsIty(const ItyP& t);
IeTyvars getDepsIEtyvarsItyseq(const ItySeqP& s);
// Every key of both; a key in both keeps first's labels.
IeTyvars unionMon(const IeTyvars& first, const IeTyvars& second);

// With the flag set, the label of every ITYSEQSEQ and ITYCONNAM outside
// or-types becomes label; without it the value is returned as it is.
ItyP relabelIty(const ItyP& t, bool flag, int32_t label);
ItySeqP relabelItyseq(const ItySeqP& s, bool flag, int32_t label);
ItyConP relabelItycon(const ItyConP& c, int32_t label);

// The labels of the ENVDEPs of a binding environment and the environment
// without them; Impossible for anything but ENVNUL, ENVDEP, ENVAPP, ENVBIN.
std::pair<LabelSet, EnvP> stripBind(const EnvP& e);
// The part of a typing-context chain appended after ENVMRK(m), rooted at
// ENVNUL; Impossible when the chain holds no such marker on its spine.
EnvP envAfterMarker(int32_t m, const EnvP& chain);

// The renaming of a bound: fresh numbers for its variables.
struct Renaming {
    std::map<int32_t, int32_t> tv;                       // implicit -> fresh
    std::map<std::string, std::pair<int32_t, bool>> te;  // explicit -> (fresh, equality)
    std::map<int32_t, int32_t> orv;                      // or-variable -> fresh
    bool empty() const { return tv.empty() && te.empty() && orv.empty(); }
};
// Each set visited in descending order (the order of scheme instantiation)
// or ascending order (the order of type-constructor accessors).
Renaming renamingOf(const Bound& b, ConstraintCounters& counters, bool descending);
ItyP renameIty(const Renaming& r, const ItyP& t);
ItySeqP renameItyseq(const Renaming& r, const ItySeqP& s);
OrSeq renameOrSeq(const Renaming& r, const OrSeq& o);
Subtyping renameSubtyping(const Renaming& r, const Subtyping& s);

// The placeholder type of a binding that filtering removed: type variable 0
// under dependency wrappers.
inline bool isDummyType(const ItyP& t) {
    auto* v = std::get_if<ItyVar>(&extractDepsIty(t).second->v);
    return v && v->var == 0;
}

// Removes the dependency wrappers at the top of a value, adding their labels
// (all at once: a long nest of wrappers would copy L once per label).
inline void peelDeps(ItyP& t, LabelSet& L) {
    if (!std::holds_alternative<ItyDep>(t->v)) return;
    auto [labels, bare] = extractDepsIty(t);
    L.unite(labels);
    t = std::move(bare);
}
inline void peelDeps(ItySeqP& s, LabelSet& L) {
    if (!std::holds_alternative<ItySeqDep>(s->v)) return;
    auto [labels, bare] = extractDepsItyseq(s);
    L.unite(labels);
    s = std::move(bare);
}
inline void peelDeps(ItyConP& c, LabelSet& L) {
    if (!std::holds_alternative<ItyConDep>(c->v)) return;
    auto [labels, bare] = extractDepsItycon(c);
    L.unite(labels);
    c = std::move(bare);
}

// The sequence with f applied to each of its types; the sequence itself
// when no type changes.
template <class F>
ItySeqP mapSeqItems(const ItySeqP& s, const ItySeqSeq& x, F&& f) {
    ItyList items;
    items.reserve(x.items.size());
    bool same = true;
    for (const auto& i : x.items) {
        items.push_back(f(i));
        same = same && items.back() == i;
    }
    return same ? s : mkItySeqSeq(std::move(items), x.label);
}

// The one subtyping constraint that says sub <= sup.
inline Subtyping subItyOf(ItyP sub, ItyP sup) { return SubIty{std::move(sub), std::move(sup)}; }

}  // namespace qx
