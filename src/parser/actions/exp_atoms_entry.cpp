// Placeholders for the atom-list entry points that the atomic-expression
// actions and builders define. Weak, so that their definitions take over
// as soon as they are linked in.
#include "parser/actions/values.h"
#include "syntax/failures.h"

namespace qx {
__attribute__((weak)) AtomsB forceAtoms(const RuleThunk&) { throw Unimplemented("atom list actions"); }
__attribute__((weak)) TermP buildAtoms(const AtomsBuilder&, BuildCtx&) {
    throw Unimplemented("atom list builders");
}
}  // namespace qx
