#include "platform/process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>

extern char** environ;

namespace qx {

ProgramEnd runProgramAndWait(const std::vector<std::string>& argv) {
    std::vector<char*> words;
    words.reserve(argv.size() + 1);
    for (const std::string& w : argv) words.push_back(const_cast<char*>(w.c_str()));
    words.push_back(nullptr);

    posix_spawnattr_t attr;
    if (int e = ::posix_spawnattr_init(&attr); e != 0) throw SystemError::fromCode(e);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    int e = ::posix_spawnattr_setsigdefault(&attr, &defaults);
    if (e == 0) e = ::posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    if (e == 0) e = ::posix_spawnp(&pid, words[0], nullptr, &attr, words.data(), environ);
    ::posix_spawnattr_destroy(&attr);
    if (e != 0) throw SystemError::fromCode(e);

    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) throw SystemError::fromCode(errno);
    }
    if (WIFSIGNALED(status)) return {true, WTERMSIG(status)};
    return {false, WEXITSTATUS(status)};
}

}  // namespace qx
