/*
 * Starts external programs and estimates how many cores are free for work. A launch goes through
 * posix_spawnp and a blocking wait, whose status is split into signal or exit code. The load
 * estimate prefers the kernel's count of runnable tasks and falls back to the averaged load.
 */
#include "platform/process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

extern char** environ;

namespace qx {

ProgramEnd runProgramAndWait(const std::vector<std::string>& argv) {
    std::vector<char*> words;
    words.reserve(argv.size() + 1);
    for (const std::string& w : argv) words.push_back(const_cast<char*>(w.c_str()));
    // The spawned program finds the end of its argument list by this null pointer. The other
    // pointers borrow from argv, which outlives the call.
    words.push_back(nullptr);

    posix_spawnattr_t attr;
    if (int e = ::posix_spawnattr_init(&attr); e != 0) throw SystemError::fromCode(e);
    sigset_t defaults;
    sigemptyset(&defaults);
    // An ignored signal stays ignored across exec, so without this reset the program would inherit
    // that setting.
    sigaddset(&defaults, SIGPIPE);
    int e = ::posix_spawnattr_setsigdefault(&attr, &defaults);
    if (e == 0) e = ::posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    // The spawn functions return their error code rather than setting errno, so e is carried past
    // the cleanup and thrown afterwards.
    if (e == 0) e = ::posix_spawnp(&pid, words[0], nullptr, &attr, words.data(), environ);
    ::posix_spawnattr_destroy(&attr);
    if (e != 0) throw SystemError::fromCode(e);

    int status = 0;
    // A signal handled during the wait fails it with EINTR while the child still runs, so the wait
    // is repeated.
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) throw SystemError::fromCode(errno);
    }
    if (WIFSIGNALED(status)) return {true, WTERMSIG(status)};
    return {false, WEXITSTATUS(status)};
}

std::optional<double> runningBesidesReader(std::string_view text) {
    // The three load averages, then "running/total" (the running count
    // includes the reader itself).
    size_t at = 0;
    for (int field = 0; field < 3; ++field) {
        at = text.find(' ', at);
        if (at == std::string_view::npos) return std::nullopt;
        at = text.find_first_not_of(' ', at);
        if (at == std::string_view::npos) return std::nullopt;
    }
    long running = 0;
    size_t digits = 0;
    // For "0.20 0.18 0.12 3/602 9145" this reads 3 and the result is 2. At most nine digits are
    // taken, which cannot overflow; a tenth fails the '/' test below.
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9' && digits < 9; ++at, ++digits)
        running = running * 10 + (text[at] - '0');
    if (digits == 0 || at >= text.size() || text[at] != '/' || running < 1) return std::nullopt;
    return double(running - 1);
}

size_t usableCores() {
    cpu_set_t mask;
    CPU_ZERO(&mask);
    if (sched_getaffinity(0, sizeof mask, &mask) == 0) {
        const int n = CPU_COUNT(&mask);
        if (n > 0) return size_t(n);
    }
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? size_t(online) : 1;
}

double busyCores() {
    const int fd = ::open("/proc/loadavg", O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        char text[128];
        const ssize_t n = ::read(fd, text, sizeof text);
        ::close(fd);
        if (n > 0) {
            if (std::optional<double> r = runningBesidesReader(std::string_view(text, size_t(n)))) return *r;
        }
    }
    double load = 0;
    if (getloadavg(&load, 1) != 1) load = 0;
    return load;
}

}  // namespace qx
