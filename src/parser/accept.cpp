// Acceptance of one file: the header is forced and built, then each
// declaration in turn, then the main expression, so the header takes the
// file's first labels and the program node the last.
#include "parser/accept.h"

#include "parser/actions/dec_values.h"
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

// Builds a file's nodes while forcing its declarations one at a time, so
// that only one declaration's first-phase value exists at a time, with the
// outcome of forcing the whole file first: a forcing failure wins over any
// build failure before it, and leaves the node and binder counters as they
// were at the start of the file.
class FileBuild {
public:
    explicit FileBuild(BuildCtx& ctx)
        : ctx_(ctx), firstLabel_(ctx.counters.label.peek()), firstBinder_(ctx.counters.binder.peek()) {}

    template <class Force>
    auto force(Force&& f) {
        try {
            return f();
        } catch (...) {
            ctx_.counters.label.reset(firstLabel_);
            ctx_.counters.binder.reset(firstBinder_);
            throw;
        }
    }

    // Builds with `rest`, the part of the chain not forced yet: should the
    // build fail, the rest is forced first, since its failure would have
    // come first.
    template <class Build>
    void build(Build&& b, ThunkP& rest) {
        try {
            b();
        } catch (...) {
            forceChain(std::move(rest), nullptr);
            throw;
        }
    }

    // The nodes after the header: each declaration forced, then built; then
    // the main expression. As the chain's only holder, it releases each
    // spent deferred value on the way. With no nodes, it only forces.
    void forceChain(ThunkP t, TermList* nodes) {
        for (;;) {
            switch (t->rule) {
            case kDecsEmpty:
                return;
            case kDecsMainClosed:
            case kDecsMain: {
                const MainValue main =
                    force([&] { return MainValue{forceExp(t->child(2)), t->left(1), t->left(2), t->right(1)}; });
                t.reset();
                if (nodes) nodes->push_back(buildMainDec(main, ctx_));
                return;
            }
            case kDecsDec: {
                const DecB dec = force([&] { return forceDec(t->child(1)); });
                ThunkP rest = t->childPtr(4);
                t = std::move(rest);
                if (nodes) build([&] { nodes->push_back(buildDec(*dec, ctx_)); }, t);
                break;
            }
            default:
                force([&]() -> int { throw Impossible("declaration chain of rule " + std::to_string(t->rule)); });
            }
        }
    }

private:
    BuildCtx& ctx_;
    const int32_t firstLabel_, firstBinder_;
};

// Header first, so the header takes the file's first labels and PROG_P the
// last.
TermP buildFile(const std::optional<HeaderValue>& header, ThunkP decs, BuildCtx& ctx, FileBuild& run) {
    TermList nodes;
    if (header) run.build([&] { nodes.push_back(buildSpecHeader(*header, ctx)); }, decs);
    run.forceChain(std::move(decs), &nodes);
    TermP file = makeNode(ctx, FILE_F, ctx.cells.currentFileName, {}, {}, std::move(nodes));
    return makeNode(ctx, PROG_P, "", {}, {}, {std::move(file)});
}

}  // namespace

TermP acceptFile(ThunkP fileValue, BuildCtx& ctx) {
    // Not a file: an inconsistency of the driver, reported as an unexpected
    // failure rather than as a dead branch of the tree builders.
    if (fileValue->rule != kFile) throw lr::ParseInternal();
    FileBuild run(ctx);
    ThunkP decs = fileValue->childPtr(2);
    const std::optional<HeaderValue> header = run.force([&] { return forceSpecHeader(fileValue->child(1)); });
    fileValue.reset();
    return buildFile(header, std::move(decs), ctx, run);
}

TermP acceptFile(const RuleThunk& fileValue, BuildCtx& ctx) {
    if (fileValue.rule != kFile) throw lr::ParseInternal();
    FileBuild run(ctx);
    const std::optional<HeaderValue> header = run.force([&] { return forceSpecHeader(fileValue.child(1)); });
    return buildFile(header, fileValue.childPtr(2), ctx, run);
}

}  // namespace qx
