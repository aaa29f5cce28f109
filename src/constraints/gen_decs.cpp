// The walk over files and top-level declarations, and the generators of the
// declaration forms that are not type declarations or overloaded constants.
#include "constraints/gen_decs.h"

#include <set>
#include <string_view>
#include <unordered_map>

#include "constraints/gen_decs_internal.h"
#include "constraints/gen_id.h"
#include "base/failures.h"
#include "syntax/queries.h"

namespace qx {

using namespace gb;

namespace {

// ---- message headers ----

const Term& atomsOf(const Term& a) {
    // An atom list is a single leaf here: its value serves as the header's name, so a node with
    // children is rejected.
    if (a.cls != Cls::ATOMS || (a.kind != ATOMS_LIST && a.kind != ATOMS_ATOMS) || !a.children.empty())
        impossible("term is not an atom list");
    return a;
}

// Fixes the child count per kind, which is what lets gen_dec_msgs and genTypedAtom index the
// children directly.
bool isTypedAtom(const Term& t) {
    const size_t n = t.children.size();
    return t.cls == Cls::TATOM &&
           (((t.kind == TATOM_C || t.kind == TATOM_G) && n == 3) || (t.kind == TATOM_L && n == 4));
}

// One header parameter: its environment and the type variable of the value it
// carries, which every parameter of the header shares.
GenResult genHeaderParam(const Term& p, GenContext& ctx) {
    // Only ATOMELT_BASEL has a second child, an expression for locations. The shape is checked
    // first so that the indexing below and the default case of the switch can rely on it.
    const size_t n = p.children.size();
    const bool ok = p.cls == Cls::ATOMELT && ((n == 1 && (p.kind == ATOMELT_MSG || p.kind == ATOMELT_SEND ||
                                                          p.kind == ATOMELT_BCAST || p.kind == ATOMELT_BASE)) ||
                                              (n == 2 && p.kind == ATOMELT_BASEL));
    if (!ok) impossible("term is not a header declaration parameter");
    const int32_t lp = p.label;
    auto [eb, x] = gen_id_bind(*p.children[0], ctx.counters, ctx.out);
    std::optional<GenResult> where;
    // Filled for ATOMELT_BASEL alone. The check above leaves just that kind for the default case,
    // which is why where can be dereferenced there.
    if (p.kind == ATOMELT_BASEL) where = gen_exp(*p.children[1], ctx);
    int32_t y = ctx.freshTy();
    auto locMsg = [&] { return tProd({tLoc(lp), tMsg(lp)}, lp); };
    // With y as the carried value, the identifier gets one of these types: y -> msg, loc -> y ->
    // loc * msg, bag of loc -> y -> bag of loc * msg, or a class of y. The last form also requires
    // its expression to be a bag of locations. Everything is labelled with the parameter, so a
    // clash points at it.
    switch (p.kind) {
        case ATOMELT_MSG: return {app(cst(V(x), arrow(lp, V(y), tMsg(lp)), lp), eb), y};
        case ATOMELT_SEND:
            return {app(cst(V(x), arrow(lp, tLoc(lp), arrow(lp, V(y), locMsg())), lp), eb), y};
        case ATOMELT_BCAST:
            return {app(cst(V(x), arrow(lp, tBag(tLoc(lp), lp), arrow(lp, V(y), tBag(locMsg(), lp))), lp), eb), y};
        case ATOMELT_BASE: return {app(cst(V(x), tClass(V(y), lp), lp), eb), y};
        default:
            return {list2env({where->env, cst(V(x), tClass(V(y), lp), lp), cst(V(where->var), tBag(tLoc(lp), lp), lp), eb}),
                    y};
    }
}

struct TypedAtom {
    EnvP env;
    // Holds only the label of the atom list at first; gen_dec_msgs adds the declaration's label
    // before it compares headers.
    DeclaredName header;
};

// Gives the header a fresh variable v for the type of its value, binds the name to it and equates
// it with the written type. The three kinds differ in where the atom list stands among the
// children and in what else is bound: one class, a list of parameters, or a class with a location
// expression.
TypedAtom genTypedAtom(const Term& ta, GenContext& ctx) {
    const int32_t l = ta.label;
    const auto& ch = ta.children;
    // Sets v as well as returning the binder, so it has to run before any constraint that reads v
    // is built.
    auto atomBinder = [&](const Term& a, int32_t& v) {
        v = ctx.freshTy();
        return dep(binAtm(a.value, v), a.label);
    };
    EnvP env;
    const Term* atoms;
    int32_t v;
    switch (ta.kind) {
        case TATOM_C: {
            atoms = &atomsOf(*ch[1]);
            auto [ei, x] = gen_id_bind(*ch[0], ctx.counters, ctx.out);
            EnvP b = atomBinder(*atoms, v);
            GenResult t = gen_type(*ch[2], ctx);
            // The identifier becomes a class of the header's value type. It is bound last, after
            // the type's environment, so the written type cannot refer to it.
            env = list2env({t.env, cst(V(v), V(t.var), l), cst(V(x), tClass(V(v), l), l), dep(lab(l, t.var), l), b,
                            polTop(ei)});
            break;
        }
        case TATOM_G: {
            atoms = &atomsOf(*ch[0]);
            EnvP b = atomBinder(*atoms, v);
            GenResult t = gen_type(*ch[1], ctx);
            const Term& ps = *ch[2];
            if (ps.cls != Cls::ATOMELTS || ps.kind != ATOMELTS_ELTS)
                impossible("term is not a header declaration parameter list");
            std::vector<GenResult> params;
            for (const auto& p : ps.children) params.push_back(genHeaderParam(*p, ctx));
            // All parameters carry the same value: w is equated with the variable of each one
            // under the list's label, and with v under the atom's label. Two parameters that
            // disagree therefore clash through w. With an empty list w is tied to v alone.
            int32_t w = ctx.freshTy();
            std::vector<EnvP> ep;
            for (const auto& p : params) ep.push_back(cst(V(w), V(p.var), ps.label));
            // Moves the environments out of params, so the loop above, which still reads the
            // variables, goes first and keeps the equalities in front of the binders.
            for (auto& p : params) ep.push_back(std::move(p.env));
            env = list2env({t.env, cst(V(v), V(t.var), l), cst(V(v), V(w), l), dep(lab(l, v), l), b,
                            polTop(list2env(ep))});
            break;
        }
        default: {  // TATOM_L
            atoms = &atomsOf(*ch[2]);
            auto [ei, x] = gen_id_bind(*ch[0], ctx.counters, ctx.out);
            GenResult e = gen_exp(*ch[1], ctx);
            EnvP b = atomBinder(*atoms, v);
            GenResult t = gen_type(*ch[3], ctx);
            // Like the TATOM_C case, with the added demand that the expression is a bag of
            // locations. Its environment comes before the binder, so the expression cannot use the
            // class it helps to declare.
            env = list2env({e.env, t.env, cst(V(v), V(t.var), l), cst(V(x), tClass(V(v), l), l),
                            cst(V(e.var), tBag(tLoc(l), l), l), dep(lab(l, v), l), b, polTop(ei)});
            break;
        }
    }
    // The constraints are stored under an environment variable and brought in through a reference
    // labelled with the atom, so what they bind is reached only by way of that label.
    int32_t ev = ctx.freshEnv();
    return {app(csEnv(ev, env), dep(var(ev), l)), {LabelSet::singleton(atoms->label), atoms->value}};
}

}  // namespace

DecResult gen_dec_msgs(const Term& d, GenContext& ctx, const NameList& earlier) {
    const int32_t dl = d.label;
    // Checks the shape of every atom before any constraint is generated, so a malformed one stops
    // the declaration before fresh variables are drawn. The atom list is child 0, 1 or 2 for
    // TATOM_G, TATOM_C and TATOM_L, matching genTypedAtom.
    for (const auto& c : d.children) {
        if (!isTypedAtom(*c)) impossible("term is not a typed atom list");
        atomsOf(*c->children[c->kind == TATOM_G ? 0 : c->kind == TATOM_C ? 1 : 2]);
    }
    std::vector<EnvP> parts;
    DecResult out;
    for (const auto& c : d.children) {
        TypedAtom a = genTypedAtom(*c, ctx);
        parts.push_back(a.env);
        out.headers.push_back(std::move(a.header));
    }
    EnvP body = list2env(parts);
    int32_t ev = ctx.freshEnv();
    std::vector<const Term*> atomsNodes;
    for (const auto& c : d.children) atomsNodes.push_back(c.get());
    // Explicit type variables are gathered over all atoms of the declaration and scoped once
    // around the whole body, so the atoms share them.
    EnvP tv = gen_explicit_tyvars(false, atomsNodes, ctx);
    if (!isNullEnv(tv)) body = loc(tv, body);
    // Each header against the earlier declarations' and the ones already
    // checked in this declaration, nearest first; a later header's errors
    // come first. (The headers of this declaration are found by name, and
    // the errors put in order once: a declaration of many headers would
    // otherwise compare each with every one before it.)
    std::vector<std::vector<EnvP>> errsOf(out.headers.size());
    // The keys are views of names stored in out.headers, so that vector must not grow or change
    // its names while the map is in use.
    std::unordered_map<std::string_view, std::vector<size_t>> sameName;
    for (size_t i = 0; i < out.headers.size(); ++i) {
        DeclaredName& h = out.headers[i];
        // The label has to be added before the comparison, so that both this header's errors and
        // its later use as a match include the declaration.
        h.labels.insert(dl);
        std::vector<LabelSet> matches = earlier.labelsOf(h.name);
        std::vector<size_t>& before = sameName[h.name];
        // With headers a, b, a, the third one finds index 0 here and gets one match on top of
        // those from earlier declarations. Its own index is pushed only afterwards, otherwise it
        // would match itself.
        for (size_t k = before.size(); k-- > 0;) matches.push_back(out.headers[before[k]].labels);
        before.push_back(i);
        errsOf[i] = duplicateErrors("Header", h, matches);
    }
    std::vector<EnvP> errs;
    for (size_t i = errsOf.size(); i-- > 0;)
        for (EnvP& e : errsOf[i]) errs.push_back(std::move(e));
    out.env = list2env({list2env(errs), csEnv(ev, body), dep(var(ev), dl)});
    return out;
}

namespace {

// ---- constants, parameters, values, fixities, imports ----

DecResult gen_dec_cons(const Term& d, GenContext& ctx) {
    // The declared type is assembled by gen_args: args.whole is the type of the constant and
    // args.result the part after its arguments, which must equal the written type. The arguments'
    // environment stands before that type, so the type can mention them.
    const int32_t dl = d.label;
    const Term& id = *d.children[0];
    auto [ei, vi] = gen_id_bind(id, ctx.counters, ctx.out);
    ArgsResult args = gen_args(*d.children[1], ctx);
    GenResult ty = gen_type(*d.children[2], ctx);
    EnvP tv = gen_explicit_tyvars(true, {d.children[1].get(), d.children[2].get()}, ctx);
    EnvP body = app(args.env, ty.env);
    if (!isNullEnv(tv)) body = loc(tv, body);
    DecResult out;
    // The constant is bound after the body and outside the scope of its explicit type variables,
    // so its own type cannot refer to it.
    out.env = list2env({body, cst(V(args.whole), V(vi), dl), cst(V(ty.var), V(args.result), dl), polCon(ei)});
    if (!isIdentifierLeaf(id)) impossible("term is not an identifier");
    // Recorded for checkRedefinition in later lets; no duplicate error is raised here for a
    // repeated constant.
    out.consts.push_back({addLabelList({dl, id.label}, {}), id.value});
    return out;
}

// Equates the written type with the identifier's variable and binds the name last. Unlike a
// constant, a parameter is checked against the earlier parameters of the file and recorded among
// them.
DecResult gen_dec_param(const Term& d, GenContext& ctx, const NameList& params) {
    const int32_t dl = d.label;
    const Term& id = *d.children[0];
    auto [ei, vi] = gen_id_bind(id, ctx.counters, ctx.out);
    GenResult ty = gen_type(*d.children[1], ctx);
    EnvP tv = gen_explicit_tyvars(true, {d.children[1].get()}, ctx);
    EnvP tyEnv = isNullEnv(tv) ? ty.env : loc(tv, ty.env);
    EnvP env = app(app(tyEnv, cst(V(ty.var), V(vi), dl)), polCon(ei));
    if (!isIdentifierLeaf(id)) impossible("term is not an identifier");
    DeclaredName entry{addLabelList({dl, id.label}, {}), id.value};
    DecResult out;
    out.env = list2env({env, list2env(duplicateErrors("Parameter", entry, params.labelsOf(id.value)))});
    out.params.push_back(std::move(entry));
    return out;
}

// The identifiers a top-level binding binds.
std::vector<const Term*> boundIdentifiers(const Term& b) {
    const size_t n = b.children.size();
    const bool ok = b.cls == Cls::BIND && ((n == 2 && b.kind == BIND_PAT) || (n == 3 && b.kind == BIND_DEC) ||
                                           (n == 4 && (b.kind == BIND_IOP || b.kind == BIND_TDEC)) ||
                                           (n == 5 && b.kind == BIND_TIOP));
    if (!ok) impossible("term is not a binding");
    // A pattern can bind several names, as in a pair, or none; in the other forms the single bound
    // name is the first child.
    if (b.kind == BIND_PAT) return getListIds(*b.children[0]);
    return {b.children[0].get()};
}

// Combines the binding's constraints with two kinds of check: redefinition of an earlier parameter
// or constant and, for DEC_LETR, the form of the recursion. No names are returned, so a second let
// of the same name is not reported by this check.
DecResult gen_dec_let(const Term& d, GenContext& ctx, const FileNames& names) {
    const int32_t dl = d.label;
    const bool rec = d.kind == DEC_LETR;
    const Term& b = *d.children[0];
    BindResult bind = gen_bind(b, ctx);
    int32_t ev = ctx.freshEnv();
    EnvP tv = gen_explicit_tyvars(true, {&b}, ctx);
    // The order decides visibility: in a recursive binding the binders come first, so the right
    // side sees them; otherwise the right side comes first and a use of the same name there
    // reaches an earlier binding.
    EnvP core = polTop(rec ? app(bind.binders, bind.rhs) : app(bind.rhs, bind.binders));
    if (!isNullEnv(tv)) core = loc(tv, core);
    // Stays null for a plain let and is then never added to parts.
    EnvP recCheck = rec ? checkRecursiveBind(dl, b) : nullptr;
    std::vector<EnvP> errs;
    for (const Term* id : boundIdentifiers(b)) {
        std::vector<EnvP> e = checkRedefinition(b.label, *id, dl, names.params, names.consts);
        errs.insert(errs.end(), e.begin(), e.end());
    }
    // Errors stand in front, outside the environment variable, so they do not depend on the
    // reference through which the binding is brought in.
    std::vector<EnvP> parts{list2env(errs)};
    if (rec) parts.push_back(recCheck);
    parts.push_back(csEnv(ev, core));
    parts.push_back(dep(var(ev), dl));
    DecResult out;
    out.env = list2env(parts);
    return out;
}

// Looks the identifier up and binds it again with the same type. The lookup must precede the new
// binder, or it would find that binder instead of the earlier declaration.
EnvP gen_dec_infix(const Term& d, GenContext& ctx) {
    const Term& id = *d.children[0];
    auto [eb, xb] = gen_id_bind(id, ctx.counters, ctx.out);
    auto [ea, xa] = gen_id_bound(id, ctx.counters);
    return polTop(list2env({ea, cst(V(xa), V(xb), d.label), eb}));
}

EnvP gen_dec_main(const Term& d, GenContext& ctx) {
    const int32_t l = d.label;
    GenResult e = gen_exp(*d.children[0], ctx);
    // The main expression has to be a class that yields pairs of a location and a message.
    ItyP c = tClass(tProd({tLoc(l), tMsg(l)}, l), l);
    return app(e.env, cst(V(e.var), c, l));
}

// Which imported names stand for type constructors, and which for values,
// among the declarations of the tree walked.
struct ImportSorts {
    std::set<std::string, std::less<>> tycons;
    std::set<std::string, std::less<>> values;
};

// A name may end up in both sets, for instance when one declaration makes it a type and another a
// value. The walk runs before genDeclaration has checked any child counts, so it tests them itself
// and skips what does not fit.
ImportSorts importSorts(const Term& root) {
    ImportSorts s;
    auto name = [](const Term& d, size_t i) -> const CompactText* {
        if (d.children.size() <= i || !isIdentifierLeaf(*d.children[i])) return nullptr;
        return &d.children[i]->value;
    };
    auto add = [](std::set<std::string, std::less<>>& into, const CompactText* n) {
        if (n) into.insert(*n);
    };
    for (const auto& f : root.children)
        for (const auto& dp : f->children) {
            const Term& d = *dp;
            switch (d.kind) {
                case DEC_TYFUN:
                case DEC_TYCON:
                case DEC_TYPARAM: add(s.tycons, name(d, 1)); break;
                case DEC_EQTYCON:
                case DEC_ETPARAM:
                    add(s.tycons, name(d, 1));
                    add(s.values, name(d, 2));
                    break;
                case DEC_CONS:
                case DEC_OCONS:
                case DEC_PARAM: add(s.values, name(d, 0)); break;
                case DEC_LET:
                case DEC_LETR:
                    if (d.children.size() == 1 && d.children[0]->cls == Cls::BIND) {
                        const Term& b = *d.children[0];
                        // A pattern contributes each of its names; the other binding forms
                        // contribute their first child.
                        if (b.kind == BIND_PAT && !b.children.empty()) {
                            for (const Term* i : getListIds(*b.children[0])) s.values.insert(i->value);
                        } else {
                            add(s.values, name(b, 0));
                        }
                    }
                    break;
                default: break;
            }
        }
    return s;
}

// Every imported name is looked up among the bindings in scope and bound
// again with the same type, through a link under the import's label. A name
// that only a type declaration declares is imported as a type constructor.
DecResult gen_dec_import(const Term& d, GenContext& ctx, const ImportSorts& sorts) {
    const int32_t l = d.label;
    std::vector<EnvP> links, accessors, binders;
    for (const auto& cp : d.children) {
        const Term& c = *cp;
        // A name found only in tycons is linked as a constructor, one found in both sets is linked
        // twice, and one found in neither is treated as a value, so its lookup is still generated.
        const bool tycon = isLeaf(c, ID_VID) && sorts.tycons.count(c.value) != 0;
        const bool value = !tycon || sorts.values.count(c.value) != 0;
        if (value) {
            auto [eb, xb] = gen_id_bind(c, ctx.counters, ctx.out);
            auto [ea, xa] = gen_id_bound(c, ctx.counters);
            links.push_back(cst(V(xb), V(xa), l));
            accessors.push_back(ea);
            binders.push_back(polTop(eb));
        }
        if (tycon) {
            // A type constructor has two parts to link, its parameter sequence and its body, each
            // with a fresh variable on the binder's side and another on the accessor's side.
            int32_t qb = ctx.freshSeq();
            int32_t vb = ctx.freshTy();
            EnvP eb = dep(binTyc(c.value, seqVar(qb), V(vb)), c.label);
            int32_t qa = ctx.freshSeq();
            int32_t va = ctx.freshTy();
            EnvP ea = dep(accTyc(c.value, qa, va), c.label);
            links.push_back(app(cstSeq(seqVar(qb), seqVar(qa), l), cst(V(vb), V(va), l)));
            accessors.push_back(ea);
            binders.push_back(eb);
        }
    }
    std::vector<EnvP> all;
    // Each link is pushed together with one accessor and one binder, so the three lists have equal
    // length.
    all.reserve(links.size() * 3);
    // All accessors go before all binders, so that no lookup of this import can end at a name the
    // same import binds.
    all.insert(all.end(), links.begin(), links.end());
    all.insert(all.end(), accessors.begin(), accessors.end());
    all.insert(all.end(), binders.begin(), binders.end());
    DecResult out;
    out.env = list2env(all);
    for (const auto& cp : d.children) {
        if (!isIdentifierLeaf(*cp)) impossible("term is not an identifier");
        // Registered under the import's label alone: a slice of a
        // redefinition then keeps the link but not the lookup, which could
        // not find its binder without the library.
        out.consts.push_back({LabelSet::singleton(l), cp->value});
    }
    return out;
}

// Checks the child count of each form before passing it on, as the generators index children
// without testing. A wrong count breaks out of the switch and reaches impossible at the end;
// DEC_IMPORT and DEC_MSGS take lists of any length.
DecResult genDeclaration(const Term& d, GenContext& ctx, const FileNames& names, const ImportSorts& sorts) {
    if (d.cls != Cls::DEC) impossible("term is not a declaration");
    const size_t n = d.children.size();
    const int32_t l = d.label;
    DecResult out;
    switch (d.kind) {
        case DEC_IMPORT: return gen_dec_import(d, ctx, sorts);
        case DEC_MSGS: return gen_dec_msgs(d, ctx, names.headers);
        case DEC_PARSE:
            if (n != 0) break;
            out.env = dep(errParse(d.value), l);
            return out;
        case DEC_MAIN:
            if (n != 1) break;
            out.env = gen_dec_main(d, ctx);
            return out;
        case DEC_INFIX:
            if (n != 1) break;
            out.env = gen_dec_infix(d, ctx);
            return out;
        case DEC_TYPEOF:
            if (n != 1) break;
            if (!isLeaf(*d.children[0], ID_VID)) impossible("term is not an identifier");
            out.env = dep(tof(d.children[0]->value), l);
            return out;
        case DEC_LET:
        case DEC_LETR:
            if (n != 1) break;
            return gen_dec_let(d, ctx, names);
        case DEC_SPEC:
            if (n != 2) break;
            // A specification adds no constraints and declares no names, yet still fills a place
            // in the list.
            out.env = nul();
            return out;
        case DEC_PARAM:
            if (n != 2) break;
            return gen_dec_param(d, ctx, names.params);
        case DEC_TYFUN:
        case DEC_TYCON:
        case DEC_TYPARAM:
            if (n != 3) break;
            return gen_dec_typedecl(d, ctx, names.params);
        case DEC_CONS:
            if (n != 3) break;
            return gen_dec_cons(d, ctx);
        case DEC_EQTYCON:
        case DEC_ETPARAM:
            if (n != 4) break;
            return gen_dec_typedecl(d, ctx, names.params);
        case DEC_OCONS:
            if (n != 5) break;
            return gen_dec_ocons(d, ctx);
        default: break;
    }
    impossible("term is not a declaration");
}

void append(NameList& into, const DeclaredNames& more) {
    for (const auto& e : more) into.add(e);
}

}  // namespace

// Puts the selected library files in front of the program's own, so that the imported declarations
// come before their uses. The result is a new root, and the given program is left as it was. The
// program comes back unchanged when nothing is imported, no library is given, the selection is
// empty or either root is not a PROG_P.
TermP withImportedDecs(const TermP& program, const std::optional<TermP>& library, const std::vector<std::string>& imports) {
    if (imports.empty() || !library || !*library) return program;
    std::optional<TermP> sel = getDecIdent(*library, imports);
    if (!sel || !*sel) return program;
    const Term& s = **sel;
    if (s.kind != PROG_P || program->kind != PROG_P) return program;
    TermList files = s.children;
    files.insert(files.end(), program->children.begin(), program->children.end());
    return mk_term(s.kind, s.label, s.value, s.regions, s.parents, std::move(files));
}

// Generates one environment per file, in order, and sets initial before them all so that its
// bindings are visible to every file.
EnvP gen_decs(const TermP& program, const std::optional<TermP>& library, const std::vector<std::string>& imports,
              const EnvP& initial, ConstraintCounters& counters, std::ostream& diag) {
    GenContext ctx{counters, diag};
    gb::SharedTyvarNodes tyvarNodes;
    TermP root = withImportedDecs(program, library, imports);
    if (root->cls != Cls::PROG || root->kind != PROG_P) impossible("term is not a program");
    ImportSorts sorts;
    // Without imports the sets stay empty, so gen_dec_import then treats each name as a value.
    if (!imports.empty()) sorts = importSorts(*root);
    std::vector<EnvP> files;
    files.reserve(root->children.size());
    for (const auto& fp : root->children) {
        const Term& f = *fp;
        if (f.cls != Cls::FILE || f.kind != FILE_F) impossible("term is not a declaration list");
        // Starts afresh for each file, so duplicates and redefinitions are looked for within one
        // file only.
        FileNames names;
        std::vector<EnvP> decs;
        decs.reserve(f.children.size());
        for (const auto& dp : f.children) {
            DecResult r = genDeclaration(*dp, ctx, names, sorts);
            decs.push_back(std::move(r.env));
            // Names are added after the declaration has been generated, so it is compared with
            // earlier ones and never with itself. Moving this before genDeclaration is impossible,
            // and delaying it would hide clashes from the next declaration.
            append(names.params, r.params);
            append(names.headers, r.headers);
            append(names.consts, r.consts);
        }
        files.push_back(fil(list2env(decs), f.label));
    }
    return app(initial, list2env(files));
}

}  // namespace qx
