// Times solver runs on generated typable programs of 1,000, 10,000 and
// 100,000 declarations (parsed and generated first, untimed), each the best
// of a few runs (thread CPU time), with one filtered run as the error enumeration makes them;
// prints the time per run and the ratio per tenfold (at most 12: linear).
// Then, under subtyping, the first run on a chain of applications f f ... f 1
// of the identity, 4 to 7 long, with the growth per added f (no goal: every
// application doubles the variables that fresh copies relate).
//
// usage: bench_solve [--smoke] [N]   (sizes N, 10N and 100N)
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "base/bigstack.h"
#include "../tests/common/constraint_env.h"
#include "best_of_three.h"
#include "grammar/action_context.h"
#include "parser/parse_env.h"
#include "solver/filter.h"
#include "solver/uni_env.h"
#include "treebuild/parse_files.h"

using namespace qx;

namespace {

// Declarations that use a few earlier ones each: polymorphic uses,
// constants, equality, overloading resolved by an argument.
std::string program(int n) {
    std::string s = "specification bench\n\n";
    s += "constant o : 'a -> 'a with 'a in { Int, Bool } ;;\n";
    s += "let id x = x ;;\n";
    for (int i = 0; i < n; ++i) {
        std::string k = std::to_string(i);
        switch (i % 5) {
            case 0: s += "let f" + k + " x y = if x == y then x + " + k + " else y * 2 ;;\n"; break;
            case 1: s += "constant c" + k + " : Int -> Bool ;;\n"; break;
            case 2: s += "let g" + k + " = (id " + k + ", id true) ;;\n"; break;
            case 3: s += "let h" + k + " z = (id z, c" + std::to_string(i - 2) + " 3) ;;\n"; break;
            default: s += "let k" + k + " = o (f" + std::to_string(i - 4) + " 1 2) ;;\n"; break;
        }
    }
    return s;
}

// The work thread's CPU time: steadier than the wall clock on a busy machine.
struct Timing {
    double whole = 0, filtered = 0;
    bool ok = false;
};

// The constraints of a file as the checker makes them (on the large stack).
EnvP constraintsOf(const std::string& file, ConstraintCounters& counters) {
    ActionContext cells;
    TermCounters termCounters;
    std::ostringstream console;
    ParseEnvironment penv{cells, termCounters, console, {}};
    TermP tree = parseSourceFiles({file}, penv);
    return qx::test::constraintEnv(tree, counters);
}

// The first run of the subtyping solver on f f ... f 1 (n times f).
double applicationChain(int n, const std::filesystem::path& dir) {
    std::string s = "specification chain\nlet f x = x ;;\nlet y =";
    for (int i = 0; i < n; ++i) s += " f";
    s += " 1 ;;\n";
    std::string file = (dir / ("qx_bench_solve_" + std::to_string(getpid()) + "_chain.vrx")).string();
    std::ofstream(file, std::ios::binary) << s;
    double best = 1e30;
    runWithLargeStack([&] {
        ConstraintCounters counters;
        EnvP env = constraintsOf(file, counters);
        SolverSettings settings = makeSolverSettings();
        for (int round = 0, rounds = bench::smokeRun() ? 1 : 3; round < rounds; ++round) {
            double t0 = bench::threadSeconds();
            runSolver(true, settings, counters, env);
            best = std::min(best, bench::threadSeconds() - t0);
        }
        return 0;
    });
    std::filesystem::remove(file);
    return best;
}

Timing measure(const std::string& file) {
    Timing t;
    runWithLargeStack([&] {
        ConstraintCounters counters;
        EnvP env = constraintsOf(file, counters);
        SolverSettings settings = makeSolverSettings();
        LabelSet all = getLabEnv(env);
        // A filter of one declaration's label, as a minimisation step makes it.
        LabelSet removed = LabelSet::singleton(all.max() / 2);
        t.whole = t.filtered = 1e30;
        t.ok = true;
        for (int round = 0, rounds = bench::smokeRun() ? 1 : 5; round < rounds; ++round) {
            double t0 = bench::threadSeconds();
            SolveResult r = runSolver(false, settings, counters, env);
            double t1 = bench::threadSeconds();
            EnvP f = filterEnv(removed, env, all, counters);
            SolveResult rf = runSolver(false, settings, counters, f);
            double t2 = bench::threadSeconds();
            t.ok = t.ok && std::holds_alternative<Solved>(r);
            t.whole = std::min(t.whole, t1 - t0);
            t.filtered = std::min(t.filtered, t2 - t1);
        }
        return 0;
    });
    return t;
}

}  // namespace

int main(int argc, char** argv) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path();
    int sizes[] = {1000, 10000, 100000};
    // A smaller first size, for profiling: bench_solve N gives N, 10N, 100N.
    if (bench::takeSmokeOption(argc, argv) || argc > 1) {
        int n = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
        sizes[0] = n, sizes[1] = 10 * n, sizes[2] = 100 * n;
    }
    Timing timings[3];
    for (int i = 0; i < 3; ++i) {
        std::string file = (dir / ("qx_bench_solve_" + std::to_string(getpid()) + "_" + std::to_string(i) + ".vrx")).string();
        std::ofstream(file, std::ios::binary) << program(sizes[i]);
        timings[i] = measure(file);
        std::filesystem::remove(file);
        std::printf("%6d declarations: solver run %.4f s, filter and filtered run %.4f s%s\n", sizes[i],
                    timings[i].whole, timings[i].filtered, timings[i].ok ? "" : " (NOT SOLVED)");
        std::fflush(stdout);
    }
    double worst = 0;
    for (int i = 1; i < 3; ++i) {
        double ratio = timings[i].whole / timings[i - 1].whole;
        worst = std::max(worst, ratio);
        std::printf("ratio %d/%d: %.2f (limit 12)\n", sizes[i], sizes[i - 1], ratio);
    }
    double previous = 0;
    for (int n = 4, last = bench::smokeRun() ? 5 : 7; n <= last; ++n) {
        double t = applicationChain(n, dir);
        std::printf("subtyping, %d applications: first run %.4f s", n, t);
        if (previous > 0) std::printf(" (x%.1f)", t / previous);
        std::printf("\n");
        std::fflush(stdout);
        previous = t;
    }
    bool ok = timings[0].ok && timings[1].ok && timings[2].ok;
    return ok && bench::goalMet(worst <= 12.0) ? 0 : 1;
}
