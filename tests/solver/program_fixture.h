// Solving small real programs: the text is parsed, its constraints generated
// over the initial type environment and the environment solved, on the work
// stack, as a check does it.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "../common/constraint_env.h"
#include "../common/parse_helpers.h"
#include "base/failures.h"
#include "solver/filter.h"
#include "solver/uni_env.h"

namespace qx::test {

struct ProgramRun {
    EnvP env;
    SolveResult result;
    std::string console;
    std::string failure;  // an internal failure that left generation or the run
};

// A program that the solver found typable or not; the environment is kept
// for filtering.
// With out, the typeof requests are reported on it.
inline ProgramRun solveProgram(const std::string& text, bool subtyping = false, OutStream* out = nullptr) {
    char path[] = "/tmp/qx_solver_test_XXXXXX";
    int fd = mkstemp(path);
    EXPECT_GE(fd, 0);
    {
        std::ofstream f(path);
        f << text;
    }
    close(fd);
    ProgramRun r;
    TermP tree = parseFiles({path}, r.console);
    unlink(path);
    EXPECT_TRUE(tree) << r.console;
    runWithLargeStack([&] {
        ConstraintCounters counters;
        try {
            r.env = constraintEnv(tree, counters);
            SolverSettings settings = makeSolverSettings();
            settings.out = out;
            settings.typeofSwitch = out != nullptr;
            r.result = runSolver(subtyping, settings, counters, r.env);
        } catch (const Impossible& e) {
            r.failure = "Impossible: " + e.message;
        } catch (const Unimplemented& e) {
            r.failure = "Unimplemented: " + e.message;
        } catch (const std::exception& e) {
            r.failure = e.what();
        }
        return 0;
    });
    return r;
}

inline bool typable(const std::string& text, bool subtyping = false) {
    return std::holds_alternative<Solved>(solveProgram(text, subtyping).result);
}

// The kind of the first error of the program, as its index in ErrorKind; -1
// when it is typable.
inline int errorIndex(const std::string& text, bool subtyping = false) {
    auto r = solveProgram(text, subtyping);
    if (auto* u = std::get_if<Unsolvable>(&r.result)) return int(u->error.kind.index());
    return -1;
}

template <class K>
int indexOf() {
    return int(ErrorKind(K{}).index());
}

}  // namespace qx::test
