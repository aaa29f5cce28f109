#include "parser/rule_actions.h"

#include <array>

#include "parser/lr_tables.h"
#include "parser/parse_failures.h"

namespace qx {

namespace {

struct EmptyValues {
    std::array<ThunkP, lr::kRuleCount> values;
    EmptyValues() {
        for (int r = 0; r < lr::kRuleCount; ++r)
            if (lr::kRules[r].shape == lr::kShapeEmpty) {
                auto t = makePooledErased<RuleThunk>();
                t->rule = int16_t(r);
                values[size_t(r)] = std::move(t);
            }
    }
};

const EmptyValues& emptyValues() {
    static const EmptyValues v;
    return v;
}

// Longest right-hand side of the grammar is 10 symbols.
constexpr int kMaxRhs = 16;

// A popped entry lacks the value its rule captures: the values moved so far
// (the first `upTo` captures, from entries at `owned` and above) go back to
// their entries, so that the failing reduction leaves the stack as it was.
[[noreturn]] void unpack(Capture* caps, int upTo, const StackNode* const* nodes, int owned) {
    for (int i = owned; i < upTo; ++i) {
        SemVal& v = nodes[i]->value;
        if (caps[i].child()) v.thunk = caps[i].takeChild();
        if (caps[i].text()) v.text = caps[i].text();
    }
    throw MlyAction();
}

}  // namespace

const ThunkP& emptyRuleValue(int rule) {
    static const ThunkP none;
    if (rule < 0 || rule >= lr::kRuleCount) return none;
    return emptyValues().values[size_t(rule)];
}

const ThunkP& RuleThunk::resolveRun(const ThunkP& t) {
    DeferredRun& d = static_cast<const DeferredThunk&>(*t).run;
    if (!d.value) {
        // The run's reductions, innermost first, each on a stack of the
        // entry it popped and one entry for the value made before.
        if (!d.top || unsigned(d.rule) >= unsigned(lr::kRuleCount)) throw MlyAction();
        SemVal made = d.top->value;
        Position left = d.top->left, right = d.top->right;
        const StackP* below = &d.top->below;
        const int lhs = lr::kRules[d.rule].lhs;
        int rule = d.rule, state = d.top->state;
        for (int k = 0; k < d.count; ++k) {
            if (!*below || rule < 0) throw MlyAction();
            Reduction red = ruleActions(rule, d.lookaheadLeft,
                                        pushEntry(*below, state, std::move(made), left, right, true), d.cells);
            made = std::move(red.value);
            left = red.left;
            right = red.right;
            // Where the step went, and the rule of the next one there.
            if (k + 1 < d.count) {
                const StackNode* z = (*below)->below.get();
                if (!z || unsigned(z->state) >= unsigned(lr::kStateCount)) throw MlyAction();
                rule = lr::runStepAfter(z->state, d.terminal, lhs, state);
                if (state < 0) throw MlyAction();
            }
            below = &(*below)->below;
        }
        if (!made.thunk || made.thunk->rule == RuleThunk::kDeferredRule) throw MlyAction();
        d.value = std::move(made.thunk);
        d.top.reset();
    }
    return d.value;
}

Reduction ruleActions(int rule, Position lookaheadLeft, const StackP& stack, ActionContext* cells) {
    if (unsigned(rule) >= unsigned(lr::kRuleCount)) throw MlyAction();
    const lr::RuleInfo& ri = lr::kRules[rule];
    const int n = ri.length;
    if (n > kMaxRhs) throw MlyAction();

    // The popped entries, checked on the way down. Those from the top down
    // to nodes[owned] are reached through `stack` alone, which the caller
    // drops: their values move out instead of being copied (entries a
    // snapshot shares keep theirs).
    const StackNode* nodes[kMaxRhs];
    const StackNode* p = stack.get();
    bool alone = stack.use_count() == 1;
    int owned = n;
    for (int i = n - 1; i >= 0; --i) {
        if (!p) throw MlyAction();
        if (ri.rhsTags[i] != lr::kNoCheck && p->value.tag != ri.rhsTags[i]) throw MlyAction();
        nodes[i] = p;
        if (alone) owned = i;
        alone = alone && p->below.use_count() == 1;
        p = p->below.get();
    }
    const Position left = n == 0 ? lookaheadLeft : nodes[0]->left;
    const Position right = n == 0 ? lookaheadLeft : nodes[n - 1]->right;
    const StackP& rest = n == 0 ? stack : nodes[0]->below;

    switch (lr::RuleShape(ri.shape)) {
    case lr::kShapeEmpty:
        return {ri.lhs, SemVal::nonterminal(ri.lhs, emptyRuleValue(rule)), left, right, rest};
    case lr::kShapePass: {
        ThunkP& v = nodes[ri.passPos - 1]->value.thunk;
        return {ri.lhs, SemVal::nonterminal(ri.lhs, ri.passPos - 1 >= owned ? std::move(v) : ThunkP(v)), left, right,
                rest};
    }
    case lr::kShapeOwn: {
        const int last = ri.lastCaptured;
        auto t = makeRuleThunk(int16_t(rule), size_t(last), ri.cells ? cells : nullptr);
        Capture* caps = t->captures().data();
        for (int i = 0; i < last; ++i) {
            const uint8_t mask = ri.masks[i];
            if (!mask) continue;
            Capture& c = caps[i];
            const StackNode& e = *nodes[i];
            c.mask = mask;
            if (mask & Capture::Value) {
                SemVal& v = e.value;
                if (v.tag >= SemVal::kTerminalBase) {
                    if (!v.text) [[unlikely]]
                        unpack(caps, i, nodes, owned);
                    if (i >= owned)
                        c.initText(std::move(v.text));
                    else
                        c.initText(v.text);
                } else {
                    if (!v.thunk) [[unlikely]]
                        unpack(caps, i, nodes, owned);
                    if (i >= owned)
                        c.initChild(std::move(v.thunk));
                    else
                        c.initChild(v.thunk);
                }
            }
            if (mask & Capture::Left) c.left = e.left;
            if (mask & Capture::Right) c.right = e.right;
        }
        return {ri.lhs, SemVal::nonterminal(ri.lhs, std::move(t)), left, right, rest};
    }
    }
    throw MlyAction();  // a shape the tables do not make
}

}  // namespace qx
