// Not built yet: each entry raises Unimplemented.
#include "parser/actions/values.h"
#include "syntax/failures.h"

namespace qx {
TermP buildAtexp(const AtexpBuilder&, const RegionList&, BuildCtx&) { throw Unimplemented("atomic expression builders"); }
}  // namespace qx
