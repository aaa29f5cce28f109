// Infix resolution of patterns: "." is the one operator a pattern may use;
// juxtaposition is an application of an identifier.
#include "treebuild/exp_infix.h"
#include "treebuild/frame.h"

namespace qx {

TermP buildPatInfix(std::span<const ExpItem> items, Position left, Position right,
                    RegionsArg parents, BuildCtx& ctx) {
    try {
        infix::Resolved r = infix::resolve(items, ctx.cells.fixityScopes);
        return infix::buildTree(
            r, items, parents,
            [&](RegionsArg ps, size_t begin, size_t end) {
                return buildPatApp(ps, items, begin, end, ctx);
            },
            [&](const ExpItem& op, TermP l, TermP rt, const ShortRegions& ps) {
                if (op.word != ".")
                    throw Impossible(". is the only binary operator allowed in patterns");
                return mk_term(PAT_CONS, ctx.takeLabel(), std::string_view(op.word), {op.region}, ps,
                               kids(std::move(l), std::move(rt)));
            });
    } catch (const Impossible& e) {
        return infixFailure(e.message, left, right, ctx);
    }
}

}  // namespace qx
