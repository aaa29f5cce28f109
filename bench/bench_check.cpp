// Checks generated programs end to end with the quillex binary: a typable
// program of 10,000 declarations (timed beside `ocamlc -stop-after typing`
// on the same program written in OCaml), one of 100,000 declarations, and
// one of 10,000 declarations with 20 independent type errors under the
// default time limit. Inputs go to a fresh temporary directory. OCaml
// (Debian package ocaml-nox) is installed with apt-get when missing.
//
// Prints the peak memory per declaration of the default check, of
// --sanitizer and of --zarvo, and the growth from 10,000 to 100,000
// declarations; exits non-zero when a goal is missed.
//
// usage: bench_check [--smoke]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "timed_run.h"

namespace {

namespace fs = std::filesystem;
using qx::bench::installOcaml;
using qx::bench::Run;
using qx::bench::runTimed;

// One declaration in both languages: let-bindings, arithmetic,
// conditionals, tuples, lists, lambdas and case analysis on injections.
std::pair<std::string, std::string> declaration(int i) {
    const std::string k = std::to_string(i);
    auto prev = [&](int back) { return std::to_string(i - back); };
    switch (i % 6) {
        case 0:
            return {"let a" + k + " x = if x < " + k + " then x + 1 else x * 2 ;;",
                    "let a" + k + " x = if x < " + k + " then x + 1 else x * 2"};
        case 1:
            return {"let t" + k + " = (a" + prev(1) + " 3, [1; 2; " + k + "]) ;;",
                    "let t" + k + " = (a" + prev(1) + " 3, [1; 2; " + k + "])"};
        case 2:
            return {"let l" + k + " = \\y. (y, a" + prev(2) + " y) ;;",
                    "let l" + k + " = fun y -> (y, a" + prev(2) + " y)"};
        case 3:
            return {"let c" + k + " v = case v of inl p => p + " + k + " of inr q => if q then 1 else 0 ;;",
                    "let c" + k + " v = match v with `Inl p -> p + " + k + " | `Inr q -> if q then 1 else 0"};
        case 4:
            return {"let u" + k + " = c" + prev(1) + " (inl 5) + c" + prev(1) + " (inr true) ;;",
                    "let u" + k + " = c" + prev(1) + " (`Inl 5) + c" + prev(1) + " (`Inr true)"};
        default:
            return {"let s" + k + " = let z = fst t" + prev(4) + " in z * " + k + " - u" + prev(1) + " ;;",
                    "let s" + k + " = let z = fst t" + prev(4) + " in z * " + k + " - u" + prev(1)};
    }
}

// The same program for the conversion to Zarvo, which does not take case
// analysis on injections: declarations of the fourth kind test a boolean
// instead, and those of the fifth pass them booleans.
std::string convertibleDeclaration(int i) {
    const std::string k = std::to_string(i), prev = std::to_string(i - 1);
    if (i % 6 == 3) return "let c" + k + " v = if v then " + k + " else 0 ;;";
    if (i % 6 == 4) return "let u" + k + " = c" + prev + " true + c" + prev + " false ;;";
    return declaration(i).first;
}

void writeConvertibleProgram(int n, const fs::path& qx) {
    std::ofstream q(qx);
    q << "specification bench\n\n";
    for (int i = 0; i < n; ++i) q << convertibleDeclaration(i) << "\n";
}

// The program of n declarations; with errors > 0, that many declarations
// spread evenly over it are replaced by ones with a type error of their own.
// Only declarations of the last kind are replaced: no later declaration
// uses their names, so each error stays independent of the others.
void writePrograms(int n, int errors, const fs::path& qx, const fs::path* ml) {
    std::ofstream q(qx), o;
    if (ml) o.open(*ml);
    q << "specification bench\n\n";
    std::vector<bool> wrong(size_t(n), false);
    for (int k = 0; k < errors; ++k) {
        int i = k * (n / errors) + n / errors / 2;
        while (i % 6 != 5) ++i;
        if (i < n) wrong[size_t(i)] = true;
    }
    for (int i = 0; i < n; ++i) {
        auto [qd, od] = declaration(i);
        if (wrong[size_t(i)]) qd = "let e" + std::to_string(i) + " = " + std::to_string(i) + " + true ;;";
        q << qd << "\n";
        if (ml) o << od << "\n";
    }
}

int count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// The better of two runs by processor time; the larger peak memory.
Run better(const Run& a, const Run& b) {
    Run r = a.seconds <= b.seconds ? a : b;
    r.peakKiB = std::max(a.peakKiB, b.peakKiB);
    return r;
}

double kibPerDeclaration(const Run& r, int n) { return double(r.peakKiB) / double(n); }

}  // namespace

int main(int argc, char** argv) {
    qx::bench::takeSmokeOption(argc, argv);
    using qx::bench::goalMet;
    using qx::bench::sized;
    char tmpl[] = "/tmp/qx_bench_check_XXXXXX";
    if (!mkdtemp(tmpl)) return 1;
    const fs::path dir = tmpl;
    const std::string quillex = QX_BINARY;
    int failures = 0, missed = 0;
    auto goal = [&](bool met, const char* what) {
        if (!goalMet(met)) {
            std::printf("  GOAL MISSED: %s\n", what);
            ++missed;
        }
    };
    const int rounds = qx::bench::smokeRun() ? 1 : 5;

    // 10,000 declarations, typable, beside OCaml: rounds alternate between
    // the two programs, so that a change of load hits both alike.
    const int n10 = sized(10000, 300);
    const fs::path qx10 = dir / "typable10k.vrx", ml10 = dir / "typable10k.ml";
    writePrograms(n10, 0, qx10, &ml10);
    const bool ocaml = installOcaml(dir);
    Run q, o;
    q.seconds = o.seconds = 1e30;
    for (int r = 0; r < rounds; ++r) {
        q = better(q, runTimed({quillex, qx10.string()}, dir / "out10k", 1));
        if (ocaml) o = better(o, runTimed({"ocamlc", "-stop-after", "typing", "-c", ml10.string()}, dir / "ocaml10k", 1));
    }
    const bool typable = q.out.find("Program is typable.") != std::string::npos;
    std::printf("quillex, %d declarations: %.3f s processor time, %.3f s real, %.1f KiB per declaration (%s)\n", n10,
                q.seconds, q.wall, kibPerDeclaration(q, n10), typable ? "typable" : "NOT TYPABLE");
    failures += !typable;
    if (ocaml && o.status == 0) {
        std::printf("ocamlc -stop-after typing, same program: %.3f s processor time, %.3f s real\n", o.seconds, o.wall);
        const double ratio = q.seconds / o.seconds;
        std::printf("ratio quillex / ocaml (processor time, best of %d alternating rounds): %.2f (goal: at most 0.5)\n",
                    rounds, ratio);
        goal(ratio <= 0.5, "a typable check at half of OCaml's typing time");
    } else {
        std::printf("ocamlc not available: no comparison\n");
    }
    goal(kibPerDeclaration(q, n10) <= 16, "at most 16 KiB per declaration");

    // A program of the same size that the conversion takes whole, checked
    // for the conversion and converted.
    const fs::path conv10 = dir / "convertible10k.vrx";
    writeConvertibleProgram(n10, conv10);
    for (const char* option : {"--sanitizer", "--zarvo"}) {
        std::vector<std::string> argv{quillex, conv10.string(), option};
        if (std::string_view(option) == "--zarvo") argv.insert(argv.end(), {"-o", (dir / "convertible10k.trm").string()});
        Run m = runTimed(argv, dir / "out10k-option", 1);
        const bool ok = m.out.find(std::string_view(option) == "--zarvo" ? "Program is typable." : "[TYPABLE AND SANE]") !=
                        std::string::npos;
        std::printf("quillex %s, %d declarations: %.3f s processor time, %.1f KiB per declaration (%s)\n", option,
                    n10, m.seconds, kibPerDeclaration(m, n10), ok ? "converted" : "NOT CONVERTED");
        failures += !ok;
        goal(kibPerDeclaration(m, n10) <= 16, "at most 16 KiB per declaration with the conversion too");
    }

    // 100,000 declarations, typable: the best of a few rounds as well.
    const int n100 = sized(100000, 1000);
    const fs::path qx100 = dir / "typable100k.vrx";
    writePrograms(n100, 0, qx100, nullptr);
    Run big = runTimed({quillex, qx100.string()}, dir / "out100k", qx::bench::smokeRun() ? 1 : 3);
    const bool bigOk = big.out.find("Program is typable.") != std::string::npos;
    std::printf("quillex, %d declarations: %.3f s processor time, %.3f s real, %.0f MiB (%s)\n", n100, big.seconds,
                big.wall, double(big.peakKiB) / 1024, bigOk ? "typable" : "FAILED");
    failures += !bigOk;
    const double timeRatio = big.seconds / q.seconds, memoryRatio = double(big.peakKiB) / double(q.peakKiB);
    std::printf("ratio %d / %d declarations: %.2f in time, %.2f in memory (goal: at most 12)\n", n100, n10, timeRatio,
                memoryRatio);
    goal(big.seconds <= 5, "100,000 declarations in at most 5 s");
    goal(big.peakKiB <= 1536 * 1024, "100,000 declarations in at most 1.5 GiB");
    goal(timeRatio <= 12 && memoryRatio <= 12, "linear in time and memory");

    // 10,000 declarations with 20 independent errors, default time limit.
    const int nErr = sized(10000, 600);
    const fs::path qxErr = dir / "errors20.vrx";
    writePrograms(nErr, 20, qxErr, nullptr);
    Run e = runTimed({quillex, qxErr.string()}, dir / "outErr", 1);
    const bool finished = e.out.find("[FINISHED IN") != std::string::npos;
    const int reported = count(e.out, "[ERROR(");
    std::printf("quillex, %d declarations with 20 errors: %.3f s real, %d errors reported, %s\n", nErr, e.wall,
                reported, finished ? "[FINISHED IN ...]" : "time limit reached ([TIMER RAN OFF ...])");
    failures += !(finished && reported == 20);

    fs::remove_all(dir);
    return failures == 0 && missed == 0 ? 0 : 1;
}
