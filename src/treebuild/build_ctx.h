// What every tree builder works with: the node counters and the parser's
// shared cells (fixity environment, infix-error cell).
#pragma once
#include <cstdint>

#include "parser/action_context.h"
#include "syntax/depth_guard.h"
#include "syntax/term.h"

namespace qx {

struct BuildCtx {
    TermCounters& counters;
    ActionContext& cells;
    // The deepest frame whose stack check passed: a builder less than
    // kStackSlack below it has room left for sure and skips the check.
    uintptr_t stackCheckedAt = UINTPTR_MAX;

    int32_t takeLabel() { return counters.label.take(); }

    // The stack check of the builders that recurse on nesting: one real
    // check per kStackSlack bytes of depth, not one per builder call. The
    // slack is a small part of the room the check keeps free.
    static constexpr uintptr_t kStackSlack = uintptr_t(64) << 10;
    void ensureStackRoom() {
        const uintptr_t here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
        if (here >= stackCheckedAt - kStackSlack && here <= stackCheckedAt) return;
        qx::ensureStackRoom();
        stackCheckedAt = here;
    }
};

}  // namespace qx
