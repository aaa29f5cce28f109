#include <gtest/gtest.h>

#include "base/failures.h"
#include "grammar/regions.h"

using namespace qx;

TEST(RegionsBetween, GapsBetweenPositionsOnOneLineAndAcrossLines) {
    struct Case { Position later, earlier; RegionList want; };
    const Case cases[] = {
        {{2, 9}, {2, 5}, {{{2, 6}, {2, 8}}}},
        {{2, 7}, {2, 5}, {{{2, 6}, {2, 6}}}},
        {{2, 6}, {2, 5}, {}},
        {{2, 5}, {2, 5}, {}},
        {{2, 9}, {3, 1}, {}},
        {{4, 3}, {2, 5}, {{{2, 6}, {2, 6}}, {{3, 1}, {3, 1}}, {{4, 1}, {4, 2}}}},
        {{3, 2}, {2, 5}, {{{2, 6}, {2, 6}}, {{3, 1}, {3, 1}}}},
        {{3, 1}, {2, 5}, {{{2, 6}, {2, 6}}}},
        {{5, 1}, {2, 5}, {{{2, 6}, {2, 6}}, {{3, 1}, {3, 1}}, {{4, 1}, {4, 1}}}},
        {{2, 5}, {2, 9}, {}},
        {{2, 1}, {2, 5}, {}},
        {{2, 3}, {2, 1}, {{{2, 2}, {2, 2}}}},
        {{7, INT32_MAX}, {7, 1}, {{{7, 2}, {7, INT32_MAX - 1}}}},
        {{3, 5}, {3, -2}, {{{3, -1}, {3, 4}}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(regionsBetween(c.later, c.earlier), c.want);
        EXPECT_EQ(shortRegionsBetween(c.later, c.earlier), c.want);
    }
}

TEST(ShortRegions, SpillsPastItsInlineRegionsAndKeepsOrder) {
    // Seven lines apart: more regions than are kept inline.
    const RegionList want = regionsBetween({8, 3}, {1, 5});
    ASSERT_GT(want.size(), 4u);
    ShortRegions s = shortRegionsBetween({8, 3}, {1, 5});
    EXPECT_EQ(s, want);
    ShortRegions copy(s);
    ShortRegions moved(std::move(s));
    EXPECT_EQ(copy, want);
    EXPECT_EQ(moved, want);
    EXPECT_TRUE(s.empty());
    moved = ShortRegions(RegionsArg{{{1, 1}, {1, 2}}});
    EXPECT_EQ(moved, (RegionList{{{1, 1}, {1, 2}}}));
    EXPECT_EQ(RegionList(copy), want);
}

TEST(RegionsBetween, ColumnZeroFails) {
    for (Position later : {Position{2, 0}, Position{3, 0}, Position{4, 0}, Position{1, 0}}) {
        for (bool isShort : {false, true}) {
            try {
                if (isShort)
                    shortRegionsBetween(later, {2, 5});
                else
                    regionsBetween(later, {2, 5});
                ADD_FAILURE() << "no failure";
            } catch (const Impossible& e) {
                EXPECT_EQ(e.message, "downPos: the current column coordinate is already 0");
            }
        }
    }
    // The column after the largest one does not exist.
    EXPECT_THROW(shortRegionsBetween({1, 9}, {1, INT32_MAX}), Overflow);
    EXPECT_THROW(regionsBetween({1, 9}, {1, INT32_MAX}), Overflow);
}
