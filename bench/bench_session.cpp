// Times one session line: quillex FILE --session with the line on standard
// input, less the same session with no line (start-up and end), over FILEs
// of 1,000 and 10,000 declarations. Every line checks and converts FILE
// again, so the time of a line grows with FILE; the goal is a ratio of at
// most 12 between the two sizes. A line holding a list of 10,000 elements
// must be answered too. Inputs go to a fresh temporary directory.
//
// usage: bench_session [--smoke]
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "smoke.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

void writeFile(const fs::path& p, int declarations) {
    std::ofstream f(p);
    for (int i = 0; i < declarations; ++i) {
        const std::string k = std::to_string(i);
        if (i % 3 == 0)
            f << "let f" << k << " x = if x < " << k << " then x + 1 else x ;;\n";
        else if (i % 3 == 1)
            f << "let p" << k << " = (f" << i - 1 << " 2, [" << k << "; 1]) ;;\n";
        else
            f << "let q" << k << " = fst p" << i - 1 << " + " << k << " ;;\n";
    }
}

struct Run {
    double seconds = 1e30;
    std::string out;
};

// quillex file --session with stdin from input; the best of rounds.
Run session(const fs::path& file, const fs::path& input, const fs::path& dir, int rounds) {
    Run best;
    const fs::path outFile = dir / "session.out";
    if (qx::bench::smokeRun()) rounds = 1;
    for (int r = 0; r < rounds; ++r) {
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addopen(&fa, 0, input.c_str(), O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&fa, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        std::string bin = QX_BINARY, f = file.string(), mode = "--session";
        char* argv[] = {bin.data(), f.data(), mode.data(), nullptr};
        pid_t pid;
        const auto t0 = std::chrono::steady_clock::now();
        const int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&fa);
        if (rc != 0) return best;
        int status = 0;
        waitpid(pid, &status, 0);
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (s < best.seconds) best.seconds = s;
    }
    std::ifstream in(outFile);
    std::stringstream text;
    text << in.rdbuf();
    best.out = text.str();
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    qx::bench::takeSmokeOption(argc, argv);
    const int listLength = qx::bench::sized(10000, 200);
    char tmpl[] = "/tmp/qx_bench_session_XXXXXX";
    if (!mkdtemp(tmpl)) return 1;
    const fs::path dir = tmpl;
    const fs::path none = dir / "none.in", line = dir / "line.in", list = dir / "list.in";
    std::ofstream(none).flush();
    std::ofstream(line) << "q2 + 1;;\n";
    {
        std::ofstream l(list);
        l << "[";
        for (int i = 0; i < listLength; ++i) l << (i ? "; " : "") << i;
        l << "];;\n";
    }
    int failures = 0;
    double perLine[2] = {0, 0};
    const int sizes[2] = {qx::bench::sized(1000, 50), qx::bench::sized(10000, 500)};
    for (int k = 0; k < 2; ++k) {
        const fs::path file = dir / ("program" + std::to_string(sizes[k]) + ".vrx");
        writeFile(file, sizes[k]);
        const Run base = session(file, none, dir, 3);
        const Run one = session(file, line, dir, 3);
        const bool answered = one.out.find(" : Int\n") != std::string::npos;
        perLine[k] = one.seconds - base.seconds;
        std::printf("%d declarations: one line %.3f s (session %.3f s, without the line %.3f s)%s\n", sizes[k],
                    perLine[k], one.seconds, base.seconds, answered ? "" : " NOT ANSWERED");
        failures += !answered;
    }
    const double ratio = perLine[1] / (perLine[0] > 1e-6 ? perLine[0] : 1e-6);
    std::printf("ratio %d / %d: %.2f (goal: at most 12)\n", sizes[1], sizes[0], ratio);
    failures += !qx::bench::goalMet(ratio <= 12);
    const fs::path small = dir / "empty.vrx";
    std::ofstream(small).flush();
    const Run l = session(small, list, dir, 1);
    const bool listAnswered = l.out.find(" : Int List\n") != std::string::npos;
    std::printf("a line of a %d-element list: %.3f s%s\n", listLength, l.seconds, listAnswered ? "" : " NOT ANSWERED");
    failures += !listAnswered;
    fs::remove_all(dir);
    return failures == 0 ? 0 : 1;
}
