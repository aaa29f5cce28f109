/*
 * Finds the names in terms and caches free-name summaries on their nodes. Summarising runs bottom
 * up: a node's masks, flags and, when small enough, exact free-name set are built from those of
 * its bodies. A query for free names returns the cached set or summarises first, and falls back to
 * a full walk that reuses the sets cached below. The cache is written through const terms.
 * Summarising a variable stores flags and a mask but no set, so code that reads a body's summary
 * treats variables apart.
 */
#include "zarvo/terms/names.h"

#include <algorithm>
#include <unordered_map>

namespace qx::zarvo {

namespace {

// How many binders in scope bind each name; a variable is free where its
// count is zero.
class BoundCounts {
public:
    void bind(const std::vector<std::string>& names) {
        for (const auto& n : names) ++counts_[n];
    }
    void unbind(const std::vector<std::string>& names) {
        for (const auto& n : names)
            if (--counts_[n] == 0) counts_.erase(n);
    }
    bool bound(const std::string& n) const { return counts_.count(n) != 0; }
    bool empty() const { return counts_.empty(); }

private:
    std::unordered_map<std::string, int> counts_;
};

NameSet collectFreeVars(const zarvo_term& root) {
    NameSet out;
    BoundCounts bound;
    // A frame is a node and the index of its next bound term; the binder of
    // the bound term being walked stays in `bound` until its body is done.
    struct Frame {
        const zarvo_term* t;
        size_t next;
    };
    std::vector<Frame> stack;
    auto visit = [&](const zarvo_term& t) {
        if (is_zarvo_variable_term(t)) {
            const std::string& x = dest_variable(t);
            if (!bound.bound(x)) out.insert(x);
            // A variable's own bound terms are not walked.
            return;
        }
        // A cached set stands for the whole subtree, so the walk stops here and only the names
        // bound on the way down are taken out.
        if (const auto& cached = t.node()->freeVars) {
            if (bound.empty()) {
                out.insert(cached->begin(), cached->end());
            } else {
                for (const auto& x : *cached)
                    if (!bound.bound(x)) out.insert(x);
            }
            return;
        }
        if (!t.bterms().empty()) stack.push_back({&t, 0});
    };
    visit(root);
    while (!stack.empty()) {
        Frame& f = stack.back();
        const auto& bs = f.t->bterms();
        if (f.next > 0) bound.unbind(bs[f.next - 1].vars);
        if (f.next == bs.size()) {
            stack.pop_back();
            continue;
        }
        // The index moves on before visit(), whose push may invalidate f; b refers into the term.
        const zarvo_bterm& b = bs[f.next++];
        bound.bind(b.vars);
        visit(b.body);
    }
    return out;
}

bool wellFormedVariable(const zarvo_term& t) { return t.params().size() == 1 && t.params()[0].kind == "v"; }

// The checks of dest_so_variable, without raising.
bool wellFormedInstance(const zarvo_term& t) {
    if (!wellFormedVariable(t)) return false;
    for (const auto& b : t.bterms())
        if (b.body.opname() != "variable" || !b.vars.empty() || !wellFormedVariable(b.body)) return false;
    return true;
}

void summariseVariable(const zarvo_term& t) {
    const TermNode& n = *t.node();
    uint8_t flags = TermSummary::kDone;
    // A malformed variable is marked done without kFreeOk. The lack spreads to its ancestors,
    // which then get no set here, so the walk in collectFreeVars still reaches the variable and
    // dest_variable can raise.
    if (wellFormedVariable(t)) {
        flags |= TermSummary::kFreeOk;
        if (wellFormedInstance(t)) flags |= TermSummary::kSubstOk;
        n.freeMask = nameBit(t.params()[0].value);
    }
    n.binderMask = 0;
    n.summary |= flags;
}

const std::shared_ptr<const NameSet>& emptyNameSet() {
    static const std::shared_ptr<const NameSet> empty = std::make_shared<const NameSet>();
    return empty;
}

bool excluded(const std::vector<std::string>& names, const std::string& x) {
    return std::find(names.begin(), names.end(), x) != names.end();
}

// A non-variable node whose bodies are all summarised.
void summariseNode(const zarvo_term& t) {
    const TermNode& n = *t.node();
    const auto& bs = t.bterms();
    bool substOk = true, freeOk = true, exact = true;
    uint64_t binders = 0;
    for (const auto& b : bs) {
        const TermNode& c = *b.body.node();
        substOk = substOk && (c.summary & TermSummary::kSubstOk);
        freeOk = freeOk && (c.summary & TermSummary::kFreeOk);
        // Exact means that the free names of all bodies are known in full, from a cached set or,
        // for a well-formed variable, from its parameter.
        exact = exact && (c.freeVars || (is_zarvo_variable_term(b.body) && (c.summary & TermSummary::kFreeOk)));
        // Collects names bound anywhere below, not just at this node. Distinct names can collide
        // in 64 bits, so a mask can rule a name out but not prove it present.
        binders |= c.binderMask;
        for (const auto& v : b.vars) binders |= nameBit(v);
    }
    if (!n.freeVars && freeOk && exact) {
        // Small sets only; a body's own set is shared when nothing changes it.
        NameSet out;
        const std::shared_ptr<const NameSet>* same = nullptr;
        for (const auto& b : bs) {
            const TermNode& c = *b.body.node();
            if (!c.freeVars) {
                const std::string& x = b.body.params()[0].value;
                if (!excluded(b.vars, x)) out.insert(x);
            } else {
                for (const auto& x : *c.freeVars)
                    if (!excluded(b.vars, x)) out.insert(x);
                // Equal size only makes this set a candidate: after a variable a, a body with the
                // set {b} under a binder b also matches in size. The comparison below decides.
                if (!same && out.size() == c.freeVars->size()) same = &c.freeVars;
            }
            // The union never shrinks, so passing the limit settles the test below and the rest
            // need not be gathered.
            if (out.size() > kSummaryFreeNames) break;
        }
        if (out.size() <= kSummaryFreeNames) {
            if (out.empty()) n.freeVars = emptyNameSet();
            else if (same && **same == out) n.freeVars = *same;
            else n.freeVars = std::make_shared<const NameSet>(std::move(out));
        }
    }
    uint64_t mask = 0;
    if (n.freeVars) {
        for (const auto& x : *n.freeVars) mask |= nameBit(x);
    } else {
        // Names bound here are dropped only from the bodies' exact sets.
        for (const auto& b : bs) {
            const TermNode& c = *b.body.node();
            if (c.freeVars) {
                for (const auto& x : *c.freeVars)
                    if (!excluded(b.vars, x)) mask |= nameBit(x);
            } else if (is_zarvo_variable_term(b.body) && (c.summary & TermSummary::kFreeOk)) {
                if (!excluded(b.vars, b.body.params()[0].value)) mask |= c.freeMask;
            } else {
                // The names behind these bits are not known, so bits of names bound here stay:
                // clearing one could hide another free name that shares it. The mask may therefore
                // be too wide.
                mask |= c.freeMask;
            }
        }
    }
    n.freeMask = mask;
    n.binderMask = binders;
    // Or-ed in, so that flags already on the node, such as kAsked, survive.
    n.summary |= uint8_t(TermSummary::kDone | (substOk ? TermSummary::kSubstOk : 0) |
                         (freeOk ? TermSummary::kFreeOk : 0));
}

}  // namespace

// Finishes the bodies before their parent, since summariseNode reads their flags, masks and sets.
// kDone keeps a node shared by several parents from being walked twice.
void summarise(const zarvo_term& root) {
    if (root.node()->summary & TermSummary::kDone) return;
    if (is_zarvo_variable_term(root)) {
        summariseVariable(root);
        return;
    }
    struct Frame {
        const zarvo_term* t;
        size_t next;
    };
    std::vector<Frame> stack{{&root, 0}};
    while (!stack.empty()) {
        Frame& f = stack.back();
        const auto& bs = f.t->bterms();
        if (f.next == bs.size()) {
            summariseNode(*f.t);
            stack.pop_back();
            continue;
        }
        const zarvo_term& c = bs[f.next++].body;
        if (c.node()->summary & TermSummary::kDone) continue;
        // Variables are leaves here: bound terms of their own are not summarised.
        if (is_zarvo_variable_term(c)) summariseVariable(c);
        else stack.push_back({&c, 0});
    }
}

const NameSet& fo_free_vars(const zarvo_term& t) {
    const TermNode& n = *t.node();
    if (!n.freeVars) {
        // The summary keeps the small sets of the nodes below, so that asking
        // about a subterm later finds its set without a walk.
        summarise(t);
        // Reached for a variable, for more than kSummaryFreeNames names, or when some body has no
        // exact set. The result is stored whatever its size, so a later call on this node returns
        // at once.
        if (!n.freeVars) n.freeVars = std::make_shared<const NameSet>(collectFreeVars(t));
    }
    n.summary |= TermSummary::kAsked;
    // Refers to the set held by the node, so the term must outlive its use.
    return *n.freeVars;
}

// Gathers operator names, variable names and binder names, free or bound alike. The result is a
// set, so visiting order is irrelevant and a plain work list is enough. Unlike the walks above, it
// also enters the bound terms of a variable.
NameSet get_all_ids(const zarvo_term& root) {
    NameSet out;
    std::vector<const zarvo_term*> todo{&root};
    while (!todo.empty()) {
        // Refers to the term and not to the stack slot, so it outlives the pop_back.
        const zarvo_term& t = *todo.back();
        todo.pop_back();
        out.insert(t.opname());
        if (is_zarvo_variable_term(t)) out.insert(dest_variable(t));
        for (const auto& b : t.bterms()) {
            out.insert(b.vars.begin(), b.vars.end());
            todo.push_back(&b.body);
        }
    }
    return out;
}

}  // namespace qx::zarvo
