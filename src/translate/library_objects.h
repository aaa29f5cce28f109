// The library objects of one translated definition: the abstraction that
// introduces its operator, the theorem that states the operator's type and,
// for definitions whose value is a class, the programmability theorems.
#pragma once
#include <cstdint>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "constraints/env.h"
#include "solver/uni_env.h"
#include "translate/context.h"
#include "zarvo/terms/term.h"

namespace qx::tr {

using ParameterTypes = std::map<std::string, Scheme, std::less<>>;

// The value binders of a solved environment, in the order a search for the
// n-th binder of a name meets them, indexed by name once per solver result.
class BinderIndex {
public:
    BinderIndex() = default;
    explicit BinderIndex(const Solved& solved);
    // The scheme of the n-th (from 1) binder of the name, with the solver's
    // substitution applied; none when the search would find no binder.
    // Raises the search's own failures where the search would.
    std::optional<VPoly> nth(const std::string& name, int32_t n) const;

private:
    struct Entry {
        size_t position;  // in the walk
        EnvP leaf;        // the ENVBIN
    };
    std::unordered_map<std::string, std::vector<Entry>> binders_;
    // Where the walk stops (an environment variable) and where it meets a
    // form it does not expect; npos when it meets none.
    size_t stopAt_ = SIZE_MAX, unexpectedAt_ = SIZE_MAX;
    const Uni* uni_ = nullptr;
};

// The state that every definition's objects are made with; the tables are
// filled by the program translation and read here, and the translation of
// expressions shares the user-definition table and the referenced
// parameters through `tr`.
struct LibraryObjectContext {
    TranslationContext& tr;
    ParameterTypes parameterTypes;                                // declared parameters
    std::map<std::string, int32_t, std::less<>> binderCounts;     // binders of a name used so far

    explicit LibraryObjectContext(TranslationContext& t) : tr(t) {}
    LibraryObjectContext(const LibraryObjectContext&) = delete;
    LibraryObjectContext& operator=(const LibraryObjectContext&) = delete;

    // The program's solver result; its binders are indexed here once.
    void setSolveResult(std::optional<SolveResult> r);
    const std::optional<SolveResult>& solveResult() const { return solveResult_; }
    const BinderIndex* binderIndex() const { return index_ ? &*index_ : nullptr; }

private:
    std::optional<SolveResult> solveResult_;
    std::optional<BinderIndex> index_;
};

// The declared parameters that the body uses and does not bind itself.
// Order and repetitions carry no meaning.
std::vector<std::string> freeParamsTerm(const Term& body, const ParameterTypes& parameters,
                                        std::ostream& out);

// A quantifier of a statement: its domain and the variable it binds.
using Quantifier = std::pair<zarvo::zarvo_term, std::string>;
// (programmable, normal-locally-programmable) of one class.
using PropositionPair = std::pair<zarvo::zarvo_term, zarvo::zarvo_term>;

struct ProgrammableProps {
    zarvo::NameSet names;
    std::vector<Quantifier> quantifiers;
    std::vector<PropositionPair> propositions;
};

// The propositions of the classes reachable in a value x of the given type,
// through products and function results.
ProgrammableProps mkProgrammableProps(zarvo::NameSet names, const zarvo::zarvo_term& type,
                                      const zarvo::zarvo_term& value, FreshNameCells& fresh);

// A type given by the caller instead of one found by the solver, with the
// names of its type variables.
struct PresetType {
    zarvo::zarvo_term type;
    std::vector<std::string> binders;
};

struct DefinitionToConvert {
    std::optional<std::string> level;
    std::string binderName;
    std::string name;
    std::optional<PresetType> presetType;
    int32_t siteCode = 0;
    const Term* body = nullptr;
    zarvo::zarvo_term rhs;
    bool withProgrammable = false;
};

// The abstraction, the well-formedness theorem and the programmability
// theorems of one definition, in this order. On success the definition is
// counted under its look-up name and recorded in userDefinitions.
std::vector<zarvo::zarvo_term> mkLibraryObjects(LibraryObjectContext& ctx, const DefinitionToConvert& def);

// The names given to generalised type variables, largest number first:
// "A" .. "Z", "A'" .. "Z'", "A''" ...; a name in `skip` is passed over.
std::map<int32_t, std::string> nameTypeVariables(const std::set<int32_t>& vars,
                                                 const ParameterTypes& skip);

}  // namespace qx::tr
