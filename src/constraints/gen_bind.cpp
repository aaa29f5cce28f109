// Value bindings and their parameters, the explicit type variables bound at a
// binding, and the check that a recursive binding defines a function or a
// simple recursive combinator.
#include "constraints/gen.h"
#include "constraints/gen_id.h"
#include "syntax/free_ids.h"
#include "base/depth_guard.h"
#include "base/failures.h"

namespace qx {

using namespace gb;

namespace {

struct ParamResult {
    std::vector<EnvP> envs;  // the links first, then the patterns' environments
    std::vector<int32_t> vars;
};

ParamResult gen_param(const Term& t, GenContext& ctx) {
    if (t.cls != Cls::PARAM || t.kind != PARAM_P) impossible("term is not a list of parameters");
    std::vector<GenResult> ps;
    ps.reserve(t.children.size());
    // All patterns are generated before any link variable is drawn. With two parameters the
    // numbers run pattern 1, pattern 2, link 1, link 2, so merging this loop with the next would
    // renumber them.
    for (const auto& c : t.children) ps.push_back(gen_atpat(*c, ctx));
    ParamResult r;
    r.envs.reserve(2 * ps.size());
    for (const auto& p : ps) {
        int32_t f = ctx.freshTy();
        r.vars.push_back(f);
        // The link carries the label of the parameter list, and the function type is built from f
        // instead of the pattern's own variable.
        r.envs.push_back(cst(V(f), V(p.var), t.label));
    }
    for (auto& p : ps) r.envs.push_back(std::move(p.env));
    return r;
}

// f1 -> (f2 -> ... (fn -> te)), built innermost first.
ItyP curried(int32_t l, const std::vector<int32_t>& fs, int32_t te) {
    // Without parameters the loop does not run and the result is just te, so "f = e" gives f the
    // type of e. For fs = {5, 6} and te = 9 it gives 5 -> (6 -> 9).
    ItyP a = V(te);
    for (size_t k = fs.size(); k-- > 0;) a = arrow(l, V(fs[k]), a);
    return a;
}

GenResult bindId(const Term& i, GenContext& ctx) {
    auto [e, v] = gen_id_bind(i, ctx.counters, ctx.out);
    return {e, v};
}

}  // namespace

// Returns the constraints of the right-hand side apart from the binders, so the caller can place
// each where it belongs. Parameters go into the right-hand side, as they are visible only in the
// body, and the bound identifier goes into the binders.
BindResult gen_bind(const Term& t, GenContext& ctx) {
    ensureStackRoom();
    const int32_t l = t.label;
    const size_t n = t.children.size();
    const auto& ch = t.children;
    // The indexing below relies on these counts. A typed form has one child more than its untyped
    // one, the type, which stands just before the body.
    const bool shapeOk = t.cls == Cls::BIND && ((n == 2 && t.kind == BIND_PAT) || (n == 3 && t.kind == BIND_DEC) ||
                                                (n == 4 && (t.kind == BIND_IOP || t.kind == BIND_TDEC)) ||
                                                (n == 5 && t.kind == BIND_TIOP));
    if (!shapeOk) impossible("term is not a binding");
    switch (t.kind) {
        case BIND_PAT: {
            const Term& p = *ch[0];
            // The pattern is generated before the expression, although its environment is returned
            // in the second field, because source order fixes the variable numbers.
            GenResult pr = gen_pat(p, ctx);
            GenResult e = gen_exp(*ch[1], ctx);
            EnvP c = cst(V(pr.var), V(e.var), l);
            EnvP d = dep(binVidMono(t.value, pr.var), l);
            EnvP o = onlyVariables(p);
            return {e.env, app(pr.env, app(c, app(o, d)))};
        }
        case BIND_DEC:
        case BIND_TDEC: {
            const bool typed = t.kind == BIND_TDEC;
            GenResult i = bindId(*ch[0], ctx);
            ParamResult ps = gen_param(*ch[1], ctx);
            std::optional<GenResult> y;
            if (typed) y = gen_type(*ch[2], ctx);
            GenResult e = gen_exp(*ch[typed ? 3 : 2], ctx);
            // Drawn once the children are done. ev stands for the parameters' environment: csEnv
            // ties it to the links and patterns, and var(ev) then brings it in ahead of the
            // annotation and the body.
            int32_t ev = ctx.freshEnv();
            EnvP c1 = cst(V(i.var), curried(l, ps.vars, e.var), l);
            EnvP o = onlyVariables(*ch[1]);
            EnvP b = typed ? app(i.env, app(c1, app(cst(V(e.var), V(y->var), l), o))) : app(i.env, app(c1, o));
            std::vector<EnvP> scope{csEnv(ev, list2env(ps.envs)), dep(var(ev), l)};
            if (typed) scope.push_back(y->env);
            scope.push_back(e.env);
            return {locCst(list2env(scope)), b};
        }
        case BIND_IOP:
        case BIND_TIOP: {
            const bool typed = t.kind == BIND_TIOP;
            const Term& a1 = *ch[1];
            const Term& a2 = *ch[2];
            GenResult i = bindId(*ch[0], ctx);
            GenResult p1 = gen_atpat(a1, ctx);
            GenResult p2 = gen_atpat(a2, ctx);
            std::optional<GenResult> y;
            if (typed) y = gen_type(*ch[3], ctx);
            GenResult e = gen_exp(*ch[typed ? 4 : 3], ctx);
            int32_t ev = ctx.freshEnv();
            // The operands' variables are used directly, without the link variables that gen_param
            // draws, so an infix definition draws fewer numbers than a prefix one with two
            // parameters.
            ItyP a = arrow(l, V(p1.var), arrow(l, V(p2.var), V(e.var)));
            EnvP params = list2env({onlyVariables(a1), onlyVariables(a2), p1.env, p2.env});
            EnvP scope = app(csEnv(ev, params), dep(var(ev), l));
            if (!typed) return {locCst(app(scope, e.env)), app(i.env, cst(V(i.var), a, l))};
            EnvP b = list2env({cst(V(y->var), V(e.var), l), cst(V(i.var), a, l), y->env, i.env});
            return {loc(scope, e.env), b};
        }
        default: break;
    }
    impossible("term is not a binding");
}

// ---- explicit type variables ----

TyvarOccs getExplicitTyVarsP(const Term& root, const std::unordered_map<const Term*, TyvarOccs>* kept) {
    TyvarOccs out;
    std::vector<const Term*> stack{&root};
    while (!stack.empty()) {
        const Term& t = *stack.back();
        stack.pop_back();
        if (t.cls == Cls::BIND) continue;  // a nested binding binds its own
        if (kept) {
            // A kept node contributes its stored occurrences and its subtree is not visited. The
            // test for bindings comes first, so an entry kept for a binding node has no effect
            // here.
            if (auto it = kept->find(&t); it != kept->end()) {
                out.insert(out.end(), it->second.begin(), it->second.end());
                continue;
            }
        }
        if (t.cls == Cls::ID && t.kind == ID_TYVAR) {
            out.push_back({t.label, t.value});
            continue;
        }
        // Pushed from last to first so that the leftmost child is popped next, which gives tree
        // order.
        for (size_t i = t.children.size(); i-- > 0;) stack.push_back(t.children[i].get());
    }
    return out;
}

EnvP bindTyvarOccs(const TyvarOccs& occs, bool isExplicit, GenContext& ctx) {
    std::vector<EnvP> bs(occs.size());
    // The last occurrence gets the smallest number.
    for (size_t i = occs.size(); i-- > 0;) {
        // For occurrences a, b, c and next numbers 10, 11, 12, c gets 10, b 11 and a 12, while bs
        // stays in the order a, b, c. A name that occurs twice gets two binders with different
        // variables.
        int32_t v = ctx.freshTy();
        bs[i] = dep(binTyv(occs[i].name, v, isExplicit), occs[i].label);
    }
    return set(std::move(bs));
}

EnvP gen_explicit_tyvars(bool isExplicit, const std::vector<const Term*>& nodes, GenContext& ctx) {
    TyvarOccs occs;
    for (const Term* n : nodes)
        for (const auto& c : n->children) {
            // Starts from the children and not from the node, since a binding passed in as a node
            // would otherwise yield nothing.
            TyvarOccs o = getExplicitTyVarsP(*c, &ctx.explicitTyvarsOf);
            occs.insert(occs.end(), std::make_move_iterator(o.begin()), std::make_move_iterator(o.end()));
        }
    return bindTyvarOccs(occs, isExplicit, ctx);
}

// ---- recursive definitions ----

namespace {

// Checks the child count along with the kind, so callers may follow children[0] once it holds.
bool oneChildOf(const Term& t, std::initializer_list<TermKind> ks) {
    if (t.children.size() != 1) return false;
    for (TermKind k : ks)
        if (t.kind == k) return true;
    return false;
}

// Reports through found whether x occurs free in t. If it does, e is wrapped in the labels of
// those occurrences so that the error points at them, otherwise e comes back unchanged.
EnvP underFreeOccurrences(EnvP e, const Term& t, const std::string& x, bool& found) {
    IdMap free = freeIdsTerm(t, VidSet{});
    auto it = free.find(x);
    found = it != free.end();
    return found ? depAll(std::move(e), it->second) : e;
}

// Steps after the pattern test: the bound name x, the accumulated error acc
// and the bound expression e.
EnvP checkRecursiveExpression(const std::string& x, EnvP acc, const Term& e, const EnvP& e0) {
    // A lambda, possibly in parentheses, is a function.
    const Term* n = &e;
    // Each wrapper passed adds its label to acc, so an error depends on the whole path that was
    // looked at.
    while (oneChildOf(*n, {ATEXP_PAREN, EXP_ATEXP})) {
        acc = dep(acc, n->label);
        n = n->children[0].get();
    }
    if (n->kind == EXP_LAMBDA && n->children.size() == 2) return nul();
    acc = dep(acc, n->label);

    // Otherwise it must be a composite class whose last argument is Prior(x).
    n = &e;
    while (!(n->cls == Cls::EXP && n->kind == EXP_COMP)) {
        if (!oneChildOf(*n, {ATEXP_PAREN, ATEXP_SCON, ATEXP_ID, EXP_ATEXP})) return dep(acc, n->label);
        acc = dep(acc, n->label);
        n = n->children[0].get();
    }
    const Term& k = *n;
    EnvP d = dep(acc, k.label);
    // Both outcomes here are errors. With x free in the composition the error carries the labels
    // of its occurrences, and without it the plain e0 is returned.
    if (k.value.find('P') != std::string::npos) {
        bool found;
        EnvP r = underFreeOccurrences(d, k, x, found);
        return found ? r : e0;
    }
    if (k.children.empty()) return d;
    const Term& z = *k.children.back();
    EnvP r;
    if (z.kind == ATEXP_PRIOR && z.children.size() == 1) {
        r = dep(d, z.label);
        const Term* m = z.children[0].get();
        for (;;) {
            if (oneChildOf(*m, {ATEXP_PAREN, EXP_ATEXP})) {
                r = dep(r, m->label);
                m = m->children[0].get();
                continue;
            }
            if (oneChildOf(*m, {ATEXP_ID})) {
                const Term& c = *m->children[0];
                // A null r means that the argument is x itself and the check goes on below. In the
                // other branches r holds the finished error.
                r = c.value == x ? nullptr : dep(dep(r, m->label), c.label);
            } else {
                r = dep(r, m->label);
            }
            break;
        }
    } else {
        r = dep(d, z.label);
    }
    if (r) return r;
    // The other arguments must not mention x.
    TermList others(k.children.begin(), k.children.end() - 1);
    // A temporary node holding all arguments but the last, made only so that the free identifiers
    // can be computed over them together. For arguments g, h, Prior(x) the binding is accepted,
    // but for x, h, Prior(x) the error is returned with the labels of the first x.
    TermP k2 = mk_term(EXP_COMP, 0, "", {}, {}, std::move(others));
    bool found;
    EnvP r2 = underFreeOccurrences(d, *k2, x, found);
    return found ? r2 : nul();
}

}  // namespace

EnvP checkRecursiveBind(int32_t lx, const Term& b) {
    const size_t n = b.children.size();
    const bool fun = (n == 3 && b.kind == BIND_DEC) || (n == 4 && b.kind == BIND_TDEC);
    const bool pat = n == 2 && b.cls == Cls::BIND && b.kind == BIND_PAT;
    // Infix bindings end here: they take two operands and so define functions.
    if (!fun && !pat) return nul();
    // e0 carries only the label of the binding, while acc adds lx and then the label of each node
    // inspected on the way.
    EnvP e0 = dep(errSyntax("recursive definition is neither a function nor a simple recursive combinator"), b.label);
    EnvP acc = dep(e0, lx);
    if (fun) {
        // At least one parameter makes it a function, whatever the body is.
        if (!b.children[1]->children.empty()) return nul();
        // "f = e" arrives as a function without parameters: checked as the
        // pattern binding of the identifier f.
        const Term& id = *b.children[0];
        return checkRecursiveExpression(id.value, dep(acc, id.label), *b.children.back(), e0);
    }
    const Term* p = b.children[0].get();
    for (;;) {
        if (oneChildOf(*p, {PAT_ATPAT, ATPAT_PAREN})) {
            acc = dep(acc, p->label);
            p = p->children[0].get();
            continue;
        }
        if (oneChildOf(*p, {ATPAT_ID})) {
            const Term& c = *p->children[0];
            acc = dep(dep(acc, p->label), c.label);
            return checkRecursiveExpression(c.value, acc, *b.children[1], e0);
        }
        // A pattern that does not come down to a single identifier cannot name a recursive
        // definition, so the error is returned without looking at the expression.
        return dep(acc, p->label);
    }
}

}  // namespace qx
