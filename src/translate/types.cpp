/*
 * Converts solved types into Zarvo types, looks up the type of a label in a solve, and builds
 * lists of atoms. The type conversion is recursive: arguments are converted first, then the
 * constructor's name and argument count select the term. Type variables pass only if the caller
 * has listed them, and a type that is not fully built is printed and refused. Declared parameters
 * met on the way are recorded in the context's usedParameters, which the caller has to clear
 * between declarations.
 */
#include "translate/types.h"

#include <ostream>

#include "base/depth_guard.h"
#include "base/failures.h"
#include "simplify/fresh_names.h"
#include "constraints/print_ity.h"
#include "solver/solved_types.h"
#include "zarvo/terms/names.h"

namespace qx::tr {

using zarvo::mk_zarvo_term;
using zarvo::plainBterm;
using zarvo::zarvo_bterm;
using zarvo::zarvo_term;

namespace {

// The call site is printed with the type so that the output shows which caller asked for the
// conversion.
[[noreturn]] void notFullyBuilt(TranslationContext& ctx, int callSite, const Ity& t) {
    ctx.out << "*** (" << callSite << ") " << dumpedType(ctx, t) << "\n";
    flushDump(ctx.out);
    throw Impossible("the type should be fully built up, no variable");
}

zarvo_bterm emptyBinder(zarvo_term t) { return zarvo_bterm{std::move(t), {""}}; }

// base, base', base'', ...: the first that is not a variable of t.
std::string binderOutside(const zarvo::NameSet& vars, std::string base) {
    while (vars.count(base)) base += '\'';
    // With e and e' both in vars, the base "e" becomes e''.
    return base;
}

// The value type lies under both binders, so a type variable named e inside it would be captured
// if the binder were also e. vars is a reference obtained from value, hence both names are chosen
// before value is moved.
zarvo_term classType(zarvo_term value) {
    const zarvo::NameSet& vars = zarvo::fo_free_vars(value);
    std::vector<std::string> binders{binderOutside(vars, "e"), binderOutside(vars, "es")};
    return mk_zarvo_term("eclass", levelIPrime(),
                         {plainBterm(mk_zarvo_term("Message", levelI(), {})),
                          zarvo_bterm{std::move(value), std::move(binders)}});
}

}  // namespace

zarvo_term toZarvoType(TranslationContext& ctx, const ExplicitTypeVariables& explicitVars,
                       const TypeVariableNames& names, int callSite, const ItyP& type) {
    ensureStackRoom();
    const Ity* t = type.get();
    while (const ItyDep* d = std::get_if<ItyDep>(&t->v)) t = d->ity.get();
    if (const ItyVar* v = std::get_if<ItyVar>(&t->v)) {
        // A solver variable is converted only under the name the caller gave it; an explicit type
        // variable, below, keeps its own name but must be listed in explicitVars.
        auto it = names.find(v->var);
        if (it == names.end()) throw Impossible("type variables are not allowed to be converted to zarvo");
        return zarvo::mk_zarvo_variable_term(it->second);
    }
    if (const ItyEtv* e = std::get_if<ItyEtv>(&t->v)) {
        if (!explicitVars.count(e->name))
            throw Impossible("type variables are not allowed to be converted to zarvo ");
        return zarvo::mk_zarvo_variable_term(e->name);
    }
    if (std::holds_alternative<ItyOr>(t->v)) notFullyBuilt(ctx, callSite, *t);
    const ItyConApp& app = std::get<ItyConApp>(t->v);
    const ItySeqSeq* seq = std::get_if<ItySeqSeq>(&app.seq->v);
    const ItyConNam* con = std::get_if<ItyConNam>(&app.con->v);
    // Both the argument sequence and the constructor must be concrete; if either is still open,
    // there is no name or count to choose by.
    if (!seq || !con) notFullyBuilt(ctx, callSite, *t);

    std::vector<zarvo_term> args;
    args.reserve(seq->items.size());
    for (const ItyP& a : seq->items) args.push_back(toZarvoType(ctx, explicitVars, names, callSite, a));
    const std::string& n = con->name;
    const size_t m = args.size();
    const ConstantTerms& k = ctx.constants;
    // The built-in cases match on name and count together. A name with another count, such as List
    // with two arguments, falls through to the declared parameters and then to the general case.
    if (n == "->" && m == 2) return mk_zarvo_term("function", {}, {plainBterm(args[0]), emptyBinder(args[1])});
    if (n == "*" && m == 0) return k.unitType;
    // Products nest to the left: a * b * c becomes product(product(a; b); c).
    if (n == "*" && m >= 2) {
        zarvo_term p = args[0];
        for (size_t j = 1; j < m; ++j) p = mk_zarvo_term("product", {}, {plainBterm(std::move(p)), emptyBinder(args[j])});
        return p;
    }
    if (n == "+" && m == 2) return mk_zarvo_term("union", {}, {plainBterm(args[0]), plainBterm(args[1])});
    if (m == 1) {
        if (n == "List") return mk_zarvo_term("list", {}, {plainBterm(args[0])});
        if (n == "Bag") return mk_zarvo_term("bag", {}, {plainBterm(args[0])});
        if (n == "Deq") return mk_zarvo_term("deq", {}, {plainBterm(args[0])});
        if (n == "Class") return classType(args[0]);
    }
    if (m == 0) {
        if (n == "Msg") return mk_zarvo_term("Message", levelI(), {});
        if (n == "Prop") return mk_zarvo_term("prop", levelI(), {});
        if (n == "Type") return mk_zarvo_term("universe", levelI(), {});
        if (n == "Int") return k.intType;
        if (n == "Real") return k.realType;
        if (n == "Unit") return k.unitType;
        if (n == "Nat") return k.natType;
        if (n == "Loc") return k.idType;
        if (n == "Atom") return k.atomType;
        if (n == "Bool") return k.boolType;
    }
    // Tested after the built-in types, so a parameter called Int without arguments still gives the
    // built-in type. Arguments are applied one at a time: T with a and b becomes (T a) b.
    if (ctx.declaredParameters.count(n)) {
        ctx.usedParameters.insert(n);
        zarvo_term r = zarvo::mk_zarvo_variable_term(n);
        for (auto& a : args) r = zarvo::mk_zarvo_apply_term(std::move(r), std::move(a));
        return r;
    }
    // Any other constructor becomes an operator of the same name with its arguments in order.
    std::vector<zarvo_bterm> bs;
    bs.reserve(m);
    for (auto& a : args) bs.push_back(plainBterm(std::move(a)));
    return mk_zarvo_term(n, {}, std::move(bs));
}

// Gives nothing when there is no solve, when the solve failed, or when the label is unknown, so
// callers must handle an absent type.
std::optional<ItyP> lookupLabelType(int32_t label, const std::optional<SolveResult>& solved) {
    if (!solved) return std::nullopt;
    const Solved* s = std::get_if<Solved>(&*solved);
    if (!s) return std::nullopt;
    const auto& lab = s->uni.run->labTypes;
    auto it = lab.find(label);
    if (it == lab.end()) return std::nullopt;
    // The table holds a type variable for the label, which becomes a type only through the
    // substitution found by the solver.
    return substItyExcept({}, mkItyVar(it->second.first, kNeq), s->uni.run->uni);
}

zarvo_term toZarvoListAtoms(const std::vector<std::string>& atoms, zarvo_term tail) {
    // Runs from the last atom to the first so that the list keeps its order: a, b and tail t give
    // cons(a; cons(b; t)). Without atoms the tail comes back unchanged. The test i-- > 0 lets the
    // unsigned index stop after 0.
    for (size_t i = atoms.size(); i-- > 0;) {
        zarvo_term token = mk_zarvo_term("token", {{"t", atoms[i]}}, {});
        tail = mk_zarvo_term("cons", {}, {plainBterm(std::move(token)), plainBterm(std::move(tail))});
    }
    return tail;
}

}  // namespace qx::tr
