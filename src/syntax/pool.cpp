#include "syntax/pool.h"

#include <iterator>
#include <mutex>
#include <vector>

namespace qx::pool {

namespace {

constexpr size_t kChunk = size_t(64) << 10;

// The free lists of threads that have ended, whole, for the threads after them.
struct Orphans {
    std::mutex lock;
    std::vector<FreeBlock*> lists[kMaxBlock / kGrain + 1];
};

Orphans& orphans() {
    static Orphans* o = new Orphans;  // never destroyed: threads may end late
    return *o;
}

// Made by a thread's first refill; at the thread's end it hands the
// thread's free blocks on, so that they are not lost with the thread.
struct Handoff {
    Handoff() = default;
    Handoff(const Handoff&) = delete;
    Handoff& operator=(const Handoff&) = delete;
    ~Handoff() {
        Lists& l = lists();
        Orphans& o = orphans();
        std::lock_guard<std::mutex> g(o.lock);
        for (size_t c = 0; c < std::size(l.head); ++c) {
            if (l.head[c]) o.lists[c].push_back(l.head[c]);
            l.head[c] = nullptr;
        }
    }
};

}  // namespace

void* refill(size_t cls) {
    static thread_local Handoff handoff;
    (void)handoff;
    FreeBlock*& h = lists().head[cls];
    {
        Orphans& o = orphans();
        std::lock_guard<std::mutex> g(o.lock);
        if (!o.lists[cls].empty()) {
            h = o.lists[cls].back();
            o.lists[cls].pop_back();
        }
    }
    if (FreeBlock* b = h) {
        h = b->next;
        return b;
    }
    const size_t size = cls * kGrain;
    char* chunk = static_cast<char*>(::operator new(kChunk));
    const size_t n = kChunk / size;
    // Blocks 1 .. n-1 go on the list in address order; block 0 is returned.
    for (size_t i = n; i-- > 1;) {
        FreeBlock* b = reinterpret_cast<FreeBlock*>(chunk + i * size);
        b->next = h;
        h = b;
    }
    return chunk;
}

}  // namespace qx::pool
