// The cells that the simplifier and the translation into library objects
// share for the whole process, and the two constant nodes made with them.
// Each pass sets the cells up when it starts and empties them when it
// returns normally; a pass that fails leaves them as they were.
#pragma once
#include "simplify/fresh_names.h"
#include "syntax/free_ids.h"
#include "syntax/term.h"

namespace qx {

struct TranslationCells {
    FreshNameCells freshNames;
    VidSet declaredParameters;  // parameter names of the program being simplified
    // PARAM_P without children, label 0: the parameter list of every binding
    // that the simplifier makes.
    const TermP emptyParamNode;
    // PROG_P without children, label 0: part of the solver's configuration.
    const TermP emptyProgNode;

    TranslationCells();
    TranslationCells(const TranslationCells&) = delete;
    TranslationCells& operator=(const TranslationCells&) = delete;
};

}  // namespace qx
