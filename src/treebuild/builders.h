// The second phase: the builders that turn first-phase values (grammar/)
// into labelled nodes.
#pragma once
#include <span>

#include "grammar/atexp_values.h"
#include "grammar/dec_values.h"
#include "grammar/exp_values.h"
#include "grammar/values.h"
#include "treebuild/build_ctx.h"

namespace qx {

// ---- Expressions, patterns, types, bindings ------------------------------
// Builders applied to the `parents` regions handed down by their construct.
TermP buildExp(const ExpBuilder& b, RegionsArg parents, BuildCtx& ctx);
TermP buildAtexp(const AtexpBuilder& b, RegionsArg parents, BuildCtx& ctx);
TermP buildPat(const PatBuilder& b, RegionsArg parents, BuildCtx& ctx);
TermP buildAtpat(const AtpatBuilder& b, RegionsArg parents, BuildCtx& ctx);
TermP buildTy(const TyBuilder& b, RegionsArg parents, BuildCtx& ctx);
// The ATOMS_ATOMS or ATOMS_LIST leaf of an atom-list literal (no parents).
TermP buildAtoms(const AtomsBuilder& b, BuildCtx& ctx);
// Bindings and declarations take no parents.
TermP buildBind(const BindBuilder& b, BuildCtx& ctx);
// The DEC_MAIN node of a main expression.
TermP buildMainDec(const MainValue& m, BuildCtx& ctx);
// Infix resolution of a pattern item sequence (PAT_ATPAT, PAT_APP, PAT_CONS,
// or DOTS_D with the error in the infix-error cell).
TermP buildPatInfix(std::span<const ExpItem> items, Position left, Position right,
                    RegionsArg parents, BuildCtx& ctx);
// The identifier leaf of a vid or ident.
TermP buildVidLeaf(const VidValue& v, RegionsArg parents, BuildCtx& ctx);

// ---- Constants and typed atoms ---------------------------------------------
// The SCON_* leaf of a constant (empty parents). An ATOM with empty text
// raises ParseError "Empty atoms are not allowed" before any label is drawn.
TermP buildSconLeaf(const SconValue& s, BuildCtx& ctx);
// The TATOM_C, TATOM_L and TATOM_G nodes of a MSGS declaration, in source
// order (the DEC_MSGS children; its own label is drawn after them).
TermList buildTatoms(const TatomsValue& tatoms, BuildCtx& ctx);

// ---- Declarations, bound patterns, type sequences ------------------------
TermP buildBpat(const BpatValue& b, RegionsArg parents, BuildCtx& ctx);
TermP buildTypeseq(const TypeseqValue& s, BuildCtx& ctx);
TermP buildTypevarseq(const TypevarseqValue& s, BuildCtx& ctx);
TermP buildDec(const DecBuilder& d, BuildCtx& ctx);

}  // namespace qx
