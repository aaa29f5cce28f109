// Atomic-pattern, binding-pattern and typed-pattern builders.
#include "base/depth_guard.h"
#include "base/failures.h"
#include "grammar/dec_values.h"
#include "treebuild/dec_build_util.h"

namespace qx {

// Turns parsed pattern values into PAT_ and ATPAT_ nodes. buildPat picks the form of a whole
// pattern and buildAtpat that of an atomic one; nested patterns lead from one back into the other,
// so both begin with ensureStackRoom. The regions passed as parents go on the node being built,
// and each builder works out separate gaps for its children. Children are finished before the node
// that holds them.
TermP buildPat(const PatBuilder& p, RegionsArg parents, BuildCtx& ctx) {
    ensureStackRoom();
    switch (p.kind) {
    case PatBuilder::Infix: return buildPatInfix(p.items, p.left, p.right, parents, ctx);
    case PatBuilder::Bpat: {
        // The binding pattern itself gets no parents here.
        TermP b = buildBpat(*p.bpat, {}, ctx);
        return makeNode(ctx, PAT_ATPAT, "", {}, parents, kids(std::move(b)));
    }
    case PatBuilder::Typed: {
        ShortRegions tyGap = gap(p.colonRight, p.tyLeft);
        ShortRegions patGap = gap(p.innerRight, p.colonLeft);
        // Two statements fix the order, pattern before type. As arguments of one call the two
        // builds could run in either order, since C++ leaves that open.
        TermP inner = buildPat(*p.inner, patGap, ctx);
        TermP ty = buildTy(*p.ty, tyGap, ctx);
        return makeNode(ctx, PAT_TYPED, "", {tokenRegion(p.colonLeft, p.colonRight)}, parents,
                      kids(std::move(inner), std::move(ty)));
    }
    }
    throw Impossible("unknown pattern form");
}

// The inherited regions go on the ATPAT_ID wrapper; the leaf gets none.
static TermP buildAtpatId(const VidValue& v, RegionsArg parents, BuildCtx& ctx) {
    TermP leaf = buildVidLeaf(v, {}, ctx);
    return makeNode(ctx, ATPAT_ID, "", {}, parents, kids(std::move(leaf)));
}

TermP buildAtpat(const AtpatBuilder& a, RegionsArg parents, BuildCtx& ctx) {
    ensureStackRoom();
    switch (a.kind) {
    case AtpatBuilder::Wild:
        return makeNode(ctx, ATPAT_WILD, "", {tokenRegion(a.tokLeft, a.tokRight)}, parents, {});
    case AtpatBuilder::Lwild:
        return makeNode(ctx, ATPAT_LWILD, "", {tokenRegion(a.tokLeft, a.tokRight)}, parents, {});
    case AtpatBuilder::EmptyTuple:
        return makeNode(ctx, ATPAT_TUPLE, "", {tokenRegion(a.tokLeft, a.tokRight)}, parents, {});
    case AtpatBuilder::Scon: {
        TermP leaf = buildSconLeaf(a.scon, ctx);
        return makeNode(ctx, ATPAT_SCON, "", {}, parents, kids(std::move(leaf)));
    }
    case AtpatBuilder::List:
    case AtpatBuilder::Tuple: {
        // Each element but the last gets the text up to the separator after
        // it; the last element of a tuple the text after the last comma, the
        // last element of a list nothing.
        const bool tuple = a.kind == AtpatBuilder::Tuple;
        const size_t n = a.elems.size();
        ChildList elems;
        ShortRegions regions;
        // For a tuple of three, elements 0 and 1 get the gaps up to seps[0] and seps[1], and
        // element 2 the gap from seps[1] to lastLeft. The node then has four regions: open, two
        // separators, close. An empty list skips the loop and keeps just its brackets. A Tuple
        // must have at least two elements, because its last one reads seps[i - 1].
        regions.push_back(onePos(a.openLeft));
        for (size_t i = 0; i < n; ++i) {
            const bool last = i + 1 == n;
            ShortRegions ps;
            if (!last) ps = gap(a.elemRight[i], a.seps[i].left);
            else if (tuple) ps = gap(a.seps[i - 1].right, a.lastLeft);
            elems.push_back(buildPat(*a.elems[i], ps, ctx));
            if (!last) regions.push_back(onePos(a.seps[i].left));
        }
        regions.push_back(onePos(a.closeLeft));
        return makeNode(ctx, tuple ? ATPAT_TUPLE : ATPAT_LIST, "", regions, parents, movedChildren(elems));
    }
    case AtpatBuilder::Paren: {
        // The inner pattern inherits the text on both of its sides, from bracket to pattern and
        // from pattern to bracket.
        ShortRegions ps = joinGaps(gap(a.lparenRight, a.patLeft), gap(a.patRight, a.closeLeft));
        TermP p = buildPat(*a.pat, ps, ctx);
        return makeNode(ctx, ATPAT_PAREN, "", {onePos(a.openLeft), onePos(a.closeLeft)}, parents,
                      kids(std::move(p)));
    }
    case AtpatBuilder::Struc: {
        TermP leaf = buildVidLeaf(a.vid, gap(a.colonRight, a.vidLeft), ctx);
        return makeNode(ctx, ATPAT_STRUC, "",
                      {tokenRegion(a.structLeft, a.structRight), tokenRegion(a.colonLeft, a.colonRight)},
                      parents, kids(std::move(leaf)));
    }
    }
    throw Impossible("unknown atomic pattern");
}

// b.atpat is read only when isVid is false, so it need not be set for a plain identifier.
TermP buildBpat(const BpatValue& b, RegionsArg parents, BuildCtx& ctx) {
    if (b.isVid) return buildAtpatId(b.vid, parents, ctx);
    return buildAtpat(*b.atpat, parents, ctx);
}

}  // namespace qx
