// Hand-made deferred values and a compact tree printer for the tests of
// expression actions and builders.
#pragma once
#include <sstream>
#include <string>
#include <vector>

#include "grammar/action_context.h"
#include "grammar/exp_values.h"
#include "parser/actions/force.h"
#include "parser/semval.h"
#include "syntax/term.h"
#include "treebuild/build_ctx.h"
#include "treebuild/builders.h"

namespace qx::test {

inline Capture cap(uint8_t mask, ThunkP child, Position l, Position r) {
    Capture c;
    c.mask = mask;
    c.setChild(std::move(child));
    c.left = l;
    c.right = r;
    return c;
}
// A nonterminal child with its positions.
inline Capture nt(ThunkP child, Position l = {}, Position r = {}) {
    return cap(Capture::Value | Capture::Left | Capture::Right, std::move(child), l, r);
}
// A token without value.
inline Capture tk(Position l, Position r) { return cap(Capture::Left | Capture::Right, nullptr, l, r); }
// A valued token.
inline Capture txt(std::string s, Position l, Position r) {
    Capture c = tk(l, r);
    c.mask |= Capture::Value;
    c.setText(makePooled<const std::string>(std::move(s)));
    return c;
}
inline ThunkP rule(int r, std::vector<Capture> caps, ActionContext* cells = nullptr) {
    return makePooledErased<const RuleThunk>(int16_t(r), std::move(caps), cells);
}

// Word items of one line: tokens separated by blanks, columns from `col`.
// "(...)" is not supported: every token is a word.
inline std::vector<ExpItem> words(const std::string& text, int32_t line = 1, int32_t col = 1) {
    std::vector<ExpItem> out;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ' ') { ++i; continue; }
        size_t j = i;
        while (j < text.size() && text[j] != ' ') ++j;
        out.push_back(ExpItem::ofToken(makePooled<const std::string>(text.substr(i, j - i)),
                                       {{line, col + int32_t(i)}, {line, col + int32_t(j) - 1}}));
        i = j;
    }
    return out;
}

// The deferred value of an item sequence made of words (rules 149 and 164).
inline ThunkP itemsThunk(const std::vector<ExpItem>& items) {
    ThunkP rest;
    for (size_t k = items.size(); k-- > 0;) {
        const ExpItem& it = items[k];
        std::vector<Capture> caps{txt(std::string(it.word), it.region.from, it.region.to)};
        if (rest) caps.push_back(nt(rest));
        rest = rule(rest ? 164 : 149, std::move(caps));
    }
    return rest;
}
// exp -> infexp -> expitems over words.
inline ThunkP infixThunk(const std::string& text, int32_t line = 1, int32_t col = 1,
                         ActionContext* cells = nullptr) {
    auto items = words(text, line, col);
    ThunkP inf = rule(181, {nt(itemsThunk(items), items.front().region.from, items.back().region.to)}, cells);
    return rule(192, {nt(inf)});
}

// Kind and value of every node, nested: EXP_OP(+)[EXP_ATEXP[...],...].
inline std::string shape(const Term& t) {
    std::string s(kindName(t.kind));
    if (!t.value.empty()) s += "(" + t.value + ")";
    if (!t.children.empty()) {
        s += "[";
        for (size_t i = 0; i < t.children.size(); ++i) {
            if (i) s += ",";
            s += shape(*t.children[i]);
        }
        s += "]";
    }
    return s;
}
// Operands of infix results in short: an identifier x as "x", a group as
// "f x" in parentheses when it has several items.
inline std::string brief(const Term& t) {
    switch (t.kind) {
        case ID_VID: return t.value;
        case ATEXP_ID:
        case ATPAT_ID:
        case EXP_ATEXP:
        case PAT_ATPAT: return brief(*t.children[0]);
        case EXP_APP:
        case PAT_APP: return "(" + brief(*t.children[0]) + " " + brief(*t.children[1]) + ")";
        case EXP_OP:
        case PAT_CONS:
            return "(" + brief(*t.children[0]) + " " + t.value + " " + brief(*t.children[1]) + ")";
        default: return std::string(kindName(t.kind));
    }
}

struct Fixture {
    TermCounters counters;
    ActionContext cells;
    BuildCtx ctx{counters, cells};
};

inline Region reg(int32_t l1, int32_t c1, int32_t l2, int32_t c2) { return {{l1, c1}, {l2, c2}}; }

}  // namespace qx::test
