#include "base/bigstack.h"

#include <malloc.h>
#include <pthread.h>

namespace qx {

namespace {
struct Job {
    const std::function<int()>* fn;
    int result;
};
void* trampoline(void* p) {
    auto* job = static_cast<Job*>(p);
    job->result = (*job->fn)();
    return nullptr;
}
}  // namespace

int runWithLargeStack(const std::function<int()>& fn, size_t stackBytes) {
    // The work thread allocates heavily; in an arena of its own every growth
    // of the heap is a system call. One shared arena grows like the main one.
    // Growing in large steps keeps page-fault and system-call counts low.
    static const bool tuned = [] {
        bool ok = mallopt(M_ARENA_MAX, 1) == 1;
        return mallopt(M_TOP_PAD, 64 << 20) == 1 && ok;
    }();
    (void)tuned;
    Job job{&fn, 0};
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0) return fn();
    pthread_t th;
    bool ok = pthread_attr_setstacksize(&attr, stackBytes) == 0 &&
              pthread_create(&th, &attr, trampoline, &job) == 0;
    pthread_attr_destroy(&attr);
    if (!ok) return fn();
    pthread_join(th, nullptr);
    return job.result;
}

}  // namespace qx
