// What every step of the simplifier works with: the shared cells, the check's
// node-label counter (only the binders of lambdas made from function
// parameters take labels) and standard output for the dumps before failures.
#pragma once
#include <iosfwd>

#include "base/checked.h"
#include "simplify/translation_cells.h"

namespace qx {

struct SimplifyContext {
    TranslationCells& cells;
    Counter& labels;
    std::ostream& out;
};

}  // namespace qx
