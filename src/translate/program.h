// A simplified, checked program as the ordered list of its library objects.
#pragma once
#include <string>
#include <vector>

#include "constraints/counters.h"
#include "simplify/translation_cells.h"
#include "solver/uni_env.h"
#include "translate/library_objects.h"

namespace qx::tr {

// What a conversion works with besides the program: the library-object
// context (and through it the translation's), the simplifier's cells, and
// the solver's settings and counters for the solver run on the program.
struct ProgramConversion {
    LibraryObjectContext& objects;
    TranslationCells& cells;
    SolverSettings& solver;
    ConstraintCounters& counters;
};

// The objects of every file in file order: per file those of its
// declarations. Every cell of the conversion is reset when it starts, so a
// failed call leaves nothing behind for the next one. An untypable program
// raises Impossible "the piece of code should be typable" before any
// declaration is translated. solved, when given, is a solve of env without
// error (the check's), read instead of solving env again.
std::vector<zarvo::zarvo_term> toZarvoProgram(ProgramConversion& conv, const TermP& program, const EnvP& env,
                                              bool subtyping, const std::string& obid, const std::string& path,
                                              const KeptSolve* solved = nullptr);

}  // namespace qx::tr
