// Declaration builder: the DEC nodes of a file, in source order.
#include "base/failures.h"
#include "grammar/action_context.h"
#include "grammar/dec_values.h"
#include "treebuild/dec_build_util.h"

namespace qx {

namespace {

bool isTypeType(const Term& t) {
    if (t.cls != Cls::TYPE || t.kind != TYPE_TYCON) return false;
    if (t.children.size() != 2) throw Impossible("term is supposed to have 2 children");
    const Term& c0 = *t.children[0];
    const Term& c1 = *t.children[1];
    return c0.kind == ID_TYCON && c0.value == "Type" && c1.kind == TYPESEQ_EM;
}

TermP vid2tycon(const TermP& t) {
    if (t->cls != Cls::ID || t->kind != ID_VID || !t->children.empty())
        throw Impossible("term is not a vid");
    return mk_term(ID_TYCON, t->label, t->value, t->regions, t->parents, {});
}

TermP tyconLeaf(const TyconValue& c, BuildCtx& ctx) {
    return makeNode(ctx, ID_TYCON, c.text, {tokenRegion(c.left, c.right)}, {}, {});
}

// The stand-in for an absent type-variable sequence, one column left of the
// declared name.
TermP emptyTypevarseq(Position from, Position to, BuildCtx& ctx) {
    return makeNode(ctx, TYPEVARSEQ_EM, "", {{downPos(from), downPos(to)}}, {}, {});
}

// ARG_A nodes of one argument.
TermP buildArg(const ArgValue& a, BuildCtx& ctx);

TermList buildArgList(const std::vector<ArgValue>& items, BuildCtx& ctx) {
    TermList out;
    out.reserve(items.size());
    for (const ArgValue& a : items) out.push_back(buildArg(a, ctx));
    return out;
}

RegionList sepRegions(Position openLeft, Position openRight, const std::vector<SepPos>& seps,
                      Position closeLeft, Position closeRight) {
    RegionList r{tokenRegion(openLeft, openRight)};
    for (const SepPos& s : seps) r.push_back(tokenRegion(s.left, s.right));
    r.push_back(tokenRegion(closeLeft, closeRight));
    return r;
}

TermP buildArg(const ArgValue& a, BuildCtx& ctx) {
    ShortRegions tyGap = gap(a.colonRight, a.tyLeft);
    const Region colon = tokenRegion(a.colonLeft, a.colonRight);
    switch (a.kind) {
    case ArgValue::TargVid:
    case ArgValue::TargOp: {
        // Name, type, then the empty argument list: labelled out of order.
        TermP name;
        if (a.kind == ArgValue::TargVid) {
            name = buildVidLeaf(a.vid, gap(a.vidRight, a.colonLeft), ctx);
        } else {
            name = makeNode(ctx, ID_VID, "op", {tokenRegion(a.opLeft, a.opRight)}, gap(a.opRight, a.colonLeft), {});
        }
        TermP ty = buildTy(*a.ty, tyGap, ctx);
        TermP em = makeNode(ctx, ARGS_EM, "", {}, {}, {});
        return makeNode(ctx, ARG_A, "", {colon}, {}, kids(std::move(name), std::move(em), std::move(ty)));
    }
    case ArgValue::ArgLargs: {
        TermP name = buildVidLeaf(a.vid, {}, ctx);
        const LargsValue& l = *a.largs;
        TermList items = buildArgList(l.items, ctx);
        TermP list = makeNode(ctx, ARGS_LSEQ, "", sepRegions(l.lbLeft, l.lbRight, l.semis, l.rbLeft, l.rbRight),
                            {}, std::move(items));
        TermP ty = buildTy(*a.ty, tyGap, ctx);
        return makeNode(ctx, ARG_A, "", {colon}, {}, kids(std::move(name), std::move(list), std::move(ty)));
    }
    }
    throw Impossible("unknown argument form");
}

TermP buildArgs(const ArgsValue& a, BuildCtx& ctx) {
    TermList items = buildArgList(a.items, ctx);
    return makeNode(ctx, ARGS_PSEQ, "", sepRegions(a.lpLeft, a.lpRight, a.semis, a.rpLeft, a.rpRight), {},
                  std::move(items));
}

TermP buildOtypeseqs(const OtypeseqsValue& s, BuildCtx& ctx) {
    TermList items;
    items.reserve(s.items.size());
    for (const OtypeseqValue& o : s.items) {
        if (!o.typeseq || o.typeseq->kind != TyBuilder::Typeseq) throw Impossible("not a type sequence");
        TermP seq = buildTypeseq(*o.typeseq->typeseq, ctx);
        items.push_back(makeNode(ctx, o.named ? OTYPESEQ_NAM : OTYPESEQ_UNM, o.named ? o.name : "", {}, {},
                               kids(std::move(seq))));
    }
    return makeNode(ctx, TYPESEQSET_SET, "", s.commas, {}, std::move(items));
}

Region kwRegion(const DecBuilder& d) { return tokenRegion(d.kwLeft, d.kwRight); }
Region sepRegion(const DecBuilder& d) { return tokenRegion(d.sepLeft, d.sepRight); }

// Rules 63 and 70: the type first; "Type" makes a type constructor.
TermP buildConsOrParam(const DecBuilder& d, BuildCtx& ctx) {
    const bool cons = d.kind == DecBuilder::Cons;
    TermP ty = buildTy(*d.ty, gap(d.sepRight, d.tyLeft), ctx);
    if (isTypeType(*ty)) {
        TermP em = emptyTypevarseq(d.vidLeft, d.vidRight, ctx);
        TermP name = vid2tycon(buildVidLeaf(d.vid, {}, ctx));
        return makeNode(ctx, cons ? DEC_TYCON : DEC_TYPARAM, "",
                      {kwRegion(d), sepRegion(d), tokenRegion(d.tyLeft, d.tyRight)}, {},
                      kids(std::move(em), std::move(name), std::move(ty)));
    }
    if (cons) {
        TermP name = buildVidLeaf(d.vid, gap(d.kwRight, d.vidLeft), ctx);
        TermP em = makeNode(ctx, ARGS_EM, "", {}, {}, {});
        return makeNode(ctx, DEC_CONS, "", {kwRegion(d), sepRegion(d)}, {},
                      kids(std::move(name), std::move(em), std::move(ty)));
    }
    TermP name = buildVidLeaf(d.vid, joinGaps(gap(d.kwRight, d.vidLeft), gap(d.vidRight, d.sepLeft)), ctx);
    return makeNode(ctx, DEC_PARAM, "", {kwRegion(d), sepRegion(d)}, {}, kids(std::move(name), std::move(ty)));
}

TermP buildOcons(const DecBuilder& d, BuildCtx& ctx) {
    TermP name = buildVidLeaf(d.vid, gap(d.kwRight, d.vidLeft), ctx);
    TermP args = d.kind == DecBuilder::OconsArgs ? buildArgs(*d.args, ctx) : makeNode(ctx, ARGS_EM, "", {}, {}, {});
    TermP ty = buildTy(*d.ty, joinGaps(gap(d.sepRight, d.tyLeft), gap(d.tyRight, d.withLeft)), ctx);
    TermP tvs = buildTypevarseq(*d.tvs, ctx);
    TermP set = buildOtypeseqs(d.otss, ctx);
    return makeNode(ctx, DEC_OCONS, "",
                  {kwRegion(d), sepRegion(d), tokenRegion(d.withLeft, d.withRight), tokenRegion(d.inLeft, d.inRight)},
                  {}, kids(std::move(name), std::move(args), std::move(ty), std::move(tvs), std::move(set)));
}

// Declarations of a type constructor: the sequence, the constructor, maybe a
// value identifier, the type.
TermP buildTyconDec(const DecBuilder& d, uint8_t kind, bool withVid, BuildCtx& ctx) {
    TermP tvs = d.tvs ? buildTypevarseq(*d.tvs, ctx) : emptyTypevarseq(d.tycon.left, d.tycon.left, ctx);
    TermP tycon = tyconLeaf(d.tycon, ctx);
    TermList children{std::move(tvs), std::move(tycon)};
    RegionList regions{kwRegion(d)};
    if (withVid) {
        children.push_back(buildVidLeaf(d.vid, {}, ctx));
        regions.push_back(tokenRegion(d.commaLeft, d.commaRight));
    }
    children.push_back(buildTy(*d.ty, gap(d.sepRight, d.tyLeft), ctx));
    regions.push_back(sepRegion(d));
    return makeNode(ctx, kind, "", std::move(regions), {}, std::move(children));
}

}  // namespace

TermP buildDec(const DecBuilder& d, BuildCtx& ctx) {
    switch (d.kind) {
    case DecBuilder::Let:
    case DecBuilder::Letrec: {
        TermP bind = buildBind(*d.bind, ctx);
        return makeNode(ctx, d.kind == DecBuilder::Let ? DEC_LET : DEC_LETR, "", {kwRegion(d)}, {}, kids(std::move(bind)));
    }
    case DecBuilder::Cons:
    case DecBuilder::Param: return buildConsOrParam(d, ctx);
    case DecBuilder::ConsArgs: {
        TermP name = buildVidLeaf(d.vid, gap(d.kwRight, d.vidLeft), ctx);
        TermP args = buildArgs(*d.args, ctx);
        TermP ty = buildTy(*d.ty, gap(d.sepRight, d.tyLeft), ctx);
        return makeNode(ctx, DEC_CONS, "", {kwRegion(d), sepRegion(d)}, {},
                      kids(std::move(name), std::move(args), std::move(ty)));
    }
    case DecBuilder::OconsArgs:
    case DecBuilder::Ocons: return buildOcons(d, ctx);
    case DecBuilder::ConsTycon: return buildTyconDec(d, DEC_TYCON, false, ctx);
    case DecBuilder::ParamTycon: return buildTyconDec(d, DEC_TYPARAM, false, ctx);
    case DecBuilder::Tyfun:
    case DecBuilder::TyfunSeq: return buildTyconDec(d, DEC_TYFUN, false, ctx);
    case DecBuilder::ConsEqtycon:
    case DecBuilder::ConsEqtyconSeq: return buildTyconDec(d, DEC_EQTYCON, true, ctx);
    case DecBuilder::ParamEt:
    case DecBuilder::ParamEtSeq: return buildTyconDec(d, DEC_ETPARAM, true, ctx);
    case DecBuilder::Msgs: {
        TermList children = buildTatoms(d.tatoms, ctx);
        return makeNode(ctx, DEC_MSGS, "", {kwRegion(d)}, {}, std::move(children));
    }
    case DecBuilder::Typeof: {
        ShortRegions ps = joinGaps(gap(d.lparenRight, d.vidLeft), gap(d.vidRight, d.rparenLeft));
        TermP leaf = buildVidLeaf(d.vid, ps, ctx);
        return makeNode(ctx, DEC_TYPEOF, "",
                      {kwRegion(d), tokenRegion(d.lparenLeft, d.lparenRight), tokenRegion(d.rparenLeft, d.rparenRight)},
                      {}, kids(std::move(leaf)));
    }
    case DecBuilder::Infix:
    case DecBuilder::Infixr: {
        TermP leaf = buildVidLeaf(d.vid, gap(d.kwRight, d.vidLeft), ctx);
        if (leaf->cls != Cls::ID || !leaf->children.empty()) throw Impossible("term is not an identifier");
        FixityEnv& env = d.cells ? d.cells->fixityScopes : ctx.cells.fixityScopes;
        const bool left = d.kind == DecBuilder::Infix;
        if (left) env.addInfixOperator(d.precedence, leaf->value);
        else env.addInfixrOperator(d.precedence, leaf->value);
        return makeNode(ctx, DEC_INFIX, left ? "L" : "R", {kwRegion(d)}, {}, kids(std::move(leaf)));
    }
    case DecBuilder::Import: {
        TermList leaves = buildVids(d.vids, ctx);
        return makeNode(ctx, DEC_IMPORT, "", {kwRegion(d)}, {}, std::move(leaves));
    }
    }
    throw Impossible("unknown declaration form");
}

}  // namespace qx
