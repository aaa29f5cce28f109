// The error enumeration end to end. Per input it runs the quillex binary
// (`quillex FILE -t LIMIT`, the grouped search) and, in a child process of
// its own, the plain search (every filter solved on the whole environment,
// the `plainEnumeration` cell), and prints side by side the errors found,
// the time to each error (its "[ERROR(Nms)]" line), and how the run ended:
// "[FINISHED IN Nms]", "[TYPABLE(Nms)]" or "[TIMER RAN OFF (Nms)". Inputs:
// every broken variant of the protocol corpus (bench/corpus) and generated
// connected programs with error sites of two overlapping errors each.
//
// It exits non-zero where a goal is missed:
//  - a corpus file whose errors number at most 10 ends with "[FINISHED IN"
//    within 1000 ms;
//  - 20 sites in 10,000 declarations end with "[FINISHED IN" within 1000 ms
//    with every error, and 100 sites in 100,000 declarations within 10 s;
//  - with --before FILE (times saved by --save on an earlier build, one line
//    per input: its name and the ms to each error; lines starting with "#"
//    are comments): every error that took at least 100 ms then comes at
//    least 10 times sooner. bench/corpus/times-before.txt holds the times
//    of the search this benchmark was written against.
// Both searches stopping within the limit must report the same errors.
//
// Options: --smoke (first, the test suite's quick run: three corpus files and
// the smallest generated program under 200 ms, judging only that both
// searches agree), --limit MS (per-run time limit of both searches, default 10000),
// --max-decls N (generated programs larger than N are left out; with a
// small N and limit this is the smoke run), --no-plain (grouped search
// only), --only TEXT (inputs whose name holds TEXT), --save FILE and
// --before FILE (see above), --runs N (the grouped search N times per
// input, judged by the median of each error's times and of the end: a
// single run moves by a tenth to a third with a busy machine's load).
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../tests/common/connected_program.h"
#include "../tests/common/mask_times.h"
#include "base/bigstack.h"
#include "constraints/initial_env.h"
#include "driver/slicer.h"
#include "smoke.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int64_t kSmallFileErrors = 10;
constexpr int64_t kSmallFileMs = 1000;
constexpr int64_t kSlowErrorMs = 100;  // goal 4 applies from here: below it ms ticks hide a tenfold gain

// How one search ended, read from its console text.
struct Outcome {
    bool ran = false;       // the run produced a timing line
    bool finished = false;  // "[FINISHED IN" or "[TYPABLE("
    bool killed = false;    // stopped by the watchdog
    int64_t endMs = 0;      // the time of the timing line
    double wall = 0;        // seconds, process start to end
    std::vector<int64_t> errorMs;
    std::string reports;    // the error reports, times masked
};

// The number in front of "ms" at text[at...].
int64_t msAt(const std::string& text, size_t at) {
    return std::strtoll(text.c_str() + at, nullptr, 10);
}

Outcome readOutcome(const std::string& text) {
    Outcome o;
    const std::string errorTag = "[ERROR(";
    for (size_t at = text.find(errorTag); at != std::string::npos; at = text.find(errorTag, at + 1))
        o.errorMs.push_back(msAt(text, at + errorTag.size()));
    struct Ending {
        const char* tag;
        bool finished;
    };
    for (const Ending& e : {Ending{"[FINISHED IN ", true}, Ending{"[TYPABLE(", true}, Ending{"[TIMER RAN OFF (", false}}) {
        const size_t at = text.rfind(e.tag);
        if (at == std::string::npos) continue;
        o.ran = true;
        o.finished = e.finished;
        o.endMs = msAt(text, at + std::string(e.tag).size());
        const size_t first = text.find(errorTag);
        if (first != std::string::npos && first < at) o.reports = qx::test::maskTimes(text.substr(first, at - first));
        break;
    }
    return o;
}

std::string readAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs body in a child process with standard output on outFile; the child is
// killed when it outlives the deadline.
Outcome inChild(const std::function<void()>& body, const fs::path& outFile, double deadlineSeconds) {
    std::fflush(stdout);
    const auto t0 = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        const int fd = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int devnull = ::open("/dev/null", O_WRONLY);
        if (fd < 0 || devnull < 0) _exit(1);
        dup2(fd, 1);
        dup2(devnull, 2);
        body();
        _exit(0);
    }
    Outcome o;
    if (pid < 0) return o;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::duration<double>(Clock::now() - t0).count() > deadlineSeconds) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            o.killed = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    if (!o.killed) o = readOutcome(readAll(outFile));
    o.wall = wall;
    return o;
}

struct Settings {
    int64_t limitMs = 10000;
    int64_t maxDecls = -1;  // none
    bool plain = true;
    std::string only;
    std::optional<std::string> saveFile, beforeFile;
    int runs = 1;
    fs::path dir;
};

double deadlineOf(const Settings& s) { return 3.0 * double(s.limitMs) / 1000.0 + 60.0; }

Outcome runGrouped(const Settings& s, const std::string& file) {
    const std::string limit = std::to_string(s.limitMs);
    return inChild(
        [&] {
            execl(QX_BINARY, QX_BINARY, file.c_str(), "-t", limit.c_str(), static_cast<char*>(nullptr));
        },
        s.dir / "grouped.out", deadlineOf(s));
}

Outcome runPlain(const Settings& s, const std::string& file) {
    return inChild(
        [&] {
            qx::runWithLargeStack([&] {
                qx::OutStream out(1);
                qx::ProgramCells cells;
                cells.check.initialTypeEnv = qx::initialTypeEnv(cells.counters);
                cells.plainEnumeration = true;
                qx::runSlicer(cells, out, false, true, std::nullopt, std::nullopt, {file},
                              qx::TimeLimit::fromInt(s.limitMs), false);
                out.flush();
                _exit(0);
                return 0;
            });
        },
        s.dir / "plain.out", deadlineOf(s));
}

int64_t median(std::vector<int64_t> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Runs of one search as one: each error's time and the end are the
// medians over the runs (an error counts where at least half of them found
// it), finished (or killed) where at least half of them were; the reports
// are the first finished run's (the others' are checked against the plain
// search apart, and a run killed by the watchdog is reported apart).
Outcome medianOf(const std::vector<Outcome>& runs) {
    Outcome m = runs.front();
    if (runs.size() == 1) return m;
    size_t finished = 0, ran = 0, killed = 0;
    std::vector<int64_t> ends;
    for (const Outcome& o : runs) {
        finished += o.finished ? 1 : 0;
        ran += o.ran ? 1 : 0;
        killed += o.killed ? 1 : 0;
        if (o.ran) ends.push_back(o.endMs);
    }
    m.ran = 2 * ran >= runs.size();
    m.finished = 2 * finished >= runs.size();
    m.killed = 2 * killed >= runs.size();
    for (const Outcome& o : runs)
        if (o.finished) {
            m.reports = o.reports;
            break;
        }
    if (!ends.empty()) m.endMs = median(ends);
    m.errorMs.clear();
    for (size_t n = 0;; ++n) {
        std::vector<int64_t> times;
        for (const Outcome& o : runs)
            if (n < o.errorMs.size()) times.push_back(o.errorMs[n]);
        if (2 * times.size() < runs.size()) break;
        m.errorMs.push_back(median(times));
    }
    return m;
}

std::string ending(const Outcome& o) {
    char buf[64];
    if (o.killed) std::snprintf(buf, sizeof buf, "KILLED after %.0f s", o.wall);
    else if (!o.ran) std::snprintf(buf, sizeof buf, "NO TIMING LINE");
    else std::snprintf(buf, sizeof buf, "%s %lld ms", o.finished ? "finished" : "ran off", (long long)o.endMs);
    return buf;
}

void printSide(const char* name, const Outcome& o) {
    std::printf("    %-8s %3zu errors, %-22s", name, o.errorMs.size(), ending(o).c_str());
    std::printf(" ms to each:");
    for (int64_t t : o.errorMs) std::printf(" %lld", (long long)t);
    std::printf("\n");
}

struct Input {
    std::string name, file;
    bool corpus = false;  // the goal of a corpus file depends on its number of errors
    // Goals of a generated program, if any: every one of these errors,
    // finished within goalMs.
    std::optional<int64_t> expectedErrors, goalMs;
};

struct Totals {
    std::vector<std::string> misses;
    size_t wrong = 0;  // misses that are wrong results, not slow ones
    std::vector<double> ratios;  // plain / grouped, time to the n-th error
    std::map<size_t, std::vector<int64_t>> groupedByN, plainByN;  // the n-th error's times, where both found it
    std::map<std::string, std::vector<int64_t>> saved;
};

void checkGoals(const Input& in, const Outcome& g, const std::optional<Outcome>& p,
                const std::map<std::string, std::vector<int64_t>>& before, Totals& t) {
    auto miss = [&](const std::string& why) { t.misses.push_back(in.name + ": " + why); };
    if (in.goalMs) {
        if (!g.finished || g.endMs > *in.goalMs)
            miss("not finished within " + std::to_string(*in.goalMs) + " ms (" + ending(g) + ")");
        else if (int64_t(g.errorMs.size()) != *in.expectedErrors)
            miss(std::to_string(g.errorMs.size()) + " errors of " + std::to_string(*in.expectedErrors));
    } else if (in.corpus) {
        // The number of errors when either search knows it, else what was found.
        int64_t known = int64_t(g.errorMs.size());
        if (p && p->finished && !g.finished) known = int64_t(p->errorMs.size());
        if (known <= kSmallFileErrors && (!g.finished || g.endMs > kSmallFileMs))
            miss(std::to_string(known) + " errors, not finished within " + std::to_string(kSmallFileMs) + " ms (" +
                 ending(g) + ")");
    }
    if (p && p->finished && g.finished && p->reports != g.reports) {
        miss("grouped and plain reports differ");
        ++t.wrong;
    }
    auto b = before.find(in.name);
    if (b != before.end()) {
        // The first error that misses it, and how many of the errors it
        // applies to miss it: a file's errors after the first slow one
        // often miss it too.
        std::optional<std::string> first;
        size_t slow = 0, missed = 0;
        for (size_t n = 0; n < b->second.size(); ++n) {
            const int64_t then = b->second[n];
            if (then < kSlowErrorMs) continue;
            ++slow;
            if (n < g.errorMs.size() && g.errorMs[n] * 10 <= then) continue;
            ++missed;
            if (!first)
                first = "error " + std::to_string(n + 1) + " took " + std::to_string(then) + " ms before, " +
                        (n < g.errorMs.size() ? std::to_string(g.errorMs[n]) + " ms now" : "not found now") +
                        " (goal: 10 times sooner)";
        }
        if (first)
            miss(*first + (missed > 1 ? "; " + std::to_string(missed) + " of the " + std::to_string(slow) +
                                            " errors that took " + std::to_string(kSlowErrorMs) +
                                            " ms or more before miss it"
                                      : ""));
    }
    const size_t both = p ? std::min(g.errorMs.size(), p->errorMs.size()) : 0;
    for (size_t n = 0; n < both; ++n) {
        t.ratios.push_back(double(std::max<int64_t>(p->errorMs[n], 1)) / double(std::max<int64_t>(g.errorMs[n], 1)));
        t.groupedByN[n + 1].push_back(g.errorMs[n]);
        t.plainByN[n + 1].push_back(p->errorMs[n]);
    }
    t.saved[in.name] = g.errorMs;
}

std::map<std::string, std::vector<int64_t>> readTimes(const std::string& file) {
    std::map<std::string, std::vector<int64_t>> m;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string name;
        if (!(words >> name) || name[0] == '#') continue;
        auto& v = m[name];
        for (int64_t t; words >> t;) v.push_back(t);
    }
    return m;
}

void writeTimes(const std::string& file, const std::map<std::string, std::vector<int64_t>>& m) {
    std::ofstream out(file);
    for (const auto& [name, times] : m) {
        out << name;
        for (int64_t t : times) out << ' ' << t;
        out << '\n';
    }
}

bool parseArgs(int argc, char** argv, Settings& s) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--limit" && hasValue) s.limitMs = std::atoll(argv[++i]);
        else if (a == "--max-decls" && hasValue) s.maxDecls = std::atoll(argv[++i]);
        else if (a == "--only" && hasValue) s.only = argv[++i];
        else if (a == "--save" && hasValue) s.saveFile = argv[++i];
        else if (a == "--before" && hasValue) s.beforeFile = argv[++i];
        else if (a == "--runs" && hasValue) s.runs = std::atoi(argv[++i]);
        else if (a == "--no-plain") s.plain = false;
        else return false;
    }
    return s.limitMs > 0 && s.runs > 0;
}

}  // namespace

int main(int argc, char** argv) {
    Settings s;
    const bool smoke = qx::bench::takeSmokeOption(argc, argv);
    if (smoke) {
        s.limitMs = 200;
        s.maxDecls = 200;
    }
    if (!parseArgs(argc, argv, s)) {
        std::fprintf(stderr,
                     "usage: bench_enumeration [--limit MS] [--max-decls N] [--no-plain] [--only TEXT] "
                     "[--save FILE] [--before FILE] [--runs N]\n");
        return 2;
    }
    char tmpl[] = "/tmp/qx_bench_enumeration_XXXXXX";
    if (!mkdtemp(tmpl)) return 1;
    s.dir = tmpl;

    std::vector<Input> inputs;
    std::vector<std::string> corpus;
    for (const auto& entry : fs::directory_iterator(QX_CORPUS_DIR)) {
        const std::string name = entry.path().filename().string();
        if (name.find("-broken-") != std::string::npos && entry.path().extension() == ".vrx")
            corpus.push_back(name);
    }
    std::sort(corpus.begin(), corpus.end());
    if (smoke && corpus.size() > 3) corpus.resize(3);
    for (const std::string& name : corpus)
        inputs.push_back({name, (fs::path(QX_CORPUS_DIR) / name).string(), true, std::nullopt, std::nullopt});
    struct Generated {
        int decls, sites;
        std::optional<int64_t> goalMs;
    };
    for (const Generated& g : {Generated{200, 1, std::nullopt}, Generated{1000, 4, std::nullopt},
                               Generated{1000, 20, std::nullopt}, Generated{10000, 20, 1000},
                               Generated{100000, 100, 10000}}) {
        if (s.maxDecls >= 0 && g.decls > s.maxDecls) continue;
        const std::string name = "connected-" + std::to_string(g.decls) + "-sites-" + std::to_string(g.sites);
        const fs::path file = s.dir / (name + ".vrx");
        std::ofstream(file) << qx::test::connectedProgram(g.decls, g.sites);
        inputs.push_back({name, file.string(), false, int64_t(g.sites) * qx::test::kErrorsPerSite, g.goalMs});
    }

    const auto before = s.beforeFile ? readTimes(*s.beforeFile) : std::map<std::string, std::vector<int64_t>>{};
    std::printf("time limit per run: %lld ms; grouped: %s", (long long)s.limitMs, QX_BINARY);
    if (s.runs > 1) std::printf(" (medians of %d runs)", s.runs);
    std::printf("; plain: in-process, %s\n\n", s.plain ? "on" : "off");
    Totals totals;
    for (const Input& in : inputs) {
        if (!s.only.empty() && in.name.find(s.only) == std::string::npos) continue;
        std::printf("%s\n", in.name.c_str());
        std::vector<Outcome> runs;
        for (int r = 0; r < s.runs; ++r) runs.push_back(runGrouped(s, in.file));
        const Outcome g = medianOf(runs);
        printSide("grouped", g);
        std::optional<Outcome> p;
        if (s.plain) {
            p = runPlain(s, in.file);
            printSide("plain", *p);
        }
        std::fflush(stdout);
        checkGoals(in, g, p, before, totals);
        // Every run, not only the one whose reports the median carries, must
        // agree with the plain search.
        for (size_t r = 0; r < runs.size(); ++r) {
            if (p && p->finished && runs[r].finished && runs[r].reports != g.reports &&
                p->reports != runs[r].reports) {
                totals.misses.push_back(in.name + ": grouped run " + std::to_string(r + 1) +
                                        " and plain reports differ");
                ++totals.wrong;
            }
            if (runs.size() > 1 && runs[r].killed && !g.killed)
                totals.misses.push_back(in.name + ": grouped run " + std::to_string(r + 1) + " " + ending(runs[r]));
        }
    }

    if (!totals.ratios.empty()) {
        std::vector<double> r = totals.ratios;
        std::sort(r.begin(), r.end());
        double logSum = 0;
        for (double x : r) logSum += std::log(x);
        std::printf("\ntime to the n-th error, plain / grouped over %zu errors found by both: "
                    "geometric mean %.2f, median %.2f, min %.2f, max %.2f\n",
                    r.size(), std::exp(logSum / double(r.size())), r[r.size() / 2], r.front(), r.back());
    }
    if (!totals.groupedByN.empty()) {
        std::printf("\ntime to the n-th error, medians over the inputs where both searches found it:\n"
                    "     n  inputs  grouped ms  plain ms\n");
        for (const auto& [n, times] : totals.groupedByN)
            std::printf("  %4zu  %6zu  %10lld  %8lld\n", n, times.size(), (long long)median(times),
                        (long long)median(totals.plainByN[n]));
    }
    if (s.saveFile) writeTimes(*s.saveFile, totals.saved);
    std::printf("\n%zu goal(s) missed\n", totals.misses.size());
    for (const std::string& m : totals.misses) std::printf("  MISSED %s\n", m.c_str());
    fs::remove_all(s.dir);
    // A smoke run judges no timing, only that both searches agree.
    return (smoke ? totals.wrong == 0 : totals.misses.empty()) ? 0 : 1;
}
