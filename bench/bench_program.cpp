// Times the program translation into library objects (toZarvoProgram: its
// solver run and the objects of every declaration) on generated checked
// programs of 2,000 and 20,000 definitions with parameters, message headers,
// pattern declarations and a main, and prints the ratio of the two times (it
// must stay at most 12: linear cost). The programs are parsed, checked and
// simplified by the real stages first (timed apart). The whole conversion,
// quillex FILE --zarvo -o OUT, is timed too, and a program of 200,000
// declarations must convert both ways without crashing.
//
// usage: bench_program [--smoke | DEFINITIONS]   (DEFINITIONS: that one size
// alone, in this process, for profiling)
#include <sys/wait.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "base/bigstack.h"
#include "best_of_three.h"
#include "child_process.h"
#include "generated_program.h"
#include "simplify/simplify.h"
#include "temp_input.h"
#include "timed_run.h"
#include "translate/program.h"


using namespace qx;

namespace {

// n declarations, most of them definitions: functions over parameters,
// pattern declarations (whose values take generated binders), header
// declarations of every element form, constants and lists; one main last.
std::string program(int n) {
    std::string s = "specification bench (b_)\n\nparameter t : Type ;;\nparameter q : t ;;\nlet w = q ;;\n";
    for (int i = 0; i < n; ++i) {
        const std::string k = std::to_string(i);
        const auto before = [&](int d) { return std::to_string(i - d); };
        switch (i % 8) {
            case 0: s += "parameter p" + k + " : Int ;;\n"; break;
            case 1:
                s += "let f" + k + " x = if x < p" + before(1) + " then x + " + k + " else p" + before(1) + " ;;\n";
                break;
            case 2:
                s += "MSGS (``h" + k + "`` : Int, msg m" + k + ", send s" + k + ", broadcast c" + k + ", base b" +
                     k + ") ;;\n";
                break;
            case 3: s += "let (a" + k + ", e" + k + ") = (f" + before(2) + " 1, [p" + before(3) + "]) ;;\n"; break;
            case 4: s += "let g" + k + " y = (a" + before(1) + " + y, e" + before(1) + ") ;;\n"; break;
            case 5: s += "MSGS input (i" + k + " : ``i" + k + "``, Bool) ;;\n"; break;
            case 6: s += "constant k" + k + " : Int ;;\n"; break;
            default: s += "let l" + k + " = [k" + before(1) + "; p" + before(7) + "; fst (g" + before(3) + " 2)] ;;\n";
        }
    }
    s += "MSGS (``out`` : Loc * Msg, base ob) ;;\nmain ob ;;\n";
    return s;
}

struct Sample {
    double seconds = 0;  // toZarvoProgram
    double solveSeconds = 0;  // one solver run alone, as toZarvoProgram makes it first
    double checkSeconds = 0;
    double simplifySeconds = 0;
    size_t objects = 0;
    long peakKiB = 0;
};

double since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

Sample convertOnce(const std::string& file) {
    Sample s;
    runWithLargeStack([&] {
        bench::GeneratedProgram g(file);
        auto t0 = std::chrono::steady_clock::now();
        const EnvP& e = g.generate();
        SolverSettings settings = makeSolverSettings();
        if (!std::holds_alternative<Solved>(runSolver(false, settings, g.constraintCounters, e))) {
            std::cerr << "the benchmark program is not typable\n" << g.console.str();
            std::exit(2);
        }
        s.checkSeconds = since(t0);
        TranslationCells cells;
        t0 = std::chrono::steady_clock::now();
        SimplifyContext sctx{cells, g.counters.label, g.console};
        TermP simplified = simplify(sctx, g.tree);
        s.simplifySeconds = since(t0);

        {
            SolverSettings again = makeSolverSettings();
            t0 = std::chrono::steady_clock::now();
            SolveResult solved = runSolver(false, again, g.constraintCounters, e);
            s.solveSeconds = since(t0);
        }

        const tr::ConstantTerms constants;
        tr::TranslationContext ctx(constants, cells.freshNames, g.console);
        tr::LibraryObjectContext objects(ctx);
        SolverSettings translationSettings = makeSolverSettings();
        tr::ProgramConversion conv{objects, cells, translationSettings, g.constraintCounters};
        t0 = std::chrono::steady_clock::now();
        std::vector<zarvo::zarvo_term> result = tr::toZarvoProgram(conv, simplified, e, false, "", file);
        s.seconds = since(t0);
        s.objects = result.size();
        return 0;
    });
    return s;
}

// Each measurement runs in a child process of its own, from a fresh heap; a
// child that dies reports no objects.
Sample measure(const std::string& file) {
    return bench::inChildProcessWithPeak<Sample>([&] { return convertOnce(file); });
}

struct Whole {
    double seconds = 0;
    bool exited = false;  // normally, with status 0
    uintmax_t bytes = 0;  // of the output file; 0 when none was written
    std::string lastLine;  // the last of the standard output
};

// quillex FILE --zarvo -o OUT.
Whole wholeConversion(const std::string& file) {
    Whole w;
    const std::string out = bench::tempInputPath("program_out", ".trm");
    const std::string console = bench::tempInputPath("program_stdout", ".txt");
    const bench::Run r = bench::runTimed({QX_BINARY, file, "--zarvo", "-o", out}, console, 1);
    w.seconds = r.wall;
    w.exited = WIFEXITED(r.status) && WEXITSTATUS(r.status) == 0;
    std::error_code ec;
    const uintmax_t size = std::filesystem::file_size(out, ec);
    if (!ec) w.bytes = size;
    // A failure's text may end in a line break before its closing parenthesis.
    std::istringstream text(r.out);
    std::string previous;
    for (std::string line; std::getline(text, line);) {
        if (line.empty()) continue;
        w.lastLine = line == ")" ? previous + line : line;
        previous = line;
    }
    std::filesystem::remove(out, ec);
    std::filesystem::remove(console, ec);
    return w;
}

void report(const std::string& size, const Sample& s) {
    std::printf("%s: toZarvoProgram %.3f s (%zu objects; a solver run alone %.3f s); check %.3f s, simplify "
                "%.3f s; peak memory %.1f MiB\n",
                size.c_str(), s.seconds, s.objects, s.solveSeconds, s.checkSeconds, s.simplifySeconds,
                double(s.peakKiB) / 1024.0);
}

void reportWhole(const std::string& size, const Whole& w) {
    std::printf("%s: whole conversion (quillex --zarvo -o) %.3f s, ", size.c_str(), w.seconds);
    if (!w.exited)
        std::printf("FAILED\n");
    else if (w.bytes > 0)
        std::printf("%.1f MiB written\n", double(w.bytes) / (1024.0 * 1024.0));
    else
        std::printf("no output file: %s\n", w.lastLine.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    if (!bench::takeSmokeOption(argc, argv) && argc == 2) {
        // One size of the caller's choice, in this process (for profiling).
        const std::string one = bench::tempInputPath("program_one");
        std::ofstream(one, std::ios::binary) << program(std::stoi(argv[1]));
        Sample s = convertOnce(one);
        s.peakKiB = bench::peakMemoryKiB();
        report(std::string(argv[1]) + " definitions", s);
        std::filesystem::remove(one);
        return 0;
    }
    const std::string small = bench::tempInputPath("program_small");
    const std::string large = bench::tempInputPath("program_large");
    const std::string huge = bench::tempInputPath("program_huge");
    const int smallN = bench::sized(2000, 100), largeN = bench::sized(20000, 500), hugeN = bench::sized(200000, 2000);
    std::ofstream(small, std::ios::binary) << program(smallN);
    std::ofstream(large, std::ios::binary) << program(largeN);
    std::ofstream(huge, std::ios::binary) << program(hugeN);
    int failures = 0;

    const auto [s, l] = bench::bestOfThree([&] { return measure(small); }, [&] { return measure(large); });
    const std::string smallName = std::to_string(smallN) + " definitions";
    const std::string largeName = std::to_string(largeN) + " definitions";
    const std::string hugeName = std::to_string(hugeN) + " declarations";
    report(smallName, s);
    report(largeName, l);
    const double ratio = l.seconds / (s.seconds > 1e-9 ? s.seconds : 1e-9);
    std::printf("ratio: %.2f (limit 12)\n", ratio);
    failures += !bench::goalMet(ratio <= 12.0) || s.objects == 0 || l.objects == 0;

    const auto [ws, wl] = bench::bestOfThree([&] { return wholeConversion(small); },
                                             [&] { return wholeConversion(large); });
    reportWhole(smallName, ws);
    reportWhole(largeName, wl);
    std::printf("whole-conversion ratio: %.2f\n", wl.seconds / (ws.seconds > 1e-9 ? ws.seconds : 1e-9));
    failures += ws.bytes == 0 || wl.bytes == 0;

    const Sample h = measure(huge);
    report(hugeName, h);
    const Whole wh = wholeConversion(huge);
    reportWhole(hugeName, wh);
    // Its header lists are too deep for a term file under 1 GiB: the
    // conversion may refuse to write it, but must end normally.
    failures += h.objects == 0 || !wh.exited;

    std::filesystem::remove(small);
    std::filesystem::remove(large);
    std::filesystem::remove(huge);
    return failures == 0 ? 0 : 1;
}
