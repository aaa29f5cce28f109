// Checks one expression nested ever deeper with the quillex binary, in nine
// shapes: applications f (f (… (f 1) …)), parentheses ((… (1) …)), an
// operator chain 1 + 1 + … + 1, lists of lists [[… [1] …]], the type of
// an annotation nested as deep ([] : Int List … List), local bindings
// let a = 0 in … let a = 0 in a, case analyses case 0 of 0 => 0 of y =>
// … y, functions \a0. \a1. … 1 and a tuple pattern
// let g (a, (a, … (a, b) …)) = b in g (the last two have types as deep as
// the nest, bound from the inside out), each at
// depths 1,000, 10,000 and 100,000. Prints the processor time and peak
// memory of each run. Exits non-zero when a program is not found typable or
// a goal is missed: depth 10,000 within 0.5 s and 200 MB, 100,000 within
// 5 s and 1 GB, and 100,000 costing at most 12 times what 10,000 costs.
// A run is stopped after a minute of processor time. --smoke: smaller
// depths, one run each, no goal judged.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "smoke.h"

#include "timed_run.h"

namespace {

namespace fs = std::filesystem;
using qx::bench::Run;
using qx::bench::runTimed;

struct Shape {
    const char* name;
    std::string (*expression)(int depth);
};

std::string repeat(const std::string& s, int n) {
    std::string r;
    r.reserve(s.size() * size_t(n));
    for (int i = 0; i < n; ++i) r += s;
    return r;
}

const Shape kShapes[] = {
    {"applications", [](int d) { return repeat("f (", d) + "1" + repeat(")", d); }},
    {"parentheses", [](int d) { return repeat("(", d) + "1" + repeat(")", d); }},
    {"operator chain", [](int d) { return "1" + repeat(" + 1", d); }},
    {"lists of lists", [](int d) { return repeat("[", d) + "1" + repeat("]", d); }},
    {"type applications", [](int d) { return "([] : Int" + repeat(" List", d) + ")"; }},
    {"local bindings", [](int d) { return repeat("let a = 0 in ", d) + "a"; }},
    {"case analyses", [](int d) { return repeat("case 0 of 0 => 0 of y => ", d) + "y"; }},
    {"functions",
     [](int d) {
         std::string r;
         for (int i = 0; i < d; ++i) r += "\\a" + std::to_string(i) + ". ";
         return r + "1";
     }},
    {"tuple pattern", [](int d) { return "let g " + repeat("(a, ", d) + "b" + repeat(")", d) + " = b in g"; }},
};

void writeProgram(const fs::path& p, const Shape& s, int depth) {
    std::ofstream o(p);
    o << "specification bench\n\nlet f x = x ;;\nlet it = " << s.expression(depth) << " ;;\n";
}

}  // namespace

int main(int argc, char** argv) {
    qx::bench::takeSmokeOption(argc, argv);
    char tmpl[] = "/tmp/qx_bench_nesting_XXXXXX";
    if (!mkdtemp(tmpl)) return 1;
    const fs::path dir = tmpl;
    const std::string quillex = QX_BINARY;
    int failures = 0;
    std::printf("%-18s %8s %10s %10s  %s\n", "shape", "depth", "seconds", "peak MB", "result");
    for (const Shape& s : kShapes) {
        Run at10k;
        for (int depth : {1000, qx::bench::sized(10000, 2000), qx::bench::sized(100000, 4000)}) {
            const fs::path in = dir / "nest.vrx";
            writeProgram(in, s, depth);
            // prlimit runs quillex in its own process (its figures are
            // quillex's), stopping a run that goes quadratic after a minute.
            Run r = runTimed({"prlimit", "--cpu=60", quillex, in.string()}, dir / "out", qx::bench::sized(3, 1));
            const double mb = double(r.peakKiB) / 1024.0;
            bool ok = r.out.find("Program is typable.") != std::string::npos;
            std::string verdict = ok ? "typable" : "NOT TYPABLE";
            if (qx::bench::smokeRun()) {
                // No timing goal in a smoke run: only the verdict counts.
            } else if (depth == 10000) {
                at10k = r;
                if (r.seconds > 0.5 || mb > 200) ok = false, verdict += ", goal missed (0.5 s, 200 MB)";
            }
            if (!qx::bench::smokeRun() && depth == 100000) {
                if (r.seconds > 5 || mb > 1024) ok = false, verdict += ", goal missed (5 s, 1 GB)";
                const double timeRatio = r.seconds / std::max(at10k.seconds, 0.01);
                const double memRatio = double(r.peakKiB) / double(std::max(at10k.peakKiB, 1L));
                char ratio[96];
                std::snprintf(ratio, sizeof ratio, ", x%.1f time and x%.1f memory of 10,000", timeRatio, memRatio);
                verdict += ratio;
                if (timeRatio > 12 || memRatio > 12) ok = false, verdict += " (goal: at most x12)";
            }
            std::printf("%-18s %8d %10.3f %10.1f  %s\n", s.name, depth, r.seconds, mb, verdict.c_str());
            std::fflush(stdout);
            failures += !ok;
        }
    }
    fs::remove_all(dir);
    return failures == 0 ? 0 : 1;
}
