// Identifier leaves, identifier lists and the node of a main expression.
#include "treebuild/frame.h"

namespace qx {

TermP buildVidLeaf(const VidValue& v, RegionsArg parents, BuildCtx& ctx) {
    // A word keeps its fixed text in `text`, so both kinds read the same.
    return makeNode(ctx, ID_VID, v.text, {tokenRegion(v.left, v.right)}, parents, {});
}

TermList buildVids(const std::vector<VidValue>& vids, BuildCtx& ctx) {
    TermList leaves;
    leaves.reserve(vids.size());
    for (const VidValue& v : vids) leaves.push_back(buildVidLeaf(v, {}, ctx));
    return leaves;
}

TermP buildMainDec(const MainValue& m, BuildCtx& ctx) {
    ShortRegions parents = gap(m.mainRight, m.expLeft);
    const Region keyword = tokenRegion(m.mainLeft, m.mainRight);
    TermP exp = buildExp(*m.exp, parents, ctx);
    return makeNode(ctx, DEC_MAIN, "", {keyword}, {}, kids(std::move(exp)));
}

}  // namespace qx
