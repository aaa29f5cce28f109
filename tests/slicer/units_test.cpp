// The unit table of a large program, described on several threads, is the
// table described on one: the same units with the same labels, lookups and
// binders, and the same index of declarations by label.
#include "slicer/units.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "../common/connected_program.h"
#include "slicer_helpers.h"

namespace qx {
namespace {

// Protocol specifications (parameters, types, messages, local parts) and
// declarations naming type variables between long runs of generated declarations, so that every
// thread describes some of each. (Their headers and main lines are left
// out: those go only at the start and the end of a program.)
std::string mixedProgram() {
    std::string text;
    const std::string corpus = std::string(QX_SOURCE_DIR) + "/bench/corpus/";
    for (const char* name : {"kv_store.vrx", "paxos.vrx", "heartbeat.vrx", "gossip.vrx"}) {
        std::istringstream spec(test::readFile(corpus + name));
        for (std::string line; std::getline(spec, line);)
            if (line.rfind("main", 0) != 0 && line.rfind("specification", 0) != 0) text += line + "\n";
        text += "constant 'a Box : Type ;;\nlet wrap (x : 'a) = x ;;\n";
        text += test::connectedProgram(2500, 0);
    }
    return text;
}

TEST(UnitTable, ALargeProgramDescribedOnSeveralThreadsIsDescribedAsOnOne) {
    test::ScratchDir dir;
    TermP tree = test::parseText(dir, "mixed.vrx", mixedProgram());
    ASSERT_TRUE(tree);
    runWithLargeStack([&] {
        ConstraintCounters counters;
        EnvP env = test::constraintEnv(tree, counters);
        std::optional<UnitTable> one = buildUnitTable(env, tree, 1);
        std::optional<UnitTable> many = buildUnitTable(env, tree, 8);
        if (!one || !many) {
            ADD_FAILURE() << "no units";
            return 0;
        }
        EXPECT_GT(one->units.size(), 10000u);
        EXPECT_EQ(one->units.size(), many->units.size());
        size_t blockers = 0, typeVariables = 0, binds = 0;
        for (size_t i = 0; i < std::min(one->units.size(), many->units.size()); ++i) {
            const Unit& a = one->units[i];
            const Unit& b = many->units[i];
            SCOPED_TRACE(::testing::Message() << "unit " << i);
            EXPECT_EQ(a.env.get(), b.env.get());
            EXPECT_EQ(a.file, b.file);
            EXPECT_EQ(a.decKind, b.decKind);
            EXPECT_EQ(a.labels, b.labels);
            EXPECT_EQ(a.blockers, b.blockers);
            EXPECT_EQ(a.binderLabels, b.binderLabels);
            EXPECT_EQ(a.binds, b.binds);
            EXPECT_EQ(a.uses, b.uses);
            EXPECT_EQ(a.bareTop, b.bareTop);
            EXPECT_EQ(a.typeVariables, b.typeVariables);
            EXPECT_EQ(a.reordered, b.reordered);
            // (The grouping finds the first unit that blocks on a label
            // among the units with a part under it.)
            for (int32_t l : a.blockers) EXPECT_TRUE(a.labels.contains(l)) << "blocker " << l;
            if (::testing::Test::HasFailure()) return 0;
            blockers += a.blockers.size();
            typeVariables += a.typeVariables ? 1 : 0;
            binds += a.binds.size();
        }
        // The program has each kind of fact to describe.
        EXPECT_GT(blockers, 0u);
        EXPECT_GT(typeVariables, 0u);
        EXPECT_GT(binds, 10000u);
        EXPECT_EQ(one->firstOwner, many->firstOwner);
        EXPECT_EQ(one->bareTopsBefore, many->bareTopsBefore);
        EXPECT_EQ(one->sharedOwners, many->sharedOwners);
        // The declarations a set of labels lies in.
        for (size_t i = 0; i < one->units.size(); i += 997) {
            const LabelSet& labels = one->units[i].labels;
            TermP a = one->declarations->reduced(labels);
            TermP b = many->declarations->reduced(labels);
            EXPECT_EQ(a->children.size(), b->children.size());
            for (size_t f = 0; f < std::min(a->children.size(), b->children.size()); ++f) {
                const TermList& da = a->children[f]->children;
                const TermList& db = b->children[f]->children;
                EXPECT_EQ(da.size(), db.size());
                for (size_t d = 0; d < std::min(da.size(), db.size()); ++d) EXPECT_EQ(da[d].get(), db[d].get());
            }
        }
        return 0;
    });
}

}  // namespace
}  // namespace qx
