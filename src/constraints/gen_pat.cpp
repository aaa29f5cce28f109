// Constraints of patterns: monomorphic binders for the variables, accessors
// for constructors and the cons operator, and the links between the parts.
#include "constraints/gen.h"
#include "base/depth_guard.h"
#include "base/failures.h"
#include "base/vocabulary.h"

namespace qx {

using namespace gb;

// Returns the binders and constraints of the pattern with the variable of its type. PAT_ATPAT is
// the one form with a single child and is handled first; the check for two children after it lets
// the switch index both directly.
GenResult gen_pat(const Term& t, GenContext& ctx) {
    ensureStackRoom();
    const int32_t l = t.label;
    const size_t n = t.children.size();
    if (t.cls != Cls::PAT) impossible("term is not a pattern");
    if (n == 1 && t.kind == PAT_ATPAT) {
        GenResult a = gen_atpat(*t.children[0], ctx);
        int32_t v = ctx.freshTy();
        return {app(a.env, cst(V(v), V(a.var), l)), v};
    }
    if (n != 2) impossible("term is not a pattern");
    switch (t.kind) {
        case PAT_APP: {
            const Term& f = *t.children[0];
            if (!isLeaf(f, ID_VID)) impossible("term is not an identifier");
            int32_t v = ctx.freshTy();
            // An unknown name does not stop generation: the accessor is replaced by an error entry
            // under the labels of both the name and the pattern. v is then constrained only by the
            // arrow below, and the argument is still generated, so its variables are bound.
            EnvP ef = isBuiltinConstructor(f.value)
                          ? dep(accVid(f.value, v), f.label)
                          : dep(dep(errSyntax(f.value + " is not a datatype constructor"), f.label), l);
            GenResult a = gen_atpat(*t.children[1], ctx);
            int32_t r = ctx.freshTy();
            // For inl, of type a -> a + b, the argument pattern gets type a and r, the type of the
            // whole pattern, becomes a + b.
            return {list2env({ef, a.env, cst(V(v), arrow(l, V(a.var), V(r)), l)}), r};
        }
        case PAT_CONS: {
            GenResult a = gen_pat(*t.children[0], ctx);
            GenResult b = gen_pat(*t.children[1], ctx);
            int32_t r = ctx.freshTy();
            int32_t w = ctx.freshTy();
            // The operator is looked up like a constructor, not bound. For "." the head gets type
            // a, while the tail and r get List a.
            ItyP ty = arrow(l, V(a.var), arrow(l, V(b.var), V(r)));
            return {list2env({a.env, b.env, dep(accVid(t.value, w), l), cst(V(w), ty, l)}), r};
        }
        case PAT_TYPED: {
            GenResult p = gen_pat(*t.children[0], ctx);
            GenResult y = gen_type(*t.children[1], ctx);
            int32_t v = ctx.freshTy();
            return {list2env({p.env, y.env, cst(V(v), V(p.var), l), cst(V(v), V(y.var), l)}), v};
        }
        default:
            impossible("term is not a pattern");
    }
}

// A case whose child count is wrong breaks out of the switch and ends in the same failure as an
// unknown kind.
GenResult gen_atpat(const Term& t, GenContext& ctx) {
    ensureStackRoom();
    const int32_t l = t.label;
    const size_t n = t.children.size();
    if (t.cls != Cls::ATPAT) impossible("term is not an atomic pattern");
    switch (t.kind) {
        case ATPAT_WILD:
            if (n != 0) break;
            // The fresh variable is left unconstrained, so a wildcard fits a value of whatever
            // type its context requires.
            return {nul(), ctx.freshTy()};
        case ATPAT_LWILD: {
            if (n != 0) break;
            int32_t v = ctx.freshTy();
            return {cst(V(v), tLoc(l), l), v};
        }
        case ATPAT_ID:
        case ATPAT_STRUC: {
            if (n != 1) break;
            const Term& i = *t.children[0];
            if (!isLeaf(i, ID_VID)) printAndFail(ctx, i, "term is not an identifier");
            int32_t v = ctx.freshTy();
            // A constant of a case branch is looked up, as a constructor is,
            // so that the branch matches only values of the constant's type.
            const bool constant = ctx.constantPatterns && t.kind == ATPAT_ID &&
                                  vocab::contains(vocab::casePatternConstants, i.value);
            // A binder introduces the name, whereas an accessor refers to one already in the
            // environment. ATPAT_STRUC gets a binder even when constantPatterns is set, because
            // the test above requires ATPAT_ID.
            EnvP eb = dep(constant ? accVid(i.value, v) : binVidMono(i.value, v), i.label);
            int32_t r = ctx.freshTy();
            return {app(eb, cst(V(v), V(r), l)), r};
        }
        case ATPAT_PAREN: {
            if (n != 1) break;
            GenResult p = gen_pat(*t.children[0], ctx);
            int32_t v = ctx.freshTy();
            return {app(p.env, cst(V(p.var), V(v), l)), v};
        }
        case ATPAT_SCON: {
            if (n != 1) break;
            GenResult c = gen_scon(*t.children[0], ctx);
            int32_t v = ctx.freshTy();
            return {app(c.env, cst(V(c.var), V(v), l)), v};
        }
        case ATPAT_TUPLE: return genTuple(t, ctx, gen_pat);
        case ATPAT_LIST: {
            Generated g = genChildren(t, ctx, gen_pat);
            int32_t e = ctx.freshTy();
            int32_t r = ctx.freshTy();
            // The items are all tied to the one element variable e, so an Int item beside a Bool
            // item clashes there. An empty list adds no such constraint and leaves e free, giving
            // List e for an undetermined e.
            for (int32_t ti : g.vars) g.envs.push_back(cst(V(e), V(ti), l));
            return {app(list2env(g.envs), cst(V(r), tList(V(e), l), l)), r};
        }
        default:
            break;
    }
    impossible("term is not an atomic pattern");
}

}  // namespace qx
