// Compositions of classes: lifted combining functions, the combinators for
// up to two argument classes and the general form for more.
#include "base/failures.h"
#include "simplify/fresh_names.h"
#include "translate/fresh.h"
#include "translate/handlers.h"
#include "translate/translate.h"
#include "zarvo/terms/names.h"

namespace qx::tr {

using zarvo::mk_zarvo_apply_term;
using zarvo::mk_zarvo_lambda_term;
using zarvo::mk_zarvo_variable_term;
using zarvo::zarvo_term;

namespace {

// Tells which operator family to build: none without the P flag, plain with P and no initial
// value, initial with both.
enum class PriorMode { none, plain, initial };

// Looks through EXP_ATEXP and ATEXP_PAREN for a bag expression. The first node of another kind
// decides the answer, and a wrapper without exactly one child is an error.
bool isExpBag(const Term& n) {
    const Term* p = &n;
    for (;;) {
        if (p->kind == ATEXP_BAG) return true;
        if (p->kind != EXP_ATEXP && p->kind != ATEXP_PAREN) return false;
        if (p->children.size() != 1) throw Impossible("term is supposed to have 1 children");
        p = p->children.front().get();
    }
}

std::string freshAvoiding(TranslationContext& ctx, std::string_view base, const zarvo::NameSet& avoid) {
    return freshId(ctx.freshNames, base, [&](std::string_view x) { return avoid.count(std::string(x)) != 0; });
}

// Builds g = \loc. \w. \s. f(loc)(w 0)...(w (count-1))(s) and a selector \n. select(n; list). For
// count 3 the body is f(loc)(w 0)(w 1)(w 2)(s). The avoid set must cover the identifiers of f and
// list, because both end up under these binders.
zarvo_term buildGenCombinator(TranslationContext& ctx, const zarvo_term& f, const zarvo_term& list,
                              const std::string& n, const zarvo::NameSet& avoid, size_t count, PriorMode mode,
                              const zarvo_term* init) {
    zarvo_term sel = mk_zarvo_lambda_term(opTerm("select", {mk_zarvo_variable_term(n), list}), n);
    std::string w = freshAvoiding(ctx, "w", avoid);
    std::string s = freshAvoiding(ctx, "s", avoid);
    std::string loc = freshAvoiding(ctx, "loc", avoid);
    zarvo_term b = mk_zarvo_apply_term(f, mk_zarvo_variable_term(loc));
    for (size_t i = 0; i < count; ++i)
        b = mk_zarvo_apply_term(std::move(b), mk_zarvo_apply_term(mk_zarvo_variable_term(w),
                                                                  zarvo::mk_zarvo_integer_term(int32_t(i))));
    zarvo_term g = mk_zarvo_lambda_term(
        mk_zarvo_lambda_term(mk_zarvo_lambda_term(mk_zarvo_apply_term(std::move(b), mk_zarvo_variable_term(s)), s), w),
        loc);
    // The argument order differs by operator: simple-loc-comb takes g before the selector, the
    // other two take the selector first.
    switch (mode) {
        case PriorMode::none:
            return opTerm("simple-loc-comb", {std::move(g), std::move(sel)});
        case PriorMode::plain:
            return opTerm("rec-combined-loc-class", {std::move(sel), std::move(g)});
        case PriorMode::initial:
            // init is dereferenced here alone, and translateComp chooses this mode only when it
            // has an initial value to pass.
            return opTerm("rec-comb", {std::move(sel), std::move(g), *init});
    }
    throw Impossible("");
}

}  // namespace

// The first child is the combining function and the others are its arguments. Letters in the
// node's value steer the result: P picks the recursive operators, F lifts the function, C picks
// the concat variant of that lifting, and O makes the last argument an initial value.
zarvo_term translateComp(const Term& n, TranslationContext& ctx) {
    zarvo_term t0 = toZarvoTerm(n.children[0], ctx);
    std::vector<zarvo_term> rest;
    for (size_t i = 1; i < n.children.size(); ++i) rest.push_back(toZarvoTerm(n.children[i], ctx));
    auto has = [&](char c) { return n.value.find(c) != std::string::npos; };
    const bool p = has('P'), f = has('F'), c = has('C'), o = has('O');
    std::optional<zarvo_term> init;
    // The initial value leaves the list before the count is taken, so it does not count as an
    // argument class.
    if (o && !rest.empty()) {
        init = rest.back();
        rest.pop_back();
        // A bag written out as the initial value is wrapped into a function that ignores its
        // argument l. The check reads the source tree, not the translated term.
        if (isExpBag(*n.children.back())) {
            std::string l = freshAvoiding(ctx, "l", avoidAround(*init));
            init = mk_zarvo_lambda_term(*init, l);
        }
    }
    const PriorMode mode = !p ? PriorMode::none : init ? PriorMode::initial : PriorMode::plain;
    const size_t count = rest.size();
    // P adds one argument to the lifted function: two classes with P and F give lifting-loc-3
    // inside rec-combined-loc-class-2.
    const size_t arity = p ? count + 1 : count;
    // The count is at most 2 and the arity at most 3 here, so adding either to '0' yields a single
    // digit.
    if (count <= 2) {
        zarvo_term fn = t0;
        if (f) fn = opTerm(std::string(c ? "concat-lifting-loc-" : "lifting-loc-") + char('0' + arity), {t0});
        const char* base = mode == PriorMode::none    ? "simple-loc-comb-"
                           : mode == PriorMode::plain ? "rec-combined-loc-class-"
                                                      : "rec-combined-loc-class-opt-";
        std::vector<zarvo_term> subs{fn};
        if (init) subs.push_back(*init);
        subs.insert(subs.end(), rest.begin(), rest.end());
        return opTerm(std::string(base) + char('0' + count), std::move(subs));
    }
    zarvo_term fn = t0;
    // In the general form the arity is a subterm instead of a name suffix, and it is capped so
    // that the cast to int32_t cannot overflow.
    if (f)
        fn = opTerm(c ? "concat-lifting-loc-gen" : "lifting-loc-gen",
                    {zarvo::mk_zarvo_integer_term(int32_t(std::min<size_t>(arity, INT32_MAX))), t0});
    zarvo_term list = ctx.constants.nil;
    // Consing from the back leaves rest[0] at the head and keeps the order of the arguments.
    for (size_t i = count; i-- > 0;) list = opTerm("cons", {rest[i], std::move(list)});
    zarvo::NameSet avoid = avoidAround(list);
    for (const auto& x : zarvo::get_all_ids(fn)) avoid.insert(x);
    std::string name = freshAvoiding(ctx, "n", avoid);
    return buildGenCombinator(ctx, fn, list, name, avoid, count, mode, init ? &*init : nullptr);
}

}  // namespace qx::tr
