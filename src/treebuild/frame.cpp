// Not built yet: each entry raises Unimplemented.
#include "parser/actions/values.h"
#include "syntax/failures.h"

namespace qx {
TermP buildVidLeaf(const VidValue&, const RegionList&, BuildCtx&) { throw Unimplemented("identifier leaves"); }
}  // namespace qx
namespace qx {
TermP buildMainDec(const MainValue&, BuildCtx&) { throw Unimplemented("main declaration"); }
}  // namespace qx
