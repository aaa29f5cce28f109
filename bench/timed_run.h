// Whole-process measurements: a command run without a shell, timed by the
// processor time, real time and peak memory the kernel reports for it, and
// OCaml's compiler (Debian package ocaml-nox, installed with apt-get when
// missing) to compare with.
#pragma once
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "smoke.h"

extern char** environ;

namespace qx::bench {

struct Run {
    double seconds = 0;  // processor time of the child (user and system), so
                         // that a loaded machine does not skew the figures
    double wall = 0;
    long peakKiB = 0;    // the child's peak resident memory
    int status = -1;
    std::string out;
};

// Runs argv (no shell) with standard output to a file; the best of rounds
// by processor time (one round in a smoke run).
inline Run runTimed(const std::vector<std::string>& argv, const std::filesystem::path& outFile, int rounds) {
    Run best;
    best.seconds = 1e30;
    if (smokeRun()) rounds = 1;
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
        struct rusage use {};
        wait4(pid, &status, 0, &use);
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        auto secs = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
        const double s = secs(use.ru_utime) + secs(use.ru_stime);
        if (s < best.seconds) {
            best.seconds = s;
            best.wall = wall;
            best.peakKiB = use.ru_maxrss;
            best.status = status;
        }
    }
    std::ifstream in(outFile);
    std::stringstream text;
    text << in.rdbuf();
    best.out = text.str();
    return best;
}

// Outputs of these runs go to dir, the benchmark's own fresh directory.
inline bool haveOcaml(const std::filesystem::path& dir) {
    Run r = runTimed({"ocamlc.opt", "-version"}, dir / "ocaml_version", 1);
    return r.status == 0;
}

// A smoke run compares with nothing outside this project.
inline bool installOcaml(const std::filesystem::path& dir) {
    if (smokeRun()) return false;
    if (haveOcaml(dir)) return true;
    std::cout << "installing ocaml-nox with apt-get ...\n" << std::flush;
    std::vector<std::string> cmd = {"apt-get", "install", "-y", "ocaml-nox"};
    if (geteuid() != 0) cmd.insert(cmd.begin(), "sudo");
    runTimed(cmd, dir / "apt_log", 1);
    return haveOcaml(dir);
}

}  // namespace qx::bench
