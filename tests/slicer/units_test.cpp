// The unit table of a large program, described on several threads, is the
// table described on one: the same units with the same labels, lookups and
// binders, and the same index of declarations by label.
#include "slicer/units.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "../common/connected_program.h"
#include "slicer/report.h"
#include "slicer_helpers.h"
#include "solver/uni_env.h"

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

// The two tables hold the same units, the same tables by label and the
// same index of declarations.
void expectSameTables(const UnitTable& one, const UnitTable& many) {
    EXPECT_EQ(one.units.size(), many.units.size());
    for (size_t i = 0; i < std::min(one.units.size(), many.units.size()); ++i) {
        const Unit& a = one.units[i];
        const Unit& b = many.units[i];
        SCOPED_TRACE(::testing::Message() << "unit " << i);
        EXPECT_EQ(a.env.get(), b.env.get());
        EXPECT_EQ(a.file, b.file);
        EXPECT_EQ(a.decKind, b.decKind);
        EXPECT_EQ(a.labels, b.labels);
        auto list = [](auto span) { return std::vector(span.begin(), span.end()); };
        EXPECT_EQ(list(a.blockers), list(b.blockers));
        EXPECT_EQ(list(a.binderLabels), list(b.binderLabels));
        EXPECT_EQ(list(a.binds), list(b.binds));
        EXPECT_EQ(list(a.uses), list(b.uses));
        EXPECT_EQ(a.bareTop, b.bareTop);
        EXPECT_EQ(a.typeVariables, b.typeVariables);
        EXPECT_EQ(a.reordered, b.reordered);
        if (::testing::Test::HasFailure()) return;
    }
    EXPECT_EQ(one.firstOwner, many.firstOwner);
    EXPECT_EQ(one.bareTopsBefore, many.bareTopsBefore);
    EXPECT_EQ(one.sharedOwners, many.sharedOwners);
    // The declarations a set of labels lies in.
    for (size_t i = 0; i < one.units.size(); i += 997) {
        const LabelSet& labels = one.units[i].labels;
        TermP a = one.declarations->reduced(labels);
        TermP b = many.declarations->reduced(labels);
        EXPECT_EQ(a->children.size(), b->children.size());
        for (size_t f = 0; f < std::min(a->children.size(), b->children.size()); ++f) {
            const TermList& da = a->children[f]->children;
            const TermList& db = b->children[f]->children;
            EXPECT_EQ(da.size(), db.size());
            for (size_t d = 0; d < std::min(da.size(), db.size()); ++d) EXPECT_EQ(da[d].get(), db[d].get());
        }
    }
}

// f(tree, env, counters) on the large stack, for program text.
template <class F>
void onText(const std::string& text, F f) {
    test::ScratchDir dir;
    TermP tree = test::parseText(dir, "program.vrx", text);
    ASSERT_TRUE(tree);
    runWithLargeStack([&] {
        ConstraintCounters counters;
        EnvP env = test::constraintEnv(tree, counters);
        f(tree, env, counters);
        return 0;
    });
}

TEST(UnitTable, ALargeProgramDescribedOnSeveralThreadsIsDescribedAsOnOne) {
    onText(mixedProgram(), [](const TermP& tree, const EnvP& env, ConstraintCounters&) {
        std::optional<UnitTable> one = buildUnitTable(env, tree, 1);
        std::optional<UnitTable> many = buildUnitTable(env, tree, 8);
        if (!one || !many) {
            ADD_FAILURE() << "no units";
            return;
        }
        EXPECT_GT(one->units.size(), 10000u);
        expectSameTables(*one, *many);
        size_t blockers = 0, typeVariables = 0, binds = 0;
        for (const Unit& u : one->units) {
            // (The grouping finds the first unit that blocks on a label
            // among the units with a part under it.)
            for (int32_t l : u.blockers) EXPECT_TRUE(u.labels.contains(l)) << "blocker " << l;
            blockers += u.blockers.size();
            typeVariables += u.typeVariables ? 1 : 0;
            binds += u.binds.size();
        }
        // The program has each kind of fact to describe.
        EXPECT_GT(blockers, 0u);
        EXPECT_GT(typeVariables, 0u);
        EXPECT_GT(binds, 10000u);
    });
}

// A declaration nested too deeply for a side thread's stack is described
// again on the checker's own: the table, with the room it makes for every
// unit's lists, is the one a single thread makes.
TEST(UnitTable, ADescriptionTooDeepForASideThreadIsMadeAgain) {
#if defined(__SANITIZE_ADDRESS__)
    // (The sanitizer's frames are several times larger: a nest deep enough
    // for a side thread's stack to run out ends the checker's too.)
    GTEST_SKIP() << "stack depths differ under the address sanitizer";
#endif
    std::string text = "let v0 = 1 ;;\n";
    for (int i = 1; i < 600; ++i) text += "let v" + std::to_string(i) + " = v" + std::to_string(i - 1) + " + 1 ;;\n";
    text += "let z =";
    for (int i = 0; i < 100000; ++i) text += " let a = 1 in";
    text += " 0 ;;\nlet w = v599 + 1 ;;\n";
    onText(text, [](const TermP& tree, const EnvP& env, ConstraintCounters&) {
        std::optional<UnitTable> one = buildUnitTable(env, tree, 1);
        std::optional<UnitTable> many = buildUnitTable(env, tree, 8);
        if (!one || !many) {
            ADD_FAILURE() << "no units";
            return;
        }
        expectSameTables(*one, *many);
    });
}

// A table of the first units serves the filters of their labels because of
// what constraint generation makes: every labelled part that a walk of a
// declaration's bare structure meets holds a label that no earlier
// declaration holds (nor the initial environment, nor a file), and so does
// every node of the declaration's tree. Declarations declared twice and
// redefined parameters, whose errors hold the earlier declaration's labels,
// are among them.
TEST(UnitTable, EachDeclarationsPartsHoldALabelOfItsOwn) {
    std::string text = mixedProgram();
    std::istringstream spec(test::readFile(std::string(QX_SOURCE_DIR) + "/bench/corpus/kv_store.vrx"));
    for (std::string line; std::getline(spec, line);)
        if (line.rfind("parameter", 0) == 0 || line.rfind("type", 0) == 0 || line.rfind("constant", 0) == 0)
            text += line + "\n";
    text += "let primary = 1 ;;\nlet wrap = 2 ;;\n";
    onText(text, [](const TermP& tree, const EnvP& env, ConstraintCounters&) {
        std::optional<UnitTable> t = buildUnitTable(env, tree);
        if (!t) {
            ADD_FAILURE() << "no units";
            return;
        }
        std::vector<bool> earlier;  // by label: held by an earlier unit, the initial environment or a file
        auto mark = [&](int32_t l) {
            if (l < 0) return;
            if (size_t(l) >= earlier.size()) earlier.resize(size_t(l) + 1, false);
            earlier[size_t(l)] = true;
        };
        auto held = [&](int32_t l) { return l < 0 || (size_t(l) < earlier.size() && earlier[size_t(l)]); };
        for (int32_t l : t->initialLabels) mark(l);
        for (const UnitFile& f : t->files) mark(f.label);
        std::vector<const Term*> trees;
        for (const TermP& f : tree->children)
            for (const TermP& d : f->children) trees.push_back(d.get());
        if (trees.size() != t->units.size()) {
            ADD_FAILURE() << "a unit for each declaration";
            return;
        }
        size_t shared = 0;
        for (size_t j = 0; j < t->units.size(); ++j) {
            const Unit& u = t->units[j];
            for (int32_t l : u.labels) shared += held(l) ? 1 : 0;
            std::vector<const Env*> todo{u.env.get()};
            while (!todo.empty()) {
                const Env* e = todo.back();
                todo.pop_back();
                if (std::holds_alternative<EnvDep>(e->v) || std::holds_alternative<EnvDeps>(e->v)) {
                    bool own = false;
                    for (;;) {
                        if (auto* d = std::get_if<EnvDep>(&e->v)) {
                            own = own || !held(d->label);
                            e = d->env.get();
                        } else if (auto* ds = std::get_if<EnvDeps>(&e->v)) {
                            for (int32_t l : ds->labels) own = own || !held(l);
                            e = ds->env.get();
                        } else {
                            break;
                        }
                    }
                    EXPECT_TRUE(own) << "a part of unit " << j << " holds earlier labels only";
                    continue;
                }
                if (auto* f = std::get_if<EnvFil>(&e->v)) {
                    EXPECT_FALSE(held(f->label)) << "unit " << j;
                }
                forEachInner(*e, [&](const Env* inner) { todo.push_back(inner); });
            }
            std::vector<const Term*> nodes{trees[j]};
            while (!nodes.empty()) {
                const Term* n = nodes.back();
                nodes.pop_back();
                EXPECT_FALSE(n->label >= 0 && held(n->label)) << "a node of declaration " << j;
                for (const TermP& c : n->children) nodes.push_back(c.get());
            }
            if (::testing::Test::HasFailure()) return;
            for (int32_t l : u.labels) mark(l);
        }
        // Some declarations do hold earlier declarations' labels.
        EXPECT_GT(shared, 0u);
        return;
    });
}

// The first error of a large program, minimised with a table of the first
// units, is the error minimised with the whole table, though later
// declarations hold its labels (a parameter declared again, a redefined
// one); the table, described further in steps, is the whole table.
TEST(UnitTable, ATableOfTheFirstUnitsServesTheFirstErrorAndCompletesToTheWholeTable) {
    std::string text = "parameter p : Int ;;\nlet e = if p then 1 else 2 ;;\n";
    text += test::connectedProgram(3000, 3);
    text += "parameter p : Bool ;;\nlet p = 1 ;;\nlet z = p + 1 ;;\n";
    onText(text, [](const TermP& tree, const EnvP& env, ConstraintCounters& counters) {
        SolverSettings settings = makeSolverSettings();
        CheckSolver solver{false, settings, counters};
        SolveResult r = solver.solve(env);
        auto* error = std::get_if<Unsolvable>(&r);
        std::optional<UnitTable> whole = buildUnitTable(env, tree);
        if (!error || !whole) {
            ADD_FAILURE() << "no error or no units";
            return;
        }
        const LabelSet conflict = error->error.labels;
        std::optional<UnitTable> first = buildUnitTable(env, tree, 0, &conflict);
        if (!first) {
            ADD_FAILURE() << "no table of the first units";
            return;
        }
        EXPECT_FALSE(first->complete());
        EXPECT_LT(first->described, 10u);
        // Later units share the error's labels.
        bool shared = false;
        for (int32_t l : conflict)
            for (size_t u = first->described; u < whole->units.size(); ++u)
                shared = shared || whole->units[u].labels.contains(l);
        EXPECT_TRUE(shared);
        auto report = [&](const UnitTable& t) {
            test::CapturedOut out;
            Counter ids;
            const ErrorRecord record = minimiseError(minimisedEnv(env, &t), tree, solver, *error, ids, out.stream());
            printError(std::nullopt, record, tree, out.stream());
            return out.text();
        };
        const std::string expected = report(*whole);
        EXPECT_NE(expected.find("clash"), std::string::npos) << expected;
        EXPECT_EQ(report(*first), expected);

        // Described further in steps, as the groups have it described.
        const size_t part = first->described + 700;
        EXPECT_TRUE(extendUnitTable(*first, tree, part));
        EXPECT_EQ(first->described, part);
        EXPECT_EQ(report(*first), expected);
        EXPECT_TRUE(completeUnitTable(*first, tree));
        EXPECT_TRUE(first->complete());
        expectSameTables(*first, *whole);
        EXPECT_EQ(report(*first), expected);
        return;
    });
}

TEST(UnitTable, ATableOfTheFirstUnitsTakesNoMoreRoomThanThereAreLabels) {
    // The first declaration, which holds the first error, has far more
    // labels than the many after it: the room its table takes for the
    // whole table, projected from it, is no more than the program's labels.
    std::string text = "let big = if 1 then 2 else 3";
    for (int i = 0; i < 5000; ++i) text += " + f" + std::to_string(i % 7) + " (x) = 1";
    text += " ;;\n" + test::connectedProgram(3000, 0);
    onText(text, [](const TermP& tree, const EnvP& env, ConstraintCounters& counters) {
        SolverSettings settings = makeSolverSettings();
        CheckSolver solver{false, settings, counters};
        SolveResult r = solver.solve(env);
        auto* error = std::get_if<Unsolvable>(&r);
        ASSERT_TRUE(error);
        const LabelSet conflict = error->error.labels;
        std::optional<UnitTable> first = buildUnitTable(env, tree, 0, &conflict);
        ASSERT_TRUE(first);
        ASSERT_FALSE(first->complete());
        EXPECT_LE(first->firstOwner.capacity(), size_t(tree->label) + 1);
    });
}

// Keys are numbered in the order they first come, the same key always to
// the same number, also past the growths of the table; a key never numbered
// is not found.
TEST(UnitKeys, NumbersEachKeyOnceInTheOrderItFirstCame) {
    UnitKeys keys;
    EXPECT_FALSE(keys.find("vx").has_value());
    EXPECT_EQ(keys.number("vx"), 0u);
    EXPECT_EQ(keys.number("cx"), 1u);  // another kind, another key
    EXPECT_EQ(keys.number("vx"), 0u);
    EXPECT_EQ(keys.number(""), 2u);
    const std::string longKey = "v" + std::string(100, 'y');  // held outside the text's own buffer
    EXPECT_EQ(keys.number(longKey), 3u);
    for (int i = 0; i < 5000; ++i) EXPECT_EQ(keys.number("a" + std::to_string(i)), uint32_t(4 + i));
    EXPECT_EQ(keys.size(), 5004u);
    EXPECT_EQ(keys.find("vx"), std::optional<uint32_t>(0));
    EXPECT_EQ(keys.find(longKey), std::optional<uint32_t>(3));
    EXPECT_EQ(keys.find("a4999"), std::optional<uint32_t>(5003));
    EXPECT_EQ(keys.text(3), longKey);
    EXPECT_EQ(keys.text(1004), "a1000");
    EXPECT_FALSE(keys.find("a5000").has_value());
    EXPECT_FALSE(keys.find("v").has_value());
}

}  // namespace
}  // namespace qx
