/*
 * Builds the term that decides equality on a fully built internal type. toDeq recurses over the
 * type arguments first, then chooses by constructor name and argument count: a ready constant, a
 * built-in combinator over the argument deciders, or the ctx.deciderTable entry applied to them. A
 * type for which none of these fits ends in Impossible. Besides giving its result, the walk may
 * draw fresh names from the context and add to usedParameters.
 */
#include "translate/deciders.h"

#include <ostream>

#include "base/depth_guard.h"
#include "base/failures.h"
#include "simplify/fresh_names.h"
#include "constraints/print_ity.h"
#include "translate/fresh.h"
#include "translate/types.h"

namespace qx::tr {

using zarvo::mk_zarvo_term;
using zarvo::mk_zarvo_variable_term;
using zarvo::plainBterm;
using zarvo::zarvo_term;

zarvo_term mk_zarvo_applies_term(zarvo_term f, std::vector<zarvo_term> args) {
    for (auto& a : args) f = zarvo::mk_zarvo_apply_term(std::move(f), std::move(a));
    return f;
}

namespace {

// Gives lambda x. lambda y. bag-eq(element; x; y). The binders must avoid the names in `element`,
// since a free x inside it would otherwise be captured by the new lambda.
zarvo_term bagDecider(TranslationContext& ctx, const zarvo_term& element) {
    const zarvo::NameSet avoid = avoidAround(element);
    auto avoided = [&](std::string_view n) { return avoid.count(std::string(n)) != 0; };
    std::string x = freshId(ctx.freshNames, "x", avoided);
    std::string y = freshId(ctx.freshNames, "y", avoided);
    zarvo_term body = mk_zarvo_term("bag-eq", {}, {plainBterm(element), plainBterm(mk_zarvo_variable_term(x)),
                                                   plainBterm(mk_zarvo_variable_term(y))});
    return zarvo::mk_zarvo_lambda_term(zarvo::mk_zarvo_lambda_term(std::move(body), y), x);
}

}  // namespace

zarvo_term toDeq(TranslationContext& ctx, const ItyP& type) {
    ensureStackRoom();
    const Ity& t = *type;
    if (std::holds_alternative<ItyVar>(t.v)) throw Impossible("type variables are not allowed to be converted to zarvo");
    if (std::holds_alternative<ItyEtv>(t.v)) throw Impossible("type variables are not allowed to be converted to zarvo ");
    const ItyConApp* app = std::get_if<ItyConApp>(&t.v);
    const ItySeqSeq* seq = app ? std::get_if<ItySeqSeq>(&app->seq->v) : nullptr;
    const ItyConNam* con = app ? std::get_if<ItyConNam>(&app->con->v) : nullptr;
    // The cases below need a constructor known by name over a complete argument sequence. The type
    // is dumped first so that the output shows which one failed.
    if (!seq || !con) {
        ctx.out << "*** " << dumpedType(ctx, t) << "\n";
        flushDump(ctx.out);
        throw Impossible("the type should be fully built up, no variable");
    }
    std::vector<zarvo_term> types, deciders;
    // This runs before the constructor is looked at, so an argument without a decider raises
    // first: a List of Real reports Real.
    for (const ItyP& a : seq->items) {
        types.push_back(toZarvoType(ctx, {}, {}, 0, stripIty(a)));
        deciders.push_back(toDeq(ctx, a));
    }
    const std::string& n = con->name;
    const size_t m = deciders.size();
    const ConstantTerms& k = ctx.constants;
    // A built-in name counts only with its own number of arguments; with another number it falls
    // through to the table lookup.
    if (m == 0) {
        if (n == "Int") return k.intDeq;
        if (n == "Unit" || n == "*") return k.unitDeq;
        if (n == "Loc") return k.idDeq;
        if (n == "Nat") return k.natDeq;
        if (n == "Atom") return k.atomDeq;
        if (n == "Bool") return k.boolDeq;
        if (n == "Real") throw Impossible("Real does not have an equality decider");
        if (n == "Type") throw Impossible("Type does not have an equality decider");
        if (n == "Msg") throw Impossible("Msg does not have an equality decider");
    }
    if (m == 1) {
        if (n == "Class") throw Impossible("Class does not have an equality decider");
        if (n == "List") return mk_zarvo_term("list-deq", {}, {plainBterm(deciders[0])});
        if (n == "Bag") return bagDecider(ctx, deciders[0]);
    }
    if (m == 2) {
        if (n == "->") throw Impossible("functional type does not have an equality decider");
        if (n == "+")
            return mk_zarvo_term("union-deq", {}, {plainBterm(types[0]), plainBterm(types[1]),
                                                   plainBterm(deciders[0]), plainBterm(deciders[1])});
    }
    if (n == "*" && m >= 2) {
        zarvo_term p = mk_zarvo_term("product-deq", {}, {plainBterm(types[m - 2]), plainBterm(types[m - 1]),
                                                         plainBterm(deciders[m - 2]), plainBterm(deciders[m - 1])});
        // Products nest to the right. For A * B * C, m is 3: product-deq covers B and C, then i
        // takes only the value 0 and gives proddeq(decider of A; p). With m == 2 the loop does not
        // run.
        for (size_t i = m - 2; i-- > 0;) p = mk_zarvo_term("proddeq", {}, {plainBterm(deciders[i]), plainBterm(std::move(p))});
        return p;
    }
    auto it = ctx.deciderTable.find(n);
    if (it == ctx.deciderTable.end()) {
        ctx.out << "no equality decider for " << n << "\n";
        flushDump(ctx.out);
        throw Impossible("no equality decider for " + n);
    }
    const std::string& v = it->second;
    // A decider that is a declared parameter appears as a variable and is noted as used; another
    // one is an operator, named by its opid.
    if (ctx.declaredParameters.count(v)) {
        ctx.usedParameters.insert(v);
        return mk_zarvo_applies_term(mk_zarvo_variable_term(v), std::move(deciders));
    }
    return mk_zarvo_applies_term(opidOnly(v), std::move(deciders));
}

}  // namespace qx::tr
