// Times the simplifier alone on parsed programs of 20,000 and 200,000
// declarations (pattern declarations, functions over tuple parameters,
// lists, parameter names to rename), prints the ratio of the two times (it
// must stay at most 12: linear cost) and the peak memory.
//
// usage: bench_simplify [--smoke | DECLARATIONS]   (DECLARATIONS: that one size
// alone, in this process, for profiling)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "base/bigstack.h"
#include "best_of_three.h"
#include "child_process.h"
#include "grammar/action_context.h"
#include "parser/parse_env.h"
#include "simplify/simplify.h"
#include "temp_input.h"
#include "treebuild/parse_files.h"

using namespace qx;

namespace {

std::string program(int n) {
    std::string s = "specification bench\n\nparameter p : Int ;;\n";
    for (int i = 0; i < n; ++i) {
        std::string k = std::to_string(i);
        switch (i % 5) {
            case 0: s += "let (a" + k + ", (b" + k + ", c" + k + ")) = (" + k + ", ([x; y], z)) ;;\n"; break;
            case 1: s += "let f" + k + " (x, y) u = x + u * " + k + " ;;\n"; break;
            case 2: s += "let l" + k + " = [" + k + "; 2; 3; 4; 5; 6; 7; 8] ;;\n"; break;
            case 3: s += "let g" + k + " = \\p . let (q, r, s) = (p, 1, 2) in q >>= h ;;\n"; break;
            default: s += "let h" + k + " = (x, y) where (x, y) = (``a b c``, (1, 2, 3, 4)) ;;\n"; break;
        }
    }
    return s;
}

struct Sample {
    double seconds = 1e30;     // wall time of the simplify call
    double userSeconds = 0;    // its thread's user time
    size_t decls = 0;
    long peakKiB = 0;
};

double since(const timeval& a, const timeval& b) {
    return double(b.tv_sec - a.tv_sec) + 1e-6 * double(b.tv_usec - a.tv_usec);
}

Sample simplifyOnce(const std::string& file) {
    Sample s;
    runWithLargeStack([&] {
        ActionContext actionCells;
        TermCounters counters;
        std::ostringstream console;
        ParseEnvironment env{actionCells, counters, console, {}};
        TermP tree = parseSourceFiles({file}, env);
        TranslationCells cells;
        SimplifyContext ctx{cells, counters.label, console};
        struct rusage r0, r1;
        getrusage(RUSAGE_THREAD, &r0);
        auto t0 = std::chrono::steady_clock::now();
        TermP simple = simplify(ctx, tree);
        auto t1 = std::chrono::steady_clock::now();
        getrusage(RUSAGE_THREAD, &r1);
        s.seconds = std::chrono::duration<double>(t1 - t0).count();
        s.userSeconds = since(r0.ru_utime, r1.ru_utime);
        s.decls = simple->children.front()->children.size();
        if (!console.str().empty()) std::cerr << console.str();
        return 0;
    });
    return s;
}

// Each measurement runs in a child process of its own, from a fresh heap.
Sample measure(const std::string& file) {
    return bench::inChildProcessWithPeak<Sample>([&] { return simplifyOnce(file); });
}

void report(const std::string& size, const Sample& s) {
    std::printf("simplify, %s declarations: %.3f s (user %.3f s; %zu declarations after), peak memory %.1f MiB\n",
                size.c_str(), s.seconds, s.userSeconds, s.decls, double(s.peakKiB) / 1024.0);
}

}  // namespace

int main(int argc, char** argv) {
    const bool smoke = bench::takeSmokeOption(argc, argv);
    const std::string small = qx::bench::tempInputPath("simplify_small");
    const std::string large = qx::bench::tempInputPath("simplify_large");
    if (!smoke && argc == 2) {
        // One size of the caller's choice, in this process (for profiling).
        std::ofstream(small, std::ios::binary) << program(std::stoi(argv[1]));
        Sample s = simplifyOnce(small);
        std::filesystem::remove(small);
        report(argv[1], s);
        return 0;
    }
    const int smallN = bench::sized(20000, 200), largeN = bench::sized(200000, 2000);
    std::ofstream(small, std::ios::binary) << program(smallN);
    std::ofstream(large, std::ios::binary) << program(largeN);

    const auto [s, l] = bench::bestOfThree([&] { return measure(small); }, [&] { return measure(large); });
    std::filesystem::remove(small);
    std::filesystem::remove(large);

    double ratio = l.seconds / s.seconds;
    report(std::to_string(smallN), s);
    report(std::to_string(largeN), l);
    std::printf("ratio: %.2f (limit 12); user-time ratio %.2f\n", ratio, l.userSeconds / s.userSeconds);
    // A child that dies reports no declarations.
    return bench::goalMet(ratio <= 12.0) && s.decls > 0 && l.decls > 0 ? 0 : 1;
}
