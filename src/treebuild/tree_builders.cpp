/*
 * Turns parsed header, declaration and main values into tree nodes, and wraps a file's nodes into
 * its file and program nodes. The TreeBuilders methods share one context, whose label counter
 * advances as nodes are made, so build order decides the numbering.
 */
#include "treebuild/tree_builders.h"

#include "treebuild/builders.h"
#include "treebuild/frame.h"

namespace qx {

TermP buildSpecHeader(const HeaderValue& h, BuildCtx& ctx) {
    const bool paired = h.form == HeaderValue::kPairedClosed || h.form == HeaderValue::kPaired;
    // Every gap first: a failing gap leaves the label counter untouched.
    RegionList parentsA = gap(h.specRight, h.aLeft);
    RegionList parentsB;
    // A closed header also gives its name the text up to the semicolon; a paired one splits the
    // text around the parenthesis between its two names.
    if (h.form == HeaderValue::kClosed) {
        parentsA = joinRegions(std::move(parentsA), gap(h.aRight, h.semicolonLeft));
    } else if (paired) {
        parentsA = joinRegions(std::move(parentsA), gap(h.aRight, h.lparenLeft));
        RegionList r3 = gap(h.lparenRight, h.bLeft);
        parentsB = joinRegions(std::move(r3), gap(h.bRight, h.rparenLeft));
    }
    TermP leafA = buildVidLeaf(h.a, parentsA, ctx);
    // The placeholder takes a label too, so each header form uses three: first leaf, second leaf,
    // then the DEC_SPEC node.
    TermP leafB = paired ? buildVidLeaf(h.b, parentsB, ctx) : makeNode(ctx, ID_VID, "", {}, {}, {});
    return makeNode(ctx, DEC_SPEC, "", {tokenRegion(h.specLeft, h.specRight)}, {},
                    {std::move(leafA), std::move(leafB)});
}


TermP TreeBuilders::header(const HeaderValue& h) { return buildSpecHeader(h, ctx_); }

TermP TreeBuilders::declaration(const DecBuilder& d) { return buildDec(d, ctx_); }

TermP TreeBuilders::main(const MainValue& m) { return buildMainDec(m, ctx_); }

TermP TreeBuilders::program(TermList nodes) {
    // Reads the current file name from the context, so it must run before the input loop clears
    // that name.
    TermP file = makeNode(ctx_, FILE_F, ctx_.cells.currentFileName, {}, {}, std::move(nodes));
    return makeNode(ctx_, PROG_P, "", {}, {}, {std::move(file)});
}

}  // namespace qx
