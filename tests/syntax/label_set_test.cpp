#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <set>

#include "../common/test_sizes.h"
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

// The set against std::set on random operations, including sets that share
// structure with each other.
TEST(LabelSet, AgreesWithAnOrderedSetOnRandomOperations) {
    uint32_t seed = 12345;
    auto rnd = [&](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % n;
    };
    std::vector<std::pair<LabelSet, std::set<int32_t>>> pool(1);
    for (int step = 0; step < 4000; ++step) {
        auto [s, ref] = pool[rnd(static_cast<uint32_t>(pool.size()))];
        int32_t l = static_cast<int32_t>(rnd(3000)) - 100;
        switch (rnd(5)) {
            case 0:
            case 1:
                s = s.with(l);
                ref.insert(l);
                break;
            case 2:
                s = s.without(l);
                ref.erase(l);
                break;
            case 3: {
                const auto& [o, oref] = pool[rnd(static_cast<uint32_t>(pool.size()))];
                EXPECT_EQ(intersectionOf(s, o).toVector(), [&] {
                    V r;
                    std::set_intersection(ref.begin(), ref.end(), oref.begin(), oref.end(), std::back_inserter(r));
                    return r;
                }());
                EXPECT_EQ(s.isSubsetOf(o), std::includes(oref.begin(), oref.end(), ref.begin(), ref.end()));
                EXPECT_EQ(s < o, ref < oref);
                EXPECT_EQ(s == o, ref == oref);
                s = unionOf(s, o);
                ref.insert(oref.begin(), oref.end());
                break;
            }
            default:
                EXPECT_EQ(s.contains(l), ref.count(l) > 0);
                break;
        }
        ASSERT_EQ(s.size(), ref.size());
        ASSERT_EQ(items(s), V(ref.begin(), ref.end()));
        if (!ref.empty()) {
            EXPECT_EQ(s.min(), *ref.begin());
            EXPECT_EQ(s.max(), *ref.rbegin());
        }
        if (pool.size() < 64) pool.emplace_back(s, ref);
        else pool[rnd(64)] = {s, ref};
    }
}

TEST(LabelSet, LargeSetsStayCheap) {
    // Adding 200,000 labels one at a time, in falling order as wrappers are
    // peeled from the outside in, and uniting many small sets into a large one.
    const int32_t n = test::sized(200000, 20000);
    LabelSet s;
    for (int32_t l = n; l > 0; --l) s.insert(l);
    EXPECT_EQ(s.size(), size_t(n));
    LabelSet big = s;
    for (int32_t l = 0; l < n; ++l) big.unite(LabelSet::fromLabels({l, l + 3 * n / 2}));
    EXPECT_EQ(big.size(), size_t(2 * n + 1));
    EXPECT_EQ(s.size(), size_t(n));  // the earlier value is untouched
    EXPECT_EQ(unionOf(big, s), big);
}

// Unions across the sizes where a set changes form, with the small side's
// labels all, mostly or partly in the large side already.
TEST(LabelSet, UnionsAcrossTheArrayAndTreeForms) {
    auto range = [](int32_t from, int32_t n, int32_t step) {
        std::set<int32_t> r;
        for (int32_t i = 0; i < n; ++i) r.insert(from + i * step);
        return r;
    };
    auto make = [](const std::set<int32_t>& r) { return LabelSet::fromLabels(V(r.begin(), r.end())); };
    for (int32_t na : {1, 3, 255, 256, 257, 520}) {
        for (int32_t nb : {1, 5, 255, 256, 257, 600}) {
            for (int32_t shift : {0, 1, 2, 7, 1000}) {
                const std::set<int32_t> a = range(shift, na, 2), b = range(0, nb, 2);
                std::set<int32_t> both = a;
                both.insert(b.begin(), b.end());
                const LabelSet sa = make(a), sb = make(b);
                EXPECT_EQ(items(unionOf(sa, sb)), V(both.begin(), both.end())) << na << " " << nb << " " << shift;
                EXPECT_EQ(items(unionOf(sb, sa)), V(both.begin(), both.end())) << na << " " << nb << " " << shift;
                // The operands stay as they were.
                EXPECT_EQ(items(sa), V(a.begin(), a.end()));
                EXPECT_EQ(items(sb), V(b.begin(), b.end()));
                LabelSet grown = sb;
                for (int32_t l : a) grown = grown.with(l);
                EXPECT_EQ(grown, unionOf(sa, sb));
                LabelSet shrunk = grown;
                for (int32_t l : a)
                    if (!b.count(l)) shrunk = shrunk.without(l);
                EXPECT_EQ(shrunk, sb);
            }
        }
    }
}

// Unions are worked out only when read: long chains and shared shapes made
// without reading, read in either order, and dropped unread.
// Unions whose parts are shared along many paths (as the bounds of nested
// subtypings make them): large parts of both forms and small ones, each
// reached from many unions, give the same labels as an ordered set does,
// read in any order.
TEST(LabelSet, UnionsOfSharedPartsGiveEachLabelOnce) {
    std::set<int32_t> all;
    auto range = [&](int32_t from, int32_t to) {
        std::vector<int32_t> v;
        for (int32_t l = from; l < to; ++l) v.push_back(l);
        all.insert(v.begin(), v.end());
        return LabelSet::fromLabels(v);
    };
    const LabelSet tree = range(0, 5000), array = range(10000, 10100);
    std::vector<LabelSet> level{unionOf(tree, array)};
    std::vector<std::set<int32_t>> expected{all};
    for (int32_t k = 1; k < 40; ++k) {
        // Each level reaches the one below twice, and the large parts again.
        const LabelSet own = LabelSet::fromLabels({20000 + k, 2 * k});
        LabelSet next = unionOf(unionOf(level.back(), own), unionOf(tree, level.back()));
        if (k % 3 == 0) next = unionOf(next, array);
        level.push_back(next);
        std::set<int32_t> e = expected.back();
        e.insert({20000 + k, 2 * k});
        expected.push_back(e);
    }
    // The deepest first, then sets it was made from.
    for (size_t k : {size_t(39), size_t(20), size_t(38), size_t(3), size_t(0)}) {
        SCOPED_TRACE(k);
        EXPECT_EQ(level[k].size(), expected[k].size());
        EXPECT_TRUE(std::equal(level[k].begin(), level[k].end(), expected[k].begin(), expected[k].end()));
    }
}

TEST(LabelSet, UnionsReadLateOrNever) {
    const int32_t n = test::sized(300000, 30000);
    // A chain of unions, each new label on one side, then the other.
    for (bool left : {true, false}) {
        LabelSet s;
        std::vector<LabelSet> steps;
        for (int32_t l = 0; l < n; ++l) {
            const LabelSet one = LabelSet::fromLabels({l % 1000, l});
            s = left ? unionOf(s, one) : unionOf(one, s);
            if (l % 997 == 0) steps.push_back(s);
        }
        // A later set first, then an earlier one it was made from.
        EXPECT_EQ(s.size(), size_t(n));
        EXPECT_EQ(s.min(), 0);
        EXPECT_EQ(s.max(), n - 1);
        EXPECT_EQ(steps[1].size(), 998u);
        EXPECT_TRUE(steps[1].isSubsetOf(s));
    }
    {
        // Never read at all: only dropped.
        LabelSet s;
        for (int32_t l = 0; l < n; ++l) s = unionOf(LabelSet::singleton(l), s);
    }
    // Each set the union of the two before it: paths through the shared
    // parts multiply, the labels do not.
    std::vector<LabelSet> fib{LabelSet::singleton(0), LabelSet::singleton(1)};
    for (int32_t i = 2; i < 200; ++i) fib.push_back(unionOf(fib[size_t(i) - 1], unionOf(fib[size_t(i) - 2], LabelSet::singleton(i))));
    EXPECT_EQ(fib.back().size(), 200u);
    EXPECT_EQ(fib[100].size(), 101u);
    EXPECT_EQ(fib[150], fib[150].with(3));
    EXPECT_TRUE(fib[149] < fib[150]);  // a prefix first
    EXPECT_FALSE(fib[150] < fib[149]);
    EXPECT_EQ(LabelSetHash{}(fib[120]), LabelSetHash{}(LabelSet::fromLabels([] {
                  V v;
                  for (int32_t i = 0; i <= 120; ++i) v.push_back(i);
                  return v;
              }())));
}
