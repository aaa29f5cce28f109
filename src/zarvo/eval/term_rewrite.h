// A bottom-up rebuild of a term in which some nodes give way to others,
// without recursion. Shared subterms are rebuilt once.
#pragma once
#include <optional>
#include <unordered_map>
#include <vector>

#include "zarvo/terms/term.h"

namespace qx::zarvo {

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
    std::unordered_map<const TermNode*, zarvo_term> done;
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
        } else if (auto it = done.find(t->node()); it != done.end()) {
            result = it->second;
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
            done.emplace(f.t->node(), r);
            stack.pop_back();
            result = std::move(r);
            continue;
        }
        start(&bs[f.next++].body);
    }
    return std::move(*result);
}

}  // namespace qx::zarvo
