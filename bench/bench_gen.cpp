// Times constraint generation on parsed programs of 20,000 and 200,000
// declarations of every common form, in one file (so that the per-file name
// lists grow with the program), and prints the ratio of the two times; it
// fails when the cost grows worse than linearly (ratio above 12).
//
// usage: bench_gen [--smoke]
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
#include "constraints/gen_decs.h"
#include "grammar/action_context.h"
#include "parser/parse_env.h"
#include "syntax/queries.h"
#include "temp_input.h"
#include "treebuild/parse_files.h"

using namespace qx;

namespace {

// Declaration i takes the form i % 8 and puts i into the names it declares, so no two declarations
// share a name: i = 10 gives let (a10, b10) = (1, [x; y; z]). All the sizes used are multiples of
// 8, so the small and the large program hold the same mix of forms.
std::string program(int n) {
    std::string s = "specification bench\n\n";
    for (int i = 0; i < n; ++i) {
        std::string k = std::to_string(i);
        switch (i % 8) {
            case 0: s += "let f" + k + " x y = if x = y then x + " + k + " else y * 2 ;;\n"; break;
            case 1: s += "constant c" + k + " (x : Int) : 'a List -> Bool ;;\n"; break;
            case 2: s += "let (a" + k + ", b" + k + ") = (1, [x; y; z]) ;;\n"; break;
            case 3: s += "let g" + k + " = \\z. case z of inl a => a of inr b => b ;;\n"; break;
            case 4: s += "parameter p" + k + " : Int * Bool ;;\n"; break;
            case 5: s += "MSGS (``h" + k + "`` : Int, msg m" + k + ", base b" + k + ") ;;\n"; break;
            case 6: s += "type 'a T" + k + " = 'a List ;;\n"; break;
            default: s += "letrec r" + k + " n = let u = r" + k + " n in (u, \"text\", 3.5) ;;\n"; break;
        }
    }
    return s;
}

// The tree is declared outside the lambda, so it outlives the stack and the parse state used to
// build it. Parser messages are collected and passed on to stderr, and main stops on a null tree.
TermP parse(const std::string& file) {
    TermP tree;
    runWithLargeStack([&] {
        ActionContext cells;
        TermCounters counters;
        std::ostringstream console;
        ParseEnvironment env{cells, counters, console, {}};
        tree = parseSourceFiles({file}, env);
        if (!console.str().empty()) std::cerr << console.str();
        return 0;
    });
    return tree;
}

// Counters and diagnostics are new on each call, so repeated rounds over the same tree start from
// the same state.
double secondsToGenerate(const TermP& tree) {
    double secs = 0;
    runWithLargeStack([&] {
        ConstraintCounters counters;
        std::ostringstream diag;
        auto t0 = std::chrono::steady_clock::now();
        // getImports runs inside the timed span too, as an argument of the call.
        EnvP env = gen_decs(tree, std::nullopt, getImports(*tree), envNul(), counters, diag);
        auto t1 = std::chrono::steady_clock::now();  // releasing the environment is not generating
        secs = std::chrono::duration<double>(t1 - t0).count();
        return 0;
    });
    return secs;
}

}  // namespace

int main(int argc, char** argv) {
    qx::bench::takeSmokeOption(argc, argv);
    const int smallN = qx::bench::sized(20000, 200), largeN = qx::bench::sized(200000, 2000);
    const std::string small = qx::bench::tempInputPath("gen_small");
    const std::string large = qx::bench::tempInputPath("gen_large");
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before parse opens it.
    std::ofstream(small, std::ios::binary) << program(smallN);
    std::ofstream(large, std::ios::binary) << program(largeN);
    TermP s = parse(small), l = parse(large);
    // The files go before the null check, so a failed parse leaves none behind.
    std::filesystem::remove(small);
    std::filesystem::remove(large);
    if (!s || !l) return 1;

    const auto [ts, tl] = qx::bench::bestOfThree([&] { return secondsToGenerate(s); },
                                                 [&] { return secondsToGenerate(l); });
    // Ten times the declarations at linear cost gives about 10, so the limit of 12 leaves a fifth
    // for noise, while quadratic cost would come near 100.
    double ratio = tl / ts;
    std::printf("generate %d declarations: %.4f s\n", smallN, ts);
    std::printf("generate %d declarations: %.4f s\n", largeN, tl);
    std::printf("ratio: %.2f (limit 12)\n", ratio);
    return qx::bench::goalMet(ratio <= 12.0) ? 0 : 1;
}
