/*
 * Reduces terms recursively, dispatching on a node's class and then on its kind. Some rules build
 * a new, still unsimplified term and send it back through simplifyExp. Binder rules simplify the
 * pattern, let patToId reduce it to one identifier while adjusting the raw body, and simplify that
 * body last. Bindings take a separate entry, simplifyBind, which simplifies parameters and body
 * and has toLam wrap them in lambdas. Fresh names, declared parameter names and labels live in the
 * shared context, so the order of the calls affects which names and labels a term receives.
 */
#include "simplify/simplify_exp.h"

#include "base/depth_guard.h"
#include "base/failures.h"
#include "simplify/fresh_names.h"
#include "simplify/lists_tuples.h"
#include "simplify/nodes.h"
#include "simplify/pattern_let.h"
#include "simplify/subst.h"
#include "syntax/free_ids.h"

namespace qx {

using simp::fresh;
using simp::rebuilt;

namespace {

TermList simplifyList(SimplifyContext& ctx, const TermList& nodes) {
    TermList out;
    out.reserve(nodes.size());
    for (const auto& n : nodes) out.push_back(simplifyExp(ctx, n));
    return out;
}

[[noreturn]] void wrongFormat(SimplifyContext& ctx, const Term& n) {
    simp::dumpFailure(ctx.out, n, "wrong term format");
}

// e where b: the let over b and e, labelled 0 but with the where's regions.
TermP whereRule(SimplifyContext& ctx, const Term& w) {
    // The where holds [e, b] and the let needs [b, e], so the children swap places. Simplifying
    // the new let, rather than its parts, sends a pattern binding through the EXP_LET case.
    TermP x = fresh(EXP_ATEXP, {w.children[0]});
    TermP let = mk_term(EXP_LET, 0, w.value, w.regions, {}, {w.children[1], std::move(x)});
    return simplifyExp(ctx, let);
}

// The binding rule: EXP_BINDING [e1, p, b], its binder made one identifier.
TermP bindingRule(SimplifyContext& ctx, const Term& n) {
    // The pattern must be reduced before patToId inspects it, because a type annotation would hide
    // an identifier. The body goes in raw: for the pattern (x, y) patToId returns "let (x, y) = z
    // in b" with binder z, and the later simplifyExp call both takes that let apart and simplifies
    // b.
    TermP p = simplifyExp(ctx, n.children[1]);
    TermP e1 = simplifyExp(ctx, n.children[0]);
    auto [b2, v] = patToId(ctx, n.children[2], p);
    TermP binder = simp::idPat(std::move(v));
    TermP b = simplifyExp(ctx, b2);
    return rebuilt(n, {std::move(e1), std::move(binder), std::move(b)});
}

// e1 >>= e2 becomes EXP_BINDING over the lambda e2 is, or over a fresh
// variable that e2 is applied to.
TermP monadicBind(SimplifyContext& ctx, const Term& n) {
    const TermP& e1 = n.children[0];
    const TermP& e2 = n.children[1];
    // Parentheses around the lambda are skipped, so e1 >>= (\x. b) binds x directly over b, with
    // no extra variable or application.
    const Term& f = *simp::lookThrough(e2, {ATEXP_PAREN, EXP_ATEXP});
    TermP binding;
    if (f.kind == EXP_LAMBDA && f.children.size() == 2) {
        binding = fresh(EXP_BINDING, {e1, f.children[0], f.children[1]});
    } else {
        // The new binder z encloses e2, so it has to differ from the identifiers of e2; otherwise
        // it would capture one of them.
        std::string z = freshId(ctx.cells.freshNames, "z", getVIdentsTerm(*e2));
        TermP arg = fresh(ATEXP_ID, {simp::vidLeaf(z)});
        binding = fresh(EXP_BINDING, {e1, simp::idPat(z), fresh(EXP_APP, {e2, std::move(arg)})});
    }
    return simplifyExp(ctx, binding);
}

// Follows the order of bindingRule: pattern, patToId, then body. For example, \(a, b). e first
// becomes \z. let (a, b) = z in e, and only then is the let simplified.
TermP lambdaRule(SimplifyContext& ctx, const Term& n) {
    TermP p = simplifyExp(ctx, n.children[0]);
    auto [b2, v] = patToId(ctx, n.children[1], p);
    TermP binder = simp::idPat(std::move(v));
    TermP b = simplifyExp(ctx, b2);
    return rebuilt(n, {std::move(binder), std::move(b)});
}

// A case rule: a message pattern's body pattern is made one identifier.
TermP caseRule(SimplifyContext& ctx, const TermP& rule) {
    const Term& n = *rule;
    const Term& c = *n.children[0];
    TermP c1 = simplifyExp(ctx, n.children[0]);
    // For other case patterns c1 serves only this test; the rule is rebuilt from its original
    // children.
    if (c1->kind != CASEPAT_MSG || c1->children.size() != 2) return updSimplifyChildren(ctx, rule);
    TermP q = simplifyExp(ctx, c1->children[1]);
    auto [b2, v] = patToId(ctx, n.children[1], q);
    // The case pattern keeps its own label and regions. Its first child comes from the simplified
    // c1, and the second becomes the single identifier that b2 now refers to.
    TermP pat = rebuilt(c, {c1->children[0], simp::idPat(std::move(v))});
    TermP b = simplifyExp(ctx, b2);
    return rebuilt(n, {std::move(pat), std::move(b)});
}

// A listed kind with an unexpected number of children does not fail here; it leaves the switch and
// has its children simplified generically.
TermP simplifyExpClass(SimplifyContext& ctx, const TermP& node) {
    const Term& n = *node;
    const TermList& c = n.children;
    switch (n.kind) {
        case EXP_TYPED:
            if (c.size() == 2) return simplifyExp(ctx, c[0]);
            break;
        case EXP_WHERE:
            if (c.size() == 2) return whereRule(ctx, n);
            break;
        case EXP_LETR:
        case EXP_LET:
            if (c.size() != 2) break;
            // All three parts are simplified before patToLet runs, so its result is returned
            // without another pass. This differs from patToId, whose callers still have to
            // simplify the body they get back.
            if (n.kind == EXP_LET && c[0]->kind == BIND_PAT && c[0]->children.size() == 2) {
                TermP p = simplifyExp(ctx, c[0]->children[0]);
                TermP e1 = simplifyExp(ctx, c[0]->children[1]);
                TermP e = simplifyExp(ctx, c[1]);
                return patToLet(ctx, e, p, e1);
            } else {
                // A recursive let over a pattern also comes here, and simplifyBind accepts it only
                // if the pattern reduces to one identifier.
                TermP b = simplifyBind(ctx, c[0]);
                TermP e = simplifyExp(ctx, c[1]);
                return rebuilt(n, {std::move(b), std::move(e)});
            }
        case EXP_MBIND:
            if (c.size() == 2) return monadicBind(ctx, n);
            break;
        case EXP_BINDING:
            if (c.size() == 3) return bindingRule(ctx, n);
            break;
        case EXP_LAMBDA:
            if (c.size() == 2) return lambdaRule(ctx, n);
            break;
        default: break;
    }
    return updSimplifyChildren(ctx, node);
}

TermP simplifyAtomic(SimplifyContext& ctx, const TermP& node) {
    const Term& n = *node;
    const TermList& c = n.children;
    switch (n.kind) {
        // The parentheses let the cons expression stand where an atomic expression was.
        case ATEXP_LIST: return fresh(ATEXP_PAREN, {transformToConsExp(simplifyList(ctx, c))});
        case ATEXP_TUPLE:
            if (c.empty()) return node;
            return rebuilt(n, transformTupleExp(simplifyList(ctx, c)));
        case ATEXP_ID: return node;
        case ATEXP_SCON:
        case ATPAT_SCON:
            if (c.size() != 1) break;
            // Constants other than atom lists keep their original node, label included.
            if (c[0]->kind != SCON_ATOMS) return node;
            return n.kind == ATEXP_SCON ? atomListExp(c[0]->value) : atomListPat(c[0]->value);
        case ATPAT_LIST: return fresh(ATPAT_PAREN, {transformToConsPat(c)});
        case ATPAT_TUPLE:
            if (c.empty()) return node;
            return rebuilt(n, transformTuplePat(simplifyList(ctx, c)));
        default: break;
    }
    return updSimplifyChildren(ctx, node);
}

// The empty parameter list of lambdas-to-be, or one parameter pattern.
TermList params(const TermP& x) {
    // A PARAM_P without children yields an empty list, for which toLam returns the body unchanged.
    // The single-pattern form serves the operands of infix bindings.
    if (x->kind == PARAM_P) return x->children;
    if (x->cls == Cls::PAT || x->cls == Cls::ATPAT) return {x};
    throw Impossible("unexpected term");
}

// One parameter around inner: \x. inner', x a single identifier whose three
// pattern nodes take labels from the check's counter.
TermP wrap(SimplifyContext& ctx, const TermP& q, const TermP& inner) {
    // The inner term is already simplified, so whatever is built around it must be in reduced form
    // too. That is why a compound pattern goes through patToLet here and not through patToId,
    // which would leave a raw let.
    const Term& r = *simp::throughPatternWrappers(q);
    std::string x;
    TermP body;
    if (r.kind == ATPAT_ID && r.children.size() == 1) {
        const std::string& v = simp::identifierValue(*r.children[0]);
        if (!ctx.cells.declaredParameters.count(v)) {
            x = v;
            body = inner;
        } else {
            // The new name will be bound around inner, so it avoids the identifiers found there.
            // Occurrences of v are then redirected to it.
            x = freshId(ctx.cells.freshNames, "z", getVIdentsTerm(*inner));
            body = substIdentsTerm(inner, SubstMap{{v, simp::varExp(x)}}, ctx.out);
        }
    } else {
        x = freshId(ctx.cells.freshNames, "z", getVIdentsTerm(*inner));
        body = patToLet(ctx, inner, q, simp::varExp(x));
    }
    // Labels are drawn from the innermost node outwards; reordering these three lines would change
    // which node gets which label. The lambda itself keeps label 0.
    TermP id = mk_term(ID_VID, ctx.labels.take(), x, {}, {}, {});
    TermP atpat = mk_term(ATPAT_ID, ctx.labels.take(), "", {}, {}, {std::move(id)});
    TermP pat = mk_term(PAT_ATPAT, ctx.labels.take(), "", {}, {}, {std::move(atpat)});
    return fresh(EXP_LAMBDA, {std::move(pat), std::move(body)});
}

}  // namespace

// Builds a new node even if no child changes, keeping the label, class, value, regions and
// parents.
TermP updSimplifyChildren(SimplifyContext& ctx, const TermP& node) {
    return rebuilt(*node, simplifyList(ctx, node->children));
}

TermP simplifyExp(SimplifyContext& ctx, const TermP& node) {
    ensureStackRoom();
    const Term& n = *node;
    switch (n.cls) {
        // Bindings are rejected here because they belong to simplifyBind. A let with a wrong child
        // count, passed on to updSimplifyChildren, therefore fails once its binding is reached.
        case Cls::PROG:
        case Cls::BIND:
        case Cls::DEC:
        case Cls::FILE: wrongFormat(ctx, n);
        case Cls::MRULE:
            if (n.kind == MRULE_M && n.children.size() == 2) return caseRule(ctx, node);
            wrongFormat(ctx, n);
        case Cls::ATOMS:
            if (!n.children.empty()) wrongFormat(ctx, n);
            if (n.kind == ATOMS_LIST) return fresh(ATOMS_ATOMS, {}, n.value);
            return node;
        case Cls::ATOMSL:
            if (n.kind == ATOMSL_L) {
                if (!n.children.empty()) wrongFormat(ctx, n);
                return fresh(ATOMSL_S);
            }
            return updSimplifyChildren(ctx, node);
        case Cls::TYPEVAR:
        case Cls::ID:
        case Cls::SCON: return node;
        case Cls::DOTS:
        case Cls::ARGS:
        case Cls::ARG:
        case Cls::PARAM:
        case Cls::TYPESEQSET:
        case Cls::OTYPESEQ:
        case Cls::TYPESEQ:
        case Cls::TYPEVARSEQ:
        case Cls::ATOMELTS:
        case Cls::ATOMELT:
        case Cls::TATOM:
        case Cls::CASEPAT:
        case Cls::MATCH:
        case Cls::TYPE: return updSimplifyChildren(ctx, node);
        case Cls::PAT:
            // Dropping the annotation turns (x : t) into plain x, which throughPatternWrappers can
            // then reach. patToLet raises Impossible for an annotation that is still there.
            if (n.kind == PAT_TYPED && n.children.size() == 2) return simplifyExp(ctx, n.children[0]);
            return updSimplifyChildren(ctx, node);
        case Cls::EXP: return simplifyExpClass(ctx, node);
        case Cls::ATEXP:
        case Cls::ATPAT: return simplifyAtomic(ctx, node);
    }
    // A class byte outside the known classes.
    wrongFormat(ctx, n);
}

TermP simplifyBind(SimplifyContext& ctx, const TermP& binding) {
    ensureStackRoom();
    const Term& n = *binding;
    const TermList& c = n.children;
    const TermP& noParams = ctx.cells.emptyParamNode;
    switch (n.kind) {
        case BIND_DEC:
        case BIND_TDEC: {
            // The body is the last child in both forms. The typed form has one more child before
            // it, which is left out of the result.
            if (c.size() != (n.kind == BIND_DEC ? 3u : 4u)) break;
            TermP ps = simplifyExp(ctx, c[1]);
            TermP e = simplifyExp(ctx, c.back());
            TermP l = toLam(ctx, params(ps), e);
            if (n.kind == BIND_DEC) return rebuilt(n, {c[0], noParams, std::move(l)});
            return fresh(BIND_DEC, {c[0], noParams, std::move(l)});
        }
        case BIND_IOP:
        case BIND_TIOP: {
            if (c.size() != (n.kind == BIND_IOP ? 4u : 5u)) break;
            // The second operand is wrapped first because its lambda is the body of the first
            // operand's: x op y = e becomes op = \x. \y. e. A fresh name for the first operand
            // thus also avoids the identifiers of l2.
            TermP p2 = simplifyExp(ctx, c[2]);
            TermP e = simplifyExp(ctx, c.back());
            TermP l2 = toLam(ctx, params(p2), e);
            TermP p1 = simplifyExp(ctx, c[1]);
            TermP l1 = toLam(ctx, params(p1), l2);
            return fresh(BIND_DEC, {c[0], noParams, std::move(l1)});
        }
        case BIND_PAT: {
            if (c.size() != 2) break;
            TermP p = simplifyExp(ctx, c[0]);
            const Term& id = *simp::throughPatternWrappers(p);
            // Compound patterns of plain lets are taken apart before this point, by
            // simplifyExpClass or by the declaration walk, so only a lone identifier is accepted.
            if (id.kind != ATPAT_ID || id.children.size() != 1) throw Impossible("");
            TermP i = id.children[0];
            TermP e = simplifyExp(ctx, c[1]);
            return fresh(BIND_DEC, {std::move(i), noParams, std::move(e)});
        }
        default: break;
    }
    wrongFormat(ctx, n);
}

TermP toLam(SimplifyContext& ctx, const TermList& ps, const TermP& body) {
    // The last parameter ends innermost and draws its names first.
    TermP inner = body;
    // With parameters [p, q] and body e, i = 1 gives \q. e and i = 0 then gives \p. \q. e. The
    // test comes before the decrement, so an empty list never enters the loop.
    for (size_t i = ps.size(); i-- > 0;) inner = wrap(ctx, ps[i], inner);
    return inner;
}

}  // namespace qx
