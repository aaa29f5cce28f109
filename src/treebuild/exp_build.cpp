// Second phase of expressions: each builder computes the gaps its children
// inherit, builds the children, takes its label last and makes its node.
// Right-nested chains of `&`, `or`, `>>=` and `>>` are built by a loop.
#include <memory>

#include "base/depth_guard.h"
#include "base/failures.h"
#include "grammar/exp_values.h"
#include "grammar/regions.h"
#include "treebuild/build_ctx.h"
#include "treebuild/exp_infix.h"
#include "treebuild/exp_scope.h"
#include "treebuild/frame.h"

namespace qx {

namespace {

// Builds expression nodes from parsed ExpBuilder values. buildExp picks a helper by kind; the
// helper computes the gaps its children inherit, builds them into locals and then takes a label
// from ctx for its own node. Labels therefore follow the order of the statements, and moving a
// build changes the numbering. Infix sequences are resolved here, at build time, against
// ctx.cells.fixityScopes, so let and where must build their binding before the expression it
// governs. An infix failure becomes a node of its own and is recorded in ctx.cells.
Region tok(Position l, Position r) { return {l, r}; }

// ---- Infix expressions -------------------------------------------------

// Resolution keeps large inline lists, so it runs on frames of its own: the
// recursion through the operands of nested sequences (a level for each
// parenthesis or application) must not carry them. A sequence without
// operators, the common case, keeps nothing of its resolution while its one
// group is built; one with operators keeps it on the heap.
[[gnu::noinline]] std::unique_ptr<infix::Resolved> resolveOperators(const ExpInfix& e, BuildCtx& ctx, size_t& begin,
                                                                    size_t& end) {
    // Reads the fixities in force at this moment, so the same items can group differently inside
    // and outside a let.
    infix::Resolved r = infix::resolve(e.items, ctx.cells.fixityScopes);
    begin = 0;
    end = e.items.size();
    // A null result tells the caller to build the items from begin to end as one application. For
    // two items with no operator among them the range is 0 to 2, the whole sequence.
    if (r.nodes.empty()) return nullptr;
    const infix::Node& root = r.nodes[size_t(r.root)];
    // root refers into r, so it must not be read once r has been moved.
    if (root.kind != infix::Node::Group) return std::make_unique<infix::Resolved>(std::move(r));
    begin = root.begin;
    end = root.end;
    return nullptr;
}

[[gnu::noinline]] TermP buildOperators(const infix::Resolved& r, const ExpInfix& e, RegionsArg parents,
                                       BuildCtx& ctx) {
    // The first callback builds an operand group as an application, the second joins two finished
    // operands under an operator. The operator's label is taken in the second, after both operands
    // have theirs.
    return infix::buildTree(
        r, e.items, parents,
        [&](RegionsArg ps, size_t begin, size_t end) { return buildExpApp(ps, e.items, begin, end, ctx); },
        [&](const ExpItem& op, TermP l, TermP rt, const ShortRegions& ps) {
            return mk_term(EXP_OP, ctx.takeLabel(), std::string_view(op.word), {op.region}, ps,
                           kids(std::move(l), std::move(rt)));
        });
}

// An Impossible thrown by the resolution or while building an operand ends here. The whole
// sequence from e.left to e.right becomes one DOTS_D node without the inherited regions, and the
// message goes to infixErrorCell, where a later failure replaces it. With nested sequences the
// innermost one catches, so the outer one carries on with the DOTS_D node as part of an operand.
// Labels taken before the throw are not given back here.
TermP buildInfix(const ExpInfix& e, RegionsArg parents, BuildCtx& ctx) {
    try {
        size_t begin = 0, end = 0;
        std::unique_ptr<infix::Resolved> r = resolveOperators(e, ctx, begin, end);
        if (!r) return buildExpApp(parents, e.items, begin, end, ctx);
        return buildOperators(*r, e, parents, ctx);
    } catch (const Impossible& ex) {
        return infixFailure(ex.message, e.left, e.right, ctx);
    }
}

// ---- Chains of binary forms ---------------------------------------------

bool isChain(ExpBuilder::Kind k) {
    return k == ExpBuilder::And || k == ExpBuilder::Or || k == ExpBuilder::Mbind ||
           k == ExpBuilder::Binding;
}

// Expects a kind that isChain accepts; the default stands for Binding.
uint8_t chainKind(ExpBuilder::Kind k) {
    switch (k) {
        case ExpBuilder::And: return EXP_AND;
        case ExpBuilder::Or: return EXP_OR;
        case ExpBuilder::Mbind: return EXP_MBIND;
        default: return EXP_BINDING;
    }
}

// Builds a right-nested chain: the left parts in source order, then the
// final right operand, then the nodes from the innermost out, which is the
// post-order of the nested form.
TermP buildChain(const ExpBuilder& top, RegionsArg parents, BuildCtx& ctx) {
    // What a chain node needs between the walk down and the walk back up. b points into the
    // builder tree, which the caller keeps alive; parents holds the regions for this link's own
    // node; pat stays null except for Binding.
    struct Link {
        const ExpBuilder* b;
        ShortRegions parents;
        TermP first, pat;
    };
    std::vector<Link> links;
    const ExpBuilder* cur = &top;
    ShortRegions ps(parents);
    // For a & b & c the walk stores two links, building a and then b, and leaves cur at c. After c
    // is built, the inner node joins b and c, and the outer one joins a to that. A long chain thus
    // costs list entries instead of stack frames.
    while (isChain(cur->kind)) {
        // At this point ps holds the regions for the current node. It has to be moved into the
        // link before the branches below overwrite it with the gap for the right operand.
        Link l{cur, std::move(ps), nullptr, nullptr};
        if (cur->kind == ExpBuilder::Binding) {
            const auto& v = std::get<ExpBinding>(cur->v);
            // The first expression inherits the gap before the first operator, the pattern the
            // gaps on both of its sides, and the rest of the chain the gap after the second
            // operator.
            ShortRegions g1 = shortRegionsBetween(v.bind1Left, v.firstEnd);
            ShortRegions gp = joinGaps(shortRegionsBetween(v.patLeft, v.bind1Right),
                                   shortRegionsBetween(v.bind2Left, v.patRight));
            ps = shortRegionsBetween(v.secondStart, v.bind2Right);
            l.first = buildExp(*v.first, g1, ctx);
            l.pat = buildPat(*v.pat, gp, ctx);
            cur = v.second.get();
        } else {
            const auto& v = std::get<ExpBinary>(cur->v);
            ShortRegions gl = shortRegionsBetween(v.opLeft, v.leftEnd);
            ps = shortRegionsBetween(v.rightStart, v.opRight);
            l.first = buildExp(*v.left, gl, ctx);
            cur = v.right.get();
        }
        links.push_back(std::move(l));
    }
    // ps now holds the gap after the last operator, which belongs to the final operand.
    TermP acc = buildExp(*cur, ps, ctx);
    // Going backwards gives the innermost link the lowest label of the chain nodes. acc is the
    // finished right part and becomes the last child of the next node out.
    for (auto it = links.rbegin(); it != links.rend(); ++it) {
        Link& l = *it;
        const int32_t label = ctx.takeLabel();
        if (l.b->kind == ExpBuilder::Binding) {
            const auto& v = std::get<ExpBinding>(l.b->v);
            acc = mk_term(EXP_BINDING, label, "",
                          {tok(v.bind1Left, v.bind1Right), tok(v.bind2Left, v.bind2Right)},
                          l.parents, kids(std::move(l.first), std::move(l.pat), std::move(acc)));
        } else {
            const auto& v = std::get<ExpBinary>(l.b->v);
            acc = mk_term(chainKind(l.b->kind), label, "", {tok(v.opLeft, v.opRight)},
                          l.parents, kids(std::move(l.first), std::move(acc)));
        }
    }
    return acc;
}

// ---- Keyword forms --------------------------------------------------------

TermP buildTyped(const ExpTyped& v, RegionsArg parents, BuildCtx& ctx) {
    // shortRegionsBetween takes the later position first and the earlier one second, here the
    // colon's start and then the expression's end.
    ShortRegions ge = shortRegionsBetween(v.colonLeft, v.expEnd);
    ShortRegions gt = shortRegionsBetween(v.tyStart, v.colonRight);
    TermP e = buildExp(*v.exp, ge, ctx);
    TermP t = buildTy(*v.ty, gt, ctx);
    return mk_term(EXP_TYPED, ctx.takeLabel(), "", {tok(v.colonLeft, v.colonRight)}, parents,
                   kids(std::move(e), std::move(t)));
}

// The argument stands between two tokens and inherits the gaps on both sides; the body inherits
// just the one after the dot. The argument is built first, so its labels come before the body's.
TermP buildLambda(const ExpLambda& v, RegionsArg parents, BuildCtx& ctx) {
    ShortRegions gBody = shortRegionsBetween(v.bodyLeft, v.dotRight);
    ShortRegions gPre = shortRegionsBetween(v.argLeft, v.bslashRight);
    ShortRegions gPost = shortRegionsBetween(v.dotLeft, v.argRight);
    TermP p = buildPat(*v.arg, joinGaps(std::move(gPre), gPost), ctx);
    TermP e = buildExp(*v.body, gBody, ctx);
    return mk_term(EXP_LAMBDA, ctx.takeLabel(), "",
                   {tok(v.bslashLeft, v.bslashRight), tok(v.dotLeft, v.dotRight)}, parents,
                   kids(std::move(p), std::move(e)));
}

// The condition and the first branch are enclosed by keywords and inherit two gaps each. The last
// branch has no keyword after it, so it inherits only the gap after else.
TermP buildIte(const ExpIte& v, RegionsArg parents, BuildCtx& ctx) {
    ShortRegions g1 = joinGaps(shortRegionsBetween(v.condLeft, v.ifRight),
                           shortRegionsBetween(v.thenLeft, v.condRight));
    ShortRegions g2 = joinGaps(shortRegionsBetween(v.thenExpLeft, v.thenRight),
                           shortRegionsBetween(v.elseLeft, v.thenExpRight));
    ShortRegions g3 = shortRegionsBetween(v.elseExpLeft, v.elseRight);
    TermP c = buildExp(*v.cond, g1, ctx);
    TermP a = buildExp(*v.thenExp, g2, ctx);
    TermP b = buildExp(*v.elseExp, g3, ctx);
    return mk_term(EXP_ITE, ctx.takeLabel(), "",
                   {tok(v.ifLeft, v.ifRight), tok(v.thenLeft, v.thenRight), tok(v.elseLeft, v.elseRight)},
                   parents, kids(std::move(c), std::move(a), std::move(b)));
}

// let and letrec: the binding and the body inside a scope of their own.
TermP buildLet(uint8_t kind, const ExpLet& v, RegionsArg parents, BuildCtx& ctx) {
    ShortRegions g = shortRegionsBetween(v.bodyLeft, v.inRight);
    // The scope opens before the binding and closes after the body, so fixities declared in the
    // binding hold for the body and end there. Building the body first would resolve its operators
    // without them.
    ScopeGuard scope(ctx.cells.fixityScopes);
    TermP b = buildBind(*v.bind, ctx);
    TermP e = buildExp(*v.body, g, ctx);
    scope.close();
    return mk_term(kind, ctx.takeLabel(), "", {tok(v.kwLeft, v.kwRight), tok(v.inLeft, v.inRight)},
                   parents, kids(std::move(b), std::move(e)));
}

// The binding is built first, so that its operators are in force in the
// atomic expression; the node still lists the atomic expression first.
TermP buildWhere(const ExpWhere& v, RegionsArg parents, BuildCtx& ctx) {
    // The labels follow the build order, not the child order: the binding is numbered before the
    // atomic expression although it is the second child.
    ShortRegions g = shortRegionsBetween(v.whereLeft, v.atexpEnd);
    ScopeGuard scope(ctx.cells.fixityScopes);
    TermP b = buildBind(*v.bind, ctx);
    TermP a = buildAtexp(*v.atexp, g, ctx);
    scope.close();
    return mk_term(EXP_WHERE, ctx.takeLabel(), "", {tok(v.whereLeft, v.whereRight)}, parents,
                   kids(std::move(a), std::move(b)));
}

TermP buildQuot(const ExpQuot& v, RegionsArg parents, BuildCtx& ctx) {
    ShortRegions g = shortRegionsBetween(v.quotLeft, v.atexpEnd);
    TermP a = buildAtexp(*v.atexp, g, ctx);
    return mk_term(EXP_QUOT, ctx.takeLabel(), "", {tok(v.quotLeft, v.quotRight)}, parents,
                   kids(std::move(a)));
}

// ---- Class compositions ---------------------------------------------------

TermP buildCompHead(const CompHead& h, RegionsArg parents, BuildCtx& ctx) {
    // In both cases the inherited regions end up on the atomic expression; for a bare identifier
    // that is the ATEXP_ID wrapper, not the leaf.
    switch (h.kind) {
        case CompHead::Atexp: return buildAtexp(*h.atexp, parents, ctx);
        case CompHead::Ident:
            return identWrapped(ATEXP_ID, h.ident.text, tok(h.ident.left, h.ident.right),
                                std::move(parents), ctx);
    }
    throw Impossible("composition head");
}

const char* kindLetters(CompKind k) {
    switch (k) {
        case CompKind::Pipe: return "FC";
        case CompKind::LiftPipe: return "F";
        case CompKind::AtPipe: return "";
    }
    return "";
}

// The node's text is a string of letters that records the form: P for a prior part, O for its
// initial value, then the letters of the kind. A PriorInit ending with a Pipe gives POFC, a Prior
// with a LiftPipe gives PF, and an AtPipe without a prior part gives an empty text. The children
// are the head, the arguments in source order and, if present, the last argument or the initial
// value.
TermP buildComp(const ExpComp& v, RegionsArg parents, BuildCtx& ctx) {
    TermList children;
    children.push_back(buildCompHead(v.head, shortRegionsBetween(v.kindLeft, v.headEnd), ctx));
    RegionList regions{tok(v.kindLeft, v.kindRight)};
    const CompArgsValue& a = v.args;
    // Every argument followed by ";" inherits the gap up to its ";".
    for (const CompArg& arg : a.cons) {
        children.push_back(buildCompHead(arg.head, shortRegionsBetween(arg.semiLeft, arg.headRight), ctx));
        regions.push_back(tok(arg.semiLeft, arg.semiRight));
    }
    std::string letters;
    switch (a.end) {
        case CompArgsValue::None: break;
        // A last argument with no semicolon after it inherits nothing.
        case CompArgsValue::One: children.push_back(buildCompHead(a.last, {}, ctx)); break;
        case CompArgsValue::Prior:
        case CompArgsValue::PriorInit: {
            letters = "P";
            // Filled only for PriorInit, because a plain Prior has no initial value and its
            // positions are not read.
            ShortRegions gi;
            if (a.end == CompArgsValue::PriorInit) gi = shortRegionsBetween(a.initLeft, a.classoptRight);
            // These four tokens are added after the semicolons and before the closing token, which
            // keeps the regions in source order.
            regions.push_back(tok(a.priorLeft, a.priorRight));
            regions.push_back(tok(a.lparenLeft, a.lparenRight));
            regions.push_back(tok(a.selfLeft, a.selfRight));
            regions.push_back(tok(a.rparenLeft, a.rparenRight));
            if (a.end == CompArgsValue::PriorInit) {
                letters += "O";
                children.push_back(buildCompHead(a.last, std::move(gi), ctx));
            }
            break;
        }
    }
    letters += kindLetters(v.kind);
    regions.push_back(tok(v.closeLeft, v.closeRight));
    return mk_term(EXP_COMP, ctx.takeLabel(), letters, std::move(regions), parents,
                   std::move(children));
}

// ---- Case expressions -------------------------------------------------------

TermP buildAtomsHeader(const AtomsWildValue& h, BuildCtx& ctx) {
    if (h.wild) return mk_term(ATOMS_WILD, ctx.takeLabel(), "", {tok(h.wildLeft, h.wildRight)}, {}, {});
    return buildAtoms(*h.atoms, ctx);
}

// The regions passed in go on the CASEPAT node in every form. The pattern inside inherits only
// gaps next to tokens of the case pattern itself, so a Plain one, which has no such tokens, gets
// none.
TermP buildCasepat(const CasePatValue& c, RegionsArg parents, BuildCtx& ctx) {
    switch (c.kind) {
        case CasePatValue::Plain: {
            TermP p = buildPat(*c.pat, {}, ctx);
            return mk_term(CASEPAT_PAT, ctx.takeLabel(), "", {}, std::move(parents), kids(std::move(p)));
        }
        case CasePatValue::OneBag: {
            ShortRegions g = joinGaps(shortRegionsBetween(c.patLeft, c.lbraceRight),
                                  shortRegionsBetween(c.rbraceLeft, c.patRight));
            TermP p = buildPat(*c.pat, g, ctx);
            return mk_term(CASEPAT_ONEBAG, ctx.takeLabel(), "",
                           {tok(c.lbraceLeft, c.lbraceRight), tok(c.rbraceLeft, c.rbraceRight)},
                           std::move(parents), kids(std::move(p)));
        }
        case CasePatValue::EmptyBag:
            return mk_term(CASEPAT_EMBAG, ctx.takeLabel(), "",
                           {tok(c.lbraceLeft, c.lbraceRight), tok(c.rbraceLeft, c.rbraceRight)},
                           std::move(parents), {});
        case CasePatValue::Msg: {
            ShortRegions g = shortRegionsBetween(c.patLeft, c.commaRight);
            // The header comes before the pattern in the source, so it is built and labelled
            // first.
            TermP h = buildAtomsHeader(c.header, ctx);
            TermP p = buildPat(*c.pat, g, ctx);
            return mk_term(CASEPAT_MSG, ctx.takeLabel(), "",
                           {tok(c.msgLeft, c.msgRight), tok(c.lparenLeft, c.lparenRight),
                            tok(c.commaLeft, c.commaRight), tok(c.rparenLeft, c.rparenRight)},
                           std::move(parents), kids(std::move(h), std::move(p)));
        }
    }
    throw Impossible("case pattern");
}

// The case pattern inherits the gaps after of and before the arrow, the body the gap after the
// arrow. The rule's own node inherits nothing.
TermP buildMrule(const MruleValue& m, BuildCtx& ctx) {
    ShortRegions gBody = shortRegionsBetween(m.bodyLeft, m.arrowRight);
    ShortRegions gPat = joinGaps(shortRegionsBetween(m.patLeft, m.ofRight),
                             shortRegionsBetween(m.arrowLeft, m.patRight));
    TermP p = buildCasepat(m.pat, std::move(gPat), ctx);
    TermP e = buildExp(*m.body, gBody, ctx);
    return mk_term(MRULE_M, ctx.takeLabel(), "", {tok(m.ofLeft, m.ofRight), tok(m.arrowLeft, m.arrowRight)},
                   {}, kids(std::move(p), std::move(e)));
}

// With two rules the labels run in this order: scrutinee, first rule, second rule, MATCH_M,
// EXP_CASE. The EXP_CASE node records just the case keyword, since each rule keeps its own of and
// arrow. The rules are built in source order.
TermP buildCase(const ExpCase& v, RegionsArg parents, BuildCtx& ctx) {
    ShortRegions g = shortRegionsBetween(v.scrutLeft, v.caseRight);
    TermP s = buildExp(*v.scrut, g, ctx);
    ChildList rules;
    for (const MruleValue& m : v.match) rules.push_back(buildMrule(m, ctx));
    TermP match = mk_term(MATCH_M, ctx.takeLabel(), "", {}, {}, movedChildren(rules));
    return mk_term(EXP_CASE, ctx.takeLabel(), "", {tok(v.caseLeft, v.caseRight)}, parents,
                   kids(std::move(s), std::move(match)));
}

}  // namespace

// The kind must agree with the alternative held in b.v, otherwise std::get throws
// std::bad_variant_access. Nested expressions come back through here, so the stack is checked at
// each such level. The four chain kinds share one loop, and let and letrec share one builder that
// differs only in the node kind.
TermP buildExp(const ExpBuilder& b, RegionsArg parents, BuildCtx& ctx) {
    ensureStackRoom();
    switch (b.kind) {
        case ExpBuilder::Infix: return buildInfix(std::get<ExpInfix>(b.v), parents, ctx);
        case ExpBuilder::And:
        case ExpBuilder::Or:
        case ExpBuilder::Mbind:
        case ExpBuilder::Binding: return buildChain(b, parents, ctx);
        case ExpBuilder::Typed: return buildTyped(std::get<ExpTyped>(b.v), parents, ctx);
        case ExpBuilder::Lambda: return buildLambda(std::get<ExpLambda>(b.v), parents, ctx);
        case ExpBuilder::Ite: return buildIte(std::get<ExpIte>(b.v), parents, ctx);
        case ExpBuilder::Let: return buildLet(EXP_LET, std::get<ExpLet>(b.v), parents, ctx);
        case ExpBuilder::Letr: return buildLet(EXP_LETR, std::get<ExpLet>(b.v), parents, ctx);
        case ExpBuilder::Where: return buildWhere(std::get<ExpWhere>(b.v), parents, ctx);
        case ExpBuilder::Comp: return buildComp(std::get<ExpComp>(b.v), parents, ctx);
        case ExpBuilder::Case: return buildCase(std::get<ExpCase>(b.v), parents, ctx);
        case ExpBuilder::Quot: return buildQuot(std::get<ExpQuot>(b.v), parents, ctx);
    }
    throw Impossible("expression builder");
}

}  // namespace qx
