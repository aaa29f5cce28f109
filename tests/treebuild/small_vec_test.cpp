/*
 * Checks that a vector with three inline elements keeps its contents when it grows beyond them, is
 * moved or is cleared.
 */
#include <gtest/gtest.h>

#include <string>

#include "treebuild/small_vec.h"

using namespace qx;

TEST(SmallVec, SpillsPastItsInlineElementsAndKeepsOrder) {
    // Elements that own memory, so that a lost or doubled one shows.
    SmallVec<std::string, 3> v;
    for (int i = 0; i < 7; ++i) {
        v.push_back(std::string(20, char('a' + i)));
        ASSERT_EQ(v.size(), size_t(i + 1));
        EXPECT_EQ(v.back(), std::string(20, char('a' + i)));
    }
    for (int i = 0; i < 7; ++i) EXPECT_EQ(v[i], std::string(20, char('a' + i)));
    v.pop_back();
    EXPECT_EQ(v.back(), std::string(20, 'f'));

    SmallVec<std::string, 3> small;
    small.push_back("x");
    small.push_back(std::string(30, 'y'));
    // Two elements fit inline, so this move has to transfer the strings themselves.
    SmallVec<std::string, 3> moved(std::move(small));
    EXPECT_TRUE(small.empty());
    ASSERT_EQ(moved.size(), 2u);
    EXPECT_EQ(moved[1], std::string(30, 'y'));
    // Six elements are left after pop_back, still more than three, so this move starts from the
    // spilled state.
    SmallVec<std::string, 3> movedSpilled(std::move(v));
    EXPECT_TRUE(v.empty());
    EXPECT_EQ(movedSpilled.size(), 6u);
    EXPECT_EQ(movedSpilled[0], std::string(20, 'a'));
    movedSpilled.clear();
    EXPECT_TRUE(movedSpilled.empty());
    // A cleared vector must accept new elements again.
    movedSpilled.push_back("again");
    EXPECT_EQ(movedSpilled.back(), "again");
}
