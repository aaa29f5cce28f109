// Overloaded constant declarations: the constant's binder over an or-type,
// its overloaded type variables tied to the columns of the type sequences,
// and the checks of the overloading's shape.
#include <optional>

#include "constraints/gen_decs_internal.h"
#include "base/failures.h"

namespace qx {

using namespace gb;

namespace {

// One overloading type sequence: its environment and one type variable per type.
std::pair<EnvP, std::vector<int32_t>> gen_typeseq_ov(const Term& s, GenContext& ctx) {
    const int32_t l = s.label;
    // Both accepted forms are settled here, which is why children[0] can be read below for the
    // single form.
    if (s.cls != Cls::TYPESEQ || !((s.kind == TYPESEQ_ONE && s.children.size() == 1) || s.kind == TYPESEQ_SEQ))
        impossible("term is not an overloading type sequence");
    if (s.kind == TYPESEQ_ONE) {
        GenResult r = gen_type(*s.children[0], ctx);
        int32_t v = ctx.freshTy();
        // The type gets a second variable, tied to the first under the label of the sequence, so
        // that its place in the sequence is a dependency separate from the type itself.
        return {app(r.env, cst(V(v), V(r.var), l)), {v}};
    }
    Generated g = genChildren(s, ctx, gen_type);
    // A reference, so the equalities pushed below land behind the environments of the types in the
    // same list.
    std::vector<EnvP>& es = g.envs;
    std::vector<int32_t> vs;
    for (int32_t t : g.vars) {
        int32_t v = ctx.freshTy();
        vs.push_back(v);
        es.push_back(cst(V(t), V(v), l));
    }
    return {list2env(es), vs};
}

// Passing this test is what allows callers to read children[0] as the type sequence.
bool isOverloadingSeq(const Term& o) {
    return o.cls == Cls::OTYPESEQ && (o.kind == OTYPESEQ_NAM || o.kind == OTYPESEQ_UNM) && o.children.size() == 1;
}

// A chain of environments ending in ENVNUL, in list order.
EnvP chain(const std::vector<EnvP>& es) {
    EnvP acc = nul();
    for (size_t i = es.size(); i-- > 0;) acc = app(es[i], acc);
    return acc;
}

// The head constructor of one type in a sequence, with the labels that an error about it depends
// on.
struct TyconEntry {
    LabelSet labels;
    std::string name;
};

const char* const kCountErr =
    "In an overloading statement, there should be as many types in each type sequence as they are type variables "
    "in the type variable sequence";
const char* const kTyconErr =
    "In an overloading statement, in each type sequence, each type should be a type construction";

// The shape checks: wrong counts, type variables in the sequences and type
// constructors given twice to one overloaded type variable.
EnvP overloadingChecks(const Term& d, const Term& tvs, const Term& set) {
    const int32_t decLab = d.label;
    const int32_t setLab = set.label;
    // m is the number of overloaded type variables, and so the number of types that each sequence
    // has to have.
    size_t m;
    if (tvs.kind == TYPEVARSEQ_SEQ)
        m = tvs.children.size();
    else if (tvs.kind == TYPEVARSEQ_ONE)
        m = 1;
    else
        impossible("unexpected term");

    // Returns a reference into the syntax tree, not a copy, after checking both the wrapper and
    // the sequence in it.
    auto checkSeq = [](const Term& o) -> const Term& {
        if (!isOverloadingSeq(o)) impossible("unexpected term");
        const Term& ts = *o.children[0];
        if (ts.cls != Cls::TYPESEQ || (ts.kind != TYPESEQ_SEQ && ts.kind != TYPESEQ_ONE)) impossible("unexpected term");
        return ts;
    };
    std::vector<EnvP> countErrs;
    for (const auto& op : set.children) {
        const Term& ts = checkSeq(*op);
        // With two type variables, a sequence of three types gives one error here. The checks
        // below still run on the columns that exist.
        size_t ni = ts.kind == TYPESEQ_SEQ ? ts.children.size() : 1;
        if (ni != m)
            countErrs.push_back(
                depAll(errSyntax(kCountErr), addLabelList({decLab, tvs.label, ts.label, setLab, op->label}, {})));
    }
    if (set.children.empty()) impossible("term is not an overloading type sequence");

    std::vector<std::vector<TyconEntry>> rows;
    EnvP tcErr = nul();
    for (const auto& op : set.children) {
        const Term& ts = checkSeq(*op);
        std::vector<TyconEntry> row;
        if (ts.kind == TYPESEQ_ONE && ts.children.size() != 1) impossible("unexpected term");
        try {
            for (const auto& u : ts.children) {
                TyConHead h = getTyCon(*u);
                // In a sequence the error depends on the sequence, its wrapper and the set. For a
                // single type only the label of the type sequence is added to those of its head.
                LabelSet ls = ts.kind == TYPESEQ_SEQ ? addLabelList({ts.label, setLab, op->label}, h.labels)
                                                     : h.labels.with(ts.label);
                row.push_back({std::move(ls), std::move(h.name)});
            }
        } catch (const TypevarMet& tv) {
            // Only the first type variable is reported, and no column is made.
            tcErr = depAll(errSyntax(kTyconErr),
                           addLabelList({ts.label, setLab, op->label}, tv.labels).with(decLab));
            // With no rows left, k is 0 and the search for repeated constructors is skipped. The
            // break leaves the later sequences unexamined, so there is at most one error of this
            // sort.
            rows.clear();
            break;
        }
        rows.push_back(std::move(row));
    }

    // The shortest row limits the columns, because rows of unequal length only produce an error
    // above and rows[i][j] has to exist for every row.
    size_t k = rows.empty() ? 0 : rows[0].size();
    for (const auto& r : rows) k = std::min(k, r.size());
    std::vector<EnvP> ovlErrs;
    for (size_t j = 0; j < k; ++j) {
        // Within a column, each occurrence against the nearest later one.
        std::vector<EnvP> colErrs;
        // For the column int, bool, int, int this pairs row 2 with row 3 and row 0 with row 2.
        // Three occurrences thus give two entries, not one for each of the three possible pairs.
        for (size_t i = rows.size(); i-- > 0;) {
            const TyconEntry& e = rows[i][j];
            for (size_t later = i + 1; later < rows.size(); ++later) {
                const TyconEntry& f = rows[later][j];
                if (f.name != e.name) continue;
                colErrs.push_back(depAll(ovl(e.name), unionOf(f.labels, e.labels).with(decLab)));
                break;
            }
        }
        // The rows were visited from the last to the first, so the entries are reversed to come
        // out in source order.
        ovlErrs.insert(ovlErrs.end(), colErrs.rbegin(), colErrs.rend());
    }
    return list2env({chain(countErrs), tcErr, chain(ovlErrs)});
}

}  // namespace

DecResult gen_dec_ocons(const Term& d, GenContext& ctx) {
    const int32_t decLab = d.label;
    const Term& id = *d.children[0];
    const Term& tvs = *d.children[3];
    const Term& set = *d.children[4];
    if (!isLeaf(id, ID_VID)) printAndFail(ctx, id, "term is not an identifier");
    // tv is the type of the constant itself. ov is shared by its binder, the or-type of every
    // column and the entry that names the sequences, which is what ties these together.
    const int32_t tv = ctx.freshTy();
    const int32_t ov = ctx.freshOr();
    EnvP constEnv = dep(binVidOdec(id.value, ov, tv), id.label);
    // Redeclaring a built-in name adds an error in front of the binder. The binder stays, so the
    // constant is still declared.
    if (isBuiltinConstructor(id.value)) constEnv = app(dep(errRebound(id.value), id.label), constEnv);

    ArgsResult args = gen_args(*d.children[1], ctx);
    GenResult ty = gen_type(*d.children[2], ctx);

    // The overloaded type variables.
    if (tvs.cls != Cls::TYPEVARSEQ || !(tvs.kind == TYPEVARSEQ_SEQ || (tvs.kind == TYPEVARSEQ_ONE && tvs.children.size() == 1)))
        impossible("term is not an pverloading type variable sequence");
    std::vector<EnvP> tvParts;
    std::vector<int32_t> bs;
    for (const auto& c : tvs.children) {
        if (c->cls != Cls::TYPEVAR || c->kind != TYPEVAR_VAR || c->children.size() != 1)
            impossible("term is not a type variable");
        const Term& i = *c->children[0];
        if (!isLeaf(i, ID_TYVAR)) printAndFail(ctx, i, "term is not an identifier");
        int32_t a = ctx.freshTy();
        int32_t b = ctx.freshTy();
        // The name is bound to a under the identifier's label, and b is equated with a under the
        // label of the enclosing node. The next loop adds c under the label of the whole sequence,
        // giving a chain in which each step has its own label.
        tvParts.push_back(app(dep(binTyv(i.value, a, false), i.label), cst(V(b), V(a), c->label)));
        bs.push_back(b);
    }
    std::vector<int32_t> cs;
    for (int32_t b : bs) {
        int32_t c = ctx.freshTy();
        cs.push_back(c);
        tvParts.push_back(cst(V(c), V(b), tvs.label));
    }
    EnvP tvEnv = list2env(tvParts);

    // The type sequences, as rows, and their columns.
    if (set.cls != Cls::TYPESEQSET || set.kind != TYPESEQSET_SET) impossible("term is not a type sequence");
    std::vector<EnvP> setParts;
    std::vector<std::vector<int32_t>> rows;
    std::vector<std::optional<std::string>> names;
    for (const auto& op : set.children) {
        const Term& o = *op;
        if (!isOverloadingSeq(o)) impossible("term is not an overloading type sequence");
        auto [env, ws] = gen_typeseq_ov(*o.children[0], ctx);
        std::vector<EnvP> links;
        std::vector<int32_t> us;
        for (int32_t w : ws) {
            // The same layering as for the type variables: u repeats w under the label of the
            // wrapper, and the columns are built from the u variables.
            int32_t u = ctx.freshTy();
            us.push_back(u);
            links.push_back(cst(V(w), V(u), o.label));
        }
        setParts.push_back(app(list2env(links), env));
        rows.push_back(std::move(us));
        // Gets an entry for unnamed sequences too, so that names[i] always belongs to rows[i].
        names.push_back(o.kind == OTYPESEQ_NAM ? std::optional<std::string>(o.value) : std::nullopt);
    }
    // Has to come before rows[0] is read.
    if (rows.empty()) impossible("term is not an overloading type sequence");
    // Rows may differ in length, which overloadingChecks reports later. Only the columns present
    // in every row are built.
    size_t columns = rows[0].size();
    for (const auto& r : rows) columns = std::min(columns, r.size());
    std::vector<int32_t> ss;
    for (size_t j = 0; j < columns; ++j) {
        int32_t s = ctx.freshSeq();
        ss.push_back(s);
        ItyList col;
        // Turns rows into columns: from {u1, u2} and {u3, u4} come the sequences (u1, u3) and (u2,
        // u4), one for each overloaded type variable.
        for (const auto& r : rows) col.push_back(V(r[j]));
        setParts.push_back(cstSeq(seqVar(s), seqOf(std::move(col), set.label), set.label));
    }
    EnvP setEnv = list2env(setParts);

    // Explicit type variables: those of the arguments and the type that are
    // not overloaded, then those of the sequences, bound at the declaration.
    TyvarOccs fromArgsAndType, overloaded, fromSeqs;
    auto collect = [](TyvarOccs& into, const Term& n) {
        TyvarOccs o = getExplicitTyVarsP(n);
        into.insert(into.end(), o.begin(), o.end());
    };
    // Walks the children of the argument list and of the type node, each of which may contribute
    // several occurrences.
    for (const auto& c : d.children[1]->children) collect(fromArgsAndType, *c);
    for (const auto& c : d.children[2]->children) collect(fromArgsAndType, *c);
    for (const auto& c : tvs.children) collect(overloaded, *c);
    for (const auto& c : set.children) collect(fromSeqs, *c);
    TyvarOccs bound;
    // Compared by name, since each occurrence has its own label. An overloaded variable already
    // has its binder in tvEnv, and a second one in the outer scope would not be the same variable.
    for (const auto& o : fromArgsAndType) {
        bool isOverloaded = false;
        for (const auto& a : overloaded) isOverloaded = isOverloaded || a.name == o.name;
        if (!isOverloaded) bound.push_back(o);
    }
    bound.insert(bound.end(), fromSeqs.begin(), fromSeqs.end());
    EnvP etvEnv = bindTyvarOccs(bound, true, ctx);

    // Without any bindings the body is returned as it is, which avoids an empty scope around it.
    auto localTo = [](const EnvP& l, EnvP x) { return isNullEnv(l) ? x : loc(l, std::move(x)); };
    // The explicit type variables enclose everything. The overloaded ones are local to the
    // arguments and the type, so the type sequences beside them do not see those bindings.
    EnvP mainEnv = localTo(etvEnv, app(setEnv, localTo(tvEnv, app(args.env, ty.env))));
    std::vector<EnvP> orLinks;
    // Links column j to type variable j. Both counts are checked because they differ when a
    // sequence has the wrong number of types, and the surplus is left unlinked.
    for (size_t j = 0; j < std::min(cs.size(), ss.size()); ++j)
        orLinks.push_back(cst(orTy(seqVar(ss[j]), ov, decLab), V(cs[j]), decLab));
    // The constant's type is that of the declaration with its arguments, and the declared type is
    // what remains after them. The binder comes last, behind the constraints on the type it refers
    // to.
    EnvP oconsEnv = list2env({mainEnv, cst(V(args.whole), V(tv), decLab), cst(V(ty.var), V(args.result), decLab),
                              list2env(orLinks), polCon(constEnv)});

    EnvP checks = overloadingChecks(d, tvs, set);
    DecResult out;
    out.env = list2env({dep(ove(ov, std::move(names)), decLab), checks, oconsEnv});
    // The entry for the lists of declared names, with the labels that a later error about the same
    // name will depend on.
    out.consts.push_back({addLabelList({decLab, id.label}, {}), id.value});
    return out;
}

}  // namespace qx
