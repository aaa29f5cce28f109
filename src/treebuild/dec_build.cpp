// Not built yet: each entry raises Unimplemented.
#include "parser/actions/values.h"
#include "syntax/failures.h"

namespace qx {
TermP buildPat(const PatBuilder&, const RegionList&, BuildCtx&) { throw Unimplemented("pattern builders"); }
TermP buildAtpat(const AtpatBuilder&, const RegionList&, BuildCtx&) { throw Unimplemented("pattern builders"); }
TermP buildTy(const TyBuilder&, const RegionList&, BuildCtx&) { throw Unimplemented("type builders"); }
TermP buildBind(const BindBuilder&, BuildCtx&) { throw Unimplemented("binding builders"); }
}  // namespace qx
namespace qx {
TermList buildDecs(const DecsValue&, BuildCtx&) { throw Unimplemented("declaration builder"); }
}  // namespace qx
