/*
 * Turns a definition into terms for the library: an abstraction, a typing theorem and, when the
 * type ends in a class after any function arguments, theorems about its programmability. The
 * solver result is set first, which indexes its value binders; each definition then finds its type
 * by look-up name and by how many definitions were counted under that name before. Definitions
 * sharing a name must therefore be converted in the order in which the environment walk meets
 * their binders. Statements are built from the inside out, so loops that add quantifiers mostly
 * run backwards. The binder counts and the table of user definitions carry state from one
 * definition to the next.
 */
#include "translate/library_objects.h"

#include <deque>
#include <ostream>

#include "base/checked.h"
#include "base/failures.h"
#include "simplify/fresh_names.h"
#include "solver/solved_types.h"
#include "translate/constants.h"
#include "translate/library_terms.h"
#include "translate/types.h"
#include "zarvo/ascii/type_variables.h"
#include "zarvo/terms/names.h"

namespace qx::tr {

using zarvo::mk_zarvo_term;
using zarvo::mk_zarvo_variable_term;
using zarvo::plainBterm;
using zarvo::zarvo_bterm;
using zarvo::zarvo_term;

// ---- pieces of terms

zarvo_term classValueType(const zarvo_term& t) {
    const auto& b = t.bterms();
    if (b.size() != 2 || !b[0].vars.empty() || b[1].vars.size() != 2) throw Impossible("dest_eclass");
    return b[1].body;
}

std::pair<zarvo_term, zarvo_term> simpleComponents(const zarvo_term& t, const char* failure) {
    const auto& b = t.bterms();
    // The binder's name is dropped from the result, so it must be empty; under a real name the
    // second component could mention a variable that nothing binds any more.
    if (b.size() != 2 || !b[0].vars.empty() || b[1].vars.size() != 1 || !b[1].vars[0].empty())
        throw Impossible(failure);
    return {b[0].body, b[1].body};
}

zarvo_term programmableProposition(const char* opid, const zarvo_term& valueType, const zarvo_term& x) {
    return mk_zarvo_term(opid, levelIPrime(),
                         {plainBterm(mk_zarvo_term("Message", levelI(), {})), plainBterm(valueType), plainBterm(x)});
}

std::pair<zarvo_term, zarvo_term> classPropositions(const zarvo_term& valueType, const zarvo_term& x) {
    return {programmableProposition("programmable", valueType, x),
            programmableProposition("normal-locally-programmable", valueType, x)};
}

zarvo_term quantified(const char* opid, zarvo_term domain, std::string var, zarvo_term body) {
    return mk_zarvo_term(opid, {}, {plainBterm(std::move(domain)), zarvo_bterm{std::move(body), {std::move(var)}}});
}

// ---- binder index

BinderIndex::BinderIndex(const Solved& solved) : uni_(&solved.uni.run->uni) {
    // The same walk as the search for the n-th binder: dependency wrappers
    // looked through, the first part of a sequence before the second; an
    // environment variable ends it, and so does a form the search rejects.
    std::vector<const EnvP*> pending;
    // An explicit stack replaces recursion, so a long chain of environments does not use up the
    // call stack. For a pair, the second half waits in pending while the first is walked.
    const EnvP* cur = &solved.uni.tyc.chain;
    size_t position = 0;
    for (;;) {
        for (;;) {
            if (const auto* d = std::get_if<EnvDep>(&(*cur)->v)) {
                cur = &d->env;
            } else if (const auto* ds = std::get_if<EnvDeps>(&(*cur)->v)) {
                cur = &ds->env;
            } else if (const auto* a = std::get_if<EnvApp>(&(*cur)->v)) {
                pending.push_back(&a->second);
                cur = &a->first;
            } else {
                break;
            }
        }
        const Env& e = **cur;
        // The visitor tells whether the walk goes on. Binders of other kinds are passed over
        // without an entry. The wrapper and pair cases were already unfolded above and are listed
        // so that they do not fall into the last case, which marks an unexpected form.
        bool goOn = std::visit(Overloaded{
                                   [&](const EnvNul&) { return true; },
                                   [&](const EnvMrk&) { return true; },
                                   [&](const EnvVar&) {
                                       stopAt_ = position;
                                       return false;
                                   },
                                   [&](const EnvBin& b) {
                                       if (const auto* v = std::get_if<BindVid>(&b.binder()))
                                           binders_[v->id].push_back(Entry{position, *cur});
                                       return true;
                                   },
                                   [&](const EnvDep&) { return true; },
                                   [&](const EnvDeps&) { return true; },
                                   [&](const EnvApp&) { return true; },
                                   [&](const auto&) {
                                       // The failure is recorded, not thrown: binders met before
                                       // this point can still be found, and nth raises it when a
                                       // request goes past them.
                                       unexpectedAt_ = position;
                                       return false;
                                   },
                               },
                               e.v);
        ++position;
        if (!goOn || pending.empty()) return;
        cur = pending.back();
        pending.pop_back();
    }
}

std::optional<VPoly> BinderIndex::nth(const std::string& name, int32_t n) const {
    if (n < 1) throw Impossible("We cannot search for the nth scheme for n < 1");
    auto it = binders_.find(name);
    size_t have = it == binders_.end() ? 0 : it->second.size();
    if (size_t(n) <= have) {
        const Entry& e = it->second[size_t(n) - 1];
        // The index has already picked the right binder, so its leaf is searched alone and for the
        // first match: for n = 3 this is entry 2, searched with 1. The search is still needed to
        // obtain the scheme with the substitution applied.
        SchemeSearch r = searchNthScheme(e.leaf, *uni_, name, 1);
        if (auto* f = std::get_if<SchemeFound>(&r); f && f->count == 1) return f->scheme;
        throw Impossible("Unexpected solving environment");
    }
    // There are fewer than n such binders. If an unexpected form cut the walk short, the missing
    // binder might lie behind it, so this is a failure; otherwise the binder is absent and the
    // caller may use another source for the type.
    if (unexpectedAt_ != SIZE_MAX) throw Impossible("Unexpected solving environment");
    return std::nullopt;
}

void LibraryObjectContext::setSolveResult(std::optional<SolveResult> r) {
    // The index points into the solver result, so it is dropped before that result is replaced and
    // rebuilt from the stored one, not from the argument. Without a Solved result there is no
    // index and binderIndex gives null.
    index_.reset();
    solveResult_ = std::move(r);
    if (solveResult_)
        if (const auto* s = std::get_if<Solved>(&*solveResult_)) index_.emplace(*s);
}

// ---- type-variable names

std::map<int32_t, std::string> nameTypeVariables(const std::set<int32_t>& vars, const ParameterTypes& skip) {
    std::map<int32_t, std::string> names;
    char letter = 'A';
    std::string suffix;
    auto next = [&] {
        for (;;) {
            std::string n(1, letter);
            n += suffix;
            // After Z the letters start again with one more prime, so the names never run out or
            // repeat.
            if (letter == 'Z') {
                letter = 'A';
                suffix += '\'';
            } else {
                ++letter;
            }
            // A parameter of that name would be captured by the quantifier.
            if (!skip.count(n)) return n;
        }
    };
    // Variables 3, 7 and 9 are named C, B and A. If a declared parameter is called B, it is passed
    // over and they become D, C and A.
    for (auto it = vars.rbegin(); it != vars.rend(); ++it) names.emplace(*it, next());
    return names;
}

namespace {

// The result refers into s and lives no longer than it does. Monomorphic and overloaded schemes
// are rejected with separate messages.
const VPoly& polyScheme(const Scheme& s) {
    if (const auto* p = std::get_if<VPoly>(&s)) return *p;
    if (std::holds_alternative<VMono>(s))
        throw Impossible("monomorphic schemes are not allowed to be converted into Zarvo");
    throw Impossible("overloaded schemes are not allowed to be converted into Zarvo");
}

// What is needed to quantify one declared parameter. The domain can mention the type variables, so
// these have to be quantified outside it.
struct ParamInfo {
    std::string name;
    std::vector<std::string> typeVariables;  // explicit ones of its scheme
    zarvo_term domain;
};

ParamInfo parameterInfo(LibraryObjectContext& ctx, const std::string& p) {
    auto it = ctx.parameterTypes.find(p);
    if (it == ctx.parameterTypes.end()) throw Impossible("");
    const VPoly& s = polyScheme(it->second);
    ExplicitTypeVariables etvs(s.bound->etvs.begin(), s.bound->etvs.end());
    zarvo_term t = toZarvoType(ctx.tr, etvs, {}, 2, stripIty(s.ity));
    // A parameter that is itself a type, with a universe as its domain, is quantified over vatype
    // instead.
    zarvo_term domain = t.opname() == "universe" ? mk_zarvo_term("vatype", levelI(), {}) : t;
    return {p, std::vector<std::string>(etvs.begin(), etvs.end()), std::move(domain)};
}

// The parameters in the order the theorems quantify them: as given, except
// that a parameter named by another's domain comes (with its type
// variables) just outside the first quantifier whose domain names it; such
// a parameter is quantified even when the body does not use it.
std::vector<ParamInfo> scopedParameters(LibraryObjectContext& ctx, const std::vector<ParamInfo>& given) {
    std::map<std::string, const ParamInfo*, std::less<>> known;
    for (const auto& p : given) known.emplace(p.name, &p);
    // A deque keeps its elements in place when it grows at the end; in a vector, the pointers held
    // by known and by the frames would dangle.
    std::deque<ParamInfo> extra;  // met only in domains; `known` points into it
    std::vector<ParamInfo> out;
    // A parameter is entered when its frame is opened and placed when it is written out. Testing
    // both avoids duplicates and keeps domains that name each other from looping for ever.
    std::set<std::string, std::less<>> placed, entered;
    struct Frame {
        const ParamInfo* info;
        std::vector<std::string> deps;
        size_t next = 0;
    };
    auto frameOf = [&](const ParamInfo* info) {
        Frame f{info, {}, 0};
        // Names that are not declared parameters, such as type variables, are ignored, and so is
        // the parameter's own name.
        for (const auto& v : zarvo::fo_free_vars(info->domain))
            if (v != info->name && ctx.parameterTypes.count(v)) f.deps.push_back(v);
        return f;
    };
    for (const auto& p : given) {
        if (placed.count(p.name)) continue;
        std::vector<Frame> stack{frameOf(&p)};
        entered.insert(p.name);
        while (!stack.empty()) {
            Frame& f = stack.back();
            if (f.next < f.deps.size()) {
                const std::string& d = f.deps[f.next++];
                if (placed.count(d) || entered.count(d)) continue;
                auto k = known.find(d);
                const ParamInfo* info;
                if (k != known.end()) {
                    info = k->second;
                } else {
                    extra.push_back(parameterInfo(ctx, d));
                    info = &extra.back();
                    known.emplace(d, info);
                }
                entered.insert(d);
                // The push can relocate the frames, so f and d must not be used after it; the loop
                // fetches the top frame again.
                stack.push_back(frameOf(info));
                continue;
            }
            // A parameter is written out after the parameters its domain names. If x and y are
            // given and the domain of x names T, the result is T, x, y.
            placed.insert(f.info->name);
            out.push_back(*f.info);
            stack.pop_back();
        }
    }
    return out;
}

// Runs backwards so that the first parameter ends up outermost. Within one parameter, its type
// variables are wrapped after its domain and so stand outside it.
zarvo_term quantifyParameters(const std::vector<ParamInfo>& params, const char* opid, zarvo_term s) {
    for (size_t i = params.size(); i-- > 0;) {
        const ParamInfo& p = params[i];
        s = quantified(opid, p.domain, p.name, std::move(s));
        for (size_t j = p.typeVariables.size(); j-- > 0;)
            s = quantified(opid, mk_zarvo_term("universe", levelIPrime(), {}), p.typeVariables[j], std::move(s));
    }
    return s;
}

bool startsWithNew(const std::string& s) { return s.size() >= 4 && s.compare(0, 4, "_new") == 0; }

}  // namespace

std::vector<zarvo_term> mkLibraryObjects(LibraryObjectContext& ctx, const DefinitionToConvert& def) {
    TranslationContext& tr = ctx.tr;
    // A binder name beginning with "_new" is looked up as it is, and otherwise the definition's
    // name is used. The same key must serve for the count at the end, or later look-ups would get
    // the wrong n.
    const std::string& lookupName = startsWithNew(def.binderName) ? def.binderName : def.name;
    int32_t n = 1;
    if (auto c = ctx.binderCounts.find(lookupName); c != ctx.binderCounts.end()) n = checkedAdd(c->second, 1);

    // The type and the names of its type variables.
    std::optional<VPoly> scheme;
    if (const BinderIndex* index = ctx.binderIndex()) scheme = index->nth(lookupName, n);
    zarvo_term type = tr.constants.unitType;
    std::vector<std::string> binders;
    // The solver's scheme takes precedence; the preset type is used when the index is missing or
    // has no such binder. With neither, the names are written out and flushed before the failure
    // is raised.
    if (scheme) {
        ItyP stripped = stripIty(scheme->ity);
        std::map<int32_t, std::string> names = nameTypeVariables(scheme->bound->tyVars, ctx.parameterTypes);
        ExplicitTypeVariables etvs(scheme->bound->etvs.begin(), scheme->bound->etvs.end());
        type = toZarvoType(tr, etvs, names, 1, stripped);
        binders.assign(etvs.begin(), etvs.end());
        // This goes by ascending variable number, whereas the letters were given out descending:
        // variables 3 and 7 are named B and A, and are appended as B, A after the explicit ones.
        for (const auto& [var, name] : names) binders.push_back(name);
    } else if (def.presetType) {
        type = def.presetType->type;
        binders = def.presetType->binders;
    } else {
        tr.out << ":" << def.siteCode << ":" << def.binderName << ":" << def.name << ":" << lookupName;
        tr.out.flush();
        throw Impossible("Couldn't find " + lookupName + "'s environment");
    }

    // The parameters that the body uses become the operator's arguments.
    for (auto& p : freeParamsTerm(*def.body, ctx.parameterTypes, tr.out)) tr.usedParameters.insert(std::move(p));
    // This order becomes the order of the operator's arguments. The same list is stored in
    // userDefinitions at the end, and identifiers and infix uses build their instances from it, so
    // the two must agree.
    const std::vector<std::string> params(tr.usedParameters.begin(), tr.usedParameters.end());

    std::vector<zarvo::zarvo_parameter> lhsParams;
    if (!tr.objectId.empty()) lhsParams.push_back({"o", tr.objectId});
    if (def.level) lhsParams.push_back({"l", *def.level});
    std::vector<zarvo_bterm> lhsArgs;
    lhsArgs.reserve(params.size());
    for (const auto& p : params) lhsArgs.push_back(plainBterm(mk_zarvo_variable_term(p)));
    const zarvo_term lhs = mk_zarvo_term(tr.namePrefix + def.name, std::move(lhsParams), std::move(lhsArgs));

    std::vector<zarvo_term> objects;
    objects.push_back(mk_zarvo_term("!abstraction", {},
                                    {plainBterm(tr.constants.conditionCons), plainBterm(lhs), plainBterm(def.rhs)}));

    std::vector<ParamInfo> paramInfo;
    paramInfo.reserve(params.size());
    for (const auto& p : params) paramInfo.push_back(parameterInfo(ctx, p));
    // Only the quantifiers follow this order, which can also contain extra parameters; the
    // operator's arguments keep the order of params.
    const std::vector<ParamInfo> quantifiedParams = scopedParameters(ctx, paramInfo);

    const zarvo_term universe = mk_zarvo_term("universe", levelIPrime(), {});
    // The finished statement reads, from the outside, parameters, then type variables, then
    // membership of the operator term in its type.
    zarvo_term wf = mk_zarvo_term("member", {}, {plainBterm(type), plainBterm(lhs)});
    for (size_t i = binders.size(); i-- > 0;) wf = quantified("uall", universe, binders[i], std::move(wf));
    wf = quantifyParameters(quantifiedParams, "uall", std::move(wf));
    objects.push_back(mk_zarvo_term("!theorem", {{"t", tr.namePrefix + def.name + "_wf"}}, {plainBterm(wf)}));

    // Names already present in the type or the operator term, and the reserved ones, must not be
    // chosen for the argument variables, or they would be captured by the new quantifiers.
    zarvo::NameSet used(reservedTermNames().begin(), reservedTermNames().end());
    used.merge(zarvo::get_all_ids(type));
    used.merge(zarvo::get_all_ids(lhs));

    // Step through the function arguments to a class.
    std::vector<Quantifier> args;
    std::optional<zarvo_term> valueType;
    // For a type A -> B -> eclass(...), this collects x0 : A and x1 : B, with names varied if
    // taken, and stops at the class. A type that ends in anything else leaves valueType empty, and
    // no programmability theorem is made.
    for (zarvo_term t = type;;) {
        if (t.opname() == "eclass") {
            valueType = classValueType(t);
            break;
        }
        if (t.opname() != "function") break;
        auto [domain, codomain] = simpleComponents(t, "dest_function");
        std::string v = freshId(tr.freshNames, std::string("x").append(std::to_string(args.size())),
                                [&](std::string_view s) { return used.count(std::string(s)) != 0; });
        used.insert(v);
        args.push_back({std::move(domain), std::move(v)});
        t = std::move(codomain);
    }

    if (valueType) {
        zarvo_term f = lhs;
        // The theorems speak of a class, so a definition that is a function is first applied to
        // all its argument variables.
        for (const auto& [domain, v] : args) f = zarvo::mk_zarvo_apply_term(std::move(f), mk_zarvo_variable_term(v));
        zarvo_term nlp = programmableProposition("normal-locally-programmable", *valueType, f);
        zarvo_term prog = programmableProposition("programmable", *valueType, f);
        const zarvo::NameSet inValue = zarvo::getVariablesZarvoType(*valueType, tr.out);

        // Classes among the arguments become hypotheses, the first
        // argument's outermost.
        std::vector<ProgrammableProps> perArg(args.size());
        // The set of used names is handed from one call to the next, which keeps the variables of
        // different arguments apart. The calls run from the last argument, but the results are
        // stored by index.
        for (size_t i = args.size(); i-- > 0;) {
            perArg[i] = mkProgrammableProps(std::move(used), args[i].first, mk_zarvo_variable_term(args[i].second),
                                            tr.freshNames);
            used = std::move(perArg[i].names);
        }
        std::vector<Quantifier> r;
        for (auto& a : perArg)
            for (auto& q : a.quantifiers) r.push_back(std::move(q));
        for (size_t i = perArg.size(); i-- > 0;) {
            for (size_t j = perArg[i].propositions.size(); j-- > 0;) {
                // The pair holds the programmable proposition first and the
                // normal-locally-programmable one second; each goes as a hypothesis into the
                // theorem of its own kind.
                const auto& [p, q] = perArg[i].propositions[j];
                nlp = mk_zarvo_term("implies", {}, {plainBterm(q), plainBterm(std::move(nlp))});
                prog = mk_zarvo_term("implies", {}, {plainBterm(p), plainBterm(std::move(prog))});
            }
        }
        for (auto& q : args) r.push_back(std::move(q));
        // This loop runs forwards, so the last entry of r becomes the outermost quantifier. With
        // arguments x0, x1 and one class variable y, r is y, x0, x1 and the statement begins all
        // x1. all x0. all y.
        for (const auto& [domain, v] : r) {
            nlp = quantified("all", domain, v, std::move(nlp));
            prog = quantified("all", domain, v, std::move(prog));
        }
        const zarvo_term vatype = mk_zarvo_term("vatype", levelIPrime(), {});
        for (size_t i = binders.size(); i-- > 0;) {
            // A type variable that occurs in the class's value type ranges over vatype, the others
            // over the plain universe.
            const zarvo_term& d = inValue.count(binders[i]) ? vatype : universe;
            nlp = quantified("all", d, binders[i], std::move(nlp));
            prog = quantified("all", d, binders[i], std::move(prog));
        }
        nlp = quantifyParameters(quantifiedParams, "all", std::move(nlp));
        prog = quantifyParameters(quantifiedParams, "all", std::move(prog));

        const zarvo_term props = mk_zarvo_term(
            "!cons", {},
            {plainBterm(mk_zarvo_term("!property", {{"t", "extract_required"}},
                                      {plainBterm(mk_zarvo_term("!bool", {{"b", "T"}}, {}))})),
             plainBterm(tr.constants.propertyNil)});
        auto theorem = [&](const char* suffix, zarvo_term statement) {
            zarvo_term th = mk_zarvo_term("!theorem", {{"t", tr.namePrefix + def.name + suffix}},
                                          {plainBterm(std::move(statement))});
            return mk_zarvo_term("!include_properties", {}, {plainBterm(props), plainBterm(std::move(th))});
        };
        objects.push_back(theorem("_nlp", std::move(nlp)));
        // The programmable statement is built in either case but is emitted on request, after the
        // "_nlp" one.
        if (def.withProgrammable) objects.push_back(theorem("_programmable", std::move(prog)));
    }

    // Counting comes last, so a definition that failed above is not counted and does not shift the
    // look-up of the next one with this name.
    auto c = ctx.binderCounts.find(lookupName);
    if (c == ctx.binderCounts.end())
        ctx.binderCounts.emplace(lookupName, 1);
    else
        c->second = checkedAdd(c->second, 1);
    tr.userDefinitions[def.name] = params;
    return objects;
}

}  // namespace qx::tr
