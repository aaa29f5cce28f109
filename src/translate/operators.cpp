// Infix operators, connectives, one-operand forms, bags, pairs and the forms
// over message headers.
#include "base/failures.h"
#include "simplify/nodes.h"
#include "translate/deciders.h"
#include "translate/handlers.h"
#include "translate/translate.h"
#include "translate/types.h"

namespace qx::tr {

using zarvo::mk_zarvo_apply_term;
using zarvo::mk_zarvo_variable_term;
using zarvo::zarvo_term;

namespace {

zarvo_term applied2(zarvo_term f, zarvo_term a, zarvo_term b) {
    return mk_zarvo_apply_term(mk_zarvo_apply_term(std::move(f), std::move(a)), std::move(b));
}

// The decider is chosen by type, and the type is found by the label of the operator node, not from
// the translated operands.
zarvo_term equalityTest(const Term& n, TranslationContext& ctx, zarvo_term t1, zarvo_term t2) {
    std::optional<ItyP> t = lookupLabelType(n.label, ctx.solvedEnvironment);
    if (!t) throw Impossible("We shoud have generated a type for this equality");
    return applied2(toDeq(ctx, stripIty(*t)), std::move(t1), std::move(t2));
}

// The term of one operator node over its translated operands.
zarvo_term operatorTerm(const Term& n, TranslationContext& ctx, zarvo_term t1, zarvo_term t2) {
    const std::string& o = n.value;
    if (o == "+") return opTerm("add", {t1, t2});
    if (o == "-") return opTerm("subtract", {t1, t2});
    if (o == "*") return opTerm("multiply", {t1, t2});
    if (o == "/") return opTerm("divide", {t1, t2});
    if (o == "<") return opTerm("lt_int", {t1, t2});
    // There is no separate "greater" operator: 5 > 3 becomes lt_int(3; 5).
    if (o == ">") return opTerm("lt_int", {t2, t1});
    // Both operands occur twice in the result, once in the comparison and once in the equality
    // test, so they are copied here and must not be moved.
    if (o == "<=") return disjunction(opTerm("lt_int", {t1, t2}), applied2(ctx.constants.intDeq, t1, t2));
    if (o == ">=") return disjunction(opTerm("lt_int", {t2, t1}), applied2(ctx.constants.intDeq, t1, t2));
    if (o == "=") return equalityTest(n, ctx, t1, t2);
    if (o == "<>") return opTerm("bnot", {equalityTest(n, ctx, t1, t2)});
    if (o == ".") return opTerm("cons", {t1, t2});
    if (o == "++") return opTerm("append", {t1, t2});
    if (o == "@") return opTerm("class-at", {t1, t2});
    if (o == "until") return opTerm("until-class", {t1, t2});
    if (o == "||") return opTerm("parallel-class", {t1, t2});
    if (o == "??") return opTerm("class-opt-class", {t1, t2});
    if (o == "?") {
        // An option over a primed class has an operator of its own, which takes the class beneath
        // the prime: primed-class(X) ? b becomes primed-class-opt(X; b), not class-opt around the
        // primed term.
        if (t1.opname() != "primed-class") return opTerm("class-opt", {t1, t2});
        if (t1.bterms().size() != 1 || !t1.bterms()[0].vars.empty()) throw Impossible("dest_primed_class");
        return opTerm("primed-class-opt", {t1.bterms()[0].body, t2});
    }
    if (o == "==") throw Unimplemented("");
    // The built-in symbols were tested first, so a binding cannot redefine them. For other names a
    // bound variable hides constants and user definitions alike.
    const bool bound = ctx.boundNames.count(o) != 0;
    if (!bound && ctx.constantArities.count(o)) throw Impossible("a constant or a parameter cannot be infix");
    if (!bound) {
        if (auto it = ctx.userDefinitions.find(o); it != ctx.userDefinitions.end()) {
            std::vector<zarvo_term> ps;
            for (const auto& p : it->second) ps.push_back(mk_zarvo_variable_term(p));
            // As for a definition used as an identifier, its parameters become dependencies of the
            // definition now being translated.
            ctx.usedParameters.insert(it->second.begin(), it->second.end());
            return applied2(mkInstanceTerm(ctx, o, std::move(ps)), t1, t2);
        }
    }
    return applied2(mk_zarvo_variable_term(o), t1, t2);
}

// A wrapper that the dispatch looks through: its only child stands for it.
const Term* throughWrappers(const Term* n) {
    // A node with another number of children is not a mere wrapper and ends the descent.
    while ((n->kind == EXP_ATEXP || n->kind == ATEXP_PAREN || n->kind == EXP_QUOT) && n->children.size() == 1)
        n = n->children.front().get();
    return n;
}

}  // namespace

zarvo_term disjunction(zarvo_term a, zarvo_term b) { return opTerm("bor", {std::move(a), std::move(b)}); }

// Operators nest to the right without limit (a list literal is a chain of
// "." as long as the list): the left operands along the right spine are
// translated in order, then the last right operand, and the operator terms
// are built from the innermost outwards, which is the order in which the
// recursive reading would do it.
zarvo_term translateOp(const Term& n, TranslationContext& ctx) {
    // For a . (b . c), spine holds the outer and the inner node and lefts holds a and b. Then acc
    // starts as c and becomes cons(b; c) and finally cons(a; cons(b; c)).
    std::vector<const Term*> spine{&n};
    std::vector<zarvo_term> lefts;
    const Term* right = nullptr;
    for (;;) {
        const Term* op = spine.back();
        lefts.push_back(toZarvoTerm(op->children[0], ctx));
        // Parentheses around the right operand do not interrupt the spine, so a nested
        // parenthesised chain is also handled by this loop.
        right = throughWrappers(op->children[1].get());
        if (right->kind == EXP_OP && right->children.size() == 2) {
            spine.push_back(right);
            continue;
        }
        break;
    }
    // The original child is translated here, not the unwrapped node in right, so that its wrappers
    // go through the normal dispatch.
    zarvo_term acc = toZarvoTerm(spine.back()->children[1], ctx);
    for (size_t i = spine.size(); i-- > 0;) acc = operatorTerm(*spine[i], ctx, std::move(lefts[i]), std::move(acc));
    return acc;
}

zarvo_term translateUnary(const Term& n, TranslationContext& ctx) {
    zarvo_term e = toZarvoTerm(n.children[0], ctx);
    switch (n.kind) {
        case ATEXP_PRIOR:
            return opTerm("primed-class", {e});
        case ATEXP_ONCE:
            return opTerm("once-class", {e});
        case ATEXP_SENDOC:
            return opTerm("send-once-loc-class", {e});
        case ATEXP_ONLOC:
            return opTerm("on-loc-class", {e});
        default:
            // Every kind without a case above comes out as minus, so a new one-operand form sent
            // here needs its own case.
            return opTerm("minus", {std::move(e)});
    }
}

zarvo_term translateBag(const Term& n, TranslationContext& ctx) {
    const TermList& es = n.children;
    // An empty bag is the constant and one element gives single-bag. From two on it is a chain: a,
    // b gives cons-bag(a; cons-bag(b; emptyBag)). Elements are translated from the last to the
    // first, which affects the order in which fresh names are drawn.
    if (es.empty()) return ctx.constants.emptyBag;
    if (es.size() == 1) return opTerm("single-bag", {toZarvoTerm(es[0], ctx)});
    zarvo_term acc = ctx.constants.emptyBag;
    for (size_t i = es.size(); i-- > 0;) acc = opTerm("cons-bag", {toZarvoTerm(es[i], ctx), std::move(acc)});
    return acc;
}

zarvo_term translateTwo(const Term& n, TranslationContext& ctx) {
    zarvo_term a = toZarvoTerm(n.children[0], ctx);
    zarvo_term b = toZarvoTerm(n.children[1], ctx);
    switch (n.kind) {
        case EXP_AND:
            return opTerm("band", {a, b});
        case EXP_OR:
            return disjunction(a, b);
        case ATEXP_TUPLE:
            return opTerm("pair", {a, b});
        default:
            // As in translateUnary, the default stands for the one remaining form, so further
            // two-operand kinds must be given a case.
            return opTerm("general-base-class", {a, b});
    }
}

zarvo_term headerTerm(const Term& atoms, TranslationContext& ctx) {
    if (atoms.kind != ATOMS_ATOMS) throw Impossible("");
    return toZarvoListAtoms(splitAtoms(atoms.value), ctx.constants.nil);
}

// The message term carries its value's type between the header and the value, so the type must be
// known before the term can be built.
zarvo_term completeMessageTerm(zarvo_term header, zarvo_term value, const ItyP& type, TranslationContext& ctx) {
    zarvo_term ty = toZarvoType(ctx, {}, {}, 4, type);
    return opTerm("make-Msg", {std::move(header), std::move(ty), std::move(value)});
}

zarvo_term translateMsg(const Term& n, TranslationContext& ctx) {
    zarvo_term header = headerTerm(*n.children[0], ctx);
    zarvo_term value = toZarvoTerm(n.children[1], ctx);
    // The type comes from the solver by the label of the message node; a message without one
    // cannot be translated.
    std::optional<ItyP> t = lookupLabelType(n.label, ctx.solvedEnvironment);
    if (!t) throw Impossible("We should have generated a type for this message");
    return completeMessageTerm(std::move(header), std::move(value), stripIty(*t), ctx);
}

zarvo_term translateAbase(const Term& n, TranslationContext& ctx) {
    const Term& list = *n.children[0];
    if (list.kind != ATOMSL_S) throw Impossible("");
    zarvo_term acc = ctx.constants.nil;
    // Built from the back to keep the source order: headers h1, h2 give cons(h1; cons(h2; nil)),
    // and an empty list gives nil.
    for (size_t i = list.children.size(); i-- > 0;) acc = opTerm("cons", {headerTerm(*list.children[i], ctx), std::move(acc)});
    return opTerm("base-locs-headers", {std::move(acc), toZarvoTerm(n.children[1], ctx)});
}

}  // namespace qx::tr
