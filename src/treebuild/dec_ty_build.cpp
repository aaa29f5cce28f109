// Type builders, and the type-variable and overloading type sequences of
// declaration headers.
#include "base/depth_guard.h"
#include "base/failures.h"
#include "grammar/dec_values.h"
#include "treebuild/dec_build_util.h"

namespace qx {

// Builds type nodes from parsed type values, along with the sequences that stand before a type
// constructor or in a declaration header. buildTy handles arrows and unions, buildTyProd products
// and buildConty the single factors; parentheses and type sequences lead from buildConty back to
// buildTy, hence this forward declaration. Gaps in the text are passed down as parents, except to
// sequences, whose nodes carry none. Malformed values end in an Impossible exception.
static TermP buildConty(const ContyValue& c, RegionsArg parents, BuildCtx& ctx);

static TermP buildTyProd(const ProdtysValue& p, RegionsArg parents, BuildCtx& ctx) {
    const size_t n = p.factors.size();
    if (n == 0) throw Impossible("empty product");
    // A single factor is returned as it is, with the caller's regions on it, so a TYPE_TUPLE node
    // has at least two children.
    if (n == 1) return buildConty(*p.factors[0], parents, ctx);
    TermList factors;
    RegionList stars;
    factors.reserve(n);
    for (size_t i = 0; i + 1 < n; ++i) {
        // links[i] describes the star after factor i, so n factors need n - 1 links. With three
        // factors, factors 0 and 1 inherit the gap before the star that follows them, and the node
        // gets two star regions.
        const ProdLink& l = p.links[i];
        factors.push_back(buildConty(*p.factors[i], gap(l.factorRight, l.starLeft), ctx));
        stars.push_back(tokenRegion(l.starLeft, l.starRight));
    }
    // No star follows the last factor, so it inherits the gap after the star before it, read from
    // the same link as the previous factor's. The index n - 2 is valid because n is at least 2
    // here.
    const ProdLink& last = p.links[n - 2];
    factors.push_back(buildConty(*p.factors[n - 1], gap(last.starRight, last.restLeft), ctx));
    return makeNode(ctx, TYPE_TUPLE, "", std::move(stars), parents, std::move(factors));
}

TermP buildTy(const TyBuilder& b, RegionsArg parents, BuildCtx& ctx) {
    ensureStackRoom();
    switch (b.kind) {
    case TyBuilder::Product: return buildTyProd(b.prod, parents, ctx);
    case TyBuilder::Typeseq: throw Impossible("a type sequence is not a type");
    case TyBuilder::Arrow:
    case TyBuilder::Union: {
        // Each side inherits the gap between itself and the operator. An arrow keeps its left side
        // as a product in b.prod, a union as a full type in b.left; the right side is a full type
        // in both, so a chain of arrows nests to the right.
        ShortRegions leftGap = gap(b.leftRight, b.opLeft);
        ShortRegions rightGap = gap(b.opRight, b.rightLeft);
        TermP l = b.kind == TyBuilder::Arrow ? buildTyProd(b.prod, leftGap, ctx)
                                             : buildTy(*b.left, leftGap, ctx);
        TermP r = buildTy(*b.right, rightGap, ctx);
        return makeNode(ctx, b.kind == TyBuilder::Arrow ? TYPE_ARROW : TYPE_DISJU, "",
                      {tokenRegion(b.opLeft, b.opRight)}, parents, kids(std::move(l), std::move(r)));
    }
    }
    throw Impossible("unknown type form");
}

static TermP tyconLeaf(const TyconValue& c, BuildCtx& ctx) {
    return makeNode(ctx, ID_TYCON, c.text, {tokenRegion(c.left, c.right)}, {}, {});
}

// A template because a variable in a type and an entry of a header sequence are read through the
// same text, left and right fields.
template <class Tvar>
static TermP typevarNode(const Tvar& v, BuildCtx& ctx) {
    TermP leaf = makeNode(ctx, ID_TYVAR, v.text, {tokenRegion(v.left, v.right)}, {}, {});
    return makeNode(ctx, TYPEVAR_VAR, "", {}, {}, kids(std::move(leaf)));
}

static TermP buildConty(const ContyValue& c, RegionsArg parents, BuildCtx& ctx) {
    switch (c.kind) {
    case ContyValue::Tycon: {
        TermP id = tyconLeaf(c.tycon, ctx);
        // A constructor without arguments still gets an empty sequence node, so TYPE_TYCON has two
        // children here as in the applied case, with the constructor first.
        TermP em = makeNode(ctx, TYPESEQ_EM, "", {}, {}, {});
        return makeNode(ctx, TYPE_TYCON, "", {}, parents, kids(std::move(id), std::move(em)));
    }
    case ContyValue::Applied: {
        // The constructor's leaf is made before the sequence it follows.
        TermP id = tyconLeaf(c.tycon, ctx);
        TermP seq = buildTypeseq(*c.typeseq, ctx);
        // The region runs from the end of the sequence to the start of the constructor, as no
        // token stands between them.
        return makeNode(ctx, TYPE_TYCON, "", {tokenRegion(c.typeseqRight, c.tycon.left)}, parents,
                      kids(std::move(id), std::move(seq)));
    }
    case ContyValue::Dep: {
        // Both the identifier and the inner type have a token on either side, so each inherits two
        // gaps joined together.
        ShortRegions idParents = joinGaps(gap(c.lparenRight, c.ident.left), gap(c.ident.right, c.colonLeft));
        TermP id = buildVidLeaf(c.ident, idParents, ctx);
        ShortRegions innerParents = joinGaps(gap(c.colonRight, c.innerLeft), gap(c.innerRight, c.rparenLeft));
        TermP inner = buildConty(*c.conty, innerParents, ctx);
        return makeNode(ctx, TYPE_DEP, "", {tokenRegion(c.colonLeft, c.colonRight)}, parents,
                      kids(std::move(id), std::move(inner)));
    }
    case ContyValue::Paren: {
        ShortRegions innerParents = joinGaps(gap(c.lparenRight, c.innerLeft), gap(c.innerRight, c.rparenLeft));
        TermP inner = buildTy(*c.ty, innerParents, ctx);
        return makeNode(ctx, TYPE_PAREN, "", {onePos(c.lparenLeft), onePos(c.rparenLeft)}, parents,
                      kids(std::move(inner)));
    }
    case ContyValue::Var: {
        TermP var = typevarNode(c.tvar, ctx);
        return makeNode(ctx, TYPE_VAR, "", {}, parents, kids(std::move(var)));
    }
    }
    throw Impossible("unknown constructed type");
}

TermP buildTypeseq(const TypeseqValue& s, BuildCtx& ctx) {
    switch (s.kind) {
    case TypeseqValue::One: {
        TermP c = buildConty(*s.conty, {}, ctx);
        return makeNode(ctx, TYPESEQ_ONE, "", {}, {}, kids(std::move(c)));
    }
    case TypeseqValue::Seq: {
        const size_t n = s.tys.size();
        // Checked before any indexing: three types need exactly two commas. The check also keeps
        // commas[n - 2] below within range.
        if (n < 2 || s.commas.size() + 1 != n) throw Impossible("malformed type sequence");
        TermList tys;
        RegionList regions{onePos(s.lparenLeft)};
        for (size_t i = 0; i + 1 < n; ++i) {
            tys.push_back(buildTy(*s.tys[i], gap(s.tyRight[i], s.commas[i].left), ctx));
            regions.push_back(tokenRegion(s.commas[i].left, s.commas[i].right));
        }
        tys.push_back(buildTy(*s.tys[n - 1], gap(s.commas[n - 2].right, s.lastLeft), ctx));
        // The regions are in source order: opening bracket, commas, closing bracket, so three
        // types give four regions.
        regions.push_back(onePos(s.rparenLeft));
        return makeNode(ctx, TYPESEQ_SEQ, "", std::move(regions), {}, std::move(tys));
    }
    }
    throw Impossible("unknown type sequence");
}

TermP buildTypevarseq(const TypevarseqValue& s, BuildCtx& ctx) {
    switch (s.kind) {
    case TypevarseqValue::One: {
        if (s.vars.size() != 1) throw Impossible("malformed type-variable sequence");
        TermP v = typevarNode(s.vars[0], ctx);
        return makeNode(ctx, TYPEVARSEQ_ONE, "", {}, {}, kids(std::move(v)));
    }
    case TypevarseqValue::Seq: {
        TermList vars;
        vars.reserve(s.vars.size());
        for (const TypevarEntry& v : s.vars) vars.push_back(typevarNode(v, ctx));
        RegionList regions{onePos(s.lparenLeft)};
        // The commas are stored as ready regions and copied in unchanged. Unlike the types of a
        // type sequence, the variables inherit no gaps.
        regions.insert(regions.end(), s.commas.begin(), s.commas.end());
        regions.push_back(onePos(s.rparenLeft));
        return makeNode(ctx, TYPEVARSEQ_SEQ, "", std::move(regions), {}, std::move(vars));
    }
    }
    throw Impossible("unknown type-variable sequence");
}

}  // namespace qx
