#include "zarvo/terms/subst.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <deque>
#include <optional>
#include <unordered_map>

#include "zarvo/terms/names.h"

namespace qx::zarvo {

NameSet remove_list(NameSet set, const std::vector<std::string>& names) {
    for (const auto& n : names) set.erase(n);
    return set;
}

std::pair<std::string, std::vector<std::string>> dest_so_variable(const zarvo_term& t) {
    if (t.params().size() != 1 || t.params()[0].kind != "v") throw ZarvoMatch();
    std::vector<std::string> args;
    args.reserve(t.bterms().size());
    for (const auto& b : t.bterms()) {
        if (b.body.opname() != "variable") throw ZarvoMatch();
        if (!b.vars.empty()) throw ZarvoMatch();
        args.push_back(dest_variable(b.body));
    }
    return {t.params()[0].value, std::move(args)};
}

namespace {

// The substitution as seen at the current point of the walk: the entries
// of sigma, hidden under binders of their names, and the renamings of
// enclosing binders. It keeps the union F of the items' free variables as
// counts, so that no binder looks at the items again, and the name bits
// (nameBit) of F and of the names with an entry in force, which a subterm's
// summary is held against.
class Scope {
public:
    explicit Scope(const zarvo_substitution& sigma) {
        for (const auto& [k, item] : sigma) push(k, &item);
        log_.clear();  // the entries of sigma itself are never undone
    }

    const zarvo_sub_item* lookup(const std::string& k) const {
        auto it = entries_.find(k);
        return it == entries_.end() || it->second.empty() ? nullptr : it->second.back();
    }
    bool inF(const std::string& n) const { return free_.count(n) != 0; }
    uint64_t freeMask() const { return free_bits_.mask; }
    uint64_t domainMask() const { return domain_bits_.mask; }
    size_t mark() const { return log_.size(); }

    // Hides the entry of k, if there is one.
    void remove(const std::string& k) {
        if (lookup(k)) push(k, nullptr);
    }
    // Makes k a renaming to the variable `to`.
    void rename(const std::string& k, const std::string& to) {
        owned_.push_back(FO_SUB{mk_zarvo_variable_term(to)});
        push(k, &owned_.back());
    }
    void undoTo(size_t mark) {
        while (log_.size() > mark) {
            auto it = entries_.find(log_.back());
            log_.pop_back();
            auto& stack = it->second;
            const bool was = stack.back() != nullptr;
            if (was) {
                count(*stack.back(), -1);
                owned_.pop_back();  // only renamings are pushed after the start
            }
            stack.pop_back();
            const bool is = !stack.empty() && stack.back();
            if (is) count(*stack.back(), +1);
            if (was != is) domain_bits_.add(it->first, is ? 1 : -1);
        }
    }

private:
    // Per bit, how many names of a set have it.
    struct Bits {
        long counts[64] = {};
        uint64_t mask = 0;
        void add(const std::string& n, int delta) {
            const unsigned i = nameBitIndex(n);
            counts[i] += delta;
            if (counts[i]) mask |= uint64_t(1) << i;
            else mask &= ~(uint64_t(1) << i);
        }
    };

    void push(const std::string& k, const zarvo_sub_item* item) {
        auto& stack = entries_[k];
        const bool was = !stack.empty() && stack.back();
        if (was) count(*stack.back(), -1);
        stack.push_back(item);
        if (item) count(*item, +1);
        if (was != (item != nullptr)) domain_bits_.add(k, item ? 1 : -1);
        log_.push_back(k);
    }
    void count(const zarvo_sub_item& item, int delta) {
        std::visit(
            [&](const auto& it) {
                using T = std::decay_t<decltype(it)>;
                if constexpr (std::is_same_v<T, FO_SUB>) {
                    for (const auto& n : fo_free_vars(it.term)) add(n, delta);
                } else {
                    const auto& ps = it.tmpl.vars;
                    for (const auto& n : fo_free_vars(it.tmpl.body))
                        if (std::find(ps.begin(), ps.end(), n) == ps.end()) add(n, delta);
                }
            },
            item);
    }
    void add(const std::string& n, int delta) {
        auto [it, added] = free_.try_emplace(n, 0);
        if (added) free_bits_.add(n, 1);
        it->second += delta;
        if (it->second == 0) {
            free_bits_.add(n, -1);
            free_.erase(it);
        }
    }

    std::unordered_map<std::string, std::vector<const zarvo_sub_item*>> entries_;
    std::unordered_map<std::string, long> free_;
    std::deque<zarvo_sub_item> owned_;
    std::vector<std::string> log_;
    Bits free_bits_, domain_bits_;
};

// Whether the walk would give t back unchanged without failing: nothing in
// it can fail, no binder in it is renamed (F inside t only shrinks unless
// one is), and no name free in it has an entry in force.
bool passesBy(const zarvo_term& t, const Scope& scope) {
    const TermNode& n = *t.node();
    if (!(n.summary & TermSummary::kSubstOk) || (n.binderMask & scope.freeMask())) return false;
    if (!(n.freeMask & scope.domainMask())) return true;
    if (!n.freeVars || n.freeVars->size() > kSummaryFreeNames) return false;
    for (const auto& x : *n.freeVars)
        if (scope.lookup(x)) return false;
    return true;
}

// A variable term under the current scope.
zarvo_term substVariable(const zarvo_term& t, const Scope& scope) {
    auto [x, args] = dest_so_variable(t);
    const zarvo_sub_item* item = scope.lookup(x);
    if (!item) return t;
    if (const FO_SUB* fo = std::get_if<FO_SUB>(item)) return fo->term;
    const SO_SUB& so = std::get<SO_SUB>(*item);
    if (so.tmpl.vars.size() != args.size()) throw ZarvoMatch();
    zarvo_substitution inner;
    for (size_t j = 0; j < args.size(); ++j)
        inner.insert_or_assign(so.tmpl.vars[j], FO_SUB{mk_zarvo_variable_term(args[j])});
    return subst_term(so.tmpl.body, inner);
}

// Which names occur free in which subterms of one term, for the renaming
// of nested binders: asking each binder's body for its free variables would
// walk the rest of the term again at every level. Positions are numbered
// in the order of the substitution's own walk (a term, then the bodies of
// its bound terms in order; variable terms are not entered); a position's
// depth is the number of bound terms entered to reach it.
class FreeIndex {
public:
    explicit FreeIndex(const zarvo_term& root) {
        struct Frame {
            const zarvo_term* t;
            uint32_t pre;
            size_t next;
        };
        std::unordered_map<std::string, std::vector<int32_t>> binders;  // body depths, innermost last
        std::vector<Frame> stack;
        auto visit = [&](const zarvo_term& t) {
            const uint32_t pre = uint32_t(size_.size());
            size_.push_back(1);
            if (is_zarvo_variable_term(t)) {
                const std::string& x = dest_variable(t);
                auto it = binders.find(x);
                int32_t bd = it == binders.end() || it->second.empty() ? -1 : it->second.back();
                auto& o = occ_[x];
                o.pre.push_back(pre);
                o.depth.push_back(bd);
            } else if (!t.bterms().empty()) {
                stack.push_back({&t, pre, 0});
            }
        };
        visit(root);
        while (!stack.empty()) {
            Frame& f = stack.back();
            const auto& bs = f.t->bterms();
            if (f.next > 0)
                for (const auto& v : bs[f.next - 1].vars) binders[v].pop_back();
            if (f.next == bs.size()) {
                uint32_t pre = f.pre;
                stack.pop_back();
                size_[pre] = uint32_t(size_.size()) - pre;
                continue;
            }
            const zarvo_bterm& b = bs[f.next++];
            const auto depth = int32_t(stack.size());
            for (const auto& v : b.vars) binders[v].push_back(depth);
            visit(b.body);
        }
        for (auto& [name, o] : occ_) o.build();
    }

    // Whether x occurs free in the subterm at position pre, depth depth:
    // some occurrence inside it whose nearest binder of x is not inside.
    // The number of positions in the subterm at position pre.
    uint32_t size(uint32_t pre) const { return size_[pre]; }

    bool freeIn(const std::string& x, uint32_t pre, int32_t depth) const {
        auto it = occ_.find(x);
        if (it == occ_.end()) return false;
        const Occurrences& o = it->second;
        size_t lo = size_t(std::lower_bound(o.pre.begin(), o.pre.end(), pre) - o.pre.begin());
        size_t hi = size_t(std::lower_bound(o.pre.begin(), o.pre.end(), pre + size_[pre]) - o.pre.begin());
        return lo < hi && o.rangeMin(lo, hi) <= depth;
    }

private:
    // The occurrences of one name in position order, with the body depth of
    // their nearest binder (-1: none), and a tree of range minima over it.
    struct Occurrences {
        std::vector<uint32_t> pre;
        std::vector<int32_t> depth;
        std::vector<int32_t> tree;
        void build() {
            size_t n = depth.size();
            tree.assign(2 * n, 0);
            for (size_t i = 0; i < n; ++i) tree[n + i] = depth[i];
            for (size_t i = n; i-- > 1;) tree[i] = std::min(tree[2 * i], tree[2 * i + 1]);
        }
        int32_t rangeMin(size_t lo, size_t hi) const {
            int32_t m = INT32_MAX;
            size_t n = depth.size();
            for (lo += n, hi += n; lo < hi; lo /= 2, hi /= 2) {
                if (lo & 1) m = std::min(m, tree[lo++]);
                if (hi & 1) m = std::min(m, tree[--hi]);
            }
            return m;
        }
    };
    std::vector<uint32_t> size_;
    std::unordered_map<std::string, Occurrences> occ_;
};

// The names a bound term binds after renaming, entered into the scope.
// `indexFree` answers from a FreeIndex of the whole term, which fails on a
// malformed variable term anywhere in it; rootFreeOk says it cannot.
template <class IndexFree>
std::vector<std::string> enterBinder(const zarvo_bterm& b, Scope& scope, bool rootFreeOk, IndexFree indexFree) {
    std::vector<std::string> names = b.vars;
    std::vector<std::pair<size_t, std::string>> renamed;
    // Free in the body: from the body's summary when the index could not
    // fail (so that making it or not changes nothing), otherwise only from a
    // set that fo_free_vars was asked for, as the index's failure is due.
    auto freeInBody = [&](const std::string& x) {
        const TermNode& body = *b.body.node();
        if (rootFreeOk) {
            if (is_zarvo_variable_term(b.body)) return dest_variable(b.body) == x;
            if (body.freeVars) return body.freeVars->count(x) != 0;
            if (!(body.freeMask & nameBit(x))) return false;
        } else if (body.summary & TermSummary::kAsked) {
            return body.freeVars->count(x) != 0;
        }
        return indexFree(x);
    };
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string& w = b.vars[i];
        if (!scope.inF(w)) continue;
        std::string candidate = w;
        for (;;) {
            candidate += '\'';
            if (scope.inF(candidate) || freeInBody(candidate)) continue;
            if (std::find(b.vars.begin(), b.vars.end(), candidate) != b.vars.end()) continue;
            if (std::find(names.begin(), names.begin() + long(i), candidate) != names.begin() + long(i)) continue;
            break;
        }
        names[i] = candidate;
        renamed.emplace_back(i, std::move(candidate));
    }
    for (const auto& w : b.vars) scope.remove(w);
    for (const auto& [i, to] : renamed) scope.rename(b.vars[i], to);
    return names;
}

}  // namespace

zarvo_term subst_term(const zarvo_term& root, const zarvo_substitution& sigma) {
    Scope scope(sigma);
    summarise(root);
    const bool rootFreeOk = root.node()->summary & TermSummary::kFreeOk;
    struct Frame {
        const zarvo_term* t;
        size_t next = 0;
        size_t mark = 0;                 // scope mark of the bound term being walked
        std::vector<std::string> names;  // its names after renaming
        std::vector<zarvo_bterm> out;    // filled from the first change on
        bool changed = false;
    };
    std::vector<Frame> stack;
    std::optional<zarvo_term> result;
    std::unique_ptr<FreeIndex> index;
    uint32_t position = 0;  // of the next term started, in FreeIndex's numbering
    // A term passed by before there was an index to tell its size leaves the
    // position to be found again from the frames once there is one.
    bool positionKnown = true;
    auto indexFree = [&](const std::string& x) {
        if (!index) {
            index = std::make_unique<FreeIndex>(root);
            if (!positionKnown) {
                uint32_t pre = 0;
                for (const Frame& f : stack) {
                    uint32_t child = pre + 1;
                    for (size_t k = 0; k + 1 < f.next; ++k) child += index->size(child);
                    pre = child;
                }
                position = pre;
                positionKnown = true;
            }
        }
        return index->freeIn(x, position, int32_t(stack.size()));
    };

    // Either the result at once, or a frame that will deliver it.
    auto start = [&](const zarvo_term& t) {
        ++position;
        if (is_zarvo_variable_term(t)) {
            result = substVariable(t, scope);
        } else if (t.bterms().empty()) {
            result = t;
        } else if (passesBy(t, scope)) {
            result = t;
            if (index) position += index->size(position - 1) - 1;
            else positionKnown = false;
        } else {
            stack.emplace_back();
            stack.back().t = &t;
        }
    };
    start(root);
    while (!stack.empty()) {
        Frame& f = stack.back();
        const auto& bs = f.t->bterms();
        if (result) {
            // The body of bound term next-1 is done.
            const zarvo_bterm& old = bs[f.next - 1];
            bool same = result->sameNode(old.body) && f.names == old.vars;
            if (!same && !f.changed) {
                f.changed = true;
                f.out.reserve(bs.size());
                f.out.assign(bs.begin(), bs.begin() + long(f.next - 1));
            }
            if (f.changed) f.out.push_back({std::move(*result), std::move(f.names)});
            result.reset();
            scope.undoTo(f.mark);
        }
        if (f.next == bs.size()) {
            zarvo_term done = f.changed ? mk_zarvo_term_op(f.t->op(), std::move(f.out)) : *f.t;
            stack.pop_back();
            result = std::move(done);
            continue;
        }
        const zarvo_bterm& b = bs[f.next++];
        f.mark = scope.mark();
        f.names = enterBinder(b, scope, rootFreeOk, indexFree);
        start(b.body);
    }
    return std::move(*result);
}

}  // namespace qx::zarvo
