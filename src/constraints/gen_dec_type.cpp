// Type declarations: abbreviations, abstract and equality type constructors
// and type parameters, with their type variable sequences.
#include <map>

#include "constraints/gen_decs_internal.h"
#include "constraints/gen_id.h"
#include "base/failures.h"
#include "base/vocabulary.h"

namespace qx {

using namespace gb;

namespace {

// A type variable sequence: its environment, its variables in reverse source
// order, and the sequence variable that stands for the whole sequence.
struct TyvarSeq {
    EnvP env;
    std::vector<int32_t> varsReversed;
    int32_t seq;
};

// Ties a fresh type variable to the binder of each written variable, under that variable's own
// label, and then equates the sequence variable with the whole list under the sequence's label. If
// the fresh variables for 'a and 'b are 5 and 6, the sequence holds 5, 6 and varsReversed holds 6,
// 5.
TyvarSeq gen_typevarseq(const Term& t, GenContext& ctx) {
    const int32_t l = t.label;
    const size_t n = t.children.size();
    if (t.cls != Cls::TYPEVARSEQ) impossible("term is not a type variable sequence");
    if (t.kind == TYPEVARSEQ_EM && n == 0) {
        int32_t s = ctx.freshSeq();
        return {cstSeq(seqVar(s), seqOf({}, l), l), {}, s};
    }
    // TYPEVARSEQ_ONE needs exactly one child because items[0] is read below. TYPEVARSEQ_SEQ may
    // have any number of children, and none leaves varsReversed empty.
    if (!((t.kind == TYPEVARSEQ_ONE && n == 1) || t.kind == TYPEVARSEQ_SEQ))
        impossible("term is not a type variable sequence");
    std::vector<EnvP> items;
    ItyList vs;
    std::vector<int32_t> rev;
    for (const auto& c : t.children) {
        if (c->cls != Cls::TYPEVAR || c->kind != TYPEVAR_VAR || c->children.size() != 1)
            impossible("term is not a type variable");
        auto [eid, u] = gen_id_bind(*c->children[0], ctx.counters, ctx.out);
        int32_t v = ctx.freshTy();
        items.push_back(app(eid, cst(V(u), V(v), c->label)));
        vs.push_back(V(v));
        // Inserting at the front gives the reverse order that gen_deqArgs relies on.
        rev.insert(rev.begin(), v);
    }
    int32_t s = ctx.freshSeq();
    EnvP seqCst = cstSeq(seqVar(s), seqOf(std::move(vs), l), l);
    // One written variable stands alone in front of the sequence constraint.
    EnvP env = t.kind == TYPEVARSEQ_ONE ? app(items[0], seqCst) : app(list2env(items), seqCst);
    return {env, std::move(rev), s};
}

// One decider argument per variable in front of t: the last variable of the
// list ends up first.
std::pair<EnvP, ItyP> gen_deqArgs(int32_t d, const std::vector<int32_t>& vars, ItyP t, int32_t l,
                                  GenContext& ctx) {
    // Builds the arrow from the inside out: each round makes a fresh variable equal to "decider of
    // x, then the type so far" and carries that variable on as t. With vars holding b, a, the
    // first round gives deq b -> t and the second deq a -> deq b -> t, which is source order. With
    // no variables t comes back unchanged.
    std::vector<EnvP> es;
    for (int32_t x : vars) {
        int32_t v = ctx.freshTy();
        es.push_back(cst(V(v), arrow(l, tDeq(V(x), d), t), l));
        t = V(v);
    }
    return {list2env(es), t};
}

// "type variable X occurs twice" for every pair of occurrences of a name in
// the sequence: names by their last occurrence, latest first; for one name
// the pairs by decreasing later, then decreasing earlier occurrence.
EnvP gen_dupTyvars(int32_t d, const Term& seq) {
    // An explicit stack replaces recursion. Children are pushed last to first, so they are popped
    // first to last and the leaves are collected in source order.
    std::vector<const Term*> leaves;
    std::vector<const Term*> stack{&seq};
    while (!stack.empty()) {
        const Term& t = *stack.back();
        stack.pop_back();
        if (t.children.empty()) {
            if (t.cls == Cls::ID && t.kind == ID_TYVAR) leaves.push_back(&t);
            continue;
        }
        for (size_t i = t.children.size(); i-- > 0;) stack.push_back(t.children[i].get());
    }
    std::map<std::string, std::vector<int32_t>> labels;  // source order
    std::vector<std::string> order;                      // by last occurrence, latest first
    // Walking backwards meets the last occurrence of a name first, which fixes its place in order.
    // Inserting each label at the front brings the labels of one name back to source order.
    for (size_t i = leaves.size(); i-- > 0;) {
        auto [it, fresh] = labels.try_emplace(leaves[i]->value);
        if (fresh) order.push_back(leaves[i]->value);
        it->second.insert(it->second.begin(), leaves[i]->label);
    }
    std::vector<EnvP> errs;
    for (const auto& name : order) {
        const auto& ls = labels[name];
        // For labels 1, 4, 7 this yields the pairs (7, 4), (7, 1) and (4, 1). A name that occurs
        // once yields none, as f would have to start above 0.
        for (size_t f = ls.size(); f-- > 1;)
            for (size_t e = f; e-- > 0;)
                errs.push_back(dep(dep(dep(errSyntax("type variable " + name + " occurs twice"), ls[f]), ls[e]), d));
    }
    return list2env(errs);
}

// Leaves x unwrapped when there are no variables to make local to it.
EnvP localTo(const EnvP& tvs, EnvP x) { return isNullEnv(tvs) ? x : loc(tvs, std::move(x)); }

// The binder of the declared constructor, followed by the error of a
// built-in name.
EnvP tyconBinder(const Term& k, ItySeqP params, ItyP body) {
    // The binder is emitted for a built-in name too, so later uses of the name still find a
    // declaration beside the error.
    EnvP b = dep(binTyc(k.value, std::move(params), std::move(body)), k.label);
    EnvP e = vocab::contains(vocab::builtinTypeNames, k.value)
                 ? dep(errSyntax(k.value + " is already an internal Ovrel type"), k.label)
                 : nul();
    return app(b, e);
}

// Reads the second child without testing the child count, so the caller must have checked it, as
// genDeclaration does.
const Term& tyconChild(const Term& d) {
    const Term& k = *d.children[1];
    if (!isLeaf(k, ID_TYCON)) impossible("term is not a type constructor");
    return k;
}

}  // namespace

// Relies on genDeclaration for the child count: three for DEC_TYFUN, DEC_TYCON and DEC_TYPARAM,
// four for the two forms with a decider. Errors about names travel inside the returned
// environment, while impossible is kept for malformed terms.
DecResult gen_dec_typedecl(const Term& d, GenContext& ctx, const NameList& params) {
    const int32_t dl = d.label;
    const Term& tvseq = *d.children[0];
    TyvarSeq tvs = gen_typevarseq(tvseq, ctx);
    const Term& k = tyconChild(d);
    // The constructor gets its own sequence variable, joined to the written sequence only by cseq.
    // That link carries the declaration's label, so the connection depends on the declaration
    // itself.
    const int32_t sv = ctx.freshSeq();
    EnvP cseq = cstSeq(seqVar(tvs.seq), seqVar(sv), dl);
    DecResult out;
    switch (d.kind) {
        case DEC_TYFUN: {
            int32_t body = ctx.freshTy();
            EnvP b = tyconBinder(k, seqVar(sv), V(body));
            GenResult ty = gen_type(*d.children[2], ctx);
            // The body's environment sits inside the scope of the sequence's variables, since the
            // body may mention them, and in front of the binder, so the constructor is not yet
            // bound where its own body is read.
            EnvP e = app(cseq, app(cst(V(ty.var), V(body), dl), localTo(tvs.env, app(ty.env, b))));
            out.env = app(e, gen_dupTyvars(dl, tvseq));
            return out;
        }
        case DEC_TYCON:
        case DEC_TYPARAM: {
            EnvP b = tyconBinder(k, seqVar(sv), conOn(seqVar(sv), k.value, false, k.label));
            GenResult ty = gen_type(*d.children[2], ctx);
            // Here the third child is the annotation, which must equal tType. It stays outside the
            // local scope, so the sequence's variables are not visible in it, unlike the body of a
            // DEC_TYFUN.
            EnvP e = list2env({ty.env, cseq, cst(tType(dl), V(ty.var), dl), localTo(tvs.env, b)});
            EnvP dups = gen_dupTyvars(dl, tvseq);
            if (d.kind == DEC_TYCON) {
                out.env = app(e, dups);
                return out;
            }
            DeclaredName entry{addLabelList({dl, k.label}, {}), k.value};
            // The entry is compared only with parameters declared earlier; the caller adds it to
            // that list after this call returns.
            out.env = list2env({e, dups, list2env(duplicateErrors("Parameter", entry, params.labelsOf(k.value)))});
            out.params.push_back(std::move(entry));
            return out;
        }
        case DEC_EQTYCON:
        case DEC_ETPARAM: {
            ItyP body = conOn(seqVar(sv), k.value, true, k.label);
            EnvP b = tyconBinder(k, seqVar(sv), body);
            const Term& id = *d.children[2];
            auto [eid, vid] = gen_id_bind(id, ctx.counters, ctx.out);
            GenResult ty = gen_type(*d.children[3], ctx);
            int32_t w = ctx.freshTy();
            ItyP deq = tDeq(V(w), dl);
            // The decider's type takes one decider argument per variable. For a single variable a
            // it is deq a -> deq w, where w equals the declared constructor applied to the
            // sequence; without variables it is deq w alone.
            auto [edeq, dty] = tvs.varsReversed.empty() ? std::pair<EnvP, ItyP>{nul(), deq}
                                                        : gen_deqArgs(dl, tvs.varsReversed, deq, tvseq.label, ctx);
            // The annotation must be the product of tType and the decider's type. The binder b
            // comes before ty.env, because the annotation may mention the constructor being
            // declared; the decider itself is bound last.
            EnvP e = list2env({cst(tProd({tType(dl), V(vid)}, dl), V(ty.var), dl), cst(body, V(w), k.label), edeq,
                               cst(dty, V(vid), dl), app(cseq, localTo(tvs.env, app(b, ty.env))), polCon(eid)});
            EnvP dups = gen_dupTyvars(dl, tvseq);
            if (d.kind == DEC_EQTYCON) {
                if (!isIdentifierLeaf(id)) impossible("term is not an identifier");
                out.env = app(e, dups);
                // Only the decider is recorded as a constant, so that a later let of the same name
                // can be reported.
                out.consts.push_back({addLabelList({dl, id.label}, {}), id.value});
                return out;
            }
            DeclaredName tc{addLabelList({dl, k.label}, {}), k.value};
            if (!isIdentifierLeaf(id)) impossible("term is not an identifier");
            DeclaredName dec{addLabelList({dl, id.label}, {}), id.value};
            // The decider is checked first, against the earlier parameters;
            // then the constructor, against those and the decider.
            std::vector<EnvP> errs = duplicateErrors("Parameter", dec, params.labelsOf(dec.name));
            std::vector<LabelSet> tcMatches = params.labelsOf(tc.name);
            // Covers a declaration that gives both names alike: the decider is not in params yet,
            // so its labels have to be added by hand.
            if (dec.name == tc.name) tcMatches.push_back(dec.labels);
            std::vector<EnvP> tcErrs = duplicateErrors("Parameter", tc, tcMatches);
            // The constructor's errors are placed in front although they are computed second,
            // because their matches depend on the decider's entry.
            errs.insert(errs.begin(), tcErrs.begin(), tcErrs.end());
            out.env = list2env({e, dups, list2env(errs)});
            out.params.push_back(std::move(tc));
            out.params.push_back(std::move(dec));
            return out;
        }
        default: break;
    }
    impossible("term is not a declaration");
}

}  // namespace qx
