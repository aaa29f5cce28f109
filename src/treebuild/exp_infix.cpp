#include "treebuild/exp_infix.h"

#include <algorithm>
#include <optional>

#include "treebuild/frame.h"

namespace qx {

TermP identWrapped(uint8_t wrapperKind, std::string_view text, Region region,
                   RegionsArg parents, BuildCtx& ctx) {
    TermP leaf = mk_term(ID_VID, ctx.takeLabel(), text, {region}, {}, {});
    return mk_term(wrapperKind, ctx.takeLabel(), "", {}, std::move(parents), kids(std::move(leaf)));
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
TermP buildApplication(uint8_t headKind, uint8_t appKind, RegionsArg parents,
                       std::span<const ExpItem> items, size_t begin, size_t end,
                       BuildCtx& ctx, Operand operand, FunctionPart functionPart) {
    if (begin >= end) throw Impossible("");
    TermP t1 = operand(items[begin]);
    TermP a = mk_term(headKind, ctx.takeLabel(), "", {}, end - begin == 1 ? RegionsArg(parents) : RegionsArg(),
                      kids(std::move(t1)));
    for (size_t k = begin + 1; k < end; ++k) {
        TermP tk = operand(items[k]);
        ShortRegions gap = shortRegionsBetween(items[k].region.from, items[k - 1].region.to);
        TermP fn = functionPart(std::move(a));
        a = mk_term(appKind, ctx.takeLabel(), "", std::move(gap),
                    k + 1 == end ? RegionsArg(parents) : RegionsArg(), kids(std::move(fn), std::move(tk)));
    }
    return a;
}

}  // namespace

TermP buildExpApp(RegionsArg parents, std::span<const ExpItem> items, size_t begin,
                  size_t end, BuildCtx& ctx) {
    return buildApplication(
        EXP_ATEXP, EXP_APP, parents, items, begin, end, ctx,
        [&](const ExpItem& it) { return expOperand(it, ctx); }, [](TermP a) { return a; });
}

// Only an identifier may stand at the function position of a pattern; its
// leaf becomes the function part and its wrappers are dropped.
TermP buildPatApp(RegionsArg parents, std::span<const ExpItem> items, size_t begin,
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

// The operand-operator list being reduced, kept in place: a pass writes
// its result over what it has read.
struct Reducer {
    SmallList<Node, 16>& nodes;
    int32_t* list;
    size_t size;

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

    // One pass at precedence `level` over the list (operand, word, operand,
    // ...), combining the operators of that level whose associativity byte
    // is `assoc`. For the right pass the list comes reversed, so the
    // operands swap sides.
    void reduceLevel(int32_t level, uint8_t assoc) {
        size_t out = 0;
        int32_t a = list[0];
        for (size_t i = 1; i < size; i += 2) {
            const int32_t w = list[i];
            const int32_t b = list[i + 1];
            const Fixity f = nodes[size_t(w)].fixity;
            if (f.precedence == level && f.leftAssoc == assoc) {
                a = assoc == 1 ? makeOp(w, a, b) : makeOp(w, b, a);
            } else {
                list[out++] = a;
                list[out++] = w;
                a = b;
            }
        }
        list[out++] = a;
        size = out;
    }
};

}  // namespace

Resolved resolve(std::span<const ExpItem> items, const FixityEnv& env) {
    Resolved r;
    if (items.empty()) throw Impossible("");
    // Most sequences are one operand: one group, as the general walk below
    // would find, without its set-up.
    if (items.size() == 1 && !(items[0].kind == ExpItem::Word && env.lookupFixity(items[0].word))) return r;
    // The list has at most one entry per item; short ones stay on the stack.
    int32_t shortList[32];
    std::vector<int32_t> longList;
    int32_t* list = shortList;
    if (items.size() > std::size(shortList)) {
        longList.resize(items.size());
        list = longList.data();
    }
    size_t size = 0;
    auto closeGroup = [&](size_t begin, size_t end) {
        Node g;
        g.kind = Node::Group;
        g.begin = uint32_t(begin);
        g.end = uint32_t(end);
        g.from = items[begin].region.from;
        g.to = items[end - 1].region.to;
        r.nodes.push_back(g);
        list[size++] = int32_t(r.nodes.size() - 1);
    };
    size_t groupStart = items.size();  // none open
    for (size_t i = 0; i < items.size(); ++i) {
        const ExpItem& it = items[i];
        std::optional<Fixity> f;
        if (it.kind == ExpItem::Word) f = env.lookupFixity(it.word);
        if (f) {
            if (groupStart < i) closeGroup(groupStart, i);
            groupStart = items.size();
            Node w;
            w.kind = Node::Word;
            w.item = uint32_t(i);
            w.from = it.region.from;
            w.to = it.region.to;
            w.fixity = *f;
            r.nodes.push_back(w);
            list[size++] = int32_t(r.nodes.size() - 1);
        } else if (groupStart == items.size()) {
            groupStart = i;
        }
    }
    // No operator: the whole sequence is one group, and no node is made.
    if (r.nodes.empty()) return r;
    if (groupStart < items.size()) closeGroup(groupStart, items.size());

    // Operators must stand at the odd places of a list of odd length. An
    // operator word where an operand belongs is left for the tree walk to
    // meet (after it has built what comes before it).
    uint32_t levels = 0;  // bit 2 * level + assoc: some operator has that fixity
    if (size > 1) {
        if (size % 2 == 0) throw Impossible("");
        for (size_t i = 1; i < size; i += 2) {
            const Node& w = r.nodes[size_t(list[i])];
            if (w.kind != Node::Word) throw Impossible("");
            const Fixity& f = w.fixity;
            if (f.precedence >= 0 && f.precedence <= 9 && f.leftAssoc <= 1)
                levels |= 1u << (2 * f.precedence + f.leftAssoc);
        }
    }

    // Level by level from 9 down: left-associative operators combine left
    // to right, then right-associative ones right to left. A pass with no
    // operator of its fixity leaves the list as it is, so it is skipped.
    Reducer red{r.nodes, list, size};
    for (int32_t level = 9; level >= 0 && red.size > 1; --level) {
        if (levels & (1u << (2 * level + 1))) red.reduceLevel(level, 1);
        if (red.size > 1 && (levels & (1u << (2 * level)))) {
            std::reverse(list, list + red.size);
            red.reduceLevel(level, 0);
            std::reverse(list, list + red.size);
        }
    }
    if (red.size != 1) throw Impossible("");
    r.root = list[0];
    return r;
}

}  // namespace infix
}  // namespace qx
