// A bottom-up rebuild of a term in which some nodes give way to others,
// without recursion. Shared subterms are rebuilt once.
#pragma once
#include <optional>
#include <cstdint>
#include <vector>

#include "zarvo/terms/term.h"

namespace qx::zarvo {

// The rebuilt terms of nodes already done, by node: open addressing in one
// array, since a long list puts a million nodes in it.
class RewriteMemo {
public:
    const zarvo_term* find(const TermNode* n) const {
        if (slots_.empty()) return nullptr;
        for (size_t i = hash(n);; i = (i + 1) & (slots_.size() - 1)) {
            const Slot& s = slots_[i];
            if (!s.key) return nullptr;
            if (s.key == n) return &*s.value;
        }
    }
    void insert(const TermNode* n, zarvo_term t) {
        if (2 * (used_ + 1) > slots_.size()) grow();
        size_t i = hash(n);
        while (slots_[i].key) i = (i + 1) & (slots_.size() - 1);
        slots_[i] = {n, std::move(t)};
        ++used_;
    }

private:
    struct Slot {
        const TermNode* key = nullptr;
        std::optional<zarvo_term> value;
    };
    size_t hash(const TermNode* n) const {
        uint64_t h = reinterpret_cast<uintptr_t>(n) * 0x9e3779b97f4a7c15ULL;
        return size_t(h >> 20) & (slots_.size() - 1);
    }
    void grow() {
        std::vector<Slot> old = std::move(slots_);
        slots_.assign(old.empty() ? 64 : old.size() * 2, Slot{});
        used_ = 0;
        for (auto& s : old)
            if (s.key) insert(s.key, std::move(*s.value));
    }
    std::vector<Slot> slots_;
    size_t used_ = 0;
};

// `replace(t)` returns null to keep t (its subterms rewritten), or the term
// that stands in t's place: when `final`, taken as it is, otherwise
// rewritten in turn. With `opidToOpid`, every kept node whose opid kind is
// not "OPID" is rebuilt with kind "OPID"; unchanged nodes are shared.
template <class Replace>
zarvo_term rewriteTerm(const zarvo_term& root, Replace replace, bool final, bool opidToOpid) {
    struct Frame {
        const zarvo_term* t;
        size_t next = 0;
        std::vector<zarvo_bterm> out;
        bool changed = false;
    };
    RewriteMemo done;
    std::vector<Frame> stack;
    std::optional<zarvo_term> result;
    auto start = [&](const zarvo_term* t) {
        while (const zarvo_term* r = replace(*t)) {
            t = r;
            if (final) {
                result = *t;
                return;
            }
        }
        bool kindOk = !opidToOpid || t->opid().kind == "OPID";
        if (t->bterms().empty() && kindOk) {
            result = *t;
        } else if (const zarvo_term* r = done.find(t->node())) {
            result = *r;
        } else {
            stack.push_back(Frame{t, 0, {}, false});
        }
    };
    start(&root);
    while (!stack.empty()) {
        Frame& f = stack.back();
        const auto& bs = f.t->bterms();
        if (result) {
            const zarvo_bterm& old = bs[f.next - 1];
            if (!f.changed && !result->sameNode(old.body)) {
                f.changed = true;
                f.out.reserve(bs.size());
                f.out.assign(bs.begin(), bs.begin() + long(f.next - 1));
            }
            if (f.changed) f.out.push_back({std::move(*result), old.vars});
            result.reset();
        }
        if (f.next == bs.size()) {
            bool kindOk = !opidToOpid || f.t->opid().kind == "OPID";
            zarvo_term r = *f.t;
            if (f.changed || !kindOk) {
                zarvo_operator op = f.t->op();
                if (!kindOk) op.opid.kind = "OPID";
                r = mk_zarvo_term_op(std::move(op), f.changed ? std::move(f.out) : bs);
            }
            done.insert(f.t->node(), r);
            stack.pop_back();
            result = std::move(r);
            continue;
        }
        start(&bs[f.next++].body);
    }
    return std::move(*result);
}

}  // namespace qx::zarvo
