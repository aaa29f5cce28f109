/*
 * Walks type and type-sequence trees to pick out a component, gather variables, relabel
 * constructors or swap variables for new ones, and also takes apart and rebuilds environment
 * chains. Most walks are a pair of mutually recursive functions, one for types and one for
 * sequences, which meet at constructor and or-type nodes. The gathering walks write into a
 * container passed by reference, and thin entry functions create it and hand it back. Renaming
 * takes two steps: renamingOf draws the new variables into a map, then the rename functions apply
 * that map without changing it. Rebuilding makes new nodes and leaves the input tree as it was, so
 * subtrees can be shared by pointer.
 */
#include "solver/type_ops.h"

#include "base/small_list.h"
#include "base/depth_guard.h"
#include "base/failures.h"

namespace qx {

// Picks item n, counted from 0, and keeps the labels it was reached through. For a sequence [a, b]
// with label 5 inside wrappers D1(D2(...)), n = 1 gives b wrapped by 5, then D2, then D1. The
// result is nullopt when a sequence variable lies under the wrappers, or when n is negative or
// past the last item.
std::optional<ItyP> nthItyseqDeps(int32_t n, const ItySeqP& s) {
    LabelSet outer;
    std::vector<LabelSet> wraps;  // ITYSEQDEP labels, outermost first
    const ItySeq* cur = s.get();
    while (auto* d = std::get_if<ItySeqDep>(&cur->v)) {
        wraps.push_back(d->labels);
        cur = d->seq.get();
    }
    auto* ss = std::get_if<ItySeqSeq>(&cur->v);
    if (!ss || n < 0 || size_t(n) >= ss->items.size()) return std::nullopt;
    ItyP r = mkItyDep(ss->items[size_t(n)], ss->label);
    // Runs from the innermost wrapper to the outermost, so the nesting order of the sequence is
    // repeated around the item.
    for (size_t i = wraps.size(); i-- > 0;) r = mkItyDep(std::move(r), wraps[i]);
    return r;
}

namespace {

// (A closed value holds no variable: the occurs check of every binding asks,
// and a deep closed type would cost its whole depth each time.)
void itvs(const ItyP& t, std::set<int32_t>& out);

// Sequence variables are passed over here; seqvs is the walk that gathers those.
void itvsSeq(const ItySeqP& s, std::set<int32_t>& out) {
    ensureStackRoom();
    if (!s->open) return;
    std::visit(Overloaded{
                   [&](const ItySeqSeq& x) {
                       for (const auto& i : x.items) itvs(i, out);
                   },
                   [](const ItySeqVar&) {},
                   [&](const ItySeqDep& d) { itvsSeq(d.seq, out); },
               },
               s->v);
}

// Gathers type variable numbers only: labels, explicit type variables and the variable of an
// or-type are left out, though the or-type's sequence is searched. Wrappers are peeled by a loop,
// so a long run of them costs no recursion. After that loop the ItyDep arm cannot be reached;
// std::visit needs it to cover each alternative.
void itvs(const ItyP& t, std::set<int32_t>& out) {
    ensureStackRoom();
    if (!t->open) return;
    const Ity* cur = t.get();
    while (auto* d = std::get_if<ItyDep>(&cur->v)) cur = d->ity.get();
    std::visit(Overloaded{
                   [&](const ItyVar& v) { out.insert(v.var); },
                   [](const ItyEtv&) {},
                   [&](const ItyConApp& c) { itvsSeq(c.seq, out); },
                   [&](const ItyOr& o) { itvsSeq(o.choice.seq, out); },
                   [](const ItyDep&) {},
               },
               cur->v);
}

void seqvs(const ItySeqP& s, std::set<int32_t>& out);

// Same route as itvs, but type variables are ignored, since a type can contribute only through the
// sequences inside it.
void seqvsIty(const ItyP& t, std::set<int32_t>& out) {
    ensureStackRoom();
    if (!t->open) return;
    const Ity* cur = t.get();
    while (auto* d = std::get_if<ItyDep>(&cur->v)) cur = d->ity.get();
    std::visit(Overloaded{
                   [](const ItyVar&) {},
                   [](const ItyEtv&) {},
                   [&](const ItyConApp& c) { seqvs(c.seq, out); },
                   [&](const ItyOr& o) { seqvs(o.choice.seq, out); },
                   [](const ItyDep&) {},
               },
               cur->v);
}

void seqvs(const ItySeqP& s, std::set<int32_t>& out) {
    ensureStackRoom();
    if (!s->open) return;
    std::visit(Overloaded{
                   [&](const ItySeqSeq& x) {
                       for (const auto& i : x.items) seqvsIty(i, out);
                   },
                   [&](const ItySeqVar& v) { out.insert(v.var); },
                   [&](const ItySeqDep& d) { seqvs(d.seq, out); },
               },
               s->v);
}

void ieSeq(const ItySeqP& s, Bound& b);

// Unlike itvs, this does not look at the open flag, so explicit type variable names are gathered
// even under a node marked closed. Sequence variables and the variables of or-types are not
// recorded.
void ieIty(const ItyP& t, Bound& b) {
    ensureStackRoom();
    const Ity* cur = t.get();
    while (auto* d = std::get_if<ItyDep>(&cur->v)) cur = d->ity.get();
    std::visit(Overloaded{
                   [&](const ItyVar& v) {
                       // Variable 0 never enters the bound, so a type whose sole variable is 0
                       // yields the empty bound.
                       if (v.var != 0) b.tyVars.insert(v.var);
                   },
                   [&](const ItyEtv& e) { b.etvs.insert(e.name); },
                   [&](const ItyConApp& c) { ieSeq(c.seq, b); },
                   [&](const ItyOr& o) { ieSeq(o.choice.seq, b); },
                   [](const ItyDep&) {},
               },
               cur->v);
}

void ieSeq(const ItySeqP& s, Bound& b) {
    ensureStackRoom();
    std::visit(Overloaded{
                   [&](const ItySeqSeq& x) {
                       for (const auto& i : x.items) ieIty(i, b);
                   },
                   [](const ItySeqVar&) {},
                   [&](const ItySeqDep& d) { ieSeq(d.seq, b); },
               },
               s->v);
}

// Bounds with nothing in them all go through emptyBound instead of building a node for each.
BoundP boundOf(Bound b) { return b.empty() ? emptyBound() : mkBound(std::move(b)); }

// Collects the variables under the wrappers passed so far (held in deps).
void depsIeSeq(const ItySeqP& s, const LabelSet& deps, IeTyvars& out);

// A key met again gets the union of its label sets: variable 7 seen under {1} and later under {2}
// ends with {1, 2}. try_emplace leaves an existing entry alone, hence the separate unite.
void addTo(std::map<int32_t, LabelSet>& m, int32_t k, const LabelSet& l) {
    auto [it, fresh] = m.try_emplace(k, l);
    if (!fresh) it->second.unite(l);
}
void addTo(std::map<std::string, LabelSet>& m, const std::string& k, const LabelSet& l) {
    auto [it, fresh] = m.try_emplace(k, l);
    if (!fresh) it->second.unite(l);
}

// Each variable is stored with the labels of all the wrappers between the root and its occurrence.
// With wrapper {1} around a constructor whose arguments are variable 7 under {2} and a bare
// variable 8, the result is 7 to {1, 2} and 8 to {1}. Labels held by constructor names and
// sequences themselves are not added.
void depsIeIty(const ItyP& t, const LabelSet& deps, IeTyvars& out) {
    ensureStackRoom();
    const Ity* cur = t.get();
    // A copy, because the caller passes the same deps to the neighbouring items, and labels found
    // here must not leak into them.
    LabelSet here = deps;
    while (auto* d = std::get_if<ItyDep>(&cur->v)) {
        here.unite(d->labels);
        cur = d->ity.get();
    }
    std::visit(Overloaded{
                   [&](const ItyVar& v) { addTo(out.implicitTyvars, v.var, here); },
                   [&](const ItyEtv& e) { addTo(out.explicitTyvars, e.name, here); },
                   [&](const ItyConApp& c) { depsIeSeq(c.seq, here, out); },
                   [&](const ItyOr& o) { depsIeSeq(o.choice.seq, here, out); },
                   [](const ItyDep&) {},
               },
               cur->v);
}

void depsIeSeq(const ItySeqP& s, const LabelSet& deps, IeTyvars& out) {
    ensureStackRoom();
    const ItySeq* cur = s.get();
    LabelSet here = deps;
    while (auto* d = std::get_if<ItySeqDep>(&cur->v)) {
        here.unite(d->labels);
        cur = d->seq.get();
    }
    // A sequence variable under the wrappers adds nothing to the result.
    if (auto* x = std::get_if<ItySeqSeq>(&cur->v))
        for (const auto& i : x->items) depsIeIty(i, here, out);
}

// Merges two maps; for a key in both, the label set of first is kept whole and that of second is
// dropped, not united. The larger map is copied and the smaller one looped over, which keeps the
// insertions few.
template <class K>
std::map<K, LabelSet> unionFirstWins(const std::map<K, LabelSet>& first, const std::map<K, LabelSet>& second) {
    if (second.size() <= first.size()) {
        std::map<K, LabelSet> r = first;
        for (const auto& [k, v] : second) r.try_emplace(k, v);
        return r;
    }
    // Here the copy starts from second, so the entries of first must overwrite. With first {7:
    // {1}} and second {7: {2}, 8: {3}} the result is {7: {1}, 8: {3}}. Using try_emplace in this
    // branch would let second win.
    std::map<K, LabelSet> r = second;
    for (const auto& [k, v] : first) r.insert_or_assign(k, v);
    return r;
}

}  // namespace

std::set<int32_t> getItyvarsIty(const ItyP& t) {
    std::set<int32_t> r;
    itvs(t, r);
    return r;
}

std::set<int32_t> getItyvarseqsItyseq(const ItySeqP& s) {
    std::set<int32_t> r;
    seqvs(s, r);
    return r;
}

BoundP getIEtyvarsIty(const ItyP& t) {
    Bound b;
    ieIty(t, b);
    return boundOf(std::move(b));
}

BoundP getIEtyvarsItyseq(const ItySeqP& s) {
    Bound b;
    ieSeq(s, b);
    return boundOf(std::move(b));
}

// The walk starts with no labels, so a variable outside any wrapper maps to an empty set.
IeTyvars getDepsIEtyvarsIty(const ItyP& t) {
    IeTyvars r;
    depsIeIty(t, LabelSet(), r);
    return r;
}

IeTyvars getDepsIEtyvarsItyseq(const ItySeqP& s) {
    IeTyvars r;
    depsIeSeq(s, LabelSet(), r);
    return r;
}

// Argument order matters: swapping the two changes the labels of variables present in both.
IeTyvars unionMon(const IeTyvars& first, const IeTyvars& second) {
    IeTyvars r;
    r.explicitTyvars = unionFirstWins(first.explicitTyvars, second.explicitTyvars);
    r.implicitTyvars = unionFirstWins(first.implicitTyvars, second.implicitTyvars);
    return r;
}

namespace {

// One relabelling. Two uses of a constructor name give one node, and so do
// two empty argument sequences: the nodes are equal, so one is shared. The
// list of names stays short; names past it get nodes of their own.
class Relabeller {
public:
    explicit Relabeller(int32_t label) : label_(label) {}

    // Variables and or-types come back as the same node, so nothing inside an or-type is
    // relabelled. Wrappers keep their labels; only what they enclose is rebuilt.
    ItyP ity(const ItyP& t) {
        ensureStackRoom();
        return std::visit(Overloaded{
                                [&](const ItyVar&) { return t; },
                                [&](const ItyEtv&) { return t; },
                                [&](const ItyOr&) { return t; },
                                [&](const ItyDep& d) { return mkItyDep(ity(d.ity), d.labels); },
                                [&](const ItyConApp& c) { return mkItyCon(seq(c.seq), con(c.con)); },
                            },
                            t->v);
    }

    ItySeqP seq(const ItySeqP& s) {
        ensureStackRoom();
        return std::visit(Overloaded{
                                   [&](const ItySeqSeq& x) -> ItySeqP {
                                       if (x.items.empty()) {
                                           // Made on first use. One Relabeller has one label, so
                                           // the node fits each later empty sequence.
                                           if (!empty_) empty_ = mkItySeqSeq({}, label_);
                                           return empty_;
                                       }
                                       ItyList items;
                                       items.reserve(x.items.size());
                                       for (const auto& i : x.items) items.push_back(ity(i));
                                       return mkItySeqSeq(std::move(items), label_);
                                   },
                                   [&](const ItySeqVar&) { return s; },
                                   [&](const ItySeqDep& d) { return mkItySeqDep(seq(d.seq), d.labels); },
                               },
                               s->v);
    }

    // Peels the wrappers, relabels the name, then puts the wrappers back in their old order.
    // std::get throws if something other than a name lies under them.
    ItyConP con(const ItyConP& c) {
        std::vector<LabelSet> wraps;
        const ItyCon* cur = c.get();
        while (auto* d = std::get_if<ItyConDep>(&cur->v)) {
            wraps.push_back(d->labels);
            cur = d->con.get();
        }
        const auto& n = std::get<ItyConNam>(cur->v);
        // The name already has the wanted label, so c is returned with its wrappers and no node is
        // made.
        if (n.label == label_) return c;
        ItyConP r;
        for (const auto& [seen, done] : names_)
            if (seen->eq == n.eq && seen->name == n.name) {
                r = done;
                break;
            }
        if (!r) {
            r = mkItyConNam(n.name, n.eq, label_);
            // The stored node is the bare name, before rewrapping, since each use may have
            // different wrappers. The key is a raw pointer into the input tree, so that tree must
            // outlive the Relabeller; the entry functions below use a temporary that ends with
            // their call.
            if (names_.size() < kMemo) names_.push_back({&n, r});
        }
        for (size_t i = wraps.size(); i-- > 0;) r = mkItyConDep(std::move(r), wraps[i]);
        return r;
    }

private:
    // Also bounds the linear search that con makes for each name.
    static constexpr size_t kMemo = 8;
    int32_t label_;
    SmallList<std::pair<const ItyConNam*, ItyConP>, kMemo> names_;
    ItySeqP empty_;
};

}  // namespace

ItyConP relabelItycon(const ItyConP& c, int32_t label) { return Relabeller(label).con(c); }

ItySeqP relabelItyseq(const ItySeqP& s, bool flag, int32_t label) {
    if (!flag) return s;
    return Relabeller(label).seq(s);
}

ItyP relabelIty(const ItyP& t, bool flag, int32_t label) {
    if (!flag) return t;
    return Relabeller(label).ity(t);
}

// Returns the chain with its dependency wrappers removed, along with the label set passed to
// unwrapDeps at each node. The leaves may only be EnvNul or EnvBin.
std::pair<LabelSet, EnvP> stripBind(const EnvP& e) {
    // A binding environment is a left-nested chain: rebuilt with an explicit
    // stack so that its length costs no recursion.
    LabelSet labels;
    struct Item {
        const EnvP* env;
        // An EnvApp is visited twice: first to queue its parts, then, with built set, to join
        // their results.
        bool built;  // the ENVAPP's two parts are on the result stack
    };
    SmallList<Item, 8> todo;
    todo.push_back({&e, false});
    SmallList<EnvP, 8> results;
    while (!todo.empty()) {
        Item it = todo.back();
        todo.pop_back();
        const EnvP& cur = *it.env;
        if (it.built) {
            // The second part was finished last, so it is on top of the result stack and must be
            // popped first.
            EnvP second = std::move(results.back());
            results.pop_back();
            EnvP first = std::move(results.back());
            results.pop_back();
            const auto& a = std::get<EnvApp>(cur->v);
            // If neither part changed, the old node is reused and an unwrapped subtree stays
            // shared.
            if (first == a.first && second == a.second)
                results.push_back(cur);
            else
                results.push_back(mkEnv(EnvApp{std::move(first), std::move(second)}));
            continue;
        }
        const EnvP* at = &unwrapDeps(cur, labels);
        const Env* node = at->get();
        if (std::holds_alternative<EnvNul>(node->v) || std::holds_alternative<EnvBin>(node->v)) {
            results.push_back(*at);
        } else if (auto* a = std::get_if<EnvApp>(&node->v)) {
            // The stack is last in, first out: first is handled before second, and the join comes
            // after both. The join entry holds the address found after unwrapping, so
            // std::get<EnvApp> succeeds on it.
            todo.push_back({at, true});
            todo.push_back({&a->second, false});
            todo.push_back({&a->first, false});
        } else {
            throw Impossible("The environment should be a dependent binder");
        }
    }
    return {std::move(labels), std::move(results.back())};
}

// Returns what was added to the chain after the newest marker m. For App(App(App(X, marker m),
// B1), B2) the result is App(App(nul, B1), B2). Markers with other numbers are kept like any other
// entry. Reaching a node that is not an EnvApp before finding m throws.
EnvP envAfterMarker(int32_t m, const EnvP& chain) {
    SmallList<EnvP, 8> newer;  // newest first
    const Env* cur = chain.get();
    for (;;) {
        auto* a = std::get_if<EnvApp>(&cur->v);
        if (!a) throw Impossible("Unexpected type environment in unification environment");
        if (auto* mk = std::get_if<EnvMrk>(&a->second->v); mk && mk->marker == m) break;
        newer.push_back(a->second);
        cur = a->first.get();
    }
    // Rebuilds from the oldest entry to the newest; if the marker was the last entry, the result
    // is just envNul.
    EnvP r = envNul();
    for (size_t i = newer.size(); i-- > 0;) r = mkEnv(EnvApp{std::move(r), newer[i]});
    return r;
}

// Draws one new variable for each member of the bound. The direction decides who gets which
// number: for type variables 3 and 5, with the counter giving 10 then 11, ascending order maps 3
// to 10 and 5 to 11, descending maps 5 to 10 and 3 to 11. Type variables are numbered before
// explicit ones, and both draw on the same counter.
Renaming renamingOf(const Bound& b, ConstraintCounters& counters, bool descending) {
    Renaming r;
    auto visit = [&](const auto& set, auto&& f) {
        if (descending)
            for (auto it = set.rbegin(); it != set.rend(); ++it) f(*it);
        else
            for (const auto& x : set) f(x);
    };
    visit(b.tyVars, [&](int32_t v) { r.tv[v] = counters.freshTyvar(); });
    visit(b.etvs, [&](const std::string& n) {
        // Two leading apostrophes set the flag: ''a gives true, 'a gives false. The length test
        // comes first so that n[1] is in the string.
        bool eq = n.size() >= 2 && n[0] == '\'' && n[1] == '\'';
        r.te[n] = {counters.freshTyvar(), eq};
    });
    visit(b.orVars, [&](int32_t v) { r.orv[v] = counters.freshOrvar(); });
    return r;
}

// Sequence variables are not renamed. An unchanged wrapper returns s itself, which lets callers
// detect "no change" by comparing pointers.
ItySeqP renameItyseq(const Renaming& r, const ItySeqP& s) {
    if (r.empty()) return s;
    ensureStackRoom();
    return std::visit(Overloaded{
                          [&](const ItySeqSeq& x) {
                              return mapSeqItems(s, x, [&](const ItyP& i) { return renameIty(r, i); });
                          },
                          [&](const ItySeqVar&) { return s; },
                          [&](const ItySeqDep& d) -> ItySeqP {
                              ItySeqP in = renameItyseq(r, d.seq);
                              return in == d.seq ? s : mkItySeqDep(std::move(in), d.labels);
                          },
                      },
                      s->v);
}

// An or-variable missing from the map keeps its number, while the sequence is still renamed.
OrSeq renameOrSeq(const Renaming& r, const OrSeq& o) {
    auto it = r.orv.find(o.orVar);
    return OrSeq{renameItyseq(r, o.seq), it == r.orv.end() ? o.orVar : it->second, o.label};
}

// Replacements are not looked up again: with 3 to 5 and 5 to 6 in the map, 3 becomes 5, not 6.
// Unchanged constructors and wrappers return t itself, but an or-type is rebuilt each time, and so
// are the nodes above it that see a new pointer.
ItyP renameIty(const Renaming& r, const ItyP& t) {
    if (r.empty()) return t;
    ensureStackRoom();
    return std::visit(Overloaded{
                          [&](const ItyVar& v) -> ItyP {
                              auto it = r.tv.find(v.var);
                              return it == r.tv.end() ? t : mkItyVar(it->second, v.eq);
                          },
                          [&](const ItyEtv& e) -> ItyP {
                              auto it = r.te.find(e.name);
                              if (it == r.te.end()) return t;
                              // An explicit variable turns into an ordinary one here; its own
                              // label survives only in the equality status, when the flag is set.
                              return mkItyVar(it->second.first, it->second.second ? EqStatus::eq(e.label) : kNeq);
                          },
                          [&](const ItyConApp& c) -> ItyP {
                              ItySeqP s = renameItyseq(r, c.seq);
                              return s == c.seq ? t : mkItyCon(std::move(s), c.con);
                          },
                          [&](const ItyOr& o) -> ItyP { return mkItyOr(renameOrSeq(r, o.choice)); },
                          [&](const ItyDep& d) -> ItyP {
                              ItyP in = renameIty(r, d.ity);
                              return in == d.ity ? t : mkItyDep(std::move(in), d.labels);
                          },
                      },
                      t->v);
}

// Both sides use the same map, so a variable they share is still shared afterwards. SubNam is
// copied as it is.
Subtyping renameSubtyping(const Renaming& r, const Subtyping& s) {
    return std::visit(Overloaded{
                          [&](const SubIty& x) -> Subtyping { return SubIty{renameIty(r, x.left), renameIty(r, x.right)}; },
                          [&](const SubNam& x) -> Subtyping { return x; },
                          [&](const SubSeq& x) -> Subtyping {
                              return SubSeq{renameItyseq(r, x.left), renameItyseq(r, x.right)};
                          },
                          [&](const SubImp& x) -> Subtyping {
                              return SubImp{renameItyseq(r, x.left), renameItyseq(r, x.right)};
                          },
                      },
                      s);
}

}  // namespace qx
