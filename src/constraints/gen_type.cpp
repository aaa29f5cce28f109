// Constraints of written type expressions. Names are not resolved here: a
// type constructor becomes an accessor, and arity or argument mismatches are
// left to the solver.
#include "constraints/gen.h"
#include "constraints/gen_id.h"
#include "base/depth_guard.h"
#include "base/failures.h"

namespace qx {

using namespace gb;

namespace {

// The written argument sequence of a type constructor, tied to a fresh
// sequence variable under the sequence node's label.
std::pair<EnvP, int32_t> genTypeSeq(const Term& s, GenContext& ctx) {
    const int32_t ls = s.label;
    const size_t n = s.children.size();
    if (s.cls != Cls::TYPESEQ) impossible("term is not a type sequence");
    if (s.kind == TYPESEQ_EM && n == 0) {
        int32_t q = ctx.freshSeq();
        return {cstSeq(seqVar(q), seqOf({}, ls), ls), q};
    }
    if ((s.kind == TYPESEQ_ONE && n == 1) || s.kind == TYPESEQ_SEQ) {
        Generated g = genChildren(s, ctx, gen_type);
        int32_t q = ctx.freshSeq();
        ItyList ts;
        for (int32_t x : g.vars) ts.push_back(V(x));
        return {app(list2env(g.envs), cstSeq(seqVar(q), seqOf(std::move(ts), ls), ls)), q};
    }
    impossible("term is not a type sequence");
}

}  // namespace

GenResult gen_type(const Term& t, GenContext& ctx) {
    ensureStackRoom();
    const int32_t l = t.label;
    const size_t n = t.children.size();
    if (t.cls != Cls::TYPE) impossible("term is not a type");
    switch (t.kind) {
        case TYPE_TUPLE: {
            // A product type is closed into one constraint of its own.
            GenResult r = genTuple(t, ctx, gen_type);
            return {locCst(r.env), r.var};
        }
        case TYPE_PAREN: {
            if (n != 1) break;
            GenResult u = gen_type(*t.children[0], ctx);
            int32_t v = ctx.freshTy();
            return {app(u.env, cst(V(u.var), V(v), l)), v};
        }
        case TYPE_VAR: {
            if (n != 1) break;
            const Term& tv = *t.children[0];
            if (tv.cls != Cls::TYPEVAR || tv.kind != TYPEVAR_VAR || tv.children.size() != 1)
                impossible("term is not a type variable");
            auto [ei, w] = gen_id_bound(*tv.children[0], ctx.counters);
            int32_t v = ctx.freshTy();
            EnvP e1 = app(ei, cst(V(w), V(v), tv.label));
            int32_t r = ctx.freshTy();
            return {app(e1, cst(V(v), V(r), l)), r};
        }
        case TYPE_ARROW:
        case TYPE_DISJU: {
            if (n != 2) break;
            GenResult a = gen_type(*t.children[0], ctx);
            GenResult b = gen_type(*t.children[1], ctx);
            int32_t v = ctx.freshTy();
            ItyP ty = t.kind == TYPE_ARROW ? arrow(l, V(a.var), V(b.var))
                                           : con("+", true, {V(a.var), V(b.var)}, l);
            return {app(app(a.env, b.env), cst(V(v), ty, l)), v};
        }
        case TYPE_TYCON: {
            if (n != 2) break;
            auto [es, q] = genTypeSeq(*t.children[1], ctx);
            const Term& k = *t.children[0];
            if (!isLeaf(k, ID_TYCON)) impossible("term is not a type constructor");
            int32_t q2 = ctx.freshSeq();
            int32_t v = ctx.freshTy();
            EnvP ek = dep(accTyc(k.value, q2, v), k.label);
            int32_t r = ctx.freshTy();
            return {list2env({es, ek, cstSeq(seqVar(q), seqVar(q2), l), cst(V(r), V(v), l)}), r};
        }
        case TYPE_DEP: {
            if (n != 2) break;
            // Dependent types parse but cannot be checked: the children are
            // generated (their variables drawn) and the type becomes an error
            // of the program, reported if a slice reaches it.
            gen_id_bind(*t.children[0], ctx.counters, ctx.out);
            gen_type(*t.children[1], ctx);
            int32_t v = ctx.freshTy();
            return {dep(errSyntax("dependent types are not supported"), l), v};
        }
        default:
            break;
    }
    impossible("term is not a type");
}

}  // namespace qx
