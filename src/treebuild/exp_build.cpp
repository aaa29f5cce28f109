// Not built yet: each entry raises Unimplemented.
#include "parser/actions/values.h"
#include "syntax/failures.h"

namespace qx {
TermP buildExp(const ExpBuilder&, const RegionList&, BuildCtx&) { throw Unimplemented("expression builders"); }
}  // namespace qx
