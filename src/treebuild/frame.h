// Small pieces every tree builder is made of: token regions, the gaps
// between a construct's tokens and its children, and taking a node's label
// after its children are built.
#pragma once
#include <cstddef>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/small_list.h"
#include "grammar/regions.h"
#include "syntax/region.h"
#include "syntax/term.h"
#include "treebuild/build_ctx.h"
#include "treebuild/builders.h"

namespace qx {

// The region of one token (or phrase), both ends included.
inline Region tokenRegion(Position left, Position right) { return Region{left, right}; }

// The text strictly between A and B, A before B: given A's right position
// and B's left position. Empty when they touch.
inline ShortRegions gap(Position aRight, Position bLeft) { return shortRegionsBetween(bLeft, aRight); }

// `before` followed by `after`: the parents of a child that sits between
// two tokens of its construct.
inline RegionList joinRegions(RegionList before, const RegionList& after) {
    before.insert(before.end(), after.begin(), after.end());
    return before;
}
// The same for short lists (gaps), kept short.
inline ShortRegions joinGaps(ShortRegions before, RegionsArg after) {
    before.append(after);
    return before;
}

// The children of a node being gathered: inline for the usual few.
using ChildList = SmallList<TermP, 8>;
// Hands the gathered children to mk_term, which moves them into the node.
inline ChildrenArg movedChildren(ChildList& l) { return ChildrenArg::movedFrom({l.data(), l.size()}); }

// A node's fixed few children, moved into it: `kids(std::move(a), ...)` in
// place of a braced list, whose elements could only be copied. A temporary
// for the call that makes the node.
template <size_t N>
struct Kids {
    TermP k[N];
    operator ChildrenArg() && { return ChildrenArg::movedFrom(k); }
};
template <class... T>
Kids<sizeof...(T)> kids(T&&... t) {
    static_assert((std::is_same_v<std::remove_cvref_t<T>, TermP> && ...));
    return {{std::forward<T>(t)...}};
}

// Takes the node's label now, so call it once every child is built (the
// children are arguments, hence built before the label is taken).
inline TermP makeNode(BuildCtx& ctx, uint8_t kind, std::string_view value, RegionsArg regions,
                      RegionsArg parents, ChildrenArg children) {
    const int32_t label = ctx.takeLabel();
    return mk_term(kind, label, value, regions, parents, children);
}

// The ID_VID leaves of an identifier list (an import declaration), in source
// order, each with empty parents; one label per identifier, rising left to
// right.
TermList buildVids(const std::vector<VidValue>& vids, BuildCtx& ctx);

}  // namespace qx
