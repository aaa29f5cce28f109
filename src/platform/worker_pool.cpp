#include "platform/worker_pool.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <utility>

namespace qx {

namespace {

bool writeAll(int fd, const char* p, size_t n) {
    while (n > 0) {
        const ssize_t k = ::write(fd, p, n);
        if (k < 0 && errno == EINTR) continue;
        if (k <= 0) return false;
        p += k;
        n -= size_t(k);
    }
    return true;
}

void putLength(std::string& out, uint32_t n) {
    for (int i = 0; i < 4; ++i) out.push_back(char((n >> (8 * i)) & 0xff));
}

uint32_t getLength(const char* p) {
    uint32_t n = 0;
    for (int i = 0; i < 4; ++i) n |= uint32_t(static_cast<unsigned char>(p[i])) << (8 * i);
    return n;
}

// The niceness of a helper that yields its cores: well below the search's
// and its other helpers' (the scheduler gives them about ten times its
// share of a contended core), yet not idle.
constexpr int kYieldingNiceness = 10;

// An answer that took longer than this goes to the pool at once, which may
// be waiting for it.
constexpr std::chrono::microseconds kLongAnswer{50};

// A process forked is put off the core its parent runs on at the fork:
// otherwise the system may leave both there until it next balances its
// load, milliseconds later, and one of them waits all that time (the parent
// in its fork, or the helper before its first answer; at a first error this
// held the search up by 2 to 4 ms in half of the runs). A helper is kept off
// the core of the process it helps too, and takes every core that process
// had once its first request comes (by then it has been placed).
struct Placement {
    cpu_set_t allowed;  // the cores of the process helped
    cpu_set_t away;     // the ones the new process may start on
    bool moves = false;  // false where the cores are not known, or only one is allowed
};

// The placement of a process forked here, from the cores of the process
// helped (where this is not that process, it is kept off the core that
// process ran on, given as kept).
Placement placementFrom(const cpu_set_t& allowed, const cpu_set_t* kept = nullptr) {
    Placement p;
    p.allowed = allowed;
    p.away = kept ? *kept : allowed;
    const int core = sched_getcpu();
    if (core < 0 || core >= CPU_SETSIZE || !CPU_ISSET(core, &p.allowed)) return p;
    CPU_CLR(core, &p.away);
    if (CPU_COUNT(&p.away) == 0) {
        p.away = allowed;
        CPU_CLR(core, &p.away);
    }
    p.moves = CPU_COUNT(&p.away) > 0;
    return p;
}

Placement placementHere() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return Placement{allowed, allowed, false};
    return placementFrom(allowed);
}

// In the parent, as soon as the fork returns: the child goes to another
// core at once.
void placeChild(const Placement& p, pid_t child) {
    if (p.moves && child > 0) sched_setaffinity(child, sizeof p.away, &p.away);
}

// In the child, first: off a core it is kept off (its parent's, or the
// helped process's), where it starts on one; the parent has not placed it
// yet, and may be waiting for it there.
void leaveParentCore(const Placement& p) {
    if (!p.moves) return;
    const int core = sched_getcpu();
    if (core < 0 || core >= CPU_SETSIZE || !CPU_ISSET(core, &p.away)) sched_setaffinity(0, sizeof p.away, &p.away);
}

// A helper once placed: every core of the process it helps again.
void allowEveryCore(const Placement& p) {
    if (p.moves) sched_setaffinity(0, sizeof p.allowed, &p.allowed);
}

// The helper's side: answers requests until the pool closes its pipe.
// Requests that came together are answered together, in one write: each
// write wakes the pool's process, and most answers take far less time than
// that wake-up.
// Before it waits for requests, it does its idle work while there is some
// and none has come.
// Once its first request comes, it takes every core of placed, where given
// (see Placement).
[[noreturn]] void serveRequests(int in, int out, const WorkerPool::Serve& serve, const WorkerPool::Idle& idle,
                                const Placement* placed = nullptr) {
    std::string inbox, replies;
    char buffer[1 << 16];
    bool idleLeft = bool(idle);
    const std::function<bool()> waiting = [in] {
        pollfd p{in, POLLIN, 0};
        return ::poll(&p, 1, 0) != 0;
    };
    for (;;) {
        while (idleLeft && !waiting()) {
            try {
                idleLeft = idle(waiting);
            } catch (...) {
                idleLeft = false;
            }
        }
        const ssize_t k = ::read(in, buffer, sizeof buffer);
        if (k < 0 && errno == EINTR) continue;
        if (k <= 0) _exit(0);
        if (placed) allowEveryCore(*std::exchange(placed, nullptr));
        inbox.append(buffer, size_t(k));
        auto since = std::chrono::steady_clock::now();
        size_t at = 0;
        while (inbox.size() - at >= 4) {
            const uint32_t n = getLength(inbox.data() + at);
            if (inbox.size() - at - 4 < n) break;
            const std::string request = inbox.substr(at + 4, n);
            at += 4 + size_t(n);
            std::optional<std::string> answer;
            try {
                answer = serve(request);
            } catch (...) {
                answer.reset();
            }
            replies.push_back(answer ? '\1' : '\0');
            putLength(replies, answer ? uint32_t(answer->size()) : 0);
            if (answer) replies += *answer;
            const auto now = std::chrono::steady_clock::now();
            if (now - since > kLongAnswer) {
                if (!writeAll(out, replies.data(), replies.size())) _exit(0);
                replies.clear();
            }
            since = now;
        }
        inbox.erase(0, at);
        if (!replies.empty() && !writeAll(out, replies.data(), replies.size())) _exit(0);
        replies.clear();
    }
}


// Helpers killed and not yet reaped. A helper of a large process takes a
// while to give its memory back: the pool does not wait for that, and
// reaps the ones that have ended whenever a pool starts or ends.
std::vector<pid_t>& unreaped() {
    static std::vector<pid_t> pids;
    return pids;
}

void reapEnded() {
    auto& pids = unreaped();
    std::erase_if(pids, [](pid_t p) {
        int status = 0;
        return waitpid(p, &status, WNOHANG) != 0;  // ended, or not ours any more
    });
}

}  // namespace

void WorkerPool::awaitEnded(std::chrono::milliseconds bound) {
    const auto until = std::chrono::steady_clock::now() + bound;
    for (;;) {
        reapEnded();
        if (unreaped().empty() || std::chrono::steady_clock::now() >= until) return;
        const timespec pause{0, 200'000};
        nanosleep(&pause, nullptr);
    }
}

namespace {

// The spawner's helpers, for its handler of SIGTERM (what the pool sends it
// at the end): it kills and reaps them before it ends, so that none is left
// for a parent that does not reap.
pid_t* spawned = nullptr;
volatile sig_atomic_t spawnedCount = 0;

extern "C" void endSpawner(int) {
    for (sig_atomic_t i = 0; i < spawnedCount; ++i) kill(spawned[i], SIGKILL);
    for (;;) {
        int status = 0;
        if (waitpid(-1, &status, 0) < 0 && errno != EINTR) _exit(0);
    }
}

// A helper to start: its pipes (requests come in on to, answers go out on
// from), what it runs, and its pool's count of helpers started, which it
// sets to number once it is started.
struct Start {
    int to[2], from[2];
    const WorkerPool::Serve* serve;
    const WorkerPool::Idle* idle;
    SharedWord* started;
    uint32_t number;
};

// The spawner: forks a helper for each start, one after the other,
// counting them in their pool's started, then waits for them. Each helper
// dies with the spawner (which dies with the pool's process) and keeps only
// its own ends; they end when the pool closes their pipes. The spawner stays
// off the pool's process's core (see Placement), as placed.
[[noreturn]] void runSpawner(const std::vector<Start>& ends, const Placement& placed) {
    for (const Start& e : ends) {
        ::close(e.to[1]);
        ::close(e.from[0]);
    }
    const pid_t self = getpid();
    spawned = new pid_t[ends.size()];
    struct sigaction end {};
    end.sa_handler = endSpawner;
    sigemptyset(&end.sa_mask);
    sigaction(SIGTERM, &end, nullptr);
    sigset_t term;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    size_t i = 0;
    for (; i < ends.size(); ++i) {
        // (A SIGTERM waits until the new helper is counted.)
        sigset_t before;
        sigprocmask(SIG_BLOCK, &term, &before);
        const Placement here = placementFrom(placed.allowed, &placed.away);
        const pid_t h = fork();
        if (h == 0) {
            leaveParentCore(here);
            signal(SIGTERM, SIG_DFL);
            sigprocmask(SIG_SETMASK, &before, nullptr);
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (getppid() != self) _exit(0);
            for (size_t j = i + 1; j < ends.size(); ++j) {
                ::close(ends[j].to[0]);
                ::close(ends[j].from[1]);
            }
            serveRequests(ends[i].to[0], ends[i].from[1], *ends[i].serve, *ends[i].idle, &here);
        }
        placeChild(here, h);
        if (h > 0) {
            spawned[spawnedCount] = h;
            spawnedCount = spawnedCount + 1;
        }
        sigprocmask(SIG_SETMASK, &before, nullptr);
        if (h < 0) break;
        ::close(ends[i].to[0]);
        ::close(ends[i].from[1]);
        ends[i].started->store(ends[i].number);
    }
    // The ones not started read as gone to the pool.
    for (; i < ends.size(); ++i) {
        ::close(ends[i].to[0]);
        ::close(ends[i].from[1]);
    }
    for (;;) {
        if (waitpid(-1, nullptr, 0) < 0 && errno != EINTR) _exit(0);
    }
}

}  // namespace

void WorkerPool::makePipes(size_t count) {
    for (size_t i = 0; i < count; ++i) {
        Ends e;
        if (pipe2(e.to, O_CLOEXEC) != 0) break;
        if (pipe2(e.from, O_CLOEXEC) != 0) {
            ::close(e.to[0]);
            ::close(e.to[1]);
            break;
        }
        unstarted_.push_back(e);
    }
}

void WorkerPool::adoptPipes(bool forked) {
    for (const Ends& e : unstarted_) {
        ::close(e.to[0]);
        ::close(e.from[1]);
        if (!forked) {
            ::close(e.to[1]);
            ::close(e.from[0]);
            continue;
        }
        fcntl(e.from[0], F_SETFL, fcntl(e.from[0], F_GETFL) | O_NONBLOCK);
        Worker w;
        w.toFd = e.to[1];
        w.fromFd = e.from[0];
        w.alive = true;
        workers_.push_back(std::move(w));
    }
    unstarted_.clear();
}

void WorkerPool::yieldCores() {
    // (Raising one's own niceness needs no privilege; failing, it changes
    // nothing.)
    errno = 0;
    const int now = getpriority(PRIO_PROCESS, 0);
    if (errno == 0 && now < kYieldingNiceness) setpriority(PRIO_PROCESS, 0, kYieldingNiceness);
}

WorkerPool::WorkerPool(size_t count, const Serve& serve, Later, const Idle& idle)
    : serve_(serve), idle_(idle), started_(std::make_unique<SharedWord>()) {
    makePipes(count);
}

WorkerPool::WorkerPool(size_t count, const Serve& serve, bool background, const Idle& idle,
                       const std::vector<WorkerPool*>& alongside) {
    reapEnded();
    const pid_t parent = getpid();
    // (Pools alongside need the spawner whatever this pool's own start.)
    if ((background && count > 1) || !alongside.empty()) {
        // Every pipe first: the spawner's helpers take their ends from it.
        makePipes(count);
        started_ = std::make_unique<SharedWord>();
        std::vector<Start> starts;
        auto add = [&](const WorkerPool& p, const Serve& s, const Idle& i) {
            for (size_t k = 0; k < p.unstarted_.size(); ++k) {
                const Ends& e = p.unstarted_[k];
                starts.push_back(Start{{e.to[0], e.to[1]}, {e.from[0], e.from[1]}, &s, &i, p.started_.get(),
                                       uint32_t(k + 1)});
            }
        };
        add(*this, serve, idle);
        for (const WorkerPool* p : alongside) add(*p, p->serve_, p->idle_);
        const Placement here = placementHere();
        const pid_t pid = starts.empty() ? -1 : fork();
        if (pid == 0) {
            leaveParentCore(here);
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (getppid() != parent) _exit(0);
            runSpawner(starts, here);
        }
        placeChild(here, pid);
        adoptPipes(pid > 0);
        for (WorkerPool* p : alongside) p->adoptPipes(pid > 0);
        spawner_ = pid;
        return;
    }
    workers_.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        int to[2], from[2];
        if (pipe2(to, O_CLOEXEC) != 0) break;
        if (pipe2(from, O_CLOEXEC) != 0) {
            ::close(to[0]);
            ::close(to[1]);
            break;
        }
        const Placement here = placementHere();
        const pid_t pid = fork();
        if (pid < 0) {
            for (int fd : {to[0], to[1], from[0], from[1]}) ::close(fd);
            break;
        }
        if (pid == 0) {
            leaveParentCore(here);
            // Only this helper's own ends stay open, so that each helper
            // sees the end of its requests when the pool closes its pipe.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (getppid() != parent) _exit(0);
            for (const Worker& w : workers_) {
                ::close(w.toFd);
                ::close(w.fromFd);
            }
            ::close(to[1]);
            ::close(from[0]);
            serveRequests(to[0], from[1], serve, idle, &here);
        }
        placeChild(here, pid);
        ::close(to[0]);
        ::close(from[1]);
        fcntl(from[0], F_SETFL, fcntl(from[0], F_GETFL) | O_NONBLOCK);
        Worker w;
        w.pid = pid;
        w.toFd = to[1];
        w.fromFd = from[0];
        w.alive = true;
        workers_.push_back(std::move(w));
    }
}

WorkerPool::~WorkerPool() {
    adoptPipes(false);  // (a later pool never started)
    for (Worker& w : workers_) {
        if (w.toFd >= 0) ::close(w.toFd);
        if (w.fromFd >= 0) ::close(w.fromFd);
        if (w.pid > 0) {
            kill(w.pid, SIGKILL);
            unreaped().push_back(w.pid);
        }
    }
    // The spawner ends its helpers, then itself.
    if (spawner_ > 0) {
        kill(spawner_, SIGTERM);
        unreaped().push_back(spawner_);
    }
    reapEnded();
}

bool WorkerPool::send(size_t i, const std::vector<std::pair<std::string, size_t>>& requests) {
    Worker& w = workers_[i];
    if (!w.alive) return false;
    if (requests.empty()) return true;
    std::string message;
    for (const auto& [request, tag] : requests) {
        putLength(message, uint32_t(request.size()));
        message += request;
    }
    if (!writeAll(w.toFd, message.data(), message.size())) {
        lose(w, lost_);
        return false;
    }
    for (const auto& r : requests) w.waiting.push_back(r.second);
    return true;
}

bool WorkerPool::send(size_t i, const std::string& request, size_t tag) {
    return send(i, std::vector<std::pair<std::string, size_t>>{{request, tag}});
}

void WorkerPool::takeAnswers(Worker& w, std::vector<Reply>& out) {
    size_t at = 0;
    while (w.inbox.size() - at >= 5 && !w.waiting.empty()) {
        const bool ok = w.inbox[at] != '\0';
        const uint32_t n = getLength(w.inbox.data() + at + 1);
        if (w.inbox.size() - at - 5 < n) break;
        Reply r{w.waiting.front(), std::nullopt};
        if (ok) r.answer = w.inbox.substr(at + 5, n);
        w.waiting.pop_front();
        out.push_back(std::move(r));
        at += 5 + n;
    }
    w.inbox.erase(0, at);
}

void WorkerPool::lose(Worker& w, std::vector<Reply>& out) {
    w.alive = false;
    for (size_t tag : w.waiting) out.push_back(Reply{tag, std::nullopt});
    w.waiting.clear();
}

std::vector<WorkerPool::Reply> WorkerPool::collect() {
    std::vector<Reply> out = std::move(lost_);
    lost_.clear();
    // One poll finds the helpers with answers: asked for every filter of
    // the search, a read of each helper's pipe would cost a call apiece.
    std::vector<pollfd> ready;
    std::vector<size_t> of;
    for (size_t i = 0; i < workers_.size(); ++i)
        if (workers_[i].alive && !workers_[i].waiting.empty()) {
            ready.push_back(pollfd{workers_[i].fromFd, POLLIN, 0});
            of.push_back(i);
        }
    if (ready.empty()) return out;
    int n;
    do n = poll(ready.data(), nfds_t(ready.size()), 0);
    while (n < 0 && errno == EINTR);
    if (n <= 0) return out;
    char buffer[4096];
    for (size_t j = 0; j < ready.size(); ++j) {
        if (ready[j].revents == 0) continue;
        Worker& w = workers_[of[j]];
        while (w.alive && !w.waiting.empty()) {
            const ssize_t k = ::read(w.fromFd, buffer, sizeof buffer);
            if (k > 0) {
                w.inbox.append(buffer, size_t(k));
                takeAnswers(w, out);
                // A short read took what the pipe held: what comes later is
                // read by a later call, without a read that finds nothing.
                if (size_t(k) < sizeof buffer) break;
                continue;
            }
            if (k < 0 && errno == EINTR) continue;
            if (k < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
            lose(w, out);  // end of file or a failed read: the helper is gone
        }
    }
    return out;
}

std::vector<WorkerPool::Reply> WorkerPool::next(size_t i, std::chrono::microseconds timeout) {
    Worker& w = workers_[i];
    std::vector<Reply> out = std::move(lost_);
    lost_.clear();
    char buffer[4096];
    const bool forever = timeout.count() < 0;
    const auto until = std::chrono::steady_clock::now() + (forever ? std::chrono::microseconds(0) : timeout);
    while (w.alive && !w.waiting.empty()) {
        pollfd p{w.fromFd, POLLIN, 0};
        // (To the microsecond: a wait for a helper may be shorter than a
        // millisecond. An interrupted wait goes on until the same time.)
        timespec left{};
        if (!forever) {
            const auto ns = std::max<int64_t>(
                std::chrono::duration_cast<std::chrono::nanoseconds>(until - std::chrono::steady_clock::now()).count(), 0);
            left.tv_sec = time_t(ns / 1000000000);
            left.tv_nsec = long(ns % 1000000000);
        }
        const int ready = ppoll(&p, 1, forever ? nullptr : &left, nullptr);
        if (ready < 0) {
            if (errno != EINTR) lose(w, out);
            continue;
        }
        if (ready == 0) break;  // timed out
        const ssize_t k = ::read(w.fromFd, buffer, sizeof buffer);
        if (k > 0) {
            w.inbox.append(buffer, size_t(k));
            const size_t before = out.size();
            takeAnswers(w, out);
            if (out.size() > before) break;
        } else if (!(k < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))) {
            lose(w, out);
        }
    }
    return out;
}

}  // namespace qx
