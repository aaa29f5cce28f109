// Nodes of atomic expressions, special constants, atom lists and the typed
// atoms of MSGS declarations. Children are built left to right and every
// node takes its label after its children; the text between a child and
// the tokens around it becomes the child's parents.
#include <string>
#include <type_traits>
#include <utility>

#include "base/depth_guard.h"
#include "base/format.h"
#include "grammar/atexp_values.h"
#include "grammar/parse_error.h"
#include "grammar/regions.h"
#include "treebuild/build_ctx.h"
#include "treebuild/frame.h"

namespace qx {

namespace {

Region at(Position p) { return {p, p}; }

TermP node(TermKind kind, BuildCtx& ctx, RegionsArg regions, RegionsArg parents, ChildrenArg children,
           std::string_view value = {}) {
    return makeNode(ctx, kind, value, regions, parents, children);
}

TermKind sconKind(SconValue::Kind k) {
    switch (k) {
        case SconValue::Num:
        case SconValue::Int: return SCON_INT;
        case SconValue::Real: return SCON_REAL;
        case SconValue::Atom: return SCON_ATOM;
        case SconValue::String: return SCON_STRING;
        case SconValue::Atoms: return SCON_ATOMS;
    }
    throw Impossible("special constant of unknown kind");
}

const std::string kAtomSeparator = "```";

TermP buildAtomsAtoms(const AtomsBuilder& a, BuildCtx& ctx) {
    std::vector<std::string> atoms;
    const std::string& s = a.text;
    for (size_t i = 0; i < s.size();) {
        if (s[i] == ' ') {
            ++i;
            continue;
        }
        size_t j = s.find(' ', i);
        if (j == std::string::npos) j = s.size();
        atoms.push_back(s.substr(i, j - i));
        i = j;
    }
    Region token{a.left, a.right};
    if (atoms.empty())
        throw ParseError("Empty list of atoms using double backquotes are not allowed", {token});
    std::string text = format(atoms, kAtomSeparator, FormatStyle::S8, "", "");
    return node(ATOMS_ATOMS, ctx, {token}, {}, {}, text);
}

TermP buildAtomsList(const AtomsBuilder& a, BuildCtx& ctx) {
    RegionList regions{a.lbracket};
    std::string text;
    for (size_t i = 0; i < a.atoms.size(); ++i) {
        const AtomEntry& e = a.atoms[i];
        if (i) text += kAtomSeparator;
        text += e.text;
        regions.push_back({e.left, e.right});
        if (i < a.semicolons.size()) regions.push_back(a.semicolons[i]);
    }
    regions.push_back(a.rbracket);
    return node(ATOMS_LIST, ctx, std::move(regions), {}, {}, text);
}

// Builds the elements of a list or bag: each but the last gets the text up
// to the ";" after it, the last gets none. The ";" regions go to `seps`.
void buildExpListItems(const ExpListValue& l, ChildList& out, ShortRegions& seps, BuildCtx& ctx) {
    const size_t n = l.elems.size();
    for (size_t i = 0; i + 1 < n; ++i) {
        out.push_back(buildExp(*l.elems[i], gap(l.elemRight[i], l.semiLeft[i]), ctx));
        seps.push_back(at(l.semiLeft[i]));
    }
    if (n) out.push_back(buildExp(*l.elems[n - 1], {}, ctx));
}

TermP buildElements(TermKind kind, const atexp::Elements& e, RegionsArg parents,
                    BuildCtx& ctx) {
    ChildList children;
    ShortRegions regions;
    regions.push_back(e.open);
    buildExpListItems(e.elems, children, regions, ctx);
    regions.push_back(e.close);
    return node(kind, ctx, regions, parents, movedChildren(children));
}

TermP buildTuple(const atexp::Tuple& tu, RegionsArg parents, BuildCtx& ctx) {
    const ExpTupleValue& v = tu.elems;
    const size_t n = v.elems.size();
    if (n < 2 || v.elemRight.size() != n - 1 || v.commaLeft.size() != n - 1)
        throw Impossible("tuple with fewer than two elements");
    ChildList children;
    ShortRegions regions;
    regions.push_back(at(tu.lparenLeft));
    for (size_t i = 0; i + 2 < n; ++i) {
        children.push_back(buildExp(*v.elems[i], gap(v.elemRight[i], v.commaLeft[i]), ctx));
        regions.push_back(at(v.commaLeft[i]));
    }
    ShortRegions p1 = gap(v.elemRight[n - 2], v.commaLeft[n - 2]);
    ShortRegions p2 = gap(v.lastCommaRight, v.lastLeft);
    children.push_back(buildExp(*v.elems[n - 2], p1, ctx));
    children.push_back(buildExp(*v.elems[n - 1], p2, ctx));
    regions.push_back(at(v.commaLeft[n - 2]));
    regions.push_back(at(tu.rparenLeft));
    return node(ATEXP_TUPLE, ctx, regions, parents, movedChildren(children));
}

TermP buildAtomsl(const AtomslValue& l, RegionsArg parents, BuildCtx& ctx) {
    switch (l.kind) {
        case AtomslValue::Empty: return node(ATOMSL_S, ctx, {}, parents, {});
        case AtomslValue::Brackets:
            return node(ATOMSL_L, ctx, {l.lbracket, l.rbracket}, parents, {});
        case AtomslValue::Lists: {
            TermList children;
            children.reserve(l.lists.size());
            for (const AtomsB& a : l.lists) children.push_back(buildAtoms(*a, ctx));
            return node(ATOMSL_S, ctx, l.semicolons, parents, std::move(children));
        }
    }
    throw Impossible("atom lists of unknown form");
}

struct AtexpBuild {
    RegionsArg parents;
    BuildCtx& ctx;

    TermP operator()(const atexp::Scon& s) const {
        TermP leaf = buildSconLeaf(s.scon, ctx);
        return node(ATEXP_SCON, ctx, {}, parents, kids(std::move(leaf)));
    }
    TermP operator()(const atexp::Id& id) const {
        TermP leaf = buildVidLeaf(id.vid, gap(id.op.to, id.vidLeft), ctx);
        return node(ATEXP_ID, ctx, {id.op}, parents, kids(std::move(leaf)));
    }
    TermP operator()(const atexp::EmptyTuple& e) const {
        return node(ATEXP_TUPLE, ctx, {{e.lparenLeft, e.rparenRight}}, parents, {});
    }
    TermP operator()(const atexp::Tuple& tu) const { return buildTuple(tu, parents, ctx); }
    TermP operator()(const atexp::Paren& p) const {
        ShortRegions inner = joinGaps(gap(p.lparen.to, p.expLeft), gap(p.expRight, p.rparenLeft));
        TermP child = buildExp(*p.exp, inner, ctx);
        return node(ATEXP_PAREN, ctx, {at(p.lparen.from), at(p.rparenLeft)}, parents,
                    kids(std::move(child)));
    }
    TermP operator()(const atexp::List& l) const { return buildElements(ATEXP_LIST, l, parents, ctx); }
    TermP operator()(const atexp::Bag& b) const { return buildElements(ATEXP_BAG, b, parents, ctx); }
    TermP operator()(const atexp::Keyword& k) const {
        ShortRegions inner = joinGaps(gap(k.lparen.to, k.expLeft), gap(k.expRight, k.rparen.from));
        TermP child = buildExp(*k.exp, inner, ctx);
        return node(k.kind, ctx, {k.keyword, k.lparen, k.rparen}, parents, kids(std::move(child)));
    }
    TermP operator()(const atexp::Fbase& f) const {
        ShortRegions a = gap(f.lparen.to, f.firstLeft);
        ShortRegions b = gap(f.firstRight, f.comma.from);
        ShortRegions c = gap(f.comma.to, f.secondLeft);
        ShortRegions d = gap(f.secondRight, f.rparen.from);
        TermP e1 = buildExp(*f.first, joinGaps(std::move(a), b), ctx);
        TermP e2 = buildExp(*f.second, joinGaps(std::move(c), d), ctx);
        return node(ATEXP_BASE, ctx, {f.keyword, f.lparen, f.comma, f.rparen}, parents,
                    kids(std::move(e1), std::move(e2)));
    }
    TermP operator()(const atexp::Abase& a) const {
        ShortRegions ra = gap(a.at.to, a.expLeft);
        ShortRegions rb = gap(a.expRight, a.rparen.from);
        ShortRegions rc = gap(a.lparen.to, a.atomslLeft);
        ShortRegions rd = gap(a.atomslRight, a.at.from);
        TermP lists = buildAtomsl(a.atomsl, joinGaps(std::move(rc), rd), ctx);
        TermP e = buildExp(*a.exp, joinGaps(std::move(ra), rb), ctx);
        return node(ATEXP_ABASE, ctx, {a.keyword, a.lparen, a.at, a.rparen}, parents,
                    kids(std::move(lists), std::move(e)));
    }
    TermP operator()(const atexp::Msg& m) const {
        ShortRegions ra = gap(m.comma.to, m.expLeft);
        ShortRegions rb = gap(m.expRight, m.rparen.from);
        TermP atoms = buildAtoms(*m.atoms, ctx);
        TermP e = buildExp(*m.exp, joinGaps(std::move(ra), rb), ctx);
        return node(ATEXP_MSG, ctx, {m.keyword, m.lparen, m.comma, m.rparen}, parents,
                    kids(std::move(atoms), std::move(e)));
    }
    TermP operator()(const atexp::Get& g) const {
        TermP atoms = buildAtoms(*g.atoms, ctx);
        return node(ATEXP_GET, ctx, {g.keyword}, parents, kids(std::move(atoms)));
    }
    TermP operator()(const atexp::Minus& m) const {
        TermP operand = buildAtexp(*m.operand, gap(m.tilde.to, m.operandLeft), ctx);
        return node(ATEXP_MINUS, ctx, {m.tilde}, parents, kids(std::move(operand)));
    }
};

// ---- Typed atoms ------------------------------------------------------------

TermP buildAtomelt(const AtomeltValue& e, BuildCtx& ctx) {
    Position beforeVid = e.hasColon ? e.colon.to : e.keyword.to;
    RegionList regions{e.keyword};
    if (e.hasColon) regions.push_back(e.colon);
    TermList children;
    if (e.kind == ATOMELT_BASEL) {
        ShortRegions g1 = gap(beforeVid, e.vidLeft);
        ShortRegions g2 = gap(e.vidRight, e.at.from);
        ShortRegions g3 = gap(e.at.to, e.expLeft);
        children.push_back(buildVidLeaf(e.vid, joinGaps(std::move(g1), g2), ctx));
        children.push_back(buildExp(*e.exp, g3, ctx));
        regions.push_back(e.at);
    } else {
        children.push_back(buildVidLeaf(e.vid, gap(beforeVid, e.vidLeft), ctx));
    }
    return node(e.kind, ctx, std::move(regions), {}, std::move(children));
}

TermP buildAtomeltsOpt(const AtomeltsOptValue& o, BuildCtx& ctx) {
    if (!o.present) return node(ATOMELTS_ELTS, ctx, {}, {}, {});
    TermList children;
    children.reserve(o.elems.size());
    for (const AtomeltValue& e : o.elems) children.push_back(buildAtomelt(e, ctx));
    RegionList regions{o.comma};
    regions.insert(regions.end(), o.commas.begin(), o.commas.end());
    return node(ATOMELTS_ELTS, ctx, std::move(regions), {}, std::move(children));
}

std::string_view directionWord(DirectionValue::Kind k) {
    switch (k) {
        case DirectionValue::None: return "";
        case DirectionValue::Internal: return "internal";
        case DirectionValue::Output: return "output";
        case DirectionValue::Input: return "input";
    }
    throw Impossible("direction of unknown kind");
}

TermP buildTatom(const TatomValue& a, BuildCtx& ctx) {
    RegionList regions;
    if (a.direction.kind != DirectionValue::None) regions.push_back(a.direction.token);
    regions.push_back(a.lparen);
    TermList children;
    switch (a.form) {
        case TatomValue::C: {
            ShortRegions g1 = gap(a.lparen.to, a.vidLeft);
            ShortRegions g2 = gap(a.vidRight, a.colon.from);
            ShortRegions g3 = gap(a.commaRight, a.tyLeft);
            ShortRegions g4 = gap(a.tyRight, a.rparen.from);
            children.push_back(buildVidLeaf(a.vid, joinGaps(std::move(g1), g2), ctx));
            children.push_back(buildAtoms(*a.atoms, ctx));
            children.push_back(buildTy(*a.ty, joinGaps(std::move(g3), g4), ctx));
            regions.push_back(a.colon);
            break;
        }
        case TatomValue::L: {
            ShortRegions g1 = gap(a.lparen.to, a.vidLeft);
            ShortRegions g2 = gap(a.vidRight, a.at.from);
            ShortRegions g3 = gap(a.at.to, a.expLeft);
            ShortRegions g4 = gap(a.expRight, a.colon.from);
            ShortRegions g5 = gap(a.commaRight, a.tyLeft);
            ShortRegions g6 = gap(a.tyRight, a.rparen.from);
            children.push_back(buildVidLeaf(a.vid, joinGaps(std::move(g1), g2), ctx));
            children.push_back(buildExp(*a.exp, joinGaps(std::move(g3), g4), ctx));
            children.push_back(buildAtoms(*a.atoms, ctx));
            children.push_back(buildTy(*a.ty, joinGaps(std::move(g5), g6), ctx));
            regions.push_back(a.colon);
            break;
        }
        case TatomValue::GColon:
        case TatomValue::G: {
            const bool colon = a.form == TatomValue::GColon;
            ShortRegions g = colon ? gap(a.colon.to, a.tyLeft) : gap(a.atomsRight, a.tyLeft);
            children.push_back(buildAtoms(*a.atoms, ctx));
            children.push_back(buildTy(*a.ty, g, ctx));
            children.push_back(buildAtomeltsOpt(a.elements, ctx));
            if (colon) regions.push_back(a.colon);
            break;
        }
    }
    regions.push_back(a.rparen);
    TermKind kind = a.form == TatomValue::C   ? TATOM_C
                    : a.form == TatomValue::L ? TATOM_L
                                              : TATOM_G;
    return node(kind, ctx, std::move(regions), {}, std::move(children),
                directionWord(a.direction.kind));
}

}  // namespace

TermP buildSconLeaf(const SconValue& s, BuildCtx& ctx) {
    Region token{s.left, s.right};
    if (s.kind == SconValue::Atom && s.text.empty())
        throw ParseError("Empty atoms are not allowed", {token});
    return node(sconKind(s.kind), ctx, {token}, {}, {}, s.text);
}

TermP buildAtoms(const AtomsBuilder& a, BuildCtx& ctx) {
    switch (a.kind) {
        case AtomsBuilder::Token: return buildAtomsAtoms(a, ctx);
        case AtomsBuilder::Bracketed: return buildAtomsList(a, ctx);
    }
    throw Impossible("atom list of unknown form");
}

TermP buildAtexp(const AtexpBuilder& b, RegionsArg parents, BuildCtx& ctx) {
    ensureStackRoom();
    return std::visit(AtexpBuild{parents, ctx}, b.v);
}

TermList buildTatoms(const TatomsValue& tatoms, BuildCtx& ctx) {
    TermList out;
    out.reserve(tatoms.size());
    for (const TatomValue& a : tatoms) out.push_back(buildTatom(a, ctx));
    return out;
}

}  // namespace qx
