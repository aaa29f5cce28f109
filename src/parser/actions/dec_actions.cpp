// Not built yet: each entry raises Unimplemented.
#include "parser/actions/values.h"
#include "syntax/failures.h"

namespace qx {
DecB forceDec(const RuleThunk&) { throw Unimplemented("declaration actions"); }
BindB forceBind(const RuleThunk&) { throw Unimplemented("binding actions"); }
PatB forcePat(const RuleThunk&) { throw Unimplemented("pattern actions"); }
AtpatB forceAtpat(const RuleThunk&) { throw Unimplemented("pattern actions"); }
TyB forceTy(const RuleThunk&) { throw Unimplemented("type actions"); }
VidValue forceVid(const RuleThunk&) { throw Unimplemented("identifier actions"); }
IdentValue forceIdent(const RuleThunk&) { throw Unimplemented("identifier actions"); }
}  // namespace qx
