// Fresh names: the stream's order, what is consumed, and the cells around a
// pass of the simplifier.
#include <gtest/gtest.h>

#include <string>

#include "../syntax/tree_helpers.h"
#include "simplify/fresh_names.h"
#include "simplify/translation_cells.h"
#include "render.h"
#include "simplify_helpers.h"

using namespace qx;

namespace {

// Pins down how names come out of a FreshNameCells and what each call leaves behind in it. The
// fixture resets the cells before each test from a small program using f and y, so drawing starts
// at za. freshId hands back its base unless that is in the avoided set, and only then draws from
// the stream; drawName goes straight to the stream. The last tests look at a whole
// TranslationCells, first untouched and then around a failing and a succeeding pass.
struct FreshNames : ::testing::Test {
    FreshNameCells cells;
    void SetUp() override {
        test::Trees t;
        resetFreshNames(cells, *t.prog({t.file({t.let(t.bindDec("f", {}, t.var("y")))})}));
    }
};

TEST_F(FreshNames, ResetTakesTheProgramsIdentifiersAndRestartsAtZa) {
    EXPECT_EQ(cells.usedIdentifiers, (VidSet{"f", "y"}));
    ASSERT_TRUE(cells.idStream.has_value());
    EXPECT_EQ(drawName(cells), "za");
    resetFreshNames(cells, *test::Trees().vid("q"));
    EXPECT_EQ(drawName(cells), "za");
    // Still q alone after the draw of za: drawName records nothing, while freshId adds the name it
    // returns.
    EXPECT_EQ(cells.usedIdentifiers, VidSet{"q"});
}

TEST_F(FreshNames, BaseKeptWhenNotAvoidedWithoutTouchingTheStream) {
    EXPECT_EQ(freshId(cells, "z", VidSet{}), "z");
    EXPECT_EQ(freshId(cells, "z", VidSet{}), "z");
    EXPECT_EQ(freshId(cells, "zb", VidSet{}), "zb");
    EXPECT_TRUE(cells.usedIdentifiers.count("z"));
    EXPECT_TRUE(cells.usedIdentifiers.count("zb"));
    EXPECT_EQ(drawName(cells), "za");
}

TEST_F(FreshNames, DrawnNamesAreConsumedEvenWhenAvoided) {
    EXPECT_EQ(freshId(cells, "z", VidSet{"z"}), "za");
    // The stream stands at zb, which is avoided, so zc is returned. The skipped zb is used up but
    // not recorded, and the next draw gives zd.
    EXPECT_EQ(freshId(cells, "z", VidSet{"z", "zb"}), "zc");
    EXPECT_EQ(freshId(cells, "x", VidSet{"x"}), "zd");
    EXPECT_TRUE(cells.usedIdentifiers.count("za"));
    EXPECT_FALSE(cells.usedIdentifiers.count("zb"));
    // The used set is recorded, never consulted.
    EXPECT_EQ(freshId(cells, "za", VidSet{}), "za");
}

TEST_F(FreshNames, LettersRunOutIntoALongerPrefix) {
    std::string last;
    for (int i = 0; i < 26; ++i) last = drawName(cells);
    EXPECT_EQ(last, "zz");
    EXPECT_EQ(drawName(cells), "zza");
    // Only 25 draws, because zza was taken just above: draw 27 is zza, draw 52 is zzz, draw 53 is
    // zzza.
    for (int i = 0; i < 25; ++i) last = drawName(cells);
    EXPECT_EQ(last, "zzz");
    EXPECT_EQ(drawName(cells), "zzza");
}

TEST_F(FreshNames, UnsetStreamFailsOnlyWhenANameMustBeDrawn) {
    clearFreshNames(cells);
    EXPECT_TRUE(cells.usedIdentifiers.empty());
    EXPECT_EQ(freshId(cells, "x", VidSet{}), "x");
    EXPECT_EQ(cells.usedIdentifiers, VidSet{"x"});
    EXPECT_EQ(test::impossibleText([&] { freshId(cells, "x", VidSet{"x"}); }), "the id stream is not set yet");
    EXPECT_FALSE(cells.idStream.has_value());
    // The failed call recorded nothing; x is here from the successful call before it.
    EXPECT_EQ(cells.usedIdentifiers, VidSet{"x"});
}

TEST(TranslationCellsStart, EmptyCellsAndConstantNodes) {
    TranslationCells c;
    EXPECT_FALSE(c.freshNames.idStream.has_value());
    EXPECT_TRUE(c.freshNames.usedIdentifiers.empty());
    EXPECT_TRUE(c.declaredParameters.empty());
    EXPECT_EQ(toString_term(c.emptyParamNode),
              "N{kind=(PARAM,PARAM_P),label=0,value=,regions=[],parents=[],children=[]}");
    EXPECT_EQ(toString_term(c.emptyProgNode),
              "N{kind=(PROG,PROG_P),label=0,value=,regions=[],parents=[],children=[]}");
}

// A pass sets the cells up and, on a normal return, empties them; a failed
// pass leaves them; the next pass starts with no parameter names of the
// failed one.
TEST(SimplifyCells, SetUpForAPassAndClearedAfterIt) {
    // Both passes share these cells, so that the second one meets what the first left behind.
    TranslationCells cells;
    // A let cannot take the pattern x . xs apart, so the pass fails after p has been collected and
    // the stream set.
    test::Parsed bad = test::parseSource("parameter p : Int;;\nlet v = let (x . xs) = l in x;;\n");
    test::Outcome o = test::simplifyProgram(cells, bad);
    EXPECT_EQ(o.failure, "Unimplemented \"\"");
    EXPECT_EQ(cells.declaredParameters, VidSet{"p"});
    EXPECT_TRUE(cells.freshNames.idStream.has_value());
    EXPECT_TRUE(cells.freshNames.usedIdentifiers.count("xs"));

    test::Parsed good = test::parseSource("let f p = p;;\n");
    o = test::simplifyProgram(cells, good);
    ASSERT_EQ(o.failure, "");
    // p is no parameter of this program: the binder keeps its name.
    EXPECT_EQ(test::render(o.tree), "let f = \\p. p ;;\n");
    EXPECT_FALSE(cells.freshNames.idStream.has_value());
    EXPECT_TRUE(cells.freshNames.usedIdentifiers.empty());
    EXPECT_TRUE(cells.declaredParameters.empty());
    EXPECT_EQ(test::impossibleText([&] { drawName(cells.freshNames); }), "the id stream is not set yet");
}

}  // namespace
