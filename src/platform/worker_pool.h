// Helper processes that answer requests with a function of this process's
// state at the time they were started. Each one is a fork: it sees a copy of
// everything this process holds, shares nothing with it afterwards, and
// talks to it only through a pair of pipes, so the function needs no
// locking and cannot disturb the caller's data or output.
//
// A helper writes nothing to any stream of its own accord and ends with
// _exit, so that buffers it inherited are never flushed twice. It dies with
// this process (or when the pool is destroyed), and a helper that dies or
// fails only loses its answers: the caller asks for the result again or
// works it out itself.
#pragma once
#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <sys/types.h>
#include <vector>

#include "platform/shared_word.h"

namespace qx {

class WorkerPool {
public:
    // The answer of a request; none when the helper failed on it.
    using Serve = std::function<std::optional<std::string>(const std::string& request)>;
    // Work a helper does while no request waits for it: true while some is
    // left. It is to stop soon after waiting() turns true.
    using Idle = std::function<bool(const std::function<bool()>& waiting)>;

    // Starts up to count helpers running serve (fewer when a fork fails).
    // In the background, one fork of this process forks the helpers one
    // after the other, so that this process goes on after a single fork:
    // a helper takes requests once started(w). Given pools alongside (made
    // with Later, not yet started), the helpers start that way in any case,
    // and the same fork starts theirs after this pool's; the end of this
    // pool ends theirs too: each fork of a large process costs it a good
    // part of a millisecond.
    WorkerPool(size_t count, const Serve& serve, bool background = false, const Idle& idle = {},
               const std::vector<WorkerPool*>& alongside = {});
    // A pool of up to count helpers running serve that another pool's fork
    // starts (as alongside); until then it has no helper. Helpers started so
    // see this process as it was at that fork.
    struct Later {};
    WorkerPool(size_t count, const Serve& serve, Later, const Idle& idle = {});
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Called in a helper: it gives way to the other processes on the same
    // cores from then on (it runs when they leave a core idle, and shares
    // less with those waiting on it).
    static void yieldCores();

    // Waits, for at most bound, until every helper (and spawner) of the
    // pools destroyed so far has ended and been reaped. A killed helper
    // still runs for a while as it exits, and a process that ends while
    // they do leaves them on the cores the next run starts on.
    static void awaitEnded(std::chrono::milliseconds bound);

    size_t size() const { return workers_.size(); }
    // Whether helper w has been started (each one after the one before it).
    bool started(size_t w) const { return !started_ || w < started_->load(); }
    bool allStarted() const { return workers_.empty() || started(workers_.size() - 1); }
    // Requests sent to helper w and not yet answered.
    size_t outstanding(size_t w) const { return workers_[w].waiting.size(); }
    bool alive(size_t w) const { return workers_[w].alive; }

    // Sends a request to helper w, tagged with a number of the caller's;
    // false when the helper is gone.
    bool send(size_t w, const std::string& request, size_t tag);
    // Sends requests (with their tags) to helper w in one write, which
    // wakes the helper once; false (none of them sent) when it is gone.
    bool send(size_t w, const std::vector<std::pair<std::string, size_t>>& requests);

    struct Reply {
        size_t tag;
        std::optional<std::string> answer;  // none: the helper failed on it or is gone
    };
    // Every answer that has arrived, without waiting; the requests of a
    // helper found gone come back without an answer.
    std::vector<Reply> collect();
    // Waits until an answer of helper w arrives (or the helper is gone, or
    // the timeout has passed when it is not negative), then gives every
    // answer of it that has arrived; lost requests come back without an
    // answer.
    std::vector<Reply> next(size_t w, std::chrono::microseconds timeout = std::chrono::microseconds(-1));

private:
    struct Worker {
        pid_t pid = -1;
        int toFd = -1, fromFd = -1;
        bool alive = false;
        std::deque<size_t> waiting;  // tags, oldest first
        std::string inbox;           // bytes of answers read so far
    };
    // Moves the answers complete in w's inbox to out.
    void takeAnswers(Worker& w, std::vector<Reply>& out);
    void lose(Worker& w, std::vector<Reply>& out);

    // The pipes of helpers to start, with the helpers' ends: a later pool's
    // until it is started, or this pool's until its fork.
    struct Ends {
        int to[2], from[2];
    };
    std::vector<Ends> unstarted_;
    Serve serve_;
    Idle idle_;
    // Makes the pipes of count helpers (fewer where the system has no more).
    void makePipes(size_t count);
    // After the fork that starts the helpers of unstarted_ (none when it
    // failed): this process keeps its own ends of their pipes.
    void adoptPipes(bool forked);

    std::vector<Worker> workers_;
    std::vector<Reply> lost_;  // requests of helpers found gone while sending
    // In the background: the helpers the spawner has started so far, and
    // the spawner, the parent of the helpers, which dies with this process.
    std::unique_ptr<SharedWord> started_;
    pid_t spawner_ = -1;
};

}  // namespace qx
