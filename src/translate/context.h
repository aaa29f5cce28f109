// What every translation of an expression works with: the shared constants,
// the fresh-name cells, the tables that the program translation fills before
// it translates a definition, and the cells the translation itself updates.
#pragma once
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "simplify/translation_cells.h"
#include "solver/uni_env.h"
#include "syntax/free_ids.h"
#include "translate/constants.h"

namespace qx::tr {

// One argument position of an operator that an identifier stands for: the
// names it binds in that argument and the preferred name of its variable.
struct ArgPosition {
    std::vector<std::string> binders;
    std::string base;
};
struct OperatorEntry {
    std::vector<ArgPosition> positions;
    std::string opid;
};

// How a dump shows the variables of a solve that was read instead of
// repeated: a number drawn at or after `from` as the repeat, started at
// `to`, would have drawn it.
struct DumpNumbering {
    ConstraintCounters::Reading from, to;
};

struct TranslationContext {
    const ConstantTerms& constants;
    FreshNameCells& freshNames;  // shared with the simplifier
    std::ostream& out;           // dumps before failures

    VidSet boundNames;  // names bound by the enclosing binders
    // The program's parameters (the names whose types the program
    // translation records), read only here.
    VidSet declaredParameters;
    VidSet usedParameters;  // parameters the definition being translated depends on
    std::map<std::string, std::vector<std::string>, std::less<>> userDefinitions;
    std::map<std::string, OperatorEntry, std::less<>> constantArities;
    std::map<std::string, std::string, std::less<>> deciderTable;  // type constructor -> decider
    std::string namePrefix;  // of instance terms
    std::string objectId;    // "" gives instance terms without an object parameter
    std::optional<SolveResult> solvedEnvironment;
    std::optional<DumpNumbering> dumpNumbering;  // none: the types' own numbers

    TranslationContext(const ConstantTerms& k, FreshNameCells& f, std::ostream& o)
        : constants(k), freshNames(f), out(o) {}
    TranslationContext(const TranslationContext&) = delete;
    TranslationContext& operator=(const TranslationContext&) = delete;
};

// The eight names that a generated binder around a term avoids besides the
// term's own identifiers.
const VidSet& reservedTermNames();

// The debug text of a type of the solved environment in a dump.
std::string dumpedType(const TranslationContext& ctx, const Ity& t);

// Flushes a dump; a stream that failed raises OutputError "flushOut".
void flushDump(std::ostream& out);

// Writes the node, flushes, and raises Impossible "wrong term format".
[[noreturn]] void dumpWrongFormat(std::ostream& out, const Term& n);

// The name of an identifier leaf; Impossible "term is not an identifier".
std::string identifierName(const Term& n);

// The instance of a generated definition over the argument terms.
zarvo::zarvo_term mkInstanceTerm(const TranslationContext& ctx, const std::string& name,
                                 std::vector<zarvo::zarvo_term> args);

}  // namespace qx::tr
