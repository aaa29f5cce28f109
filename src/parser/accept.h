// Acceptance of one parsed file: forcing its deferred value (first phase)
// and building its labelled tree (second phase).
#pragma once
#include "parser/semval.h"
#include "syntax/term.h"

namespace qx {

struct BuildCtx;

// The tree of one accepted file: a PROG_P node holding the file's FILE_F
// node (header first, main last). `fileValue` is the value of rule 0.
TermP acceptFile(const RuleThunk& fileValue, BuildCtx& ctx);

}  // namespace qx
