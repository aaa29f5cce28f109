// Checks generated programs end to end with the quillex binary: a typable
// program of 10,000 declarations (timed beside `ocamlc -stop-after typing`
// on the same program written in OCaml), one of 100,000 declarations, and
// one of 10,000 declarations with 20 independent type errors under the
// default time limit. Inputs go to a fresh temporary directory. OCaml
// (Debian package ocaml-nox) is installed with apt-get when missing.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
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

extern char** environ;

namespace {

namespace fs = std::filesystem;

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

struct Run {
    double seconds = 0;
    int status = -1;
    std::string out;
};

// Runs argv (no shell) with standard output to a file; the best of rounds.
Run runTimed(const std::vector<std::string>& argv, const fs::path& outFile, int rounds) {
    Run best;
    best.seconds = 1e30;
    for (int r = 0; r < rounds; ++r) {
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addopen(&fa, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        pid_t pid;
        auto t0 = std::chrono::steady_clock::now();
        int rc = posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), environ);
        posix_spawn_file_actions_destroy(&fa);
        if (rc != 0) return best;
        int status = 0;
        waitpid(pid, &status, 0);
        double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (s < best.seconds) {
            best.seconds = s;
            best.status = status;
        }
    }
    std::ifstream in(outFile);
    std::stringstream text;
    text << in.rdbuf();
    best.out = text.str();
    return best;
}

bool haveOcaml() {
    Run r = runTimed({"ocamlc", "-version"}, fs::temp_directory_path() / "qx_bench_ocaml_version", 1);
    return r.status == 0;
}

bool installOcaml() {
    if (haveOcaml()) return true;
    std::cout << "installing ocaml-nox with apt-get ...\n" << std::flush;
    std::vector<std::string> cmd = {"apt-get", "install", "-y", "ocaml-nox"};
    if (geteuid() != 0) cmd.insert(cmd.begin(), "sudo");
    runTimed(cmd, fs::temp_directory_path() / "qx_bench_apt_log", 1);
    return haveOcaml();
}

int count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

}  // namespace

int main() {
    char tmpl[] = "/tmp/qx_bench_check_XXXXXX";
    if (!mkdtemp(tmpl)) return 1;
    const fs::path dir = tmpl;
    const std::string quillex = QX_BINARY;
    int failures = 0;

    // 10,000 declarations, typable, beside OCaml.
    const fs::path qx10 = dir / "typable10k.vrx", ml10 = dir / "typable10k.ml";
    writePrograms(10000, 0, qx10, &ml10);
    Run q = runTimed({quillex, qx10.string()}, dir / "out10k", 3);
    const bool typable = q.out.find("Program is typable.") != std::string::npos;
    std::printf("quillex, 10,000 declarations: %.3f s (%s)\n", q.seconds, typable ? "typable" : "NOT TYPABLE");
    failures += !typable;
    if (installOcaml()) {
        Run o = runTimed({"ocamlc", "-stop-after", "typing", "-c", ml10.string()}, dir / "ocaml10k", 3);
        std::printf("ocamlc -stop-after typing, same program: %.3f s (status %d)\n", o.seconds, o.status);
        if (o.status == 0) std::printf("ratio quillex / ocaml: %.2f (goal: at most 0.5)\n", q.seconds / o.seconds);
    } else {
        std::printf("ocamlc not available: no comparison\n");
    }

    // 100,000 declarations, typable.
    const fs::path qx100 = dir / "typable100k.vrx";
    writePrograms(100000, 0, qx100, nullptr);
    Run big = runTimed({quillex, qx100.string()}, dir / "out100k", 1);
    const bool bigOk = big.out.find("Program is typable.") != std::string::npos;
    std::printf("quillex, 100,000 declarations: %.3f s (%s)\n", big.seconds, bigOk ? "typable" : "FAILED");
    failures += !bigOk;

    // 10,000 declarations with 20 independent errors, default time limit.
    const fs::path qxErr = dir / "errors20.vrx";
    writePrograms(10000, 20, qxErr, nullptr);
    Run e = runTimed({quillex, qxErr.string()}, dir / "outErr", 1);
    const bool finished = e.out.find("[FINISHED IN") != std::string::npos;
    const int reported = count(e.out, "[ERROR(");
    std::printf("quillex, 10,000 declarations with 20 errors: %.3f s, %d errors reported, %s\n", e.seconds,
                reported, finished ? "[FINISHED IN ...]" : "time limit reached ([TIMER RAN OFF ...])");
    failures += !(finished && reported == 20);

    fs::remove_all(dir);
    return failures == 0 ? 0 : 1;
}
