#include "treebuild/exp_infix.h"

#include <algorithm>

namespace qx {

TermP identWrapped(uint8_t wrapperKind, const std::string& text, Region region,
                   RegionList parents, BuildCtx& ctx) {
    TermP leaf = mk_term(ID_VID, ctx.takeLabel(), text, {region}, {}, {});
    return mk_term(wrapperKind, ctx.takeLabel(), "", {}, std::move(parents), {std::move(leaf)});
}

namespace {

TermP expOperand(const ExpItem& it, BuildCtx& ctx) {
    switch (it.kind) {
        case ExpItem::Word: return identWrapped(ATEXP_ID, it.word, it.region, {}, ctx);
        case ExpItem::Atexp: return buildAtexp(*it.atexp, {}, ctx);
        case ExpItem::Atpat: break;
    }
    throw Impossible("there should be no node at this stage yet");
}

TermP patOperand(const ExpItem& it, BuildCtx& ctx) {
    switch (it.kind) {
        case ExpItem::Word: return identWrapped(ATPAT_ID, it.word, it.region, {}, ctx);
        case ExpItem::Atpat: return buildAtpat(*it.atpat, {}, ctx);
        case ExpItem::Atexp: break;
    }
    throw Impossible("there should be no node at this stage yet");
}

// The identifier leaf at the function position of a pattern application,
// looking through PAT_ATPAT and ATPAT_PAREN wrappers.
const TermP* functionIdent(const TermP& p) {
    const TermP* n = &p;
    for (;;) {
        const Term& t = **n;
        if (t.children.size() != 1) return nullptr;
        if (t.kind == ATPAT_ID) return &t.children[0];
        if (t.kind != PAT_ATPAT && t.kind != ATPAT_PAREN) return nullptr;
        n = &t.children[0];
    }
}

// The applications of one group, nesting to the left: the head under
// `headKind`, then one `appKind` node per further operand whose function
// part is what `functionPart` makes of the application so far.
template <class Operand, class FunctionPart>
TermP buildApplication(uint8_t headKind, uint8_t appKind, const RegionList& parents,
                       const std::vector<ExpItem>& items, size_t begin, size_t end,
                       BuildCtx& ctx, Operand operand, FunctionPart functionPart) {
    if (begin >= end) throw Impossible("");
    TermP t1 = operand(items[begin]);
    TermP a = mk_term(headKind, ctx.takeLabel(), "", {}, end - begin == 1 ? parents : RegionList{},
                      {std::move(t1)});
    for (size_t k = begin + 1; k < end; ++k) {
        TermP tk = operand(items[k]);
        RegionList gap = regionsBetween(items[k].region.from, items[k - 1].region.to);
        TermP fn = functionPart(std::move(a));
        a = mk_term(appKind, ctx.takeLabel(), "", std::move(gap),
                    k + 1 == end ? parents : RegionList{}, {std::move(fn), std::move(tk)});
    }
    return a;
}

}  // namespace

TermP buildExpApp(const RegionList& parents, const std::vector<ExpItem>& items, size_t begin,
                  size_t end, BuildCtx& ctx) {
    return buildApplication(
        EXP_ATEXP, EXP_APP, parents, items, begin, end, ctx,
        [&](const ExpItem& it) { return expOperand(it, ctx); }, [](TermP a) { return a; });
}

// Only an identifier may stand at the function position of a pattern; its
// leaf becomes the function part and its wrappers are dropped.
TermP buildPatApp(const RegionList& parents, const std::vector<ExpItem>& items, size_t begin,
                  size_t end, BuildCtx& ctx) {
    return buildApplication(
        PAT_ATPAT, PAT_APP, parents, items, begin, end, ctx,
        [&](const ExpItem& it) { return patOperand(it, ctx); },
        [](TermP p) {
            const TermP* f = functionIdent(p);
            if (!f) throw Impossible("only an identifier can be at a function position in a pattern");
            return TermP(*f);
        });
}

TermP infixFailure(const std::string& message, Position left, Position right, BuildCtx& ctx) {
    RegionList whole{{left, right}};
    ctx.cells.infixErrorCell = InfixError{message, whole};
    return mk_term(DOTS_D, ctx.takeLabel(), "", std::move(whole), {}, {});
}

namespace infix {

namespace {

struct Reducer {
    std::vector<Node>& nodes;
    const std::vector<ExpItem>& items;
    const FixityEnv& env;

    bool isWord(int32_t i) const { return nodes[size_t(i)].kind == Node::Word; }

    int32_t makeOp(int32_t word, int32_t left, int32_t right) {
        Node n;
        n.kind = Node::Op;
        n.item = nodes[size_t(word)].item;
        n.left = left;
        n.right = right;
        n.from = nodes[size_t(left)].from;
        n.to = nodes[size_t(right)].to;
        nodes.push_back(n);
        return int32_t(nodes.size() - 1);
    }

    // One pass at precedence `level` over `list`, combining the operators of
    // that level whose associativity byte is `assoc`. For the right pass the
    // list comes reversed, so the operands swap sides.
    std::vector<int32_t> reduceLevel(int32_t level, const std::vector<int32_t>& list,
                                     uint8_t assoc) {
        if (list.empty()) throw Impossible("");
        if (list.size() == 1) return list;
        std::vector<int32_t> out;
        out.reserve(list.size());
        int32_t a = list[0];
        size_t i = 1;
        for (;;) {
            int32_t w = list[i];
            if (!isWord(w)) throw Impossible("");
            if (i + 1 >= list.size()) throw Impossible("");
            int32_t b = list[i + 1];
            const std::string& text = items[nodes[size_t(w)].item].word;
            std::optional<Fixity> f = env.lookupFixity(text);
            if (!f) throw Impossible(text + " should be an infix operator");
            if (f->precedence == level && f->leftAssoc == assoc) {
                a = assoc == 1 ? makeOp(w, a, b) : makeOp(w, b, a);
            } else {
                out.push_back(a);
                out.push_back(w);
                a = b;
            }
            i += 2;
            if (i >= list.size()) {
                out.push_back(a);
                return out;
            }
        }
    }
};

}  // namespace

Resolved resolve(const std::vector<ExpItem>& items, const FixityEnv& env) {
    Resolved r;
    r.nodes.reserve(items.size() * 2);
    std::vector<int32_t> list;
    auto closeGroup = [&](size_t begin, size_t end) {
        Node g;
        g.kind = Node::Group;
        g.begin = uint32_t(begin);
        g.end = uint32_t(end);
        g.from = items[begin].region.from;
        g.to = items[end - 1].region.to;
        r.nodes.push_back(g);
        list.push_back(int32_t(r.nodes.size() - 1));
    };
    size_t groupStart = items.size();  // none open
    for (size_t i = 0; i < items.size(); ++i) {
        const ExpItem& it = items[i];
        if (it.kind == ExpItem::Word && env.isInfixOperator(it.word)) {
            if (groupStart < i) closeGroup(groupStart, i);
            groupStart = items.size();
            Node w;
            w.kind = Node::Word;
            w.item = uint32_t(i);
            w.from = it.region.from;
            w.to = it.region.to;
            r.nodes.push_back(w);
            list.push_back(int32_t(r.nodes.size() - 1));
        } else if (groupStart == items.size()) {
            groupStart = i;
        }
    }
    if (groupStart < items.size()) closeGroup(groupStart, items.size());

    Reducer red{r.nodes, items, env};
    for (int32_t level = 9; level >= 0; --level) {
        list = red.reduceLevel(level, list, 1);
        std::reverse(list.begin(), list.end());
        list = red.reduceLevel(level, list, 0);
        std::reverse(list.begin(), list.end());
    }
    if (list.size() != 1) throw Impossible("");
    r.root = list[0];
    return r;
}

}  // namespace infix
}  // namespace qx
