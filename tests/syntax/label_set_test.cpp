#include <gtest/gtest.h>

#include "syntax/label_set.h"

using namespace qx;
using V = std::vector<int32_t>;

namespace {
V items(const LabelSet& s) { return V(s.begin(), s.end()); }
}  // namespace

TEST(LabelSet, InsertMembershipAndSetOperations) {
    LabelSet s;
    EXPECT_TRUE(s.empty());
    for (int32_t l : {5, 1, 9, 5, 3, 9, 0, -2}) s.insert(l);
    EXPECT_EQ(items(s), (V{-2, 0, 1, 3, 5, 9}));
    EXPECT_TRUE(s.contains(0));
    EXPECT_FALSE(s.contains(4));
    EXPECT_EQ(s.with(3), s);
    EXPECT_EQ(items(s.with(4)), (V{-2, 0, 1, 3, 4, 5, 9}));
    EXPECT_FALSE(s.contains(4));  // with leaves the original alone

    LabelSet t = LabelSet::fromLabels({9, 2, 3, 3, 11});
    EXPECT_EQ(items(unionOf(s, t)), (V{-2, 0, 1, 2, 3, 5, 9, 11}));
    EXPECT_EQ(items(intersectionOf(s, t)), (V{3, 9}));
    EXPECT_TRUE(intersectionOf(s, LabelSet{}).empty());
    EXPECT_EQ(unionOf(LabelSet{}, t), t);
    LabelSet u = s;
    u.unite(t);
    EXPECT_EQ(u, unionOf(s, t));
    LabelSet w = LabelSet::fromLabels({1, 2});
    w.unite(LabelSet::fromLabels({3, 4}));
    EXPECT_EQ(items(w), (V{1, 2, 3, 4}));
}

TEST(LabelSet, AddLabelList) {
    LabelSet s = LabelSet::fromLabels({4, 7});
    EXPECT_EQ(addLabelList({}, s), s);
    EXPECT_EQ(items(addLabelList({7, 1, 1, 4}, s)), (V{1, 4, 7}));
    V many;
    for (int32_t i = 20; i > 0; --i) many.push_back(i % 10);
    EXPECT_EQ(items(addLabelList(many, s)), (V{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
}
