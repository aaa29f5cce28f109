// Measurements in child processes of their own, so that every size starts
// from a fresh heap.
#pragma once
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <type_traits>

namespace qx::bench {

// Runs measure() in a child process and returns what it reported; a child
// that fails to report gives a default Sample. Sample is plain data.
template <class Sample, class F>
Sample inChildProcess(F&& measure) {
    static_assert(std::is_trivially_copyable_v<Sample>);
    int fds[2];
    if (pipe(fds) != 0) return {};
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        Sample s = measure();
        ssize_t n = write(fds[1], &s, sizeof s);
        _exit(n == ssize_t(sizeof s) ? 0 : 1);
    }
    close(fds[1]);
    Sample s;
    if (read(fds[0], &s, sizeof s) != ssize_t(sizeof s)) s = {};
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return s;
}

// The calling process's peak resident memory in KiB.
inline long peakMemoryKiB() {
    struct rusage ru;
    getrusage(RUSAGE_SELF, &ru);
    return ru.ru_maxrss;
}

// inChildProcess, with the child's peak memory put into the sample's peakKiB.
template <class Sample, class F>
Sample inChildProcessWithPeak(F&& measure) {
    return inChildProcess<Sample>([&] {
        Sample s = measure();
        s.peakKiB = peakMemoryKiB();
        return s;
    });
}

}  // namespace qx::bench
