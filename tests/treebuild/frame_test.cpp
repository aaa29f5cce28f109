/*
 * Builds small trees from hand-made values and compares them as printed text, which pins labels,
 * regions and parents together. A builder takes its labels from the counters behind the BuildCtx
 * of a Fixture, so the expected numbers also record the order in which nodes are made. The failure
 * tests read the label counter afterwards to see what a failed build has spent. The rollback test
 * works on an ActionContext alone and checks which fixity changes outlive a scope guard.
 */
#include <gtest/gtest.h>

#include <climits>

#include "base/failures.h"
#include "parser/accept.h"
#include "parser/parse_failures.h"
#include "treebuild/build_ctx.h"
#include "treebuild/frame.h"
#include "treebuild/tree_builders.h"

using namespace qx;

namespace {

// Members are initialised in the order they are declared: ctx is built from counters and cells,
// and builders from ctx, so this order must stay.
struct Fixture {
    TermCounters counters;
    ActionContext cells;
    BuildCtx ctx{counters, cells};
    TreeBuilders builders{ctx};
};

// plain and word differ only in the tag they set; the leaf tests expect the same node layout from
// both.
VidValue plain(std::string text, Position l, Position r) { return {VidValue::Plain, std::move(text), l, r}; }
VidValue word(std::string text, Position l, Position r) { return {VidValue::Word, std::move(text), l, r}; }

}  // namespace

TEST(IdentifierLeaf, PlainAndWordLeavesTakeOneLabelEach) {
    Fixture f;
    f.counters.label.reset(7);
    TermP a = buildVidLeaf(plain("x", {1, 5}, {1, 5}), {{{1, 4}, {1, 4}}}, f.ctx);
    TermP b = buildVidLeaf(word("msg", {2, 1}, {2, 3}), {}, f.ctx);
    EXPECT_EQ(toString_term(a), "N{kind=(ID,ID_VID),label=7,value=x,regions=[(1.5,1.5)],parents=[(1.4,1.4)],children=[]}");
    EXPECT_EQ(toString_term(b), "N{kind=(ID,ID_VID),label=8,value=msg,regions=[(2.1,2.3)],parents=[],children=[]}");
    // peek shows the next free label without taking it: 7 and 8 are used, so 9 is next.
    EXPECT_EQ(f.counters.label.peek(), 9);
}

TEST(IdentifierLeaf, LabelOverflowBuildsNothing) {
    Fixture f;
    // Taking INT_MAX would push the counter past the range of int. The build throws instead and
    // leaves the counter where it was.
    f.counters.label.reset(INT_MAX);
    EXPECT_THROW(buildVidLeaf(plain("x", {1, 1}, {1, 1}), {}, f.ctx), Overflow);
    EXPECT_EQ(f.counters.label.peek(), INT_MAX);
}

TEST(IdentifierList, LeavesInSourceOrderWithEmptyParents) {
    Fixture f;
    TermList leaves = buildVids({word("=", {1, 8}, {1, 8}), plain("x", {2, 3}, {2, 3})}, f.ctx);
    ASSERT_EQ(leaves.size(), 2u);
    // In "value==" the first sign belongs to the printed format and the second is the identifier
    // itself.
    EXPECT_EQ(toString_term(leaves[0]), "N{kind=(ID,ID_VID),label=1,value==,regions=[(1.8,1.8)],parents=[],children=[]}");
    EXPECT_EQ(toString_term(leaves[1]), "N{kind=(ID,ID_VID),label=2,value=x,regions=[(2.3,2.3)],parents=[],children=[]}");
}

TEST(FrameHelpers, GapAndJoin) {
    // Both end positions are excluded: columns 3 and 7 leave 4 to 6. The neighbours 3 and 4 below
    // leave nothing, which gives an empty list and not an inverted region.
    EXPECT_EQ(gap({1, 3}, {1, 7}), (RegionList{{{1, 4}, {1, 6}}}));
    EXPECT_EQ(gap({1, 3}, {1, 4}), RegionList{});
    EXPECT_EQ(joinRegions({{{1, 1}, {1, 1}}}, {{{1, 3}, {1, 3}}}),
              (RegionList{{{1, 1}, {1, 1}}, {{1, 3}, {1, 3}}}));
}

// Header: keyword in columns 1-13, the first name from column 15.
TEST(SpecHeader, FormsAndTheirParents) {
    struct Case {
        const char* what;
        HeaderValue h;
        const char* want;
    };
    // The base for the other headers: form 4 fills in only the keyword and the first name. The
    // variants copy it and add the positions their own form needs.
    auto single = [] {
        HeaderValue h;
        h.form = 4;
        h.specLeft = {1, 1};
        h.specRight = {1, 13};
        h.a = plain("s", {1, 15}, {1, 15});
        h.aLeft = {1, 15};
        return h;
    };
    // The semicolon in column 16 directly follows the name in column 15, so no gap arises after
    // the name. Moved to column 17 below, it leaves column 16 free, which becomes a second parent
    // region of the name.
    HeaderValue closedTouching = single();
    closedTouching.form = 3;
    closedTouching.aRight = {1, 15};
    closedTouching.semicolonLeft = {1, 16};
    HeaderValue closedBlank = closedTouching;
    closedBlank.semicolonLeft = {1, 17};
    // Two names, the second in parentheses: "s" at 15, "(" at 17, "t" at 18, ")" at 19. Only
    // column 16 is free after "s", and that gap goes to the first leaf; the second leaf has no
    // parents.
    HeaderValue paired = single();
    paired.form = 5;
    paired.aRight = {1, 15};
    paired.lparenLeft = paired.lparenRight = {1, 17};
    paired.b = plain("t", {1, 18}, {1, 18});
    paired.bLeft = paired.bRight = {1, 18};
    paired.rparenLeft = {1, 19};
    HeaderValue twoLines = single();
    twoLines.a = word("*", {2, 3}, {2, 3});
    twoLines.aLeft = {2, 3};
    // A header with one name still gets a second leaf, with empty value and no regions. It takes
    // label 2, which is why the declaration node has label 3 in every case.
    const std::string leafB0 = "N{kind=(ID,ID_VID),label=2,value=,regions=[],parents=[],children=[]}";
    const std::string spec = "N{kind=(DEC,DEC_SPEC),label=3,value=,regions=[(1.1,1.13)],parents=[],children=[";
    const Case cases[] = {
        {"single", single(),
         "N{kind=(ID,ID_VID),label=1,value=s,regions=[(1.15,1.15)],parents=[(1.14,1.14)],children=[]}"},
        {"closed, touching", closedTouching,
         "N{kind=(ID,ID_VID),label=1,value=s,regions=[(1.15,1.15)],parents=[(1.14,1.14)],children=[]}"},
        {"closed, one blank", closedBlank,
         "N{kind=(ID,ID_VID),label=1,value=s,regions=[(1.15,1.15)],parents=[(1.14,1.14),(1.16,1.16)],children=[]}"},
        {"two lines", twoLines,
         "N{kind=(ID,ID_VID),label=1,value=*,regions=[(2.3,2.3)],parents=[(1.14,1.14),(2.1,2.2)],children=[]}"},
    };
    for (const Case& c : cases) {
        // A fresh fixture per case restarts the labels at 1, as the expected texts assume.
        Fixture f;
        EXPECT_EQ(toString_term(buildSpecHeader(c.h, f.ctx)), spec + c.want + "," + leafB0 + "]}") << c.what;
    }
    Fixture f;
    EXPECT_EQ(toString_term(buildSpecHeader(paired, f.ctx)),
              spec + "N{kind=(ID,ID_VID),label=1,value=s,regions=[(1.15,1.15)],parents=[(1.14,1.14),(1.16,1.16)],children=[]},"
                     "N{kind=(ID,ID_VID),label=2,value=t,regions=[(1.18,1.18)],parents=[],children=[]}]}");
}

TEST(SpecHeader, FailingGapTakesNoLabel) {
    Fixture f;
    HeaderValue h;
    h.form = 5;
    h.specLeft = {1, 1};
    h.specRight = {1, 13};
    h.a = plain("s", {1, 15}, {1, 15});
    h.aLeft = h.aRight = {1, 15};
    h.lparenLeft = h.lparenRight = {1, 16};
    h.b = plain("t", {1, 17}, {1, 17});
    h.bLeft = h.bRight = {1, 17};
    h.rparenLeft = {1, 0};  // impossible position: the last gap fails
    EXPECT_THROW(buildSpecHeader(h, f.ctx), Impossible);
    // The counter still stands at 1, so the gaps must be worked out before the first leaf takes
    // its label.
    EXPECT_EQ(f.counters.label.peek(), 1);
}

namespace {

ThunkP emptyRule(int16_t rule) {
    auto t = makePooledErased<RuleThunk>();
    t->rule = rule;
    return t;
}
Capture value(ThunkP t) {
    Capture c;
    // Only the Value bit is set, so the capture carries a child but announces no positions.
    c.mask = Capture::Value;
    c.setChild(std::move(t));
    return c;
}

}  // namespace

TEST(AcceptFile, EmptyFileIsAFileNodeUnderAProgramNode) {
    Fixture f;
    f.cells.currentFileName = "a.vrx";
    f.counters.label.reset(5);
    RuleThunk file(0, {value(emptyRule(1)), value(emptyRule(7))}, &f.cells);
    // The file node is made first and takes 5; the program node around it takes 6, though it is
    // printed first. The file name comes from the cells the thunk points to, so it must be set
    // before acceptance.
    EXPECT_EQ(toString_term(acceptFile(file, f.builders)),
              "N{kind=(PROG,PROG_P),label=6,value=,regions=[],parents=[],children=["
              "N{kind=(FILE,FILE_F),label=5,value=a.vrx,regions=[],parents=[],children=[]}]}");
}

TEST(AcceptFile, ValuesOfOtherRulesAreRejected) {
    Fixture f;
    // Rule 7 at the top is refused as a parser error, since the accepted value must come from rule
    // 0.
    RuleThunk notFile(7, {}, nullptr);
    EXPECT_THROW(acceptFile(notFile, f.builders), lr::ParseInternal);
    // Here the top rule is right, but the second child comes from rule 1 where the accepted file
    // above has rule 7. This surfaces as Impossible, and neither failure uses a label.
    RuleThunk badChain(0, {value(emptyRule(1)), value(emptyRule(1))}, &f.cells);
    EXPECT_THROW(acceptFile(badChain, f.builders), Impossible);
    EXPECT_EQ(f.counters.label.peek(), 1);
}

TEST(FixityRollback, RestoresUnlessKept) {
    ActionContext cells;
    {
        FixityRollback r(cells);
        cells.fixityScopes.addInfixOperator(3, "until");
        cells.fixityScopes.openScope();  // left open, as a failing let would
    }
    // The declaration with precedence 3 is gone, and the scope left open has been dropped as well.
    EXPECT_EQ(cells.fixityScopes.lookupFixity("until"), (Fixity{1, 1}));
    EXPECT_EQ(cells.fixityScopes.scopes().size(), 1u);
    try {
        FixityRollback r(cells);
        cells.fixityScopes.addInfixOperator(3, "<+>");
        // Stack unwinding destroys the guard before the handler runs, so the declaration is undone
        // on this path too.
        throw Impossible("boom");
    } catch (const Impossible&) {
    }
    EXPECT_FALSE(cells.fixityScopes.isInfixOperator("<+>"));
    {
        FixityRollback r(cells);
        cells.fixityScopes.addInfixrOperator(9, "<+>");
        // keep must be called before the block ends, because the destructor decides there whether
        // to restore.
        r.keep();
    }
    EXPECT_EQ(cells.fixityScopes.lookupFixity("<+>"), (Fixity{9, 0}));
}
