// Small helpers of the declaration, binding, pattern and type builders.
#pragma once
#include "parser/regions.h"
#include "syntax/region.h"
#include "syntax/term.h"
#include "treebuild/build_ctx.h"

namespace qx {

// The text strictly between the end a of one token or phrase and the start b
// of the next.
inline RegionList gap(Position a, Position b) { return regionsBetween(b, a); }

inline RegionList concat(RegionList a, const RegionList& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

inline Region tokenRegion(Position l, Position r) { return {l, r}; }
inline Region onePos(Position p) { return {p, p}; }

// Takes the node's label after its children and makes the node.
inline TermP mkNode(BuildCtx& ctx, uint8_t kind, std::string value, RegionList regions,
                    RegionList parents, TermList children) {
    const int32_t label = ctx.takeLabel();
    return mk_term(kind, label, std::move(value), std::move(regions), std::move(parents),
                   std::move(children));
}

}  // namespace qx
