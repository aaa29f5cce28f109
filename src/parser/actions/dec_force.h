// Helpers shared by the declaration, pattern and type actions.
#pragma once
#include <string>

#include "grammar/dec_values.h"
#include "parser/actions/force.h"
#include "parser/semval.h"

namespace qx {
namespace dec {

[[noreturn]] void wrongRule(const char* what, const RuleThunk& t);

// The capture of RHS position pos (1-based); Impossible when absent.
const Capture& captureAt(const RuleThunk& t, int pos);

// A token value held at RHS position pos: the text of a valued terminal with
// its positions. Rules that only pass a token on (tvar, tyvar, tycon) may be
// kept as their own deferred value; they are looked through.
struct TokenValue {
    SharedText text;
    Position left, right;
};
TokenValue tokenAt(const RuleThunk& t, int pos);

// The ident or vid at position pos (a deferred value, or a passed-on ID).
IdentValue identAt(const RuleThunk& t, int pos);
VidValue vidAt(const RuleThunk& t, int pos);

// True for the shared constant of an empty rule (or its rule number).
inline bool isEmptyValue(const RuleThunk& t, int rule) {
    return t.rule == rule || t.isEmptyRule();
}

TvarValue tvarAt(const RuleThunk& t, int pos);
TyconValue tyconAt(const RuleThunk& t, int pos);
ContyV forceConty(const RuleThunk& t);
ProdtysValue forceProdtys(const RuleThunk& t);
ParamValue forceParam(const RuleThunk& t);
// forceBpat into a fresh value in place.
void forceBpatInto(const RuleThunk& t, BpatValue& b);

}  // namespace dec
}  // namespace qx
