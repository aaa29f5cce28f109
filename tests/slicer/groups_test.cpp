// Hitting sets of error label sets, against a brute-force enumeration; the
// set of units the groups keep their roots in, against std::set; groups of
// a table described in parts, against whole solves, and the stretches it
// is described by.
#include "slicer/groups.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <vector>

#include "../common/connected_program.h"
#include "../common/test_sizes.h"
#include "base/bigstack.h"
#include "slicer/report.h"
#include "slicer_helpers.h"
#include "solver/filter.h"

namespace qx {
namespace {

// Every minimal set of labels 1..n that hits each error, by trying all.
std::set<std::vector<int32_t>> bruteMinimalHittingSets(const std::vector<LabelSet>& errors, int32_t n) {
    std::vector<uint32_t> hitting;
    for (uint32_t m = 0; m < (1u << n); ++m) {
        const bool hitsAll = std::all_of(errors.begin(), errors.end(), [&](const LabelSet& e) {
            return std::any_of(e.begin(), e.end(), [&](int32_t l) { return l != 0 && (m >> (l - 1)) & 1; });
        });
        if (hitsAll) hitting.push_back(m);
    }
    std::set<std::vector<int32_t>> minimal;
    for (uint32_t m : hitting) {
        const bool isMinimal = std::none_of(hitting.begin(), hitting.end(),
                                            [&](uint32_t o) { return o != m && (o & m) == o; });
        if (!isMinimal) continue;
        std::vector<int32_t> labels;
        for (int32_t l = 1; l <= n; ++l)
            if ((m >> (l - 1)) & 1) labels.push_back(l);
        minimal.insert(labels);
    }
    return minimal;
}

// Families with overlapping and disjoint errors, some holding label 0 (the
// built-in environment, never in a hitting set), some repeated: the sets
// given are exactly the minimal ones, and none are given exactly where they
// (or those of the first errors) number more than asked for.
TEST(MinimalHittingSets, AreTheMinimalOnesOrNoneWhenTooMany) {
    std::mt19937 rng(7);
    const int32_t n = 12;
    for (int round = 0; round < 400; ++round) {
        std::vector<LabelSet> errors;
        const int count = 1 + int(rng() % 5);
        for (int i = 0; i < count; ++i) {
            if (i > 0 && rng() % 8 == 0) {
                errors.push_back(errors[rng() % errors.size()]);
                continue;
            }
            std::vector<int32_t> labels;
            if (rng() % 4 == 0) labels.push_back(0);
            const int size = 1 + int(rng() % 5);
            for (int k = 0; k < size; ++k) labels.push_back(1 + int32_t(rng() % n));
            errors.push_back(LabelSet::fromLabels(std::move(labels)));
        }
        const std::set<std::vector<int32_t>> expected = bruteMinimalHittingSets(errors, n);
        // They are built one error at a time: too many for the first errors
        // alone gives none as well.
        size_t mostOnTheWay = 0;
        for (size_t k = 1; k <= errors.size(); ++k)
            mostOnTheWay = std::max(
                mostOnTheWay,
                bruteMinimalHittingSets(std::vector<LabelSet>(errors.begin(), errors.begin() + long(k)), n).size());
        for (size_t most : {size_t(1), size_t(3), size_t(8), size_t(30), size_t(1000)}) {
            const std::optional<std::vector<LabelSet>> got = minimalHittingSets(errors, most);
            if (mostOnTheWay > most) {
                if (expected.size() > most) {
                    EXPECT_FALSE(got) << "round " << round << ", most " << most;
                }
                continue;
            }
            ASSERT_TRUE(got) << "round " << round << ", most " << most;
            std::set<std::vector<int32_t>> gotSets;
            for (const LabelSet& h : *got) gotSets.insert(h.toVector());
            EXPECT_EQ(gotSets, expected) << "round " << round << ", most " << most;
            EXPECT_EQ(got->size(), expected.size()) << "round " << round;
        }
    }
}

// Random inserts and erases, on both sides of word boundaries and far past
// the room reserved: the members, their order, the count and each lookup
// are those of a std::set, also for iterations that stop part way.
TEST(UnitSet, BehavesAsAnOrderedSet) {
    std::mt19937 rng(7);
    for (uint32_t range : {1u, 63u, 64u, 65u, 200u, 1000u}) {
        UnitSet bits;
        bits.reserve(range / 2);
        std::set<uint32_t> ref;
        for (int step = 0; step < 2000; ++step) {
            const uint32_t u = rng() % range;
            if (rng() % 3 == 0) {
                bits.erase(u);
                ref.erase(u);
            } else {
                bits.insert(u);
                ref.insert(u);
            }
            ASSERT_EQ(bits.size(), ref.size());
            ASSERT_EQ(bits.empty(), ref.empty());
            ASSERT_EQ(bits.count(u), ref.count(u));
        }
        EXPECT_EQ(std::vector<uint32_t>(bits.begin(), bits.end()), std::vector<uint32_t>(ref.begin(), ref.end()));
        const uint32_t last = range / 2;
        std::vector<uint32_t> upTo, refUpTo;
        for (auto it = bits.begin(); it != bits.end() && *it <= last; ++it) upTo.push_back(*it);
        for (auto it = ref.begin(); it != ref.end() && *it <= last; ++it) refUpTo.push_back(*it);
        EXPECT_EQ(upTo, refUpTo);
        if (!ref.empty()) {
            EXPECT_EQ(*bits.begin(), *ref.begin());
        }
    }
    UnitSet none;
    EXPECT_TRUE(none.begin() == none.end());
    EXPECT_EQ(none.count(5), 0u);
    none.erase(5);
    EXPECT_TRUE(none.empty());
}

// A large program's environment, its first solve (keeping the walks of
// its declarations), the whole table of its units and the table of its
// first error's units, with the minimisation that the groups' answers are
// compared by. Made on the large stack.
struct FirstError {
    explicit FirstError(const TermP& tree) : tree(tree), env(test::constraintEnv(tree, counters)) {
        settings.capturedFiles = &files;
        settings.checkpoints = &checkpoints;
        first = solver.solve(env);
        settings.capturedFiles = nullptr;
        settings.checkpoints = nullptr;
        whole = buildUnitTable(env, tree);
        error = std::get_if<Unsolvable>(&first);
        if (error) table = buildUnitTable(env, tree, 0, &error->error.labels);
        if (whole) minimising.emplace(minimisedEnv(env, &*whole));
        all = getLabEnv(env);
    }
    bool made() const { return error && whole && table; }
    LabelSet minimised(const Unsolvable& u) {
        return minimiseError(*minimising, tree, solver, u, ids, out.stream()).labels;
    }

    TermP tree;
    ConstraintCounters counters;
    EnvP env;
    SolverSettings settings = makeSolverSettings();
    CheckSolver solver{false, settings, counters};
    const std::vector<CapturedFile> files = capturedFiles(*tree);
    std::vector<UnitCheckpoint> checkpoints;
    SolveResult first;
    const Unsolvable* error = nullptr;
    std::optional<UnitTable> whole, table;
    std::optional<MinimisedEnv> minimising;
    LabelSet all;
    Counter ids;
    test::CapturedOut out;
};

// The groups of a large program's table of its first units, described
// further as their solves reach its end, answer each filter the enumeration
// can make as a solve of the whole filtered environment does: the same
// error, once minimised, or none. The program's errors lie far apart, one
// is read by the program's last declaration (its group grows as the table
// does), names are declared again, and the first solve's walks serve the
// groups' solves. Where the table cannot be described further, the groups
// stop concluding and every answer still agrees.
TEST(ErrorGroups, OfATableDescribedInPartsAgreeWithWholeSolves) {
    // (The first error within a quarter of the program: a table is made of
    // its first units only.)
    std::string text = test::connectedProgram(250, 0);
    text += "parameter p : Int ;;\nlet e = if p then 1 else 2 ;;\n";
    text += test::connectedProgram(test::sized(1500, 1200), 3);
    text += "parameter p : Bool ;;\nlet p = 1 ;;\nlet z = p + e + true ;;\n";
    test::ScratchDir dir;
    TermP tree = test::parseText(dir, "program.vrx", text);
    ASSERT_TRUE(tree);
    for (const bool lost : {false, true}) {
        SCOPED_TRACE(lost ? "table lost" : "table described");
        runWithLargeStack([&] {
            FirstError p(tree);
            if (!p.made()) {
                ADD_FAILURE() << "no error or no units";
                return 0;
            }
            ConstraintCounters& counters = p.counters;
            const EnvP& env = p.env;
            CheckSolver& solver = p.solver;
            const SolveResult& first = p.first;
            const Unsolvable* error = p.error;
            std::optional<UnitTable>& table = p.table;
            const std::vector<UnitCheckpoint>& checkpoints = p.checkpoints;
            EXPECT_FALSE(table->complete());
            EXPECT_GT(checkpoints.size(), 250u);
            size_t describes = 0;
            ErrorGroups groups(*table, solver, [&](size_t upTo) {
                ++describes;
                return !(lost && describes > 1) && extendUnitTable(*table, tree, upTo);
            });
            const LabelSet& all = p.all;
            auto minimised = [&](const Unsolvable& u) { return p.minimised(u); };
            auto wholeSolve = [&](const LabelSet& filter) -> std::optional<LabelSet> {
                SolveResult r = solver.solve(filterEnv(filter, env, all, counters));
                if (auto* u = std::get_if<Unsolvable>(&r)) return minimised(*u);
                return std::nullopt;
            };
            std::vector<LabelSet> found{minimised(*error)};
            groups.noteFirstSolve(first);
            groups.addError(found.back());
            groups.takeWalks(checkpoints);
            const auto always = [] { return true; };
            // Down one path of the enumeration: at each error, every filter
            // it makes of the error's labels, and then the first of them.
            LabelSet current;
            for (size_t round = 0; round < 5; ++round) {
                const LabelSet& e = found.back();
                std::optional<LabelSet> next, nextFilter;
                for (int32_t l : e) {
                    if (l == 0) continue;
                    const LabelSet f = current.with(l);
                    SCOPED_TRACE(::testing::Message() << "round " << round << " label " << l);
                    const std::optional<LabelSet> expected = wholeSolve(f);
                    if (groups.nothingNewAbove(f, always, 64)) {
                        EXPECT_FALSE(expected);
                    }
                    std::optional<Unsolvable> got = groups.solveFilter(f, env, [&]() -> const LabelSet& { return all; });
                    EXPECT_EQ(got.has_value(), expected.has_value());
                    if (got && expected) {
                        EXPECT_EQ(minimised(*got), *expected);
                    }
                    if (expected && !next) {
                        next = expected;
                        nextFilter = f;
                    }
                    if (::testing::Test::HasFailure()) return 0;
                }
                if (!next) break;
                found.push_back(*next);
                current = *nextFilter;
                groups.addError(*next);
                // Errors are left that later filters find.
                EXPECT_FALSE(groups.exhausted(always));
            }
            EXPECT_GE(found.size(), 5u);
            if (lost) {
                EXPECT_FALSE(groups.whole());
                EXPECT_TRUE(groups.broken());
            }
            EXPECT_GE(describes, 2u);  // described further at least once after the groups were made
            return 0;
        });
    }
}

// A scan whose length reaches past the units described, but which has half
// of it or more among them, takes those alone: an error it meets among them
// is found without describing further, and the table grows only for an
// error past them. The sites lie 500 declarations apart, the first at 250,
// so that the table of the first error's units is described to about 1,275
// at first, the second and third sites' errors lie within, and the
// fourth's past it; each answer agrees with a solve of the whole filtered
// environment.
TEST(ErrorGroups, AScanTakesTheUnitsDescribedBeforeDescribingMore) {
    test::ScratchDir dir;
    TermP tree = test::parseText(dir, "program.vrx", test::connectedProgram(2000, 4));
    ASSERT_TRUE(tree);
    runWithLargeStack([&] {
        FirstError p(tree);
        if (!p.made()) {
            ADD_FAILURE() << "no error or no units";
            return 0;
        }
        std::optional<UnitTable>& table = p.table;
        const std::optional<UnitTable>& whole = p.whole;
        EXPECT_FALSE(table->complete());
        size_t describes = 0;
        ErrorGroups groups(*table, p.solver, [&](size_t upTo) {
            ++describes;
            return extendUnitTable(*table, tree, upTo);
        });
        auto minimised = [&](const Unsolvable& u) { return p.minimised(u); };
        // The last unit that holds one of the labels.
        auto reach = [&](const LabelSet& labels) {
            uint32_t r = 0;
            for (int32_t l : labels)
                if (const uint32_t o = whole->ownerOf(l); o != UnitTable::kNoUnit) r = std::max(r, o);
            return r;
        };
        groups.noteFirstSolve(p.first);
        groups.takeWalks(p.checkpoints);
        LabelSet current, e = minimised(*p.error);
        groups.addError(e);
        size_t withinFound = 0, pastFound = 0;
        // Down one path: each time, the filter of the error's first label
        // that leaves an error (a file's label, among them, leaves none).
        for (size_t round = 0; round < 7; ++round) {
            SCOPED_TRACE(::testing::Message() << "round " << round);
            int32_t l = 0;
            for (int32_t x : e)
                if (x != 0 && std::none_of(whole->files.begin(), whole->files.end(),
                                           [&](const UnitFile& u) { return u.label == x; })) {
                    l = x;
                    break;
                }
            const LabelSet f = current.with(l);
            const size_t describedBefore = table->described, describesBefore = describes;
            std::optional<Unsolvable> got =
                groups.solveFilter(f, p.env, [&]() -> const LabelSet& { return p.all; });
            SolveResult r = p.solver.solve(filterEnv(f, p.env, p.all, p.counters));
            const Unsolvable* expected = std::get_if<Unsolvable>(&r);
            EXPECT_EQ(got.has_value(), expected != nullptr);
            if (!got || !expected) break;
            const LabelSet next = minimised(*got);
            EXPECT_EQ(next, minimised(*expected));
            if (reach(next) < describedBefore) {
                EXPECT_EQ(describes, describesBefore) << "an error at unit " << reach(next) << " of "
                                                      << describedBefore << " described";
                if (reach(next) > reach(e) + 250) ++withinFound;
            } else {
                ++pastFound;
            }
            current = f;
            e = next;
            groups.addError(e);
            if (::testing::Test::HasFailure()) return 0;
        }
        // The second and third sites' errors lie within the first stretch,
        // the fourth's past it.
        EXPECT_GE(withinFound, 2u);
        EXPECT_GE(pastFound, 1u);
        return 0;
    });
}

}  // namespace
}  // namespace qx
