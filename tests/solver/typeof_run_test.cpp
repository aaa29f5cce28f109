// Typeof reports written by solver runs: the walk finds the identifier in
// its typing context and the report shows the scheme it has at that point.
#include <gtest/gtest.h>

#include "constraints/counters.h"
#include "pipe_capture.h"
#include "solver/typeof_report.h"
#include "solver/uni_env.h"
#include "type_builders.h"

using namespace qx;
using namespace qx::testing;

namespace {

const std::string kForAll = "\xE2\x88\x80";

EnvP tof(const std::string& id, int32_t label) { return envDep(label, env(EnvTof{id})); }
EnvP vid(const std::string& id, Scheme s, int32_t label) {
    return envDep(label, bin(Origin::USERCODE, BindVid{id, std::move(s)}));
}

// The console text of one run over the environments in order.
std::string reportsOf(std::vector<EnvP> parts, bool typeofOn = true) {
    PipeCapture capture;
    SolverSettings settings = makeSolverSettings();
    settings.out = &capture.out();
    settings.typeofSwitch = typeofOn;
    ConstraintCounters counters;
    counters.reset();
    SolveResult r = runSolver(false, settings, counters, list2env(parts));
    EXPECT_TRUE(std::holds_alternative<Solved>(r));
    EXPECT_FALSE(settings.typeofSwitch);  // a finished run switches the reports off
    return capture.flushed();
}

}  // namespace

TEST(TypeofRun, ReportsInTheOrderOfTheWalk) {
    Scheme pairScheme = poly(bound({1, 2}, {}, {}), arrow(var(1), app({var(1), var(2)}, "*")));
    // let id = \x. x at a top-level generalisation point: 1 = 2 -> 2.
    EnvP idBinding = env(EnvPol{envApp(envDep(3, env(EnvCst{CsIty{var(1), arrow(var(2), var(2))}})),
                                       vid("id", mono(1), 4)),
                                PolKind::TOP});
    EXPECT_EQ(reportsOf({tof("id", 1), idBinding, tof("id", 5), vid("p", pairScheme, 6), tof("p", 7),
                         vid("m", mono(9, {2}), 8), tof("m", 10), tof("P", 11)}),
              "[TYPEOF: id not found]\n"
              "[TYPEOF: id has type " + kForAll + "{'a2}{}{}.('a2) -> 'a2]\n"
              "[TYPEOF: p has type " + kForAll + "{'a1,'a2}{}{}.('a1) -> ('a1) * ('a2)]\n"
              "[TYPEOF: m has type _]\n"
              "[TYPEOF: P not found]\n");
}

TEST(TypeofRun, NewestBindingEnvironmentVariablesAndOtherBinders) {
    Scheme intScheme = poly(bound({}, {}, {}), base("Int"));
    Scheme boolScheme = poly(bound({}, {}, {}), base("Bool"));
    EXPECT_EQ(reportsOf({vid("x", intScheme, 1), vid("x", boolScheme, 2), tof("x", 3),
                         envDep(4, bin(Origin::USERCODE, BindTyv{"t", var(5), Explicitness::EXPLICIT})),
                         envDep(5, bin(Origin::USERCODE, BindAtm{"t", mono(6)})), tof("t", 6),
                         envDep(7, env(EnvVar{1})), tof("x", 8), vid("y", intScheme, 9), tof("y", 10)}),
              "[TYPEOF: x has type " + kForAll + "{}{}{}.Bool]\n"
              "[TYPEOF: t not found]\n"
              "[TYPEOF: y has type " + kForAll + "{}{}{}.Int]\n");
}

TEST(TypeofRun, SwitchOffPrintsNothing) {
    EXPECT_EQ(reportsOf({vid("x", mono(1), 1), tof("x", 2), tof("z", 3)}, false), "");
}
