/*
 * Builds the two shared childless nodes.
 */
#include "simplify/translation_cells.h"

namespace qx {

// Const members cannot be assigned in the body.
TranslationCells::TranslationCells()
    : emptyParamNode(mk_term(PARAM_P, 0, "", {}, {}, {})), emptyProgNode(mk_term(PROG_P, 0, "", {}, {}, {})) {}

}  // namespace qx
