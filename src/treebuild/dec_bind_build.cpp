// Binding builders: function, pattern and operator definitions.
#include "base/failures.h"
#include "grammar/action_context.h"
#include "grammar/dec_values.h"
#include "treebuild/dec_build_util.h"

namespace qx {

static void buildParams(std::span<const ParamValue> params, ChildList& out, BuildCtx& ctx) {
    for (const ParamValue& p : params) {
        if (p.isIdent) {
            TermP leaf = buildVidLeaf(p.ident, {}, ctx);
            out.push_back(makeNode(ctx, ATPAT_ID, "", {}, {}, kids(std::move(leaf))));
        } else {
            out.push_back(buildAtpat(*p.atpat, {}, ctx));
        }
    }
}

static const TermP& onlyChild(const TermP& t) {
    if (t->children.size() != 1) throw Impossible("term is supposed to have 1 children");
    return t->children.front();
}

// The name an operator leaf stands for.
static std::string identifierName(const Term& t) {
    if (t.cls != Cls::ID || !t.children.empty()) throw Impossible("term is not an identifier");
    return t.value;
}

static TermP buildBindFun(const BindBuilder& b, BuildCtx& ctx) {
    const bool typed = b.kind == BindBuilder::FunTyped;
    ShortRegions bodyGap = gap(b.eqRight, b.expLeft);
    ShortRegions tyParents;
    if (typed) tyParents = joinGaps(gap(b.colonRight, b.tyLeft), gap(b.tyRight, b.eqLeft));
    TermP name = buildVidLeaf(b.vid, {}, ctx);
    ChildList params;
    buildParams(b.params, params, ctx);
    TermP ty = typed ? buildTy(*b.ty, tyParents, ctx) : nullptr;
    TermP body = buildExp(*b.exp, bodyGap, ctx);
    TermP paramP = makeNode(ctx, PARAM_P, "", {}, {}, movedChildren(params));
    ChildList children;
    children.push_back(std::move(name));
    children.push_back(std::move(paramP));
    if (typed) children.push_back(std::move(ty));
    children.push_back(std::move(body));
    return makeNode(ctx, typed ? BIND_TDEC : BIND_DEC, "", {tokenRegion(b.eqLeft, b.eqRight)}, {},
                  movedChildren(children));
}

static TermP buildBindPat(const BindBuilder& b, BuildCtx& ctx) {
    const bool typed = b.kind == BindBuilder::PatTyped;
    ShortRegions bodyGap = gap(b.eqRight, b.expLeft);
    ShortRegions patGap = gap(b.patRight, b.eqLeft);  // covers ": ty" when typed
    ShortRegions tyGap, typedGap;
    if (typed) {
        tyGap = gap(b.colonRight, b.tyLeft);
        typedGap = gap(b.tyRight, b.eqLeft);
    }
    TermP pat = buildBpat(b.pat, patGap, ctx);
    TermP ty = typed ? buildTy(*b.ty, tyGap, ctx) : nullptr;
    TermP body = buildExp(*b.exp, bodyGap, ctx);
    TermP wrapper = makeNode(ctx, PAT_ATPAT, "", {}, {}, {pat});
    const Region eq = tokenRegion(b.eqLeft, b.eqRight);
    const TermP& inner = onlyChild(wrapper);
    if (inner->cls == Cls::ATPAT && inner->kind == ATPAT_ID) {
        // A bare identifier: a function binding without parameters. The
        // wrapper and the ATPAT_ID node are dropped, their labels stay used.
        TermP leaf = onlyChild(inner);
        TermP paramP = makeNode(ctx, PARAM_P, "", {}, {}, {});
        ChildList children;
        children.push_back(std::move(leaf));
        children.push_back(std::move(paramP));
        if (typed) children.push_back(std::move(ty));
        children.push_back(std::move(body));
        return makeNode(ctx, typed ? BIND_TDEC : BIND_DEC, "", {eq}, {}, movedChildren(children));
    }
    TermP first = typed ? makeNode(ctx, PAT_TYPED, "", {}, typedGap, kids(std::move(wrapper), std::move(ty)))
                        : std::move(wrapper);
    const int32_t n = ctx.counters.binder.take();
    return makeNode(ctx, BIND_PAT, "_new" + std::to_string(n), {eq}, {},
                  kids(std::move(first), std::move(body)));
}

static TermP buildBindInfix(const BindBuilder& b, BuildCtx& ctx) {
    const bool typed = b.kind == BindBuilder::InfixTyped || b.kind == BindBuilder::InfixrTyped;
    const bool leftAssoc = b.kind == BindBuilder::Infix || b.kind == BindBuilder::InfixTyped;
    ShortRegions bodyGap = gap(b.eqRight, b.expLeft);
    ShortRegions opGap = gap(b.vidRight, b.leftLeft);
    ShortRegions leftGap = gap(b.leftRight, b.rightLeft);
    ShortRegions rightGap = gap(b.rightRight, typed ? b.colonLeft : b.eqLeft);
    ShortRegions tyParents;
    if (typed) tyParents = joinGaps(gap(b.colonRight, b.tyLeft), gap(b.tyRight, b.eqLeft));
    TermP op = buildVidLeaf(b.vid, opGap, ctx);
    TermP l = buildBpat(b.pat, leftGap, ctx);
    TermP r = buildBpat(b.pat2, rightGap, ctx);
    TermP ty = typed ? buildTy(*b.ty, tyParents, ctx) : nullptr;
    TermP body = buildExp(*b.exp, bodyGap, ctx);
    // The operator becomes infix only after its own definition is built.
    const std::string& name = identifierName(*op);
    FixityEnv& env = b.cells ? b.cells->fixityScopes : ctx.cells.fixityScopes;
    if (leftAssoc) env.addInfixOperator(b.precedence, name);
    else env.addInfixrOperator(b.precedence, name);
    RegionList regions{tokenRegion(b.kwLeft, b.kwRight)};
    if (typed) regions.push_back(tokenRegion(b.colonLeft, b.colonRight));
    regions.push_back(tokenRegion(b.eqLeft, b.eqRight));
    TermList children{std::move(op), std::move(l), std::move(r)};
    if (typed) children.push_back(std::move(ty));
    children.push_back(std::move(body));
    return makeNode(ctx, typed ? BIND_TIOP : BIND_IOP, leftAssoc ? "L" : "R", std::move(regions), {},
                  std::move(children));
}

TermP buildBind(const BindBuilder& b, BuildCtx& ctx) {
    ensureStackRoom();
    switch (b.kind) {
    case BindBuilder::Fun:
    case BindBuilder::FunTyped: return buildBindFun(b, ctx);
    case BindBuilder::Pat:
    case BindBuilder::PatTyped: return buildBindPat(b, ctx);
    case BindBuilder::Infix:
    case BindBuilder::InfixTyped:
    case BindBuilder::Infixr:
    case BindBuilder::InfixrTyped: return buildBindInfix(b, ctx);
    }
    throw Impossible("unknown binding form");
}

}  // namespace qx
