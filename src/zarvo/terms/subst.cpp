#include "zarvo/terms/subst.h"

#include <algorithm>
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
// counts, so that no binder looks at the items again.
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
            if (stack.back()) {
                count(*stack.back(), -1);
                owned_.pop_back();  // only renamings are pushed after the start
            }
            stack.pop_back();
            if (!stack.empty() && stack.back()) count(*stack.back(), +1);
        }
    }

private:
    void push(const std::string& k, const zarvo_sub_item* item) {
        auto& stack = entries_[k];
        if (!stack.empty() && stack.back()) count(*stack.back(), -1);
        stack.push_back(item);
        if (item) count(*item, +1);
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
        auto it = free_.try_emplace(n, 0).first;
        it->second += delta;
        if (it->second == 0) free_.erase(it);
    }

    std::unordered_map<std::string, std::vector<const zarvo_sub_item*>> entries_;
    std::unordered_map<std::string, long> free_;
    std::deque<zarvo_sub_item> owned_;
    std::vector<std::string> log_;
};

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

// The names a bound term binds after renaming, entered into the scope.
std::vector<std::string> enterBinder(const zarvo_bterm& b, Scope& scope) {
    std::vector<std::string> names = b.vars;
    std::vector<std::pair<size_t, std::string>> renamed;
    const NameSet* bodyFree = nullptr;
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string& w = b.vars[i];
        if (!scope.inF(w)) continue;
        if (!bodyFree) bodyFree = &fo_free_vars(b.body);
        std::string candidate = w;
        for (;;) {
            candidate += '\'';
            if (scope.inF(candidate) || bodyFree->count(candidate)) continue;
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

    // Either the result at once, or a frame that will deliver it.
    auto start = [&](const zarvo_term& t) {
        if (is_zarvo_variable_term(t)) {
            result = substVariable(t, scope);
        } else if (t.bterms().empty()) {
            result = t;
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
        f.names = enterBinder(b, scope);
        start(b.body);
    }
    return std::move(*result);
}

}  // namespace qx::zarvo
