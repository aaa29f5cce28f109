// Not built yet: each entry raises Unimplemented.
#include "parser/actions/values.h"
#include "syntax/failures.h"

namespace qx {
ExpB forceExp(const RuleThunk&) { throw Unimplemented("expression actions"); }
}  // namespace qx
