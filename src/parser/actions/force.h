// The first phase: forcing the deferred value of a nonterminal into its
// first-phase value (grammar/). Each raises Impossible for a value made by
// a rule the nonterminal does not have.
#pragma once
#include <string>

#include "grammar/atexp_values.h"
#include "grammar/dec_values.h"
#include "grammar/exp_values.h"
#include "grammar/values.h"
#include "parser/semval.h"

namespace qx {

// ---- Expressions, declarations, patterns, types ------------------------
// The shared text of the valued terminal at RHS position pos.
inline const TokenText& tokenTextAt(const RuleThunk& t, int pos) {
    (void)t.text(pos);  // raises Impossible when there is none
    return t.captures()[size_t(pos - 1)].text();
}
// Expressions (exp, andorexp, infexp and what they contain).
ExpB forceExp(const RuleThunk& t);
// Atomic expressions (atexp).
AtexpB forceAtexp(const RuleThunk& t);
// Atom-list literals (atoms: an ATOMS token or a bracketed atom sequence).
AtomsB forceAtoms(const RuleThunk& t);
// Declarations (dec), bindings (bind), patterns (pat, lampat, bpat),
// atomic patterns (atpat), types (ty, conty, ...).
DecB forceDec(const RuleThunk& t);
BindB forceBind(const RuleThunk& t);
PatB forcePat(const RuleThunk& t);
AtpatB forceAtpat(const RuleThunk& t);
TyB forceTy(const RuleThunk& t);
// Type sequences (typeseq, rules 223 and 224).
TyB forceTypeseq(const RuleThunk& t);
VidValue forceVid(const RuleThunk& t);
IdentValue forceIdent(const RuleThunk& t);

// ---- Atomic expressions, constants, imports, type variable sequences ----
// scon (rules 91-96).
SconValue forceScon(const RuleThunk& t);
// atomsl (rules 17-19, the empty constant included).
AtomslValue forceAtomsl(const RuleThunk& t);
// tatoms (rule 45, or the empty constant of rule 44 giving no typed atoms).
TatomsValue forceTatoms(const RuleThunk& t);
// vids of an import (rules 97, 98).
VidsValue forceVids(const RuleThunk& t);
// typevarseq (rules 221, 222).
TypevarseqValue forceTypevarseq(const RuleThunk& t);
// The otypeseqs of a typeseqset (rules 227, 228; the typeseqset passes this
// value on, and a value of its own rule 229 is taken too).
OtypeseqsValue forceOtypeseqs(const RuleThunk& t);

// ---- Declarations: precedences, bound patterns, type sequences --------
// The precedence text of an infix declaration or binding (rules 58-60).
int32_t readPrecedence(const RuleThunk& prec);
int32_t readPrecedenceText(const std::string& text);
BpatValue forceBpat(const RuleThunk& t);
TypeseqV forceTypeseqValue(const RuleThunk& t);

// ---- Expression items, compositions, matches -----------------------------
// An `expitems` sequence (rules 149-180) into its items, in source order.
ExpItems forceExpItems(const RuleThunk& t);
// A `comphead` (rules 122-123) and a `compargs` (rules 124-128).
CompHead forceCompHead(const RuleThunk& t);
CompArgsValue forceCompArgs(const RuleThunk& t);
// A `match` (rule 191) or `mrules` (rules 189-190).
MatchValue forceMatch(const RuleThunk& t);
// A `casepat` (rules 184-187) and an `atomswild` (rules 20-21).
CasePatValue forceCasepat(const RuleThunk& t);
AtomsWildValue forceAtomsWild(const RuleThunk& t);

}  // namespace qx
