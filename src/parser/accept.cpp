// Acceptance of one file: the whole top level is forced first (header,
// declarations, main expression), then built, header first, so the header
// takes the file's first labels and the program node the last.
#include "parser/accept.h"

#include "parser/parse_failures.h"
#include "syntax/failures.h"
#include "treebuild/build_ctx.h"
#include "treebuild/frame.h"

namespace qx {

namespace {

// Grammar rules of the top level.
enum : int16_t {
    kFile = 0,
    kNoHeader = 1,
    kSpecClosed = 3,
    kSpecSingle = 4,
    kSpecPairedClosed = 5,
    kSpecPaired = 6,
    kDecsEmpty = 7,
    kDecsMainClosed = 8,
    kDecsMain = 9,
    kDecsDec = 10,
};

}  // namespace

std::optional<HeaderValue> forceSpecHeader(const RuleThunk& t) {
    if (t.rule == kNoHeader) return std::nullopt;
    if (t.rule < kSpecClosed || t.rule > kSpecPaired)
        throw Impossible("specification header of rule " + std::to_string(t.rule));
    HeaderValue h;
    h.form = t.rule;
    h.specLeft = t.left(1);
    h.specRight = t.right(1);
    h.a = forceVid(t.child(2));
    h.aLeft = t.left(2);
    if (t.rule == kSpecSingle) return h;
    h.aRight = t.right(2);
    if (t.rule == kSpecClosed) {
        h.semicolonLeft = t.left(3);
        return h;
    }
    h.lparenLeft = t.left(3);
    h.lparenRight = t.right(3);
    h.b = forceVid(t.child(4));
    h.bLeft = t.left(4);
    h.bRight = t.right(4);
    h.rparenLeft = t.left(5);
    return h;
}

DecsValue forceDecs(ThunkP t) {
    DecsValue out;
    for (;;) {
        switch (t->rule) {
        case kDecsEmpty:
            return out;
        case kDecsMainClosed:
        case kDecsMain:
            out.main = MainValue{forceExp(t->child(2)), t->left(1), t->left(2), t->right(1)};
            return out;
        case kDecsDec: {
            out.decs.push_back(forceDec(t->child(1)));
            // Moving on drops this link; when nothing else holds it, its
            // declaration's deferred value goes with it.
            ThunkP rest = t->childPtr(4);
            t = std::move(rest);
            break;
        }
        default:
            throw Impossible("declaration chain of rule " + std::to_string(t->rule));
        }
    }
}

TermP buildSpecHeader(const HeaderValue& h, BuildCtx& ctx) {
    const bool paired = h.form == kSpecPairedClosed || h.form == kSpecPaired;
    // Every gap first: a failing gap leaves the label counter untouched.
    RegionList parentsA = gap(h.specRight, h.aLeft);
    RegionList parentsB;
    if (h.form == kSpecClosed) {
        parentsA = joinRegions(std::move(parentsA), gap(h.aRight, h.semicolonLeft));
    } else if (paired) {
        parentsA = joinRegions(std::move(parentsA), gap(h.aRight, h.lparenLeft));
        RegionList r3 = gap(h.lparenRight, h.bLeft);
        parentsB = joinRegions(std::move(r3), gap(h.bRight, h.rparenLeft));
    }
    TermP leafA = buildVidLeaf(h.a, parentsA, ctx);
    TermP leafB = paired ? buildVidLeaf(h.b, parentsB, ctx) : makeNode(ctx, ID_VID, "", {}, {}, {});
    return makeNode(ctx, DEC_SPEC, "", {tokenRegion(h.specLeft, h.specRight)}, {},
                    {std::move(leafA), std::move(leafB)});
}

namespace {

struct ForcedFile {
    std::optional<HeaderValue> header;
    DecsValue decs;
};

// First phase: the whole file, before any label is taken.
ForcedFile forceFile(const RuleThunk& fileValue) {
    // Not a file: an inconsistency of the driver, reported as an unexpected
    // failure rather than as a dead branch of the tree builders.
    if (fileValue.rule != kFile) throw lr::ParseInternal();
    ForcedFile f;
    f.header = forceSpecHeader(fileValue.child(1));
    f.decs = forceDecs(fileValue.childPtr(2));
    return f;
}

// Second phase.
TermP buildFile(ForcedFile&& f, BuildCtx& ctx) {
    const std::optional<HeaderValue>& header = f.header;
    DecsValue& decs = f.decs;
    TermList nodes;
    if (header) nodes.push_back(buildSpecHeader(*header, ctx));
    if (!decs.decs.empty()) {
        TermList built = buildDecs(std::move(decs), ctx);
        if (nodes.empty()) {
            nodes = std::move(built);
        } else {
            nodes.reserve(nodes.size() + built.size());
            for (TermP& n : built) nodes.push_back(std::move(n));
        }
    } else if (decs.main) {
        nodes.push_back(buildMainDec(*decs.main, ctx));
    }
    TermP file = makeNode(ctx, FILE_F, ctx.cells.currentFileName, {}, {}, std::move(nodes));
    return makeNode(ctx, PROG_P, "", {}, {}, {std::move(file)});
}

}  // namespace

TermP acceptFile(const RuleThunk& fileValue, BuildCtx& ctx) { return buildFile(forceFile(fileValue), ctx); }

TermP acceptFile(ThunkP fileValue, BuildCtx& ctx) {
    if (fileValue->rule != kFile) throw lr::ParseInternal();
    ForcedFile f;
    ThunkP decs = fileValue->childPtr(2);
    f.header = forceSpecHeader(fileValue->child(1));
    // As the chain's only holder, forcing releases each spent deferred value.
    fileValue.reset();
    f.decs = forceDecs(std::move(decs));
    return buildFile(std::move(f), ctx);
}

}  // namespace qx
