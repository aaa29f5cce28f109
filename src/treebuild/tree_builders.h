// The tree builders as the parser sees them (parser/tree_builder.h).
#pragma once
#include "parser/tree_builder.h"
#include "treebuild/build_ctx.h"

namespace qx {

class TreeBuilders final : public TreeBuilder {
public:
    explicit TreeBuilders(BuildCtx& ctx) : ctx_(ctx) {}
    TermP header(const HeaderValue& h) override;
    TermP declaration(const DecBuilder& d) override;
    TermP main(const MainValue& m) override;
    TermP program(TermList nodes) override;
    TermCounters& counters() override { return ctx_.counters; }

private:
    BuildCtx& ctx_;
};

// The DEC_SPEC node over the leaves of its names (the second a placeholder
// leaf for a one-name header). All gaps are computed before any label.
TermP buildSpecHeader(const HeaderValue& h, BuildCtx& ctx);

}  // namespace qx
