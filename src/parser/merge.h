// Joining the per-input trees of one parse into the program's tree.
#pragma once
#include <vector>

#include "syntax/term.h"

namespace qx {

// One PROG_P node whose children are the children of all trees in order.
// No tree: a new empty PROG_P node; one tree: that tree unchanged. Otherwise
// n - 1 labels are taken, the join of the last two trees first. Raises
// Impossible "merge programs" when a joined tree is not a PROG_P node.
TermP merge(const std::vector<TermP>& trees, Counter& labels);

}  // namespace qx
