// Helper processes: answers come back to the request they belong to, a
// helper that fails on a request or dies loses only its own answers, and a
// helper works on the state this process had when it was started.
#include "platform/worker_pool.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace qx {
namespace {

std::map<size_t, std::optional<std::string>> answersOf(std::vector<WorkerPool::Reply> replies) {
    std::map<size_t, std::optional<std::string>> out;
    for (auto& r : replies) out[r.tag] = std::move(r.answer);
    return out;
}

// Every one of the processes ends within two seconds.
void expectAllGone(const std::vector<pid_t>& processes) {
    for (pid_t p : processes) {
        bool gone = false;
        for (int i = 0; i < 400 && !gone; ++i) {
            gone = kill(p, 0) != 0 && errno == ESRCH;
            if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_TRUE(gone) << p;
    }
}

TEST(WorkerPool, AnswersFindTheirRequests) {
    int state = 1;
    WorkerPool pool(3, [&state](const std::string& q) -> std::optional<std::string> {
        if (q == "fail") throw std::runtime_error("no");
        if (q == "none") return std::nullopt;
        std::string r(q.rbegin(), q.rend());
        return r + std::to_string(state);
    });
    state = 2;  // the helpers keep the state they were started with
    ASSERT_EQ(pool.size(), 3u);
    const std::vector<std::string> requests = {"abc", "fail", "xy", "none", std::string(10000, 'q'), ""};
    for (size_t i = 0; i < requests.size(); ++i) ASSERT_TRUE(pool.send(i % 3, requests[i], 100 + i));
    std::map<size_t, std::optional<std::string>> got;
    for (size_t w = 0; w < 3; ++w)
        while (pool.outstanding(w) > 0) got.merge(answersOf(pool.next(w)));
    got.merge(answersOf(pool.collect()));
    ASSERT_EQ(got.size(), requests.size());
    EXPECT_EQ(got[100], "cba1");
    EXPECT_EQ(got[101], std::nullopt);
    EXPECT_EQ(got[102], "yx1");
    EXPECT_EQ(got[103], std::nullopt);
    EXPECT_EQ(got[104], std::string(10000, 'q') + "1");
    EXPECT_EQ(got[105], "1");
    for (size_t w = 0; w < 3; ++w) EXPECT_TRUE(pool.alive(w));
}

// Requests sent together, one larger than what a helper reads at once and
// one whose answer is slow, come back each with its own answer.
TEST(WorkerPool, RequestsSentTogether) {
    WorkerPool pool(2, [](const std::string& q) -> std::optional<std::string> {
        if (q == "slow") std::this_thread::sleep_for(std::chrono::milliseconds(2));
        if (q == "none") return std::nullopt;
        return std::to_string(q.size()) + ":" + q.substr(0, 4);
    });
    ASSERT_EQ(pool.size(), 2u);
    std::vector<std::pair<std::string, size_t>> batch;
    const std::vector<std::string> requests = {"ab", "slow", std::string(100000, 'z'), "none", "", "last"};
    for (size_t i = 0; i < requests.size(); ++i) batch.push_back({requests[i], 10 + i});
    ASSERT_TRUE(pool.send(1, batch));
    ASSERT_TRUE(pool.send(0, {}));
    EXPECT_EQ(pool.outstanding(1), requests.size());
    std::map<size_t, std::optional<std::string>> got;
    while (pool.outstanding(1) > 0) got.merge(answersOf(pool.next(1)));
    ASSERT_EQ(got.size(), requests.size());
    EXPECT_EQ(got[10], "2:ab");
    EXPECT_EQ(got[11], "4:slow");
    EXPECT_EQ(got[12], "100000:zzzz");
    EXPECT_EQ(got[13], std::nullopt);
    EXPECT_EQ(got[14], "0:");
    EXPECT_EQ(got[15], "4:last");
    EXPECT_TRUE(answersOf(pool.collect()).empty());
}

// Answers read without waiting, each call taking what the pipes hold: long
// answers come in parts over several calls, and every one arrives whole.
TEST(WorkerPool, CollectedAnswersComeWholeOverSeveralCalls) {
    WorkerPool pool(2, [](const std::string& q) -> std::optional<std::string> {
        return std::string(size_t(std::stoi(q)), char('a' + q.size()));
    });
    ASSERT_EQ(pool.size(), 2u);
    const std::vector<std::string> requests = {"3", "70000", "5000", "1", "200000", "4096"};
    for (size_t i = 0; i < requests.size(); ++i) ASSERT_TRUE(pool.send(i % 2, requests[i], i));
    std::map<size_t, std::optional<std::string>> got;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (got.size() < requests.size() && std::chrono::steady_clock::now() < giveUp) {
        got.merge(answersOf(pool.collect()));
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    ASSERT_EQ(got.size(), requests.size());
    for (size_t i = 0; i < requests.size(); ++i)
        EXPECT_EQ(got[i], std::string(size_t(std::stoi(requests[i])), char('a' + requests[i].size()))) << i;
}

TEST(WorkerPool, AHelperThatDiesLosesOnlyItsOwnRequests) {
    WorkerPool pool(2, [](const std::string& q) -> std::optional<std::string> {
        if (q == "die") _exit(3);
        return q;
    });
    ASSERT_EQ(pool.size(), 2u);
    ASSERT_TRUE(pool.send(0, "die", 1));
    ASSERT_TRUE(pool.send(1, "live", 3));
    auto lost = answersOf(pool.next(0));
    EXPECT_FALSE(pool.alive(0));
    ASSERT_EQ(lost.count(1), 1u);
    EXPECT_EQ(lost[1], std::nullopt);
    // A dead helper takes no more requests; the other one still answers.
    EXPECT_FALSE(pool.send(0, "again", 2));
    auto kept = answersOf(pool.next(1));
    EXPECT_EQ(kept[3], "live");
    EXPECT_TRUE(pool.alive(1));
}

TEST(WorkerPool, AWaitCanGiveUp) {
    WorkerPool pool(1, [](const std::string& q) -> std::optional<std::string> {
        usleep(300000);
        return q;
    });
    ASSERT_EQ(pool.size(), 1u);
    ASSERT_TRUE(pool.send(0, "slow", 7));
    EXPECT_TRUE(pool.next(0, std::chrono::milliseconds(10)).empty());
    // A wait shorter than a millisecond lasts as long as asked: it is not
    // rounded down to no wait.
    const auto before = std::chrono::steady_clock::now();
    EXPECT_TRUE(pool.next(0, std::chrono::microseconds(400)).empty());
    const auto waited = std::chrono::steady_clock::now() - before;
    EXPECT_GE(waited, std::chrono::microseconds(400));
    EXPECT_LT(waited, std::chrono::milliseconds(100));
    EXPECT_TRUE(pool.alive(0));
    EXPECT_EQ(pool.outstanding(0), 1u);
    auto late = answersOf(pool.next(0));
    EXPECT_EQ(late[7], "slow");
}

// The helpers are this process's own children, and a pool that ends ends
// them, busy ones too.
TEST(WorkerPool, HelpersAreChildrenAndEndWithThePool) {
    std::vector<pid_t> helpers;
    {
        WorkerPool pool(4, [](const std::string& q) -> std::optional<std::string> {
            if (q == "sleep") std::this_thread::sleep_for(std::chrono::seconds(30));
            return std::to_string(getpid()) + " " + std::to_string(getppid());
        });
        ASSERT_EQ(pool.size(), 4u);
        for (size_t w = 0; w < 4; ++w) ASSERT_TRUE(pool.send(w, "who", w));
        for (size_t w = 0; w < 4; ++w) {
            auto got = answersOf(pool.next(w));
            ASSERT_TRUE(got[w]);
            const size_t space = got[w]->find(' ');
            helpers.push_back(pid_t(std::stol(got[w]->substr(0, space))));
            EXPECT_EQ(std::stol(got[w]->substr(space + 1)), long(getpid()));
        }
        for (size_t w = 0; w < 4; ++w) ASSERT_TRUE(pool.send(w, "sleep", 10 + w));
        std::sort(helpers.begin(), helpers.end());
        EXPECT_EQ(std::unique(helpers.begin(), helpers.end()), helpers.end());
    }
    // Killed by the pool in their sleep: each one has ended (a zombie until
    // reaped, which waitpid does here) within a moment.
    for (pid_t p : helpers) {
        int status = 0;
        pid_t r = 0;
        for (int i = 0; i < 200 && r == 0; ++i) {
            r = waitpid(p, &status, WNOHANG);
            if (r == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // Either reaped here, or already by the pool's own reaping.
        EXPECT_TRUE(r == p || (r < 0 && errno == ECHILD)) << p;
    }
}

// Started in the background, the helpers are the children of one spawner:
// each takes requests once started (one sent before waits for it), works on
// the state this process had when the pool was made, and ends with the
// pool, busy or not, reaped by the spawner.
TEST(WorkerPool, HelpersStartedInTheBackgroundEndWithThePool) {
    std::vector<pid_t> helpers;
    std::vector<long> parents;
    {
        int state = 1;
        WorkerPool pool(
            4,
            [&state](const std::string& q) -> std::optional<std::string> {
                if (q == "sleep") std::this_thread::sleep_for(std::chrono::seconds(30));
                return std::to_string(getpid()) + " " + std::to_string(getppid()) + " " + std::to_string(state);
            },
            /*background=*/true);
        state = 2;
        ASSERT_EQ(pool.size(), 4u);
        ASSERT_TRUE(pool.send(3, "who", 3));
        for (int i = 0; i < 5000 && !pool.allStarted(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_TRUE(pool.allStarted());
        for (size_t w = 0; w < 3; ++w) {
            EXPECT_TRUE(pool.started(w));
            ASSERT_TRUE(pool.send(w, "who", w));
        }
        for (size_t w = 0; w < 4; ++w) {
            auto got = answersOf(pool.next(w));
            ASSERT_TRUE(got[w]) << w;
            std::istringstream in(*got[w]);
            long pid = 0, parent = 0, seen = 0;
            in >> pid >> parent >> seen;
            helpers.push_back(pid_t(pid));
            parents.push_back(parent);
            EXPECT_EQ(seen, 1);
        }
        for (size_t w = 0; w < 4; ++w) ASSERT_TRUE(pool.send(w, "sleep", 10 + w));
    }
    std::sort(helpers.begin(), helpers.end());
    EXPECT_EQ(std::unique(helpers.begin(), helpers.end()), helpers.end());
    EXPECT_NE(parents.front(), long(getpid()));
    EXPECT_EQ(std::count(parents.begin(), parents.end(), parents.front()), 4);
    expectAllGone(helpers);
}

// The cores a process may run on, as text.
std::string allowedCores() {
    cpu_set_t cores;
    CPU_ZERO(&cores);
    if (sched_getaffinity(0, sizeof cores, &cores) != 0) return "unknown";
    std::string out;
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &cores)) out += std::to_string(c) + " ";
    return out;
}

// A helper is put off its maker's core when it is forked, and answers with
// every core its maker had: forked directly and by the spawner.
TEST(WorkerPool, HelpersAnswerWithEveryCoreOfTheirMaker) {
    const std::string here = allowedCores();
    for (bool background : {false, true}) {
        WorkerPool pool(3, [](const std::string&) -> std::optional<std::string> { return allowedCores(); },
                        background);
        ASSERT_EQ(pool.size(), 3u);
        for (int i = 0; i < 5000 && !pool.allStarted(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        for (size_t w = 0; w < 3; ++w) {
            ASSERT_TRUE(pool.send(w, "cores", w));
            auto got = answersOf(pool.next(w));
            ASSERT_TRUE(got[w]) << w;
            EXPECT_EQ(*got[w], here) << "helper " << w << (background ? " (background)" : "");
        }
    }
    EXPECT_EQ(allowedCores(), here);  // the maker's own cores stay
}

// A helper's idle work runs in its own state while no request waits: it
// goes on until it says it is done, and one that throws only ends it. In
// the background too, where the spawner starts the helpers.
TEST(WorkerPool, IdleWorkRunsUntilDone) {
    for (const bool background : {false, true})
        for (const bool throws : {false, true}) {
            int done = 0;
            WorkerPool pool(
                2, [&](const std::string&) -> std::optional<std::string> { return std::to_string(done); },
                background,
                [&](const std::function<bool()>&) {
                    if (throws && done == 3) throw std::runtime_error("no");
                    ++done;
                    return done < 5;
                });
            ASSERT_EQ(pool.size(), 2u);
            while (!pool.allStarted()) usleep(1000);
            usleep(50000);
            for (size_t w = 0; w < 2; ++w) {
                ASSERT_TRUE(pool.send(w, "count", w));
                auto got = answersOf(pool.next(w, std::chrono::seconds(10)));
                EXPECT_EQ(got[w], throws ? "3" : "5");
            }
        }
}

// After the pools have ended, the wait for their helpers returns only once
// each helper is gone, busy ones too, whether it was this process's child
// or the spawner's: a process that ends after it leaves none running.
TEST(WorkerPool, TheWaitAtTheEndOutlastsEveryHelper) {
    for (const bool background : {false, true}) {
        std::vector<pid_t> helpers;
        {
            WorkerPool pool(
                3, [](const std::string&) -> std::optional<std::string> { return std::to_string(getpid()); },
                background, [](const std::function<bool()>& waiting) {
                    // Busy until asked, as a helper working ahead is.
                    while (!waiting()) {
                    }
                    return true;
                });
            ASSERT_EQ(pool.size(), 3u);
            for (size_t w = 0; w < 3; ++w) {
                ASSERT_TRUE(pool.send(w, "who", w));
                auto got = answersOf(pool.next(w, std::chrono::seconds(10)));
                ASSERT_TRUE(got[w]) << w;
                helpers.push_back(pid_t(std::stol(*got[w])));
            }
        }
        WorkerPool::awaitEnded(std::chrono::seconds(10));
        for (pid_t p : helpers) EXPECT_TRUE(kill(p, 0) != 0 && errno == ESRCH) << background << " " << p;
        int status = 0;
        EXPECT_TRUE(waitpid(-1, &status, WNOHANG) < 0 && errno == ECHILD) << background;
    }
}

// Idle work that would never end gives way to each request that comes
// meanwhile, and starts again after it.
TEST(WorkerPool, IdleWorkGivesWayToRequests) {
    int yielded = 0;
    WorkerPool pool(
        1, [&](const std::string&) -> std::optional<std::string> { return std::to_string(yielded); }, false,
        [&](const std::function<bool()>& waiting) {
            while (!waiting()) usleep(100);
            ++yielded;
            return true;
        });
    ASSERT_EQ(pool.size(), 1u);
    for (size_t k = 1; k <= 3; ++k) {
        usleep(20000);
        ASSERT_TRUE(pool.send(0, "again", k));
        auto got = answersOf(pool.next(0, std::chrono::seconds(10)));
        EXPECT_EQ(got[k], std::to_string(k));
    }
}

// Pools made to start later have no helper until another pool's fork
// starts theirs, after its own: each then answers with its own function, in
// the state of that fork, its helpers children of the same spawner, and all
// of them end with the pool that started them. One never started only
// closes its pipes.
TEST(WorkerPool, PoolsStartedAlongsideShareOneSpawner) {
    std::vector<pid_t> helpers;
    {
        int state = 1;
        auto answer = [&state](char kind) {
            return [&state, kind](const std::string& q) -> std::optional<std::string> {
                if (q == "sleep") std::this_thread::sleep_for(std::chrono::seconds(30));
                return std::string(1, kind) + " " + std::to_string(getpid()) + " " + std::to_string(getppid()) + " " +
                       std::to_string(state);
            };
        };
        WorkerPool one(1, answer('a'), WorkerPool::Later{}), three(3, answer('b'), WorkerPool::Later{});
        WorkerPool unused(2, answer('c'), WorkerPool::Later{});
        EXPECT_EQ(one.size(), 0u);
        EXPECT_EQ(three.size(), 0u);
        state = 2;  // the state at the fork that starts them
        WorkerPool first(2, answer('f'), /*background=*/true, {}, {&one, &three});
        state = 3;
        ASSERT_EQ(first.size(), 2u);
        ASSERT_EQ(one.size(), 1u);
        ASSERT_EQ(three.size(), 3u);
        EXPECT_EQ(unused.size(), 0u);
        std::vector<long> parents;
        for (WorkerPool* p : {&first, &one, &three}) {
            for (int i = 0; i < 5000 && !p->allStarted(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ASSERT_TRUE(p->allStarted());
            for (size_t w = 0; w < p->size(); ++w) {
                ASSERT_TRUE(p->send(w, "who", w));
                auto got = answersOf(p->next(w, std::chrono::seconds(10)));
                ASSERT_TRUE(got[w]) << w;
                std::istringstream in(*got[w]);
                char kind = 0;
                long pid = 0, parent = 0, seen = 0;
                in >> kind >> pid >> parent >> seen;
                EXPECT_EQ(kind, p == &first ? 'f' : p == &one ? 'a' : 'b');
                EXPECT_EQ(seen, 2);
                helpers.push_back(pid_t(pid));
                parents.push_back(parent);
                ASSERT_TRUE(p->send(w, "sleep", 10 + w));
            }
        }
        EXPECT_EQ(std::count(parents.begin(), parents.end(), parents.front()), 6);
        EXPECT_NE(parents.front(), long(getpid()));
    }
    std::sort(helpers.begin(), helpers.end());
    EXPECT_EQ(std::unique(helpers.begin(), helpers.end()), helpers.end());
    expectAllGone(helpers);
}

// A helper that yields its cores runs at a lower priority from then on;
// this process and the other helpers keep theirs.
TEST(WorkerPool, AYieldingHelperLowersOnlyItsOwnPriority) {
    auto niceness = [] {
        errno = 0;
        const int n = getpriority(PRIO_PROCESS, 0);
        return std::to_string(errno == 0 ? n : -100);
    };
    const std::string own = niceness();
    WorkerPool pool(2, [&](const std::string& q) -> std::optional<std::string> {
        if (q == "yield") WorkerPool::yieldCores();
        return niceness();
    });
    ASSERT_EQ(pool.size(), 2u);
    auto ask = [&](size_t w, const std::string& q) {
        EXPECT_TRUE(pool.send(w, q, 1));
        std::vector<WorkerPool::Reply> r = pool.next(w);
        return r.size() == 1 && r[0].answer ? *r[0].answer : std::string("none");
    };
    const std::string lowered = std::to_string(std::max(std::stoi(own), 10));
    EXPECT_EQ(ask(0, "yield"), lowered);
    EXPECT_EQ(ask(0, "again"), lowered);
    EXPECT_EQ(ask(1, "other"), own);
    EXPECT_EQ(niceness(), own);
}

TEST(WorkerPool, NoHelpersNoAnswers) {
    WorkerPool pool(0, [](const std::string& q) -> std::optional<std::string> { return q; });
    EXPECT_EQ(pool.size(), 0u);
    EXPECT_TRUE(pool.collect().empty());
}

}  // namespace
}  // namespace qx
