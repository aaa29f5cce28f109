// Not built yet: each entry raises Unimplemented.
#include "parser/actions/values.h"
#include "syntax/failures.h"

namespace qx {
AtexpB forceAtexp(const RuleThunk&) { throw Unimplemented("atomic expression actions"); }
}  // namespace qx
