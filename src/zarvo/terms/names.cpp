#include "zarvo/terms/names.h"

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
            return;
        }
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
        const zarvo_bterm& b = bs[f.next++];
        bound.bind(b.vars);
        visit(b.body);
    }
    return out;
}

}  // namespace

const NameSet& fo_free_vars(const zarvo_term& t) {
    const TermNode& n = *t.node();
    if (!n.freeVars) n.freeVars = std::make_shared<const NameSet>(collectFreeVars(t));
    return *n.freeVars;
}

NameSet get_all_ids(const zarvo_term& root) {
    NameSet out;
    std::vector<const zarvo_term*> todo{&root};
    while (!todo.empty()) {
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
