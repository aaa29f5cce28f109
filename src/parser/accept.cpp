// Not built yet: each entry raises Unimplemented.
#include "parser/actions/values.h"
#include "syntax/failures.h"
#include "parser/accept.h"
namespace qx {
TermP acceptFile(const RuleThunk&, BuildCtx&) { throw Unimplemented("tree building"); }
}  // namespace qx
