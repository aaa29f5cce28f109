/*
 * Builds terms with mk_term and checks that their children, regions and parents, laid out right
 * behind the node, equal the lists passed in. The region helpers number their results from a start
 * index, so a list read from the wrong place compares unequal. Small mixes also get pointer
 * checks, and a long list shows that size does not disturb its neighbours. Use counts taken at the
 * end show that dropped holders give up their children.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <vector>

#include "syntax/term.h"

using namespace qx;

namespace {

// Neighbouring indexes give different regions: reg(10) is {{10, 11}, {12, 13}} and reg(11) is
// {{11, 12}, {13, 14}}.
Region reg(int32_t i) { return {{i, i + 1}, {i + 2, i + 3}}; }

RegionList regs(int32_t from, size_t n) {
    RegionList rs;
    for (size_t i = 0; i < n; ++i) rs.push_back(reg(from + int32_t(i)));
    return rs;
}

}  // namespace

// Every mix of empty and non-empty lists reads back what it was made of,
// each list apart from the others in the one block.
TEST(NodeLists, EveryMixOfListsReadsBack) {
    // Declared outside the loops because every child below shares it, which lets its use count be
    // checked once all the nodes are gone.
    TermP leaf = mk_term(ID_VID, 1, "x", {}, {}, {});
    for (size_t nc : {0u, 1u, 3u})
        for (size_t nr : {0u, 1u, 2u})
            for (size_t np : {0u, 1u, 5u}) {
                TermList kids(nc, leaf);
                const RegionList rs = regs(10, nr), ps = regs(100, np);
                TermP t = mk_term(EXP_APP, 2, "v", rs, ps, kids);
                EXPECT_EQ(t->children, kids);
                EXPECT_EQ(t->regions, rs);
                EXPECT_EQ(t->parents, ps);
                EXPECT_EQ(t->children.empty(), nc == 0);
                EXPECT_EQ(t->regions.empty(), nr == 0);
                EXPECT_EQ(t->parents.empty(), np == 0);
                EXPECT_EQ(t->value, "v");
                // Children first, aligned for holders; then regions, then parents.
                const char* node = reinterpret_cast<const char*>(t.get());
                EXPECT_EQ(reinterpret_cast<const char*>(t->children.data()), node + sizeof(Term));
                EXPECT_EQ(reinterpret_cast<uintptr_t>(t->children.data()) % alignof(TermP), 0u);
                // An empty list must still point at its place in the block, since these checks
                // also run with nc, nr or np at 0.
                EXPECT_EQ(reinterpret_cast<const char*>(t->regions.data()), node + sizeof(Term) + nc * sizeof(TermP));
                EXPECT_EQ(reinterpret_cast<const char*>(t->parents.data()),
                          reinterpret_cast<const char*>(t->regions.data() + nr));
                if (np) {
                    EXPECT_EQ(t->parents.front(), ps.front());
                    EXPECT_EQ(t->parents.back(), ps.back());
                    EXPECT_EQ(*t->parents.rbegin(), ps.back());
                    EXPECT_EQ(t->parents.at(np - 1), ps.back());
                }
                // Index np is one past the last entry; for an empty list this is at(0).
                EXPECT_THROW((void)t->parents.at(np), std::out_of_range);
                const std::span<const Region> view = t->regions;
                EXPECT_EQ(view.size(), nr);
                // A node rebuilt from another's lists has equal lists.
                TermP copy = mk_term(EXP_APP, 3, "v", t->regions, t->parents, t->children);
                EXPECT_EQ(copy->regions, t->regions);
                EXPECT_EQ(copy->parents, t->parents);
                EXPECT_EQ(copy->children, t->children);
            }
    EXPECT_EQ(leaf.use_count(), 1);
}

TEST(NodeLists, OneLongListBesideShortOnes) {
    TermList kids;
    for (int32_t i = 0; i < 100000; ++i) kids.push_back(mk_term(SCON_INT, i, std::to_string(i), {reg(i)}, {}, {}));
    const RegionList rs = regs(7, 3), ps = regs(70, 2);
    TermP t = mk_term(FILE_F, 0, "file.vrx", rs, ps, kids);
    ASSERT_EQ(t->children.size(), 100000u);
    EXPECT_EQ(t->children, kids);
    EXPECT_EQ(t->children[99999]->value, "99999");
    EXPECT_EQ(t->children[99999]->regions.front(), reg(99999));
    EXPECT_EQ(t->regions, rs);
    EXPECT_EQ(t->parents, ps);
    // The copy takes its own hold on each child, so both vectors are cleared before the use count
    // can be 1.
    std::vector<TermP> out = t->children;
    EXPECT_EQ(out, kids);
    kids.clear();
    out.clear();
    EXPECT_EQ(t->children.front().use_count(), 1);
    TermP regionsOnly = mk_term(FILE_F, 0, "", regs(0, 100000), {}, {});
    EXPECT_EQ(regionsOnly->regions.back(), reg(99999));
    EXPECT_TRUE(regionsOnly->parents.empty());
}

TEST(NodeLists, NodeIsCompact) {
    EXPECT_EQ(sizeof(Term), 40u);
    // Children start at sizeof(Term), a multiple of alignof(Term), so this keeps them aligned
    // without padding.
    EXPECT_EQ(alignof(Term) % alignof(TermP), 0u);
}
