/*
 * Turns a checked program into its library objects: it resets the shared translation cells, gets a
 * solve of the environment, then walks the files and their declarations in order. Value and main
 * declarations give objects at once, message declarations also feed the declared headers, and type
 * and parameter declarations add no objects themselves. After a file's declarations come its
 * header lists and, if it has a main, three standard definitions over each main expression. All
 * steps share one context, so the reset and the solve result must be in place before the first
 * declaration is translated.
 */
#include "translate/program.h"

#include <ostream>

#include "base/failures.h"
#include "simplify/fresh_names.h"
#include "translate/constants.h"
#include "translate/declaration_tables.h"
#include "translate/headers.h"
#include "translate/program_name.h"
#include "translate/translate.h"
#include "zarvo/terms/names.h"

namespace qx::tr {

using zarvo::mk_zarvo_term;
using zarvo::plainBterm;
using zarvo::zarvo_term;

namespace {

// Clears before it fills: the built-in operators go into constantArities only after the previous
// program's entries are gone, so an entry left by an earlier conversion cannot survive beside
// them.
void reset(ProgramConversion& conv, const Term& program, const std::string& obid) {
    LibraryObjectContext& lc = conv.objects;
    TranslationContext& tr = lc.tr;
    resetFreshNames(tr.freshNames, program);
    lc.binderCounts.clear();
    lc.parameterTypes.clear();
    tr.constantArities.clear();
    tr.deciderTable.clear();
    tr.userDefinitions.clear();
    tr.usedParameters.clear();
    tr.boundNames.clear();
    tr.declaredParameters.clear();
    tr.objectId = obid;
    tr.namePrefix.clear();
    const std::pair<const char*, const char*> builtins[] = {{"inl", "inl"}, {"inr", "inr"}, {"isl", "isl"},
                                                             {"!", "bnot"},  {"fst", "pi1"}, {"snd", "pi2"},
                                                             {"eqof", "eqof"}};
    // Each built-in takes a single argument, and the second name of the pair is the operator it
    // becomes: "!" maps to bnot and "fst" to pi1.
    for (auto [name, opid] : builtins) tr.constantArities[name] = OperatorEntry{{ArgPosition{{}, "x"}}, opid};
}

// Class (Loc * Msg): the type of a main declaration.
zarvo_term mainClassType(const ConstantTerms& k) {
    // Gives the same shape as toZarvoType does for a Class over the product of Loc and Msg, but
    // with the binder names e and es fixed.
    zarvo_term message = mk_zarvo_term("Message", levelI(), {});
    zarvo_term pair = mk_zarvo_term("product", {}, {plainBterm(k.idType), zarvo::zarvo_bterm{message, {""}}});
    return mk_zarvo_term("eclass", levelIPrime(), {plainBterm(message), zarvo::zarvo_bterm{pair, {"e", "es"}}});
}

void append(std::vector<zarvo_term>& into, std::vector<zarvo_term> more) {
    for (auto& o : more) into.push_back(std::move(o));
}

// Expects a binding of name, parameter list and body. A binding that still has parameters raises
// Impossible, as they must have been moved into the body earlier. The caller has already checked
// that dec has its one child.
std::vector<zarvo_term> valueDefinition(LibraryObjectContext& lc, const Term& dec) {
    const Term& b = *dec.children[0];
    if (b.kind != BIND_DEC || b.children.size() != 3 || b.children[1]->kind != PARAM_P ||
        !b.children[1]->children.empty())
        throw Impossible("this term should have been transformed");
    const std::string& x = identifierName(*b.children[0]);
    zarvo_term body = toZarvoTerm(b.children[2], lc.tr);
    auto objs = mkLibraryObjects(lc, {std::nullopt, b.value, x, std::nullopt, 8, b.children[2].get(), body, false});
    // Type conversion adds to usedParameters, so the set is emptied once the objects exist;
    // otherwise this declaration's parameters would still be there for the next one.
    lc.tr.usedParameters.clear();
    return objs;
}

std::vector<zarvo_term> mainDeclaration(LibraryObjectContext& lc, const Term& dec, const std::string& specName) {
    const TermP& e = dec.children[0];
    zarvo_term body = toZarvoTerm(e, lc.tr);
    // The type of a main is fixed and handed over as a preset, while valueDefinition passes none.
    // For a specification named ping the object is called ping_main.
    auto objs = mkLibraryObjects(lc, {std::nullopt, dec.value, specName + "_main",
                                      PresetType{mainClassType(lc.tr.constants), {}}, 9, e.get(), body, true});
    lc.tr.usedParameters.clear();
    return objs;
}

// Three functions of an event ordering over each main expression of the file.
std::vector<zarvo_term> mkStdDefinitions(LibraryObjectContext& lc, const Term& file, const std::string& specName,
                                         const zarvo_term& headers) {
    TranslationContext& tr = lc.tr;
    std::vector<zarvo_term> objs;
    for (const TermP& d : file.children) {
        if (d->kind != DEC_MAIN || d->children.size() != 1) continue;
        const TermP& e = d->children[0];
        // Translated once and used in all three bodies below, which is why usedParameters is
        // cleared only after the inner loop and not per definition.
        zarvo_term t = toZarvoTerm(e, tr);
        // The lambda below binds the event ordering around t, so its name has to differ from every
        // identifier in t; a clash would capture a variable of the main expression.
        VidSet avoid = reservedTermNames();
        for (auto& id : zarvo::get_all_ids(t)) avoid.insert(id);
        const std::string eo = freshId(tr.freshNames, "eo", avoid);
        const zarvo_term v = zarvo::mk_zarvo_variable_term(eo);
        // All three definitions have this type, a function from event orderings to propositions.
        const zarvo_term ft = mk_zarvo_term(
            "function", {},
            {plainBterm(tr.constants.eventOrdering), zarvo::zarvo_bterm{mk_zarvo_term("prop", levelIPrime(), {}), {""}}});
        struct Standard {
            const char* suffix;
            const char* opid;
            bool withHeaders;
            int32_t site;
        };
        const Standard standards[] = {{"_stdma", "std-ma", true, 10},
                                      {"_message-constraint", "message-constraint", true, 11},
                                      {"_messages-delivered", "messages-delivered", false, 12}};
        // For a specification ping the first round defines ping_stdma as a function of the event
        // ordering whose body is std-ma over that ordering, t and the headers. The last round
        // leaves the headers out.
        for (const Standard& st : standards) {
            std::vector<zarvo::zarvo_bterm> args{plainBterm(v), plainBterm(t)};
            if (st.withHeaders) args.push_back(plainBterm(headers));
            zarvo_term body = zarvo::mk_zarvo_lambda_term(mk_zarvo_term(st.opid, levelI(), std::move(args)), eo);
            append(objs, mkLibraryObjects(lc, {std::string("i"), "", specName + st.suffix, PresetType{ft, {}},
                                               st.site, e.get(), std::move(body), false}));
        }
        tr.usedParameters.clear();
    }
    return objs;
}

}  // namespace

std::vector<zarvo_term> toZarvoProgram(ProgramConversion& conv, const TermP& program, const EnvP& env,
                                       bool subtyping, const std::string& obid, const std::string& path,
                                       const KeptSolve* known) {
    LibraryObjectContext& lc = conv.objects;
    TranslationContext& tr = lc.tr;
    reset(conv, *program, obid);
    tr.dumpNumbering.reset();
    // The counters are read before drawAgain acts on them, because dumpNumbering pairs the start
    // of the kept solve with the point where this conversion stands now.
    if (known) {
        // What a solve from here would have drawn is read from the kept one.
        tr.dumpNumbering = DumpNumbering{known->before, conv.counters.read()};
        conv.counters.drawAgain(known->before, known->after);
    }
    SolveResult solved = known ? SolveResult(known->solved) : runSolver(subtyping, conv.solver, conv.counters, env);
    if (std::holds_alternative<Unsolvable>(solved)) throw Impossible("the piece of code should be typable");
    // Copied here and moved away on the next line, so these two stores cannot change places.
    tr.solvedEnvironment = solved;
    lc.setSolveResult(std::move(solved));
    // Derived once from the path, so all files without a specification header share this name.
    const std::string defaultName = defaultSpecificationName(path);

    if (program->kind != PROG_P) dumpWrongFormat(tr.out, *program);
    std::vector<zarvo_term> result;
    DeclaredHeaders declared;
    for (const TermP& file : program->children) {
        if (file->kind != FILE_F) dumpWrongFormat(tr.out, *file);
        const TermList& decs = file->children;
        size_t first = 0;
        std::string specName = defaultName;
        tr.namePrefix.clear();
        // Only a header in first place sets the name and the prefix; first = 1 then keeps it out
        // of the loop. A later one with two children is passed over there and changes neither.
        if (!decs.empty() && decs[0]->kind == DEC_SPEC) {
            const Term& h = *decs[0];
            if (h.children.size() != 2) throw Impossible("wrong term format");
            specName = identifierName(*h.children[0]);
            tr.namePrefix = identifierName(*h.children[1]);
            first = 1;
        }
        bool hasMain = false;
        for (size_t i = first; i < decs.size(); ++i) {
            const Term& d = *decs[i];
            const size_t n = d.children.size();
            // In this switch continue means the declaration is dealt with, while break leads to
            // dumpWrongFormat below it. A known kind with the wrong number of children therefore
            // ends up in the same place as an unknown kind.
            switch (d.kind) {
                case DEC_IMPORT: continue;
                case DEC_SPEC:
                    if (n == 2) continue;
                    break;
                case DEC_TYPEOF:
                    if (n == 1) continue;
                    break;
                case DEC_TYFUN:
                    if (n == 3) continue;
                    break;
                case DEC_MSGS:
                    append(result, headerDeclaration(lc, d.children, declared));
                    continue;
                case DEC_PARSE:
                    if (n == 0) throw Impossible("term is not parsable");
                    break;
                case DEC_MAIN:
                    if (n != 1) break;
                    hasMain = true;
                    append(result, mainDeclaration(lc, d, specName));
                    continue;
                case DEC_LET:
                    if (n != 1) break;
                    append(result, valueDefinition(lc, d));
                    continue;
                case DEC_LETR:
                    if (n == 1) throw Impossible("this term should have been transformed");
                    break;
                case DEC_PARAM:
                case DEC_TYCON:
                case DEC_TYPARAM:
                case DEC_CONS:
                case DEC_EQTYCON:
                case DEC_ETPARAM:
                case DEC_OCONS: {
                    // The exact number of children this kind must have: a DEC_CONS with 4, for
                    // example, misses its 3 and is dumped instead of declared.
                    const size_t want = d.kind == DEC_PARAM ? 2
                                        : d.kind == DEC_EQTYCON || d.kind == DEC_ETPARAM ? 4
                                        : d.kind == DEC_OCONS ? 5
                                                              : 3;
                    if (n != want) break;
                    declareNames(lc, d);
                    continue;
                }
                default: break;
            }
            dumpWrongFormat(tr.out, d);
        }
        // Stays nil when no headers are declared, and the standard definitions then receive nil as
        // their headers argument.
        zarvo_term headersTerm = tr.constants.nil;
        if (!declared.empty()) {
            // Has to come after the declaration loop, which hands declared to headerDeclaration,
            // and before mkStdDefinitions, which takes the instance.
            auto [lists, instance] = headerLists(lc, specName, declared);
            append(result, std::move(lists));
            headersTerm = std::move(instance);
        }
        if (hasMain) append(result, mkStdDefinitions(lc, *file, specName, headersTerm));
        tr.namePrefix.clear();
    }
    clearFreshNames(tr.freshNames);
    conv.cells.declaredParameters.clear();
    return result;
}

}  // namespace qx::tr
