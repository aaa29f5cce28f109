// Teardown of expression builders: long chains go without recursion.
#include "grammar/exp_values.h"

#include <type_traits>
#include <variant>

namespace qx {

namespace {

// The builders still to be let go of; a short expression needs no heap.
using Pending = SmallList<ExpB, 8>;

// True for the forms that hold no expression builder of their own (their
// items and heads go with their members).
bool holdsNoExp(const ExpBuilder& b) {
    return std::holds_alternative<ExpInfix>(b.v) || std::holds_alternative<ExpWhere>(b.v) ||
           std::holds_alternative<ExpQuot>(b.v) || std::holds_alternative<ExpComp>(b.v);
}

void takeChildren(ExpBuilder& b, Pending& out) {
    auto take = [&out](ExpB& p) {
        if (!p) return;
        if (holdsNoExp(*p))
            p.reset();  // nothing of it is left to walk
        else
            out.push_back(std::move(p));
    };
    std::visit(
        [&](auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, ExpBinary>) {
                take(v.left);
                take(v.right);
            } else if constexpr (std::is_same_v<T, ExpTyped>) {
                take(v.exp);
            } else if constexpr (std::is_same_v<T, ExpLambda> || std::is_same_v<T, ExpLet>) {
                take(v.body);
            } else if constexpr (std::is_same_v<T, ExpIte>) {
                take(v.cond);
                take(v.thenExp);
                take(v.elseExp);
            } else if constexpr (std::is_same_v<T, ExpBinding>) {
                take(v.first);
                take(v.second);
            } else if constexpr (std::is_same_v<T, ExpCase>) {
                take(v.scrut);
                for (auto& r : v.match) take(r.body);
            }
        },
        b.v);
}

}  // namespace

ExpBuilder::~ExpBuilder() {
    if (holdsNoExp(*this)) return;
    Pending pending;
    takeChildren(*this, pending);
    while (!pending.empty()) {
        ExpB b = std::move(pending.back());
        pending.pop_back();
        if (b.use_count() == 1) takeChildren(const_cast<ExpBuilder&>(*b), pending);
    }
}

}  // namespace qx
