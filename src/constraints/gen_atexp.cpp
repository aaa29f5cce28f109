// Constraints of atomic expressions and special constants, and the product
// type that tuples of expressions, patterns and types share.
#include "constraints/gen.h"
#include "constraints/gen_id.h"
#include "base/depth_guard.h"
#include "base/failures.h"

namespace qx {

using namespace gb;

// Equates a fresh variable with the constructor type chosen by the node's kind, all under the
// constant's own label. The class and child check comes first, so a node that fails it uses up no
// variable number.
GenResult gen_scon(const Term& t, GenContext& ctx) {
    if (!t.children.empty() || t.cls != Cls::SCON) impossible("term is not a special constant");
    int32_t v = ctx.freshTy();
    const int32_t l = t.label;
    ItyP ty;
    switch (t.kind) {
        case SCON_INT: ty = tInt(l); break;
        case SCON_REAL: ty = con("Real", false, {}, l); break;
        case SCON_ATOM: ty = con("Atom", true, {}, l); break;
        case SCON_ATOMS: ty = tList(con("Atom", true, {}, l), l); break;
        case SCON_STRING: ty = con("String", true, {}, l); break;
        // impossible does not return, so ty is set on each path that leaves the switch.
        default: impossible("term is not a special constant");
    }
    return {cst(V(v), ty, l), v};
}

// Zero types give a product without arguments, and two or more give nested pairs. A single type is
// refused, because a lone expression in parentheses has its own kind, ATEXP_PAREN.
ItyP mkTupleIty(const ItyList& types, int32_t l) {
    if (types.size() == 1) impossible("a tuples cannot contain a single type");
    if (types.empty()) return tProd({}, l);
    // Nested to the right, built from the end so that long tuples need no recursion.
    ItyP acc = types.back();
    // For types a, b, c, acc starts as c, becomes b * c at i = 1 and then a * (b * c) at i = 0.
    for (size_t i = types.size() - 1; i-- > 0;) acc = tProd({types[i], acc}, l);
    return acc;
}

// Element i of envs and element i of vars both belong to child i. Children draw their variables
// while this runs, so whether a caller draws its own before or after the call decides the
// numbering.
Generated genChildren(const Term& t, GenContext& ctx, Generator gen) {
    Generated g;
    g.envs.reserve(t.children.size());
    g.vars.reserve(t.children.size());
    for (const auto& c : t.children) {
        GenResult r = gen(*c, ctx);
        g.envs.push_back(std::move(r.env));
        g.vars.push_back(r.var);
    }
    return g;
}

GenResult genTuple(const Term& t, GenContext& ctx, Generator gen) {
    Generated g = genChildren(t, ctx, gen);
    // Drawn after the children, so the tuple's variable is numbered later than those of its
    // components.
    int32_t v = ctx.freshTy();
    ItyList ts;
    ts.reserve(g.vars.size());
    for (int32_t x : g.vars) ts.push_back(V(x));
    ItyP p = mkTupleIty(ts, t.label);
    return {app(list2env(g.envs), cst(V(v), p, t.label)), v};
}

// Walks down in a loop instead of recursing, so deeply nested parentheses cost no stack. A wrapper
// without exactly one child is a malformed tree and raises instead of answering false.
bool isExpBag(const Term& node) {
    const Term* t = &node;
    for (;;) {
        switch (t->kind) {
            case ATEXP_BAG: return true;
            case EXP_ATEXP:
            case ATEXP_PAREN:
                if (t->children.size() != 1) impossible("term is supposed to have 1 children");
                t = t->children[0].get();
                break;
            default: return false;
        }
    }
}

namespace {

// The header of get, MSG and Base: an accessor of its atom (none for the
// wildcard) and the type variable of the header's type.
std::pair<EnvP, int32_t> genHeader(const Term& h, GenContext& ctx) {
    if (h.cls != Cls::ATOMS) impossible("term is not an atom list");
    switch (h.kind) {
        case ATOMS_ATOMS:
        case ATOMS_LIST: {
            int32_t a = ctx.freshTy();
            return {dep(accAtm(h.value, a), h.label), a};
        }
        // The wildcard still draws a variable, so callers can use the header's type in the same
        // way, but with no accessor nothing here constrains it.
        case ATOMS_WILD: return {nul(), ctx.freshTy()};
        default: impossible("term is not an atom list");
    }
}

// Guards the indexing in gen_atexp: once this holds, children[0], and children[1] for the
// two-child kinds, can be read without another check. Tuples pass with any count here, and
// mkTupleIty later refuses a single component.
bool acceptsChildren(const Term& t) {
    const size_t n = t.children.size();
    switch (t.kind) {
        case ATEXP_TUPLE:
        case ATEXP_LIST:
        case ATEXP_BAG: return true;
        case ATEXP_MINUS:
        case ATEXP_ONLOC:
        case ATEXP_SENDOC:
        case ATEXP_ONCE:
        case ATEXP_GET:
        case ATEXP_ANY:
        case ATEXP_PRIOR:
        case ATEXP_PAREN:
        case ATEXP_SCON:
        case ATEXP_ID: return n == 1;
        case ATEXP_MSG:
        case ATEXP_ABASE:
        case ATEXP_BASE: return n == 2;
        default: return false;
    }
}

// The element constraints and the collection type of a list or bag literal.
GenResult genCollection(const Term& t, GenContext& ctx, bool isList) {
    const int32_t l = t.label;
    Generated g = genChildren(t, ctx, gen_exp);
    std::vector<EnvP>& es = g.envs;
    // The element variable comes before the collection variable, and both come after the
    // children's. Swapping the two draws would change the numbers in reports.
    int32_t e = ctx.freshTy();
    int32_t r = ctx.freshTy();
    // Each element gets its own equation with e, so [a, b] yields e = a and e = b. An empty
    // literal yields none and leaves e unconstrained.
    for (int32_t ti : g.vars) es.push_back(cst(V(e), V(ti), l));
    es.push_back(cst(V(r), isList ? tList(V(e), l) : tBag(V(e), l), l));
    return {list2env(es), r};
}

}  // namespace

GenResult gen_atexp(const Term& t, GenContext& ctx) {
    // Nested expressions recurse through here, so the stack is checked on entry before going
    // deeper.
    ensureStackRoom();
    if (t.cls != Cls::ATEXP || !acceptsChildren(t)) impossible("term is not an atomic expression");
    const int32_t l = t.label;
    switch (t.kind) {
        case ATEXP_SCON:
        case ATEXP_ID:
        case ATEXP_PAREN: {
            const Term& c = *t.children[0];
            GenResult r;
            if (t.kind == ATEXP_SCON) {
                r = gen_scon(c, ctx);
            } else if (t.kind == ATEXP_ID) {
                auto [e, v] = gen_id_bound(c, ctx.counters);
                r = {e, v};
            } else {
                r = gen_exp(c, ctx);
            }
            // The wrapper gets a variable of its own, tied to the inner one under the wrapper's
            // label. This way the label of the wrapper takes part in the constraint and not only
            // that of the inner node.
            int32_t v = ctx.freshTy();
            return {app(r.env, cst(V(v), V(r.var), l)), v};
        }
        case ATEXP_ANY: {
            GenResult r = gen_exp(*t.children[0], ctx);
            // The result variable is not linked to the type of the operand, so the expression can
            // take whatever type its context asks for. The operand's own constraints are still
            // kept.
            return {r.env, ctx.freshTy()};
        }
        case ATEXP_MINUS: {
            GenResult r = gen_atexp(*t.children[0], ctx);
            int32_t v = ctx.freshTy();
            // The operand is equated with Int and the result with the operand, so the result is
            // Int only by way of r.var.
            return {list2env({r.env, cst(V(r.var), tInt(l), l), cst(V(v), V(r.var), l)}), v};
        }
        case ATEXP_PRIOR: {
            GenResult r = gen_exp(*t.children[0], ctx);
            // Here the result is drawn before the element variable, while the ONCE group below
            // draws the element first. The numbering depends on keeping both orders.
            int32_t res = ctx.freshTy();
            int32_t e = ctx.freshTy();
            return {list2env({r.env, cst(V(res), tClass(V(e), l), l), cst(V(r.var), tClass(V(e), l), l)}),
                    res};
        }
        case ATEXP_ONCE:
        case ATEXP_SENDOC:
        case ATEXP_ONLOC: {
            GenResult r = gen_exp(*t.children[0], ctx);
            int32_t e = ctx.freshTy();
            int32_t res = ctx.freshTy();
            // The three kinds differ only in what the operand must be: Class(e), Loc -> Bag(e) or
            // Loc -> Class(e). The result is Class(e) in each case.
            ItyP arg = t.kind == ATEXP_ONCE     ? tClass(V(e), l)
                       : t.kind == ATEXP_SENDOC ? arrow(l, tLoc(l), tBag(V(e), l))
                                                : arrow(l, tLoc(l), tClass(V(e), l));
            return {list2env({r.env, cst(V(r.var), arg, l), cst(V(res), tClass(V(e), l), l)}), res};
        }
        case ATEXP_GET: {
            auto [a, av] = genHeader(*t.children[0], ctx);
            int32_t res = ctx.freshTy();
            // A function from a bag of messages to a bag of the header's type. With a wildcard
            // header, av has no accessor to tie it to an atom.
            ItyP ty = arrow(l, tBag(tMsg(l), l), tBag(V(av), l));
            return {app(a, cst(V(res), ty, l)), res};
        }
        case ATEXP_MSG: {
            auto [a, av] = genHeader(*t.children[0], ctx);
            GenResult b = gen_exp(*t.children[1], ctx);
            int32_t v = ctx.freshTy();
            // The header's type must equal the body's type, while the whole has type Msg whatever
            // the body is. The lab entry also records the body's variable under this node's label.
            return {list2env({a, b.env, cst(V(v), tMsg(l), l), cst(V(av), V(b.var), l), dep(lab(l, b.var), l)}),
                    v};
        }
        case ATEXP_ABASE: {
            const Term& hs = *t.children[0];
            if (hs.cls != Cls::ATOMSL || (hs.kind != ATOMSL_L && hs.kind != ATOMSL_S))
                impossible("term is not a list of headers");
            std::vector<EnvP> h;
            // Only the accessors are kept. The type variables of the headers are dropped, but
            // drawing them still moves the numbering on.
            for (const auto& c : hs.children) h.push_back(genHeader(*c, ctx).first);
            GenResult b = gen_exp(*t.children[1], ctx);
            int32_t v = ctx.freshTy();
            return {list2env({list2env(h), b.env, cst(V(b.var), tBag(tLoc(l), l), l),
                              cst(V(v), tClass(tMsg(l), l), l)}),
                    v};
        }
        case ATEXP_BASE: {
            GenResult a = gen_exp(*t.children[0], ctx);
            GenResult b = gen_exp(*t.children[1], ctx);
            int32_t res = ctx.freshTy();
            int32_t e = ctx.freshTy();
            // The second operand is a handler Loc -> (Msg -> Bag(e)), the first a bag of
            // locations, and the result is Class(e). The variable e links the handler's output to
            // the result.
            ItyP f = arrow(l, tLoc(l), arrow(l, tMsg(l), tBag(V(e), l)));
            return {list2env({a.env, b.env, cst(V(b.var), f, l), cst(V(res), tClass(V(e), l), l),
                              cst(V(a.var), tBag(tLoc(l), l), l)}),
                    res};
        }
        case ATEXP_TUPLE: return genTuple(t, ctx, gen_exp);
        case ATEXP_LIST: return genCollection(t, ctx, true);
        case ATEXP_BAG: return genCollection(t, ctx, false);
        default: break;
    }
    // The switch covers the same kinds as acceptsChildren. A kind added there without a case here
    // would end in this failure.
    impossible("term is not an atomic expression");
}

}  // namespace qx
