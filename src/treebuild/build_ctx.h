// What every tree builder works with: the node counters and the parser's
// shared cells (fixity environment, infix-error cell).
#pragma once
#include "base/depth_guard.h"
#include "grammar/action_context.h"
#include "syntax/term.h"

namespace qx {

struct BuildCtx {
    TermCounters& counters;
    ActionContext& cells;
    int32_t takeLabel() { return counters.label.take(); }
};

}  // namespace qx
