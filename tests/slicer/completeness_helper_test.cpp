// The test that no error is left, asked of a helper process: its answers
// (one that cannot tell among them), and a question dropped for a later one.
#include "slicer/completeness_helper.h"

#include <gtest/gtest.h>

#include <chrono>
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

TEST(CompletenessHelper, AnswersForTheErrorsAskedLast) {
    test::ScratchDir dir;
    // Two errors apart from each other: the first alone is not all.
    const std::string path = dir.write("p.vrx",
                                       "specification p\n"
                                       "let a = 1 + true ;;\n"
                                       "let b = a + 1 ;;\n"
                                       "let c = if 2 then b else 3 ;;\n");
    test::onProgram(path, [&](const EnvP& env, const UnitTable& units, CheckSolver& solver) {
        const LabelSet all = getLabEnv(env);
        std::vector<LabelSet> errors;
        SolveResult r = solver.solve(env);
        ASSERT_TRUE(std::holds_alternative<Unsolvable>(r));
        errors.push_back(std::get<Unsolvable>(r).error.labels);
        // The error that is left once the first one's labels are gone.
        for (int32_t l : errors[0]) {
            if (l == 0) continue;
            SolveResult s = solver.solve(filterEnv(LabelSet::fromLabels({l}), env, all, solver.counters));
            if (auto* u = std::get_if<Unsolvable>(&s)) {
                errors.push_back(u->error.labels);
                break;
            }
        }
        ASSERT_EQ(errors.size(), 2u);
        std::optional<UnitVerdicts> verdicts;
        CompletenessHelper helper(units, solver, verdicts);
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
    });
}

}  // namespace
}  // namespace qx
