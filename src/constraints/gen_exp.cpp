// Constraints of expressions: the hub that dispatches to atomic expressions,
// case expressions, composite classes and bindings.
#include "constraints/gen.h"
#include "base/depth_guard.h"
#include "base/failures.h"

namespace qx {

using namespace gb;

namespace {

// gen_exp calls this before touching any child, so its cases and their helpers index children
// without bounds checks of their own. EXP_COMP is open-ended but needs one child, because gen_comp
// reads rs[0] unconditionally. A kind added to gen_exp must be listed here too, or it is rejected
// before the switch.
bool acceptsChildren(const Term& t) {
    const size_t n = t.children.size();
    switch (t.kind) {
        case EXP_COMP: return n >= 1;
        case EXP_QUOT:
        case EXP_ATEXP: return n == 1;
        case EXP_CASE:
        case EXP_MBIND:
        case EXP_WHERE:
        case EXP_LETR:
        case EXP_LET:
        case EXP_OP:
        case EXP_APP:
        case EXP_LAMBDA:
        case EXP_TYPED:
        case EXP_AND:
        case EXP_OR: return n == 2;
        case EXP_BINDING:
        case EXP_ITE: return n == 3;
        default: return false;
    }
}

// let, letrec and where: the binding generalised, its explicit type
// variables bound around it, the body in its scope, all closed.
GenResult genLocalBinding(const Term& t, GenContext& ctx) {
    const int32_t l = t.label;
    const bool isWhere = t.kind == EXP_WHERE;
    // A where holds its body as child 0 and its binding as child 1; let and letrec hold them the
    // other way round.
    const Term& b = *t.children[isWhere ? 1 : 0];
    const Term& body = *t.children[isWhere ? 0 : 1];
    // A where generates its binding before the expression it follows.
    BindResult bind = gen_bind(b, ctx);
    // The body of a where is an atomic expression, so it must go through gen_atexp rather than
    // gen_exp.
    GenResult e = isWhere ? gen_atexp(body, ctx) : gen_exp(body, ctx);
    int32_t ev = ctx.freshEnv();
    int32_t v = ctx.freshTy();
    EnvP tv = gen_explicit_tyvars(true, {&b, &body}, ctx);
    ctx.explicitTyvarsOf.emplace(&t, getExplicitTyVarsP(t, &ctx.explicitTyvarsOf));
    const bool rec = t.kind == EXP_LETR;
    // Order decides scope: a letrec puts the binders ahead of the right-hand side, so the name is
    // visible inside it, while let and where put them after it, so an occurrence there refers to
    // an outer binding.
    EnvP p = polNes(rec ? app(bind.binders, bind.rhs) : app(bind.rhs, bind.binders));
    if (!isNullEnv(tv)) p = loc(tv, p);
    // The binding is first tied to the environment variable ev, and the use of ev under label l
    // then brings its binders into scope for everything that follows, here the body.
    EnvP scope = app(csEnv(ev, p), dep(var(ev), l));
    EnvP link = cst(V(e.var), V(v), l);
    if (!rec) return {locCst(app(scope, app(link, e.env))), v};
    EnvP r = checkRecursiveBind(l, b);
    return {locCst(list2env({r, scope, link, e.env})), v};
}

}  // namespace

// Returns the constraints of t and the type variable that stands for its type. Children are
// generated one statement at a time into named locals: each call draws fresh variables, and the
// evaluation order of function arguments is unspecified, so inlining the calls could change the
// numbering.
GenResult gen_exp(const Term& t, GenContext& ctx) {
    ensureStackRoom();
    if (t.cls != Cls::EXP || !acceptsChildren(t)) printAndFail(ctx, t, "term is not an expression");
    const int32_t l = t.label;
    const auto& ch = t.children;
    switch (t.kind) {
        case EXP_CASE: return gen_case(t, ctx);
        case EXP_COMP: return gen_comp(t, ctx);
        case EXP_ATEXP: {
            GenResult a = gen_atexp(*ch[0], ctx);
            int32_t v = ctx.freshTy();
            return {app(a.env, cst(V(v), V(a.var), l)), v};
        }
        case EXP_QUOT: {
            GenResult a = gen_atexp(*ch[0], ctx);
            int32_t v = ctx.freshTy();
            int32_t w = ctx.freshTy();
            // List(w) and Bag(w) share their element sequence.
            ItySeqP elem = seqOf({V(w)}, l);
            // The quoted atom must be a list and the whole expression is a bag of the same
            // elements: an atom of type List Int gives w = Int and the result Bag Int.
            EnvP toList = cst(V(a.var), conOn(elem, "List", true, l), l);
            EnvP toBag = cst(V(v), conOn(elem, "Bag", true, l), l);
            return {app(a.env, app(toList, toBag)), v};
        }
        case EXP_AND:
        case EXP_OR: {
            GenResult a = gen_exp(*ch[0], ctx);
            GenResult b = gen_exp(*ch[1], ctx);
            int32_t v = ctx.freshTy();
            // Both operands and Bool meet at v, so an operand of type Int clashes there with Bool.
            return {list2env({a.env, b.env, cst(V(v), V(a.var), l), cst(V(v), V(b.var), l),
                              cst(V(v), tBool(l), l)}),
                    v};
        }
        case EXP_TYPED: {
            GenResult a = gen_exp(*ch[0], ctx);
            GenResult y = gen_type(*ch[1], ctx);
            int32_t v = ctx.freshTy();
            return {list2env({a.env, y.env, cst(V(v), V(a.var), l), cst(V(v), V(y.var), l)}), v};
        }
        case EXP_ITE: {
            GenResult c = gen_exp(*ch[0], ctx);
            GenResult a = gen_exp(*ch[1], ctx);
            GenResult b = gen_exp(*ch[2], ctx);
            int32_t v = ctx.freshTy();
            // The two branches meet at v, the type of the whole expression; the condition is tied
            // to Bool separately and has no link to v.
            return {list2env({c.env, a.env, b.env, cst(V(v), V(a.var), l), cst(V(v), V(b.var), l),
                              cst(V(c.var), tBool(l), l)}),
                    v};
        }
        case EXP_APP: {
            GenResult f = gen_exp(*ch[0], ctx);
            GenResult a = gen_atexp(*ch[1], ctx);
            int32_t v = ctx.freshTy();
            // w is the function's domain. It stays distinct from the argument's variable because
            // the two are related by a subtype constraint and not by an equality.
            int32_t w = ctx.freshTy();
            // The argument's type must be a subtype of the domain: argument first.
            return {list2env({f.env, a.env, cst(V(f.var), arrow(l, V(w), V(v)), l),
                              dep(sub(V(a.var), V(w)), l)}),
                    v};
        }
        case EXP_MBIND: {
            GenResult a = gen_exp(*ch[0], ctx);
            GenResult b = gen_exp(*ch[1], ctx);
            int32_t v = ctx.freshTy();
            int32_t x = ctx.freshTy();
            int32_t y = ctx.freshTy();
            // The first operand has type Class x, the second x -> Class y, and the result is Class
            // y. With Class Int and Int -> Class Bool, x is Int, y is Bool and v is Class Bool.
            return {locCst(list2env({a.env, b.env, cst(V(a.var), tClass(V(x), l), l),
                                     cst(V(b.var), arrow(l, V(x), tClass(V(y), l)), l),
                                     cst(V(v), tClass(V(y), l), l)})),
                    v};
        }
        case EXP_OP: {
            GenResult a = gen_exp(*ch[0], ctx);
            GenResult b = gen_exp(*ch[1], ctx);
            int32_t v = ctx.freshTy();
            int32_t w = ctx.freshTy();
            EnvP x;
            ItyP ty;
            if (t.value == "=") {
                // "=" is bound to a decider of type Deq a in the initial environment, not to a
                // function. The usual arrow constraint would therefore not fit, and the equality
                // of the operands and the Bool result have to be stated here.
                x = list2env({cst(V(a.var), V(b.var), l), dep(lab(l, a.var), l), cst(V(v), tBool(l), l)});
                ty = tDeq(V(a.var), l);
            } else {
                // The translation of "<>" needs the compared type as much as
                // that of "=": record the left operand's type for it too.
                x = t.value == "<>" ? dep(lab(l, a.var), l) : nul();
                // The operator is treated as a curried function of the two operands. For "+",
                // bound as Int -> Int -> Int, this forces both operands and v to Int.
                ty = arrow(l, V(a.var), arrow(l, V(b.var), V(v)));
            }
            return {list2env({a.env, b.env, x, dep(accVid(t.value, w), l), cst(V(w), ty, l)}), v};
        }
        case EXP_LAMBDA: {
            const Term& p = *ch[0];
            GenResult pr = gen_pat(p, ctx);
            GenResult body = gen_exp(*ch[1], ctx);
            int32_t v = ctx.freshTy();
            int32_t ev = ctx.freshEnv();
            EnvP o = onlyVariables(p);
            // The pattern's binders come before body.env so that the body sees them, and locCst
            // closes the whole so that they do not reach the surrounding expression.
            return {locCst(list2env({o, csEnv(ev, pr.env), dep(var(ev), l), body.env,
                                     cst(V(v), arrow(l, V(pr.var), V(body.var)), l)})),
                    v};
        }
        case EXP_BINDING: {
            const Term& p = *ch[1];
            GenResult a = gen_exp(*ch[0], ctx);
            GenResult pr = gen_pat(p, ctx);
            GenResult b = gen_exp(*ch[2], ctx);
            int32_t v = ctx.freshTy();
            int32_t x = ctx.freshTy();
            int32_t ev = ctx.freshEnv();
            EnvP o = onlyVariables(p);
            // a.env stands ahead of the pattern's binders, so the bound expression cannot see
            // them, while b.env follows them and can. If a is Class Int, the pattern has type Int;
            // b must itself be some Class x, which is also the type of the result.
            return {locCst(list2env({o, a.env, cst(V(a.var), tClass(V(pr.var), l), l), cst(V(v), V(b.var), l),
                                     cst(V(b.var), tClass(V(x), l), l), csEnv(ev, pr.env), dep(var(ev), l),
                                     b.env})),
                    v};
        }
        case EXP_LET:
        case EXP_LETR:
        case EXP_WHERE: return genLocalBinding(t, ctx);
        default: break;
    }
    // Each kind that acceptsChildren lets through has a case above, so this is reached only if the
    // two lists get out of step.
    printAndFail(ctx, t, "term is not an expression");
}

// Builds the type the combinator in child 0 must have, from its result back to its first
// parameter, and gives the whole expression the type Class v. With three children and no flags the
// combinator gets Loc -> Bag x2 -> Bag x1 -> Bag v, where child 1 is Class x2 and child 2 is Class
// x1.
GenResult gen_comp(const Term& t, GenContext& ctx) {
    ensureStackRoom();
    const int32_t l = t.label;
    const auto& ch = t.children;
    const size_t n = ch.size();
    std::vector<GenResult> rs;
    rs.reserve(n);
    for (const auto& c : ch) rs.push_back(gen_atexp(*c, ctx));
    int32_t v = ctx.freshTy();
    int32_t w = ctx.freshTy();
    const std::string_view s = t.value;
    // The flags are letters found anywhere in the node's text, and they combine freely. With F and
    // P the combinator ends in v -> v; with C and P but no F it ends in Bag v -> Bag (Bag v).
    const bool lifted = s.find('F') != std::string::npos;
    const bool concat = s.find('C') != std::string::npos;
    const bool prior = s.find('P') != std::string::npos;
    const bool init = s.find('O') != std::string::npos;

    // The element sequence of the class, shared with an initial bag.
    ItySeqP elem = seqOf({V(v)}, l);
    ItyP self = lifted ? V(v) : tBag(V(v), l);
    ItyP result = concat ? tBag(self, l) : self;
    ItyP ft = prior ? arrow(l, self, result) : result;

    const bool hasInit = init && n >= 2;
    // With n = 4 and an initial bag, k is 3: ch[1] and ch[2] are classes and ch[3] is the bag. The
    // range in the note counts children from 1, hence the i - 1 below.
    const size_t k = hasInit ? n - 1 : n;  // the class arguments are children 2 .. k
    EnvP initial = nul();
    if (hasInit) {
        ItyP bag = conOn(elem, "Bag", true, l);
        // A bag written out directly has type Bag v; other initial expressions must be functions
        // from a location to such a bag.
        ItyP ty = isExpBag(*ch[n - 1]) ? bag : arrow(l, tLoc(l), bag);
        initial = cst(V(rs[n - 1].var), ty, l);
    }
    std::vector<EnvP> classCsts(k >= 2 ? k - 1 : 0);
    // Runs from the last class to the first because each step puts one more parameter in front of
    // ft. classCsts is filled by index, so the constraints still end up in source order.
    for (size_t i = k; i >= 2; --i) {
        int32_t x = ctx.freshTy();
        ft = arrow(l, lifted ? V(x) : tBag(V(x), l), ft);
        classCsts[i - 2] = cst(V(rs[i - 1].var), tClass(V(x), l), l);
    }
    ft = arrow(l, tLoc(l), ft);

    std::vector<EnvP> a;
    a.reserve(2 * n);
    a.push_back(initial);
    for (auto& c : classCsts) a.push_back(std::move(c));
    for (size_t i = 1; i < n; ++i) a.push_back(rs[i].env);
    return {list2env({rs[0].env, list2env(a), cst(V(rs[0].var), ft, l),
                      cst(V(w), conOn(elem, "Class", false, l), l)}),
            w};
}

}  // namespace qx
