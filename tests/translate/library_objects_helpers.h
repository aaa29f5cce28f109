// A conversion state for library-object tests: constants, fresh-name cells,
// the translation's context and the library-object context, with solver
// results made from short environments.
#pragma once
#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "../solver/type_builders.h"
#include "base/failures.h"
#include "constraints/counters.h"
#include "simplify/nodes.h"
#include "solver/uni_env.h"
#include "translate/library_objects.h"
#include "zarvo/ascii/writer.h"

namespace qx::test {

using namespace qx::testing;

// The ASCII text of a term with the writer's blanks and line feeds removed.
inline std::string flat(const zarvo::zarvo_term& t) {
    std::string s = zarvo::toStringAsciiTerm("", t);
    s.erase(std::remove_if(s.begin(), s.end(), [](char c) { return c == ' ' || c == '\n'; }), s.end());
    return s;
}

inline std::vector<std::string> flat(const std::vector<zarvo::zarvo_term>& ts) {
    std::vector<std::string> r;
    for (const auto& t : ts) r.push_back(flat(t));
    return r;
}

// The solver's result over the environments in order.
inline SolveResult solveParts(const std::vector<EnvP>& parts) {
    SolverSettings settings = makeSolverSettings();
    ConstraintCounters counters;
    counters.reset();
    return runSolver(false, settings, counters, list2env(parts));
}

inline EnvP vidBinder(const std::string& id, Scheme s, int32_t label = 1) {
    return envDep(label, bin(Origin::USERCODE, BindVid{id, std::move(s)}));
}

inline Scheme polyOf(ItyP t, std::vector<int32_t> tyvars = {}, std::vector<std::string> etvs = {}) {
    return poly(bound(std::move(tyvars), std::move(etvs), {}), std::move(t));
}

struct Conversion {
    tr::ConstantTerms k;
    FreshNameCells fresh;
    std::ostringstream out;
    tr::TranslationContext tc{k, fresh, out};
    tr::LibraryObjectContext lc{tc};

    Conversion() { fresh.idStream = IdStream{}; }

    void solved(const std::vector<EnvP>& parts) { lc.setSolveResult(solveParts(parts)); }
    // A declared parameter: known to the tables of both passes.
    void parameter(const std::string& p, Scheme s) {
        lc.parameterTypes[p] = std::move(s);
        tc.declaredParameters.insert(p);
    }

    // The objects of a definition, or the failure's message after "!".
    std::vector<std::string> objects(tr::DefinitionToConvert d) {
        try {
            return flat(tr::mkLibraryObjects(lc, d));
        } catch (const Impossible& e) {
            return {"!" + e.message};
        }
    }
};

// A definition named `name` whose body is the expression `body`.
inline tr::DefinitionToConvert definition(std::string name, const TermP& body, zarvo::zarvo_term rhs,
                                          std::string binder = "") {
    return tr::DefinitionToConvert{std::nullopt, std::move(binder), std::move(name), std::nullopt, 1,
                                   body.get(), std::move(rhs), false};
}

}  // namespace qx::test
