// Checks generated programs end to end with the quillex binary: a typable
// program of 10,000 declarations (timed beside `ocamlc -stop-after typing`
// on the same program written in OCaml), one of 100,000 declarations, and
// one of 10,000 declarations with 20 independent type errors under the
// default time limit. Inputs go to a fresh temporary directory. OCaml
// (Debian package ocaml-nox) is installed with apt-get when missing.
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

}  // namespace

int main(int argc, char** argv) {
    qx::bench::takeSmokeOption(argc, argv);
    using qx::bench::sized;
    char tmpl[] = "/tmp/qx_bench_check_XXXXXX";
    if (!mkdtemp(tmpl)) return 1;
    const fs::path dir = tmpl;
    const std::string quillex = QX_BINARY;
    int failures = 0;

    // 10,000 declarations, typable, beside OCaml.
    const int n10 = sized(10000, 300);
    const fs::path qx10 = dir / "typable10k.vrx", ml10 = dir / "typable10k.ml";
    writePrograms(n10, 0, qx10, &ml10);
    Run q = runTimed({quillex, qx10.string()}, dir / "out10k", 3);
    const bool typable = q.out.find("Program is typable.") != std::string::npos;
    std::printf("quillex, %d declarations: %.3f s processor time, %.3f s real (%s)\n", n10, q.seconds, q.wall,
                typable ? "typable" : "NOT TYPABLE");
    failures += !typable;
    if (installOcaml(dir)) {
        Run o = runTimed({"ocamlc", "-stop-after", "typing", "-c", ml10.string()}, dir / "ocaml10k", 3);
        std::printf("ocamlc -stop-after typing, same program: %.3f s processor time, %.3f s real (status %d)\n",
                    o.seconds, o.wall, o.status);
        if (o.status == 0)
            std::printf("ratio quillex / ocaml (processor time): %.2f (goal: at most 0.5)\n", q.seconds / o.seconds);
    } else {
        std::printf("ocamlc not available: no comparison\n");
    }

    // 100,000 declarations, typable.
    const int n100 = sized(100000, 1000);
    const fs::path qx100 = dir / "typable100k.vrx";
    writePrograms(n100, 0, qx100, nullptr);
    Run big = runTimed({quillex, qx100.string()}, dir / "out100k", 1);
    const bool bigOk = big.out.find("Program is typable.") != std::string::npos;
    std::printf("quillex, %d declarations: %.3f s processor time, %.3f s real (%s)\n", n100, big.seconds, big.wall,
                bigOk ? "typable" : "FAILED");
    failures += !bigOk;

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
    return failures == 0 ? 0 : 1;
}
