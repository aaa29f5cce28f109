// Fallbacks for the walkers and builders of other families that the
// declarations use; the owners' definitions replace them at link time.
#include "parser/actions/values.h"
#include "syntax/failures.h"

namespace qx {
[[gnu::weak]] SconValue forceScon(const RuleThunk&) { throw Unimplemented("special constants"); }
[[gnu::weak]] std::shared_ptr<const TypevarseqValue> forceTypevarItems(const RuleThunk&) {
    throw Unimplemented("type-variable lists");
}
[[gnu::weak]] std::shared_ptr<const OtypeseqsValue> forceOtypeseqs(const RuleThunk&) {
    throw Unimplemented("overloading type sequences");
}
[[gnu::weak]] std::shared_ptr<const VidsValue> forceVids(const RuleThunk&) { throw Unimplemented("identifier lists"); }
[[gnu::weak]] std::shared_ptr<const TatomsValue> forceTatoms(const RuleThunk&) { throw Unimplemented("typed atoms"); }
[[gnu::weak]] TermP buildSconLeaf(const SconValue&, BuildCtx&) { throw Unimplemented("special constants"); }
[[gnu::weak]] TermList buildVids(const VidsValue&, BuildCtx&) { throw Unimplemented("identifier lists"); }
[[gnu::weak]] TermList buildMsgsTatoms(const TatomsValue&, BuildCtx&) { throw Unimplemented("typed atoms"); }
}  // namespace qx
