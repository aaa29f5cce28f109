// Not built yet: each entry raises Unimplemented.
#include "parser/actions/values.h"
#include "syntax/failures.h"

namespace qx {
TermP buildPatInfix(const std::vector<ExpItem>&, Position, Position, const RegionList&, BuildCtx&) {
    throw Unimplemented("pattern infix resolution");
}
}  // namespace qx
