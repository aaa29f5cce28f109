#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "base/small_list.h"

using namespace qx;

namespace {

// Elements that share one counter: after every list is gone the count is
// back to one, so a lost or doubly destroyed element shows.
struct Elem {
    std::shared_ptr<int> token;
    int value = 0;
};
using List = SmallList<Elem, 3>;

List filled(const std::shared_ptr<int>& token, int n) {
    List l;
    for (int i = 0; i < n; ++i) l.push_back(Elem{token, i});
    return l;
}

void expectValues(const List& l, int n) {
    ASSERT_EQ(l.size(), size_t(n));
    for (int i = 0; i < n; ++i) EXPECT_EQ(l[size_t(i)].value, i) << "element " << i;
}

}  // namespace

// Inline, just full, just spilled and long lists: every way a list changes
// hands keeps its elements once each.
TEST(SmallList, ElementsSurviveMovesCopiesAndClearsAtEveryLength) {
    for (int n : {0, 1, 3, 4, 100}) {
        SCOPED_TRACE(n);
        auto token = std::make_shared<int>(-1);
        {
            List a = filled(token, n);
            expectValues(a, n);
            List moved(std::move(a));
            EXPECT_TRUE(a.empty());
            expectValues(moved, n);
            List copy(moved);
            expectValues(copy, n);
            expectValues(moved, n);
            // Assignment over a list that holds elements of its own (inline
            // and spilled).
            List target = filled(token, 5);
            target = std::move(copy);
            expectValues(target, n);
            List other = filled(token, 2);
            other = target;
            expectValues(other, n);
            // A moved-from and a cleared list are usable again.
            a.push_back(Elem{token, 7});
            EXPECT_EQ(a.back().value, 7);
            moved.clear();
            EXPECT_TRUE(moved.empty());
            for (int i = 0; i < 5; ++i) moved.emplace_back(Elem{token, i});
            expectValues(moved, 5);
            if (n > 0) {
                target.pop_back();
                expectValues(target, n - 1);
            }
        }
        EXPECT_EQ(token.use_count(), 1);
    }
}

TEST(SmallList, ReadsAsASpanAndReservesWithoutLosingElements) {
    SmallList<std::string, 2> l;
    l.push_back("a long string that does not fit a short-string buffer");
    l.push_back("b");
    l.reserve(50);
    l.push_back("c");
    std::span<const std::string> s = l;
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s[0], "a long string that does not fit a short-string buffer");
    EXPECT_EQ(s[2], "c");
    std::string joined;
    for (const std::string& x : l) joined += x.substr(0, 1);
    EXPECT_EQ(joined, "abc");
}

TEST(SmallList, SpillsPastItsInlineElementsAndKeepsOrder) {
    // Elements that own memory, so that a lost or doubled one shows.
    SmallList<std::string, 3> v;
    for (int i = 0; i < 7; ++i) {
        v.push_back(std::string(20, char('a' + i)));
        ASSERT_EQ(v.size(), size_t(i + 1));
        EXPECT_EQ(v.back(), std::string(20, char('a' + i)));
    }
    for (int i = 0; i < 7; ++i) EXPECT_EQ(v[i], std::string(20, char('a' + i)));
    v.pop_back();
    EXPECT_EQ(v.back(), std::string(20, 'f'));

    SmallList<std::string, 3> small;
    small.push_back("x");
    small.push_back(std::string(30, 'y'));
    SmallList<std::string, 3> moved(std::move(small));
    EXPECT_TRUE(small.empty());
    ASSERT_EQ(moved.size(), 2u);
    EXPECT_EQ(moved[1], std::string(30, 'y'));
    SmallList<std::string, 3> movedSpilled(std::move(v));
    EXPECT_TRUE(v.empty());
    EXPECT_EQ(movedSpilled.size(), 6u);
    EXPECT_EQ(movedSpilled[0], std::string(20, 'a'));
    movedSpilled.clear();
    EXPECT_TRUE(movedSpilled.empty());
    movedSpilled.push_back("again");
    EXPECT_EQ(movedSpilled.back(), "again");
}
