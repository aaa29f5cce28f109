// The test that no error is left, asked of a helper process: its answers
// (one that cannot tell among them), and a question dropped for a later one.
#include "slicer/completeness_helper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <string>
#include <thread>

#include "../common/parse_helpers.h"
#include "slicer_helpers.h"
#include "solver/filter.h"

namespace qx {
namespace {

// The helper's answer to the question asked last, waiting for it.
bool answerOf(CompletenessHelper& h) {
    for (int i = 0; i < 20000 && h.waiting(); ++i) {
        if (h.complete()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_FALSE(h.waiting()) << "no answer";
    return false;
}

// Up to n errors of the program: the first one of the whole environment,
// then each one that is left once a label of the one before it is removed
// as well.
std::vector<LabelSet> errorsInTurn(const EnvP& env, CheckSolver& solver, size_t n) {
    const LabelSet all = getLabEnv(env);
    std::vector<LabelSet> errors;
    SolveResult r = solver.solve(env);
    if (auto* u = std::get_if<Unsolvable>(&r)) errors.push_back(u->error.labels);
    LabelSet removed;
    while (!errors.empty() && errors.size() < n) {
        const size_t before = errors.size();
        for (int32_t l : errors.back()) {
            if (l == 0) continue;
            SolveResult s = solver.solve(filterEnv(removed.with(l), env, all, solver.counters));
            if (auto* u = std::get_if<Unsolvable>(&s)) {
                removed = removed.with(l);
                errors.push_back(u->error.labels);
                break;
            }
        }
        if (errors.size() == before) break;
    }
    return errors;
}

TEST(CompletenessHelper, AnswersForTheErrorsAskedLast) {
    test::ScratchDir dir;
    // Two errors apart from each other: the first alone is not all.
    const std::string path = dir.write("p.vrx",
                                       "specification p\n"
                                       "let a = 1 + true ;;\n"
                                       "let b = a + 1 ;;\n"
                                       "let c = if 2 then b else 3 ;;\n");
    test::onProgram(path, [&](const EnvP& env, const UnitTable& units, CheckSolver& solver) {
        const std::vector<LabelSet> errors = errorsInTurn(env, solver, 2);
        ASSERT_EQ(errors.size(), 2u);
        // Asked of one helper, and (where there are several) of all of them
        // in shares as soon as it is asked, the shares sharing the outcomes
        // of units or not: the same answers.
        for (const auto& [spreadAfter, sharing] :
             {std::pair{CompletenessHelper::kSpreadAfter, false}, std::pair{std::chrono::milliseconds(0), false},
              std::pair{std::chrono::milliseconds(0), true}}) {
            SCOPED_TRACE(std::to_string(spreadAfter.count()) + (sharing ? " sharing" : ""));
            std::optional<UnitVerdicts> verdicts;
            std::optional<SharedTable> outcomes;
            if (sharing) outcomes.emplace(size_t(1) << 20);
            CompletenessHelper helper(units, solver, verdicts, outcomes ? &*outcomes : nullptr, spreadAfter);
            ASSERT_TRUE(helper.alive());
            helper.ask({errors[0]}, true);
            EXPECT_FALSE(answerOf(helper));
            helper.ask(errors, true);
            EXPECT_TRUE(answerOf(helper));
            // A question dropped is not answered, and a later one is.
            helper.ask(errors, true);
            helper.cancel();
            EXPECT_FALSE(helper.waiting());
            EXPECT_FALSE(helper.complete());
            helper.ask({errors[1]}, true);
            EXPECT_FALSE(answerOf(helper));
            EXPECT_FALSE(helper.untold());
            // An error with a label of no declaration: the test cannot tell,
            // and says so, until the next question.
            helper.ask({LabelSet::fromLabels({1 << 30})}, true);
            EXPECT_FALSE(answerOf(helper));
            EXPECT_TRUE(helper.untold());
            helper.ask(errors, true);
            EXPECT_FALSE(helper.untold());
            EXPECT_TRUE(answerOf(helper));
            EXPECT_FALSE(helper.untold());
        }
    });
}

// Three errors apart from each other, and a declaration in none of them.
// Above a filter of that declaration's label, the first two errors found
// leave the third; all three leave nothing. A yes holds for the filters
// that hold that one, and after more errors; a no may turn into a yes.
TEST(PassOverHelper, ShowsOfFiltersThatNoNewErrorLiesAboveThem) {
    test::ScratchDir dir;
    const std::string path = dir.write("p.vrx",
                                       "specification p\n"
                                       "let a = 1 + true ;;\n"
                                       "let b = if 2 then 3 else 4 ;;\n"
                                       "let c = true + 1 ;;\n"
                                       "let k = 5 ;;\n");
    test::onProgram(path, [&](const EnvP& env, const UnitTable& units, CheckSolver& solver) {
        const LabelSet all = getLabEnv(env);
        const std::vector<LabelSet> errors = errorsInTurn(env, solver, 3);
        ASSERT_EQ(errors.size(), 3u);
        // The label of k's declaration that no error holds.
        std::optional<int32_t> k;
        for (int32_t l : all) {
            bool inError = false;
            for (const LabelSet& e : errors) inError = inError || e.contains(l);
            if (!inError && units.ownerOf(l) == units.units.size() - 1 && !units.sharedOwners.count(l)) k = l;
        }
        ASSERT_TRUE(k);
        const LabelSet filter = LabelSet::singleton(*k);
        std::vector<LabelSet> pending = {filter};
        auto scan = [&](auto f) {
            for (const LabelSet& p : pending)
                if (!f(p)) return;
        };
        std::optional<UnitVerdicts> verdicts;
        PassOverHelper helper(units, solver, verdicts);
        for (int i = 0; i < 20000 && !helper.helpersStarted(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_TRUE(helper.helpersStarted());
        auto settle = [&](const std::vector<LabelSet>& found) {
            helper.topUp(scan, found);
            for (int i = 0; i < 20000 && helper.waiting(); ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                helper.topUp(scan, found);
            }
            EXPECT_FALSE(helper.waiting()) << "no answer";
        };
        const std::vector<LabelSet> two(errors.begin(), errors.begin() + 2);
        helper.topUp(scan, two);
        EXPECT_TRUE(helper.waiting());
        settle(two);
        EXPECT_FALSE(helper.passesOver(filter));
        // Asked once until the next error.
        helper.topUp(scan, two);
        EXPECT_FALSE(helper.waiting());
        helper.errorFound();
        settle(errors);
        EXPECT_TRUE(helper.passesOver(filter));
        EXPECT_TRUE(helper.passesOver(filter.with(errors[0].max())));
        EXPECT_FALSE(helper.passesOver(LabelSet::singleton(errors[0].max())));
        helper.errorFound();
        EXPECT_TRUE(helper.passesOver(filter));
    });
}

// Errors tend to come close together, each dropping the questions asked
// before it: right after one, the extra helpers take no question, however
// quick the answers; once no error has come for a while, they take
// questions again where the answers are quick.
TEST(PassOverHelper, LeavesItsExtraHelpersOutRightAfterAnError) {
    test::ScratchDir dir;
    std::string program = "specification p\n"
                          "let a = 1 + true ;;\n"
                          "let b = if 2 then 3 else 4 ;;\n"
                          "let c = true + 1 ;;\n";
    for (int i = 0; i < 12; ++i) program += "let k" + std::to_string(i) + " = " + std::to_string(i) + " + 1 ;;\n";
    const std::string path = dir.write("p.vrx", program);
    test::onProgram(path, [&](const EnvP& env, const UnitTable& units, CheckSolver& solver) {
        const std::vector<LabelSet> errors = errorsInTurn(env, solver, 3);
        ASSERT_EQ(errors.size(), 3u);
        const std::vector<LabelSet> two(errors.begin(), errors.begin() + 2);
        // Filters of one label in none of the errors: each misses both.
        std::vector<LabelSet> pending;
        for (int32_t l : getLabEnv(env)) {
            bool inError = false;
            for (const LabelSet& e : errors) inError = inError || e.contains(l);
            if (!inError && l != 0 && units.ownerOf(l) != UnitTable::kNoUnit) pending.push_back(LabelSet::singleton(l));
        }
        std::optional<UnitVerdicts> verdicts;
        PassOverHelper helper(units, solver, verdicts);
        const size_t helpers = helper.pool().size();
        const size_t extra = std::min<size_t>(4, helpers / 2);
        ASSERT_GE(pending.size(), 2 * helpers + 1);
        for (int i = 0; i < 20000 && !helper.helpersStarted(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_TRUE(helper.helpersStarted());
        // Enough answers to judge them, each to the first filter alone (a no:
        // the third error lies above it), asked again after each error.
        const std::vector<LabelSet> firstOnly = {pending.front()};
        auto scanFirst = [&](auto f) { f(firstOnly.front()); };
        auto longest = std::chrono::steady_clock::duration::zero();
        for (int k = 0; k < 10; ++k) {
            helper.errorFound();
            const auto from = std::chrono::steady_clock::now();
            helper.topUp(scanFirst, two);
            ASSERT_EQ(helper.questionsOut(), 1u);
            for (int i = 0; i < 20000 && helper.waiting(); ++i) {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                helper.topUp(scanFirst, two);
            }
            ASSERT_FALSE(helper.waiting()) << "no answer";
            longest = std::max(longest, std::chrono::steady_clock::now() - from);
        }
        auto scanRest = [&](auto f) {
            for (size_t i = 1; i < pending.size(); ++i)
                if (!f(pending[i])) return;
        };
        helper.errorFound();
        helper.topUp(scanRest, two);
        EXPECT_EQ(helper.questionsOut(), helpers - extra);
        // Its answers read as they come, so that they count as quick where
        // they come in well under the mark.
        auto scanNone = [](auto) {};
        const auto quietFrom = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() - quietFrom < std::chrono::milliseconds(60)) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            helper.topUp(scanNone, two);
            if (helper.waiting()) longest = std::max(longest, std::chrono::steady_clock::now() - quietFrom);
        }
        if (longest >= std::chrono::milliseconds(5)) GTEST_SKIP() << "answers too slow to count as quick here";
        helper.topUp(scanRest, two);
        EXPECT_EQ(helper.questionsOut(), helpers);
    });
}

// The errors a filter misses, counted by the labels' masks, as a test of
// every error counts them: with none, a few, exactly as many errors as the
// masks hold and more (those past them tested one by one), the errors
// growing between questions.
TEST(MissedErrors, CountsAsATestOfEveryErrorDoes) {
    std::mt19937 rng(3);
    auto randomSet = [&](size_t least, size_t most) {
        std::vector<int32_t> v;
        for (size_t n = least + rng() % (most - least + 1); n > 0; --n) v.push_back(int32_t(rng() % 200));
        return LabelSet::fromLabels(std::move(v));
    };
    MissedErrors missed;
    std::vector<LabelSet> errors;
    for (size_t grown : {0u, 3u, 61u, 64u, 70u, 90u}) {
        while (errors.size() < grown) errors.push_back(randomSet(1, 30));
        for (int q = 0; q < 200; ++q) {
            const LabelSet f = randomSet(0, 12);
            size_t byTest = 0;
            for (const LabelSet& e : errors) byTest += intersects(e, f) ? 0 : 1;
            ASSERT_EQ(missed.count(f, errors), byTest) << grown << " errors";
        }
    }
}

}  // namespace
}  // namespace qx
