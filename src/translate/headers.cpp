/*
 * Turns message-header declarations into library objects and keeps a record of the headers seen.
 * headerDeclaration runs typedAtom on each child, which builds the header and type terms, appends
 * the header to `declared`, and makes either one object set or one for each listed element.
 * headerLists is called after the declarations, since it folds what `declared` has gathered into
 * two list definitions and then empties it. Objects come back in source order, although the
 * elements of a declaration are handled last to first.
 */
#include "translate/headers.h"

#include <ostream>

#include "base/failures.h"
#include "constraints/ity.h"
#include "simplify/fresh_names.h"
#include "translate/translate.h"
#include "translate/types.h"
#include "zarvo/terms/names.h"

namespace qx::tr {

using zarvo::mk_zarvo_lambda_term;
using zarvo::mk_zarvo_term;
using zarvo::mk_zarvo_variable_term;
using zarvo::plainBterm;
using zarvo::zarvo_term;

namespace {

zarvo_term op(const char* name, std::vector<zarvo_term> args) {
    std::vector<zarvo::zarvo_bterm> bs;
    bs.reserve(args.size());
    for (auto& a : args) bs.push_back(plainBterm(std::move(a)));
    return mk_zarvo_term(name, {}, std::move(bs));
}

std::vector<zarvo_term> package(LibraryObjectContext& lc, const std::string& binder, const std::string& name,
                                int32_t site, const Term* expression, zarvo_term rhs) {
    auto objs = mkLibraryObjects(lc, {std::nullopt, binder, name, std::nullopt, site, expression, std::move(rhs), false});
    lc.tr.usedParameters.clear();
    return objs;
}

// Holds references to locals of typedAtom, so it must not outlive that call.
struct HeaderTerms {
    const zarvo_term& h;
    const zarvo_term& t;
};

zarvo_term makeMsg(const HeaderTerms& ht, const std::string& z) {
    return op("make-Msg", {ht.h, ht.t, mk_zarvo_variable_term(z)});
}

std::vector<zarvo_term> element(LibraryObjectContext& lc, const Term& e, const HeaderTerms& ht) {
    const size_t n = e.children.size();
    const bool single = n == 1 && (e.kind == ATOMELT_MSG || e.kind == ATOMELT_BCAST || e.kind == ATOMELT_SEND ||
                                   e.kind == ATOMELT_BASE);
    // ATOMELT_BASEL carries a location as its second child; the other four kinds have the name
    // alone.
    if (!single && !(n == 2 && e.kind == ATOMELT_BASEL)) dumpWrongFormat(lc.tr.out, e);
    const std::string& name = identifierName(*e.children[0]);
    if (e.kind == ATOMELT_BASEL) {
        const TermP& loc = e.children[1];
        zarvo_term l = toZarvoTerm(loc, lc.tr);
        return package(lc, e.value, name, 2, loc.get(), op("base-headers-msg-val-loc", {ht.h, l, ht.t}));
    }
    TermP placeholder = mk_term(DOTS_D, 0, "", {}, {}, {});
    if (e.kind == ATOMELT_BASE)
        return package(lc, e.value, name, 1, placeholder.get(), op("base-headers-msg-val", {ht.h, ht.t}));
    // The type and header terms end up under the lambdas built below, so the binders must avoid
    // every name in them or a free name there would be captured.
    VidSet avoid = reservedTermNames();
    for (auto& id : zarvo::get_all_ids(ht.t)) avoid.insert(id);
    for (auto& id : zarvo::get_all_ids(ht.h)) avoid.insert(id);
    FreshNameCells& fresh = lc.tr.freshNames;
    const std::string z = freshId(fresh, "z", avoid);
    // A function of the message value alone: lambda z. make-Msg(h; t; z).
    if (e.kind == ATOMELT_MSG)
        return package(lc, e.value, name, 3, placeholder.get(), mk_zarvo_lambda_term(makeMsg(ht, z), z));
    const std::string l = freshId(fresh, "l", avoid);
    zarvo_term located = op("pair", {mk_zarvo_variable_term(l), makeMsg(ht, z)});
    // One recipient: lambda l. lambda z. pair(l; make-Msg(h; t; z)). The last lambda applied is
    // the outermost, so the location is the first argument.
    if (e.kind == ATOMELT_SEND)
        return package(lc, e.value, name, 4, placeholder.get(),
                       mk_zarvo_lambda_term(mk_zarvo_lambda_term(std::move(located), z), l));
    const std::string locs = freshId(fresh, "locs", avoid);
    // Many recipients: the pair is abstracted over l and mapped across the bag, giving lambda
    // locs. lambda z. bag-map(lambda l. pair(l; make-Msg(h; t; z)); locs).
    zarvo_term mapped = op("bag-map", {mk_zarvo_lambda_term(std::move(located), l), mk_zarvo_variable_term(locs)});
    return package(lc, e.value, name, 5, placeholder.get(),
                   mk_zarvo_lambda_term(mk_zarvo_lambda_term(std::move(mapped), z), locs));
}

const Term& atomsNode(const Term& n) {
    if (n.kind != ATOMS_ATOMS) throw Impossible("");
    return n;
}

std::vector<zarvo_term> typedAtom(LibraryObjectContext& lc, const Term& a, DeclaredHeaders& declared) {
    TranslationContext& tr = lc.tr;
    const size_t n = a.children.size();
    // Fixes the number of children for each kind, so the indexing below stays in range.
    const bool shaped = (n == 3 && (a.kind == TATOM_C || a.kind == TATOM_G)) || (n == 4 && a.kind == TATOM_L);
    if (!shaped) dumpWrongFormat(tr.out, a);
    std::string name;
    std::optional<zarvo_term> location;
    const Term* atoms = nullptr;
    if (a.kind == TATOM_C) {
        name = identifierName(*a.children[0]);
        atoms = &atomsNode(*a.children[1]);
    } else if (a.kind == TATOM_L) {
        name = identifierName(*a.children[0]);
        location = toZarvoTerm(a.children[1], tr);
        atoms = &atomsNode(*a.children[2]);
    } else {
        atoms = &atomsNode(*a.children[0]);
    }
    zarvo_term h = toZarvoListAtoms(splitAtoms(atoms->value), tr.constants.nil);
    // The type comes from the solved environment under the node's label, not from the type written
    // in the declaration; without an entry there is no message type to build with.
    std::optional<ItyP> ty = lookupLabelType(a.label, tr.solvedEnvironment);
    if (!ty) throw Impossible("We should have generated a type for this message");
    zarvo_term t = toZarvoType(tr, {}, {}, a.kind == TATOM_C ? 5 : a.kind == TATOM_L ? 6 : 7, stripIty(*ty));
    // Recorded once for each declaration, however many elements it lists. h is copied, because the
    // terms below still use it.
    declared.emplace_back(h, a.value);
    const HeaderTerms ht{h, t};
    if (a.kind == TATOM_C) {
        TermP placeholder = mk_term(DOTS_D, 0, "", {}, {}, {});
        return package(lc, a.value, name, 6, placeholder.get(), op("base-headers-msg-val", {h, t}));
    }
    // `location` is set only in the TATOM_L branch above, so it may be dereferenced only here.
    if (a.kind == TATOM_L)
        return package(lc, a.value, name, 7, a.children[1].get(), op("base-headers-msg-val-loc", {h, *location, t}));
    const Term& list = *a.children[2];
    if (list.kind != ATOMELTS_ELTS) dumpWrongFormat(tr.out, list);
    // Elements take their fresh names last first; their objects keep source order.
    std::vector<std::vector<zarvo_term>> perElement(list.children.size());
    for (size_t i = list.children.size(); i-- > 0;) perElement[i] = element(lc, *list.children[i], ht);
    std::vector<zarvo_term> objs;
    for (auto& v : perElement)
        for (auto& o : v) objs.push_back(std::move(o));
    return objs;
}

}  // namespace

std::vector<zarvo_term> headerDeclaration(LibraryObjectContext& lc, const TermList& atoms, DeclaredHeaders& declared) {
    std::vector<zarvo_term> objs;
    for (const TermP& a : atoms)
        for (auto& o : typedAtom(lc, *a, declared)) objs.push_back(std::move(o));
    return objs;
}

std::pair<std::vector<zarvo_term>, zarvo_term> headerLists(LibraryObjectContext& lc, const std::string& specName,
                                                           DeclaredHeaders& declared) {
    TranslationContext& tr = lc.tr;
    const std::string n1 = specName + "_headers", n2 = specName + "_headers_no_inputs";
    zarvo_term i1 = mkInstanceTerm(tr, n1, {}), i2 = mkInstanceTerm(tr, n2, {});
    zarvo_term all = tr.constants.nil, noInputs = tr.constants.nil;
    // Folded oldest first, so that the lists hold the newest header first.
    for (const auto& [header, direction] : declared) {
        all = op("cons", {header, all});
        if (direction != "input") noInputs = op("cons", {header, noInputs});
    }
    auto abstraction = [&](const zarvo_term& inst, zarvo_term list) {
        return op("!abstraction", {tr.constants.conditionCons, inst, std::move(list)});
    };
    // States that the instance is a member of the list type over names. For specName "ping" the
    // first theorem is called ping_headers_wf, after the name prefix.
    auto theorem = [&](const std::string& name, const zarvo_term& inst) {
        zarvo_term statement = op("member", {op("list", {tr.constants.nameType}), inst});
        return mk_zarvo_term("!theorem", {{"t", tr.namePrefix + name + "_wf"}}, {plainBterm(std::move(statement))});
    };
    std::vector<zarvo_term> objs;
    // Each definition is placed directly before the theorem that mentions it.
    objs.push_back(abstraction(i1, std::move(all)));
    objs.push_back(theorem(n1, i1));
    objs.push_back(abstraction(i2, std::move(noInputs)));
    objs.push_back(theorem(n2, i2));
    // Emptied so that the next call lists only headers declared after this one.
    declared.clear();
    return {std::move(objs), std::move(i2)};
}

}  // namespace qx::tr
