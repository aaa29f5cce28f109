// Leaves (identifiers, atoms, integers) and applications.
#include <algorithm>

#include "base/failures.h"
#include "simplify/fresh_names.h"
#include "syntax/queries.h"
#include "translate/deciders.h"
#include "translate/fresh.h"
#include "translate/handlers.h"
#include "translate/translate.h"
#include "translate/types.h"

namespace qx::tr {

using zarvo::mk_zarvo_variable_term;
using zarvo::zarvo_bterm;
using zarvo::zarvo_term;

namespace {

// The operator name the solver chose for this occurrence of an overloaded
// constant, or the table's.
std::string chosenOpid(const Term& n, const TranslationContext& ctx, const std::string& opid) {
    // The solver's name is used when three look-ups succeed: the label finds an occurrence, its
    // first part finds the declared operator names, and its second part finds a choice with
    // exactly one alternative left. A miss at any step falls back to the table's opid instead of
    // failing, so terms can be translated without a solver result.
    if (!ctx.solvedEnvironment) return opid;
    const Solved* s = std::get_if<Solved>(&*ctx.solvedEnvironment);
    if (!s) return opid;
    const RunMaps& run = *s->uni.run;
    auto occ = run.labOr.find(n.label);
    if (occ == run.labOr.end()) return opid;
    auto decl = run.oveEnv.find(occ->second.first);
    if (decl == run.oveEnv.end()) return opid;
    auto choice = run.uni.orvarMap.find(occ->second.second);
    if (choice == run.uni.orvarMap.end() || choice->second.alternatives.size() != 1) return opid;
    // The alternative is a zero-based index into the declared names: a choice of {1} takes the
    // second one. A negative or too large index, or an empty entry, falls back to opid.
    int32_t a = choice->second.alternatives.front();
    if (a < 0 || size_t(a) >= decl->second.size() || !decl->second[size_t(a)]) return opid;
    return *decl->second[size_t(a)];
}

zarvo_term eqDecider(const Term& n, TranslationContext& ctx) {
    // The decider depends on the type being compared, and "=" used as a value has no operands here
    // to take it from, so the type is looked up by the label of this occurrence.
    std::optional<ItyP> t = lookupLabelType(n.label, ctx.solvedEnvironment);
    if (!t) throw Impossible("We shoud have generated a type for this equality");
    return toDeq(ctx, stripIty(*t));
}

zarvo_term instanceOf(TranslationContext& ctx, const std::string& name, const std::vector<std::string>& params) {
    std::vector<zarvo_term> args;
    args.reserve(params.size());
    for (const auto& p : params) args.push_back(mk_zarvo_variable_term(p));
    // The instance mentions these parameters, so the definition being translated depends on them
    // as well; mkLibraryObjects later turns usedParameters into the arguments of its operator.
    ctx.usedParameters.insert(params.begin(), params.end());
    return mkInstanceTerm(ctx, name, std::move(args));
}

// An operator used as a value: a lambda over one variable per argument
// position. Each position's variable avoids the operator, the position's
// binders and the variables of the positions before it.
zarvo_term expandOperator(TranslationContext& ctx, const std::string& o, const OperatorEntry& e) {
    std::vector<std::string> vars;
    for (const ArgPosition& p : e.positions) {
        auto avoided = [&](std::string_view x) {
            return x == o || std::find(p.binders.begin(), p.binders.end(), x) != p.binders.end() ||
                   std::find(vars.begin(), vars.end(), x) != vars.end();
        };
        vars.push_back(freshId(ctx.freshNames, p.base, avoided));
    }
    std::vector<zarvo_bterm> bs;
    for (size_t i = 0; i < vars.size(); ++i) {
        zarvo_term body = mk_zarvo_variable_term(vars[i]);
        // A position that binds y1 and y2, with variable f, becomes the bound term y1,y2.f y1 y2,
        // so the lambda variable stands for a function of the position's binders.
        for (const auto& y : e.positions[i].binders) body = zarvo::mk_zarvo_apply_term(std::move(body), mk_zarvo_variable_term(y));
        bs.push_back(zarvo_bterm{std::move(body), e.positions[i].binders});
    }
    zarvo_term r = zarvo::mk_zarvo_term(o, {}, std::move(bs));
    // Wrapping from the last variable to the first leaves the first position's lambda outermost,
    // so arguments are taken in position order.
    for (size_t i = vars.size(); i-- > 0;) r = zarvo::mk_zarvo_lambda_term(std::move(r), vars[i]);
    return r;
}

zarvo_term identifier(const Term& n, TranslationContext& ctx) {
    const std::string& x = n.value;
    // The order of the tests decides shadowing: these four spellings win over any binding, then
    // bound names hide constants, and constants hide user definitions. A name found nowhere
    // becomes a plain variable.
    if (x == "true") return ctx.constants.btrue;
    if (x == "false") return ctx.constants.bfalse;
    if (x == "nil") return ctx.constants.nil;
    if (x == "=") return eqDecider(n, ctx);
    if (ctx.boundNames.count(x)) return mk_zarvo_variable_term(x);
    if (auto it = ctx.constantArities.find(x); it != ctx.constantArities.end()) {
        const OperatorEntry& e = it->second;
        if (ctx.declaredParameters.count(x)) {
            if (!e.positions.empty()) throw Impossible("");
            // The parameter is not entered in usedParameters here; mkLibraryObjects adds those
            // that the body names by means of freeParamsTerm.
            return mk_zarvo_variable_term(x);
        }
        std::string o = chosenOpid(n, ctx, e.opid);
        if (e.positions.empty()) return opidOnly(std::move(o));
        return expandOperator(ctx, o, e);
    }
    if (auto it = ctx.userDefinitions.find(x); it != ctx.userDefinitions.end()) return instanceOf(ctx, x, it->second);
    return mk_zarvo_variable_term(x);
}

}  // namespace

zarvo_term translateLeaf(const Term& n, TranslationContext& ctx) {
    switch (n.kind) {
        case SCON_ATOM:
            return zarvo::mk_zarvo_term("token", {{"t", n.value}}, {});
        case SCON_INT: {
            int32_t v = 0;
            try {
                v = zarvo::readDecimal(n.value);
            } catch (const zarvo::ZarvoMatch&) {
                // A literal that readDecimal rejects with ZarvoMatch surfaces as the translator's
                // own internal failure.
                throw Impossible("wrong term format");
            }
            return zarvo::mk_zarvo_integer_term(v);
        }
        default:
            return identifier(n, ctx);
    }
}

namespace {

// The arguments of an operator instance, each fitted to the number of
// variables its position binds.
zarvo_term operatorInstance(TranslationContext& ctx, const std::string& opid, const OperatorEntry& e,
                            std::vector<zarvo_term>& args) {
    const size_t n = e.positions.size();
    const size_t m = args.size();
    std::vector<std::string> missing;
    // With too few arguments the result is a lambda over the rest: 3 positions and 1 argument draw
    // two names, giving lambda a. lambda b. op(arg; a; b).
    for (size_t i = m; i < n; ++i) missing.push_back(newId(ctx.freshNames));
    std::vector<zarvo_bterm> bs;
    bs.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        zarvo_term u = i < m ? args[i] : mk_zarvo_variable_term(missing[i - m]);
        auto [body, ys] = dest_lambdas(u);
        const size_t p = e.positions[i].binders.size();
        if (ys.size() >= p) {
            // The argument has more lambdas than the position binds, so the surplus goes back onto
            // the body, innermost first: variables x, y, z with p = 1 leave x as the binder and
            // lambda y. lambda z. body beneath it.
            for (size_t j = ys.size(); j-- > p;) body = zarvo::mk_zarvo_lambda_term(std::move(body), ys[j]);
            ys.resize(p);
        } else {
            // The argument has too few lambdas, so it is eta-expanded: a term g without lambdas at
            // a position binding two variables becomes w1,w2.g w1 w2, with fresh names that cannot
            // clash with g's own.
            for (size_t j = ys.size(); j < p; ++j) {
                std::string w = newId(ctx.freshNames);
                body = zarvo::mk_zarvo_apply_term(std::move(body), mk_zarvo_variable_term(w));
                ys.push_back(std::move(w));
            }
        }
        bs.push_back(zarvo_bterm{std::move(body), std::move(ys)});
    }
    zarvo_term r = zarvo::mk_zarvo_term(opid, {}, std::move(bs));
    // Arguments beyond the operator's positions are applied to the finished term: 2 positions and
    // 3 arguments give op(a0; a1) applied to a2. This loop and the one over missing never both
    // run.
    for (size_t i = n; i < m; ++i) r = zarvo::mk_zarvo_apply_term(std::move(r), args[i]);
    for (size_t i = missing.size(); i-- > 0;) r = zarvo::mk_zarvo_lambda_term(std::move(r), missing[i]);
    return r;
}

}  // namespace

std::pair<zarvo_term, std::vector<std::string>> dest_lambdas(zarvo_term t) {
    std::vector<std::string> vars;
    while (t.opname() == "lambda") {
        if (t.bterms().size() != 1 || t.bterms()[0].vars.size() != 1) throw Impossible("dest_lambda");
        vars.push_back(t.bterms()[0].vars[0]);
        // The body is a part of t, so it is first copied out; assigning it to t directly would
        // overwrite the term it is being read from.
        zarvo_term b = t.bterms()[0].body;
        t = std::move(b);
    }
    return {std::move(t), std::move(vars)};
}

// The walk goes down the function side and meets the last argument first, hence the reversal: (f
// a) b gives the arguments a, b and the head f. It is a loop, so a long application does not
// deepen the call stack.
std::pair<TermList, TermP> flattenExpApp(const TermP& node) {
    TermList args;
    const TermP* h = &node;
    while ((*h)->kind == EXP_APP && (*h)->children.size() == 2) {
        args.push_back((*h)->children[1]);
        h = &(*h)->children[0];
    }
    std::reverse(args.begin(), args.end());
    return {std::move(args), *h};
}

zarvo_term translateApp(const Term& n, TranslationContext& ctx) {
    auto [spine, head] = flattenExpApp(n.children[0]);
    spine.push_back(n.children[1]);
    std::vector<zarvo_term> args;
    args.reserve(spine.size());
    // The arguments are translated before the head, from left to right. Translation can draw from
    // ctx.freshNames, so another order could change the generated names.
    for (const TermP& a : spine) args.push_back(toZarvoTerm(a, ctx));

    const Term& h = *head;
    // Builds nested applications, f a b as (f a) b. It moves the arguments out, so it may run once
    // per call, which holds because each use returns at once.
    auto general = [&](zarvo_term f) {
        for (auto& a : args) f = zarvo::mk_zarvo_apply_term(std::move(f), std::move(a));
        return f;
    };
    if (h.kind == EXP_ATEXP && h.children.size() == 1 && h.children[0]->kind == ATEXP_ID &&
        h.children[0]->children.size() == 1) {
        const TermP& id = h.children[0]->children[0];
        if (!isIdentLeaf(*id)) throw Impossible("term is not an identifier");
        const std::string& x = id->value;
        auto it = ctx.constantArities.find(x);
        // A bound name hides a constant of the same name. User definitions also take this way:
        // identifier builds their instance, and the arguments are applied to it.
        if (ctx.boundNames.count(x) || it == ctx.constantArities.end()) return general(toZarvoTerm(id, ctx));
        if (ctx.declaredParameters.count(x)) {
            if (!it->second.positions.empty()) throw Impossible("");
            return general(mk_zarvo_variable_term(x));
        }
        return operatorInstance(ctx, chosenOpid(*id, ctx, it->second.opid), it->second, args);
    }
    return general(toZarvoTerm(head, ctx));
}

}  // namespace qx::tr
