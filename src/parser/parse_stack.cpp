#include "parser/parse_stack.h"

namespace qx {

// Long stacks (three entries per top-level declaration) go without
// recursion.
void releaseStackCell(const StackCell* c) noexcept {
    while (c) {
        StackNode* cell = const_cast<StackNode*>(static_cast<const StackNode*>(c));
        const StackCell* below = cell->below.detach();
        // Dropping the value may release other stacks (a deferred run's):
        // they go through here on their own.
        cell->~StackNode();
        pool::deallocate(cell, sizeof(StackNode));
        if (!below || --below->refs != 0) return;
        c = below;
    }
}

}  // namespace qx
