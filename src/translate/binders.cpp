// Forms that bind names: let, letrec, lambda and the binding combinator;
// and the conditional.
#include "base/failures.h"
#include "simplify/nodes.h"
#include "syntax/queries.h"
#include "translate/fresh.h"
#include "translate/handlers.h"
#include "translate/translate.h"

namespace qx::tr {

using zarvo::zarvo_bterm;
using zarvo::zarvo_term;

namespace {

// The name comes back as a copy, so a caller that binds the result to a const reference keeps that
// copy alive to the end of its block.
std::string identifierOf(const Term& n) {
    if (!isIdentLeaf(n)) throw Impossible("term is not an identifier");
    return n.value;
}

// let(E; x. B) with x bound while the body is translated.
zarvo_term letOfName(const std::string& x, const TermP& rhs, const TermP& body, TranslationContext& ctx) {
    // The right-hand side is translated before x enters scope, so an x inside it means an outer x
    // and not the one bound here.
    zarvo_term e = toZarvoTerm(rhs, ctx);
    ScopedName scope(ctx.boundNames, x);
    zarvo_term b = toZarvoTerm(body, ctx);
    scope.leave();
    return zarvo::mk_zarvo_term("let", {}, {zarvo::plainBterm(std::move(e)), zarvo_bterm{std::move(b), {x}}});
}

// A pair pattern gives spread(E; a,b. B), and three to seven names give spreadn with all the names
// on its one bound subterm. The names are collected first, then E is translated outside their
// scope and B inside it.
zarvo_term letOfTuple(const Term& q, const TermP& rhs, const TermP& body, TranslationContext& ctx) {
    if (q.children.size() > 7) throw Impossible("this term should have been transformed");
    std::vector<std::string> names;
    for (const TermP& c : q.children) names.push_back(getPatIdent(*c, 5, ctx.out));
    zarvo_term e = toZarvoTerm(rhs, ctx);
    std::vector<ScopedName> scopes;
    // Reserving the full size means that no reallocation moves a ScopedName after it was built.
    scopes.reserve(names.size());
    for (const auto& x : names) scopes.emplace_back(ctx.boundNames, x);
    zarvo_term b = toZarvoTerm(body, ctx);
    for (auto& s : scopes) s.leave();
    // Fewer than two names are refused only after both translations, so a failure inside the
    // right-hand side or the body is raised first.
    if (names.size() < 2) throw Impossible("");
    std::string opid = names.size() == 2 ? "spread" : "spreadn";
    return zarvo::mk_zarvo_term(std::move(opid), {},
                                {zarvo::plainBterm(std::move(e)), zarvo_bterm{std::move(b), std::move(names)}});
}

}  // namespace

// Two shapes are accepted: a BIND_DEC with three children, whose right-hand side is the third, and
// a BIND_PAT with two, whose right-hand side is the second. A pattern binding then splits into the
// tuple form and the single identifier.
zarvo_term translateLet(const Term& n, TranslationContext& ctx) {
    const Term& bind = *n.children[0];
    const TermP& body = n.children[1];
    if (bind.children.size() == 3 && bind.kind == BIND_DEC)
        return letOfName(identifierOf(*bind.children[0]), bind.children[2], body, ctx);
    if (bind.children.size() != 2 || bind.kind != BIND_PAT) throw Impossible("this term should have been transformed");
    const Term& p = *bind.children[0];
    if (p.kind != PAT_ATPAT || p.children.size() != 1)
        simp::dumpFailure(ctx.out, p, "this term should have been transformed", true);
    const Term& q = *p.children[0];
    if (q.kind == ATPAT_TUPLE) return letOfTuple(q, bind.children[1], body, ctx);
    if (q.kind == ATPAT_ID && q.children.size() == 1)
        return letOfName(identifierOf(*q.children[0]), bind.children[1], body, ctx);
    simp::dumpFailure(ctx.out, q, "wrong term format", true);
}

// With a definition that translates to \v. E, the result is (\f. B)(genrec(v,f. E)).
zarvo_term translateLetrec(const Term& n, TranslationContext& ctx) {
    const Term& bind = *n.children[0];
    if (bind.children.size() != 3 || bind.kind != BIND_DEC) throw Impossible("this term should have been transformed");
    const std::string& f = identifierOf(*bind.children[0]);
    // Unlike a plain let, f is in scope for the definition as well as for the body, which is what
    // permits the recursive call.
    ScopedName scope(ctx.boundNames, f);
    zarvo_term e = toZarvoTerm(bind.children[2], ctx);
    zarvo_term b = toZarvoTerm(n.children[1], ctx);
    scope.leave();
    // genrec takes over the variable and the body of the translated lambda, so any other operator
    // at the top of the definition cannot be used.
    if (e.opname() != "lambda") simp::dumpFailure(ctx.out, *bind.children[2], "recursive definition is not a function");
    if (e.bterms().size() != 1 || e.bterms()[0].vars.size() != 1) throw Impossible("dest_lambda");
    // v refers into e, so e has to stay alive and unmoved until g is built.
    const std::string& v = e.bterms()[0].vars[0];
    zarvo_term g = zarvo::mk_zarvo_term("genrec", {}, {zarvo_bterm{e.bterms()[0].body, {v, f}}});
    // When the body is just f, applying \f. f to g would add nothing, so g itself is returned.
    if (b.opname() == "variable" && zarvo::dest_variable(b) == f) return g;
    return zarvo::mk_zarvo_apply_term(zarvo::mk_zarvo_lambda_term(std::move(b), f), std::move(g));
}

zarvo_term translateLambda(const Term& n, TranslationContext& ctx) {
    std::string x = getPatIdent(*n.children[0], 4, ctx.out);
    ScopedName scope(ctx.boundNames, x);
    zarvo_term b = toZarvoTerm(n.children[1], ctx);
    scope.leave();
    return zarvo::mk_zarvo_lambda_term(std::move(b), std::move(x));
}

// Separate statements fix the order condition, first branch, second branch, and with it the order
// of any updates to ctx.
zarvo_term translateIte(const Term& n, TranslationContext& ctx) {
    zarvo_term c = toZarvoTerm(n.children[0], ctx);
    zarvo_term t = toZarvoTerm(n.children[1], ctx);
    zarvo_term e = toZarvoTerm(n.children[2], ctx);
    return opTerm("ifthenelse", {std::move(c), std::move(t), std::move(e)});
}

// The pattern may be an identifier under any nesting of single-child wrappers: PAT_ATPAT over
// ATPAT_PAREN over ATPAT_ID is followed down to the identifier. The children of n are the source,
// the pattern and the body, in that order.
zarvo_term translateBinding(const Term& n, TranslationContext& ctx) {
    const Term* p = n.children[1].get();
    for (;;) {
        if (p->children.size() != 1 || !(p->kind == PAT_ATPAT || p->kind == ATPAT_STRUC || p->kind == ATPAT_PAREN ||
                                         p->kind == ATPAT_ID))
            simp::dumpFailure(ctx.out, *n.children[1], "this term should have been transformed", true);
        if (p->kind == ATPAT_ID) break;
        p = p->children.front().get();
    }
    // The source lies outside the scope of x, so it is translated before the name is bound.
    zarvo_term src = toZarvoTerm(n.children[0], ctx);
    const std::string& x = identifierOf(*p->children.front());
    ScopedName scope(ctx.boundNames, x);
    zarvo_term body = toZarvoTerm(n.children[2], ctx);
    scope.leave();
    return zarvo::mk_zarvo_term("bind-class", {}, {zarvo::plainBterm(std::move(src)), zarvo_bterm{std::move(body), {x}}});
}

}  // namespace qx::tr
