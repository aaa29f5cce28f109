/*
 * Builds, destroys and queries the solver's internal types, which are trees of shared immutable
 * nodes whose parts may be wrapped in label sets. Constructors cache whether a node is open, from
 * flags its children already hold. Destructors pass children to a work list instead of recursing,
 * so a deep tree cannot exhaust the stack. The strip functions remove wrappers at every depth, the
 * extract functions only at the top while returning their labels, and the getDeps functions
 * collect wrapper labels without changing the tree.
 */
#include "constraints/ity.h"

#include <algorithm>

#include "constraints/teardown.h"
#include "base/depth_guard.h"

namespace qx {

namespace teardown {

// Each thread has its own list, so draining needs no lock.
WorkList& workList() {
    static thread_local WorkList w;
    return w;
}

// Only the outermost call loops. A destructor run from inside the loop calls drain again, sees the
// flag and returns, leaving its children on the list. A chain of a thousand wrappers is thus
// released one by one at constant stack depth.
void drain() {
    WorkList& w = workList();
    if (w.draining) return;
    w.draining = true;
    while (!w.items.empty()) {
        // Dropping the last owner runs that node's destructor, which only
        // appends to the list.
        Owned o = std::move(w.items.back());
        // The slot is removed while o still owns the node. The node is destroyed only at the end
        // of the iteration, when its destructor may append; popping after that could discard a new
        // entry.
        w.items.pop_back();
    }
    w.draining = false;
}

}  // namespace teardown

using teardown::give;

namespace {

// Tells whether a variable or a choice occurs in the type. Children answer from their cached flag,
// so the cost does not grow with depth. The constructor part is not consulted, since its forms are
// just a name and wrappers around it. List(Int) is closed, List(v3) open.
bool openForm(const ItyForm& f) {
    return std::visit(Overloaded{
                          [](const ItyVar&) { return true; },
                          [](const ItyEtv&) { return false; },
                          [](const ItyConApp& c) { return c.seq->open; },
                          [](const ItyOr&) { return true; },
                          [](const ItyDep& d) { return d.ity->open; },
                      },
                      f);
}

bool openForm(const ItySeqForm& f) {
    return std::visit(Overloaded{
                          [](const ItySeqSeq& s) {
                              // One open item is enough, and an empty sequence is closed.
                              for (const auto& i : s.items)
                                  if (i->open) return true;
                              return false;
                          },
                          [](const ItySeqVar&) { return true; },
                          [](const ItySeqDep& d) { return d.seq->open; },
                      },
                      f);
}

}  // namespace

// The flag is computed from v because x has been moved from by then. This relies on v being
// declared before open in the class, as members are initialised in declaration order.
Ity::Ity(ItyForm&& x) : v(std::move(x)), open(openForm(v)) {}
ItySeq::ItySeq(ItySeqForm&& x) : v(std::move(x)), open(openForm(v)) {}

// Hands each child to the work list and then drains it, so that destroying this node never enters
// a child's destructor directly.
Ity::~Ity() {
    std::visit(Overloaded{
                   [](ItyVar&) {},
                   [](ItyEtv&) {},
                   [](ItyConApp& c) {
                       give(c.seq);
                       give(c.con);
                   },
                   [](ItyOr& o) { give(o.choice.seq); },
                   [](ItyDep& d) { give(d.ity); },
               },
               v);
    teardown::drain();
}

ItySeq::~ItySeq() {
    std::visit(Overloaded{
                   [](ItySeqSeq& s) {
                       for (auto& i : s.items) give(i);
                   },
                   [](ItySeqVar&) {},
                   [](ItySeqDep& d) { give(d.seq); },
               },
               v);
    teardown::drain();
}

ItyCon::~ItyCon() {
    std::visit(Overloaded{
                   [](ItyConNam&) {},
                   [](ItyConDep& d) { give(d.con); },
               },
               v);
    teardown::drain();
}

// ---- construction ----

ItyP mkItyVar(int32_t var, EqStatus eq) { return mkIty(ItyVar{var, eq}); }
ItyP mkItyEtv(std::string name, int32_t label) { return mkIty(ItyEtv{std::move(name), label}); }
ItyP mkItyCon(ItySeqP seq, ItyConP con) { return mkIty(ItyConApp{std::move(seq), std::move(con)}); }
ItyP mkItyOr(OrSeq choice) { return mkIty(ItyOr{std::move(choice)}); }
ItyP mkItyDep(ItyP ity, int32_t label) { return mkIty(ItyDep{std::move(ity), LabelSet::singleton(label)}); }
ItyP mkItyDep(ItyP ity, LabelSet labels) { return mkIty(ItyDep{std::move(ity), std::move(labels)}); }
ItySeqP mkItySeqSeq(ItyList items, int32_t label) { return mkSeq(ItySeqSeq{std::move(items), label}); }
ItySeqP mkItySeqVar(int32_t var) { return mkSeq(ItySeqVar{var}); }
ItySeqP mkItySeqDep(ItySeqP seq, int32_t label) { return mkSeq(ItySeqDep{std::move(seq), LabelSet::singleton(label)}); }
ItySeqP mkItySeqDep(ItySeqP seq, LabelSet labels) { return mkSeq(ItySeqDep{std::move(seq), std::move(labels)}); }
ItyConP mkItyConNam(std::string name, bool eq, int32_t label) {
    return mkTycon(ItyConNam{std::move(name), eq, label});
}
ItyConP mkItyConDep(ItyConP con, int32_t label) { return mkTycon(ItyConDep{std::move(con), LabelSet::singleton(label)}); }
ItyConP mkItyConDep(ItyConP con, LabelSet labels) { return mkTycon(ItyConDep{std::move(con), std::move(labels)}); }

ItyP mkArrowIty(int32_t label, ItyP domain, ItyP result) {
    return mkItyCon(mkItySeqSeq({std::move(domain), std::move(result)}, label), mkItyConNam("->", false, label));
}

// ---- bounds ----

const BoundP& emptyBound() {
    static const BoundP b = std::make_shared<const Bound>();
    return b;
}

// Empty bounds are replaced by the one shared object, so they cost no allocation.
BoundP mkBound(Bound b) {
    if (b.empty()) return emptyBound();
    return std::make_shared<const Bound>(std::move(b));
}

namespace {

template <class T>
std::set<T> unionSets(const std::set<T>& a, const std::set<T>& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    std::set<T> r = a;
    r.insert(b.begin(), b.end());
    return r;
}

}  // namespace

BoundP mergeBound(const BoundP& a, const BoundP& b) {
    // When one side is empty the other is returned as the same shared object. Both pointers must
    // be non-null, since they are dereferenced without a check.
    if (b->empty()) return a;
    if (a->empty()) return b;
    return mkBound(Bound{unionSets(a->orVars, b->orVars), unionSets(a->etvs, b->etvs),
                         unionSets(a->tyVars, b->tyVars)});
}

// ---- queries ----

ItyConP stripItycon(const ItyConP& c) {
    ItyConP q = c;
    while (const auto* d = std::get_if<ItyConDep>(&q->v)) q = d->con;
    return q;
}

// Removes the wrappers around the sequence and, through stripIty, those inside each item. Labels
// stored in the sequence node itself are kept: the sequence labelled 3 under a wrapper {7} comes
// back labelled 3, without the 7.
ItySeqP stripItyseq(const ItySeqP& s) {
    ensureStackRoom();
    ItySeqP q = s;
    while (const auto* d = std::get_if<ItySeqDep>(&q->v)) q = d->seq;
    return std::visit(Overloaded{
                          [&](const ItySeqSeq& x) {
                              ItyList items;
                              items.reserve(x.items.size());
                              for (const auto& i : x.items) items.push_back(stripIty(i));
                              return mkItySeqSeq(std::move(items), x.label);
                          },
                          [&](const ItySeqVar&) { return q; },
                          [&](const ItySeqDep&) -> ItySeqP { throw Impossible("unreachable ITYSEQDEP"); },
                      },
                      q->v);
}

// Variables and ITYETV nodes come back as the existing node, but applications and choices are
// rebuilt even if nothing was wrapped. The result must therefore not be compared with the input by
// pointer.
ItyP stripIty(const ItyP& t) {
    ensureStackRoom();
    ItyP q = t;
    while (const auto* d = std::get_if<ItyDep>(&q->v)) q = d->ity;
    return std::visit(Overloaded{
                          [&](const ItyVar&) { return q; },
                          [&](const ItyEtv&) { return q; },
                          [&](const ItyConApp& c) { return mkItyCon(stripItyseq(c.seq), stripItycon(c.con)); },
                          [&](const ItyOr& o) {
                              return mkItyOr(OrSeq{stripItyseq(o.choice.seq), o.choice.orVar, o.choice.label});
                          },
                          [&](const ItyDep&) -> ItyP { throw Impossible("unreachable ITYDEP"); },
                      },
                      q->v);
}

namespace {

// The labels of the wrappers of form Dep at the top of p, and the value under them.
template <class Dep, class P, class Inner>
std::pair<LabelSet, P> extractTop(const P& p, Inner inner) {
    // Walks by pointer to avoid touching reference counts. The pointers lead into nodes kept alive
    // by p, so p must outlive the walk.
    const P* q = &p;
    const auto* d = std::get_if<Dep>(&(*q)->v);
    if (!d) return {LabelSet(), p};
    const P& under = inner(*d);
    // One wrapper alone: its set as it is.
    if (!std::holds_alternative<Dep>(under->v)) return {d->labels, under};
    // Starts again from the outermost wrapper, which d and q still denote. A variable wrapped in
    // {2} and then in {1} yields the labels {1, 2} and the bare variable.
    LabelCollector c;
    for (; d; d = std::get_if<Dep>(&(*q)->v)) {
        c.add(d->labels);
        q = &inner(*d);
    }
    return {c.take(), *q};
}

}  // namespace

std::pair<LabelSet, ItyP> extractDepsIty(const ItyP& t) {
    // The explicit reference return type matters: a lambda that returned by value would leave
    // extractTop holding a pointer to a destroyed temporary.
    return extractTop<ItyDep>(t, [](const ItyDep& d) -> const ItyP& { return d.ity; });
}

std::pair<LabelSet, ItySeqP> extractDepsItyseq(const ItySeqP& s) {
    return extractTop<ItySeqDep>(s, [](const ItySeqDep& d) -> const ItySeqP& { return d.seq; });
}

std::pair<LabelSet, ItyConP> extractDepsItycon(const ItyConP& c) {
    return extractTop<ItyConDep>(c, [](const ItyConDep& d) -> const ItyConP& { return d.con; });
}

ItyP applyDepsIty(ItyP t, const LabelSet& labels) {
    // An empty set adds no wrapper, so applying what extractDepsIty found on an unwrapped type
    // gives back the same node.
    return labels.empty() ? t : mkItyDep(std::move(t), labels);
}

ItySeqP applyDepsItyseq(ItySeqP s, const LabelSet& labels) {
    return labels.empty() ? s : mkItySeqDep(std::move(s), labels);
}

ItyConP applyDepsItycon(ItyConP c, const LabelSet& labels) {
    return labels.empty() ? c : mkItyConDep(std::move(c), labels);
}

namespace {

void depsIty(const ItyP& t, LabelCollector& out);

void depsItycon(const ItyConP& c, LabelCollector& out) {
    const ItyCon* p = c.get();
    while (const auto* d = std::get_if<ItyConDep>(&p->v)) {
        out.add(d->labels);
        p = d->con.get();
    }
}

// Adds the labels of wrappers only; the label held by a sequence node itself is not collected.
void depsItyseq(const ItySeqP& s, LabelCollector& out) {
    ensureStackRoom();
    const ItySeq* p = s.get();
    while (const auto* d = std::get_if<ItySeqDep>(&p->v)) {
        out.add(d->labels);
        p = d->seq.get();
    }
    std::visit(Overloaded{
                   [&](const ItySeqSeq& x) {
                       for (const auto& i : x.items) depsIty(i, out);
                   },
                   [](const ItySeqVar&) {},
                   [](const ItySeqDep&) {},
               },
               p->v);
}

// Wrappers are followed in a loop, and recursion through depsItyseq happens only for arguments, so
// stack use grows with the nesting of types and not with the number of wrappers.
void depsIty(const ItyP& t, LabelCollector& out) {
    ensureStackRoom();
    const Ity* p = t.get();
    while (const auto* d = std::get_if<ItyDep>(&p->v)) {
        out.add(d->labels);
        p = d->ity.get();
    }
    std::visit(Overloaded{
                   [](const ItyVar&) {},
                   [](const ItyEtv&) {},
                   [&](const ItyConApp& c) {
                       depsItyseq(c.seq, out);
                       depsItycon(c.con, out);
                   },
                   [&](const ItyOr& o) { depsItyseq(o.choice.seq, out); },
                   [](const ItyDep&) {},
               },
               p->v);
}

}  // namespace

// Covers the whole type, unlike extractDepsIty. For a type wrapped in {2} whose argument is
// wrapped in {4}, this returns {2, 4} and extractDepsIty only {2}.
LabelSet getDepsIty(const ItyP& t) {
    LabelCollector out;
    depsIty(t, out);
    return out.take();
}

LabelSet getDepsItyseq(const ItySeqP& s) {
    LabelCollector out;
    depsItyseq(s, out);
    return out.take();
}

LabelSet getDepsItycon(const ItyConP& c) {
    LabelCollector out;
    depsItycon(c, out);
    return out.take();
}

// Counts from 0. The labels around the sequence move onto the item, so the reason for knowing it
// is not lost: item 1 of [a, b] under {5} is b wrapped in {5}, and item 2 is nullopt. A sequence
// that is still a variable also gives nullopt.
std::optional<ItyP> nthItyseq(int32_t n, const ItySeqP& s) {
    auto [labels, bare] = extractDepsItyseq(s);
    const auto* x = std::get_if<ItySeqSeq>(&bare->v);
    // The test for a negative n must precede the cast, which would turn it into a huge index.
    if (!x || n < 0 || static_cast<size_t>(n) >= x->items.size()) return std::nullopt;
    return applyDepsIty(x->items[static_cast<size_t>(n)], labels);
}

}  // namespace qx
