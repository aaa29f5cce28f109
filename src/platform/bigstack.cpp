/*
 * Runs a function on a thread with the requested stack size, or directly on the caller's stack
 * when that thread cannot be made.
 */
#include "platform/bigstack.h"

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
    Job job{&fn, 0};
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0) return fn();
    pthread_t th;
    bool ok = pthread_attr_setstacksize(&attr, stackBytes) == 0 &&
              pthread_create(&th, &attr, trampoline, &job) == 0;
    pthread_attr_destroy(&attr);
    if (!ok) return fn();
    // job lives in this frame, so the join must come before its result is read.
    pthread_join(th, nullptr);
    return job.result;
}

}  // namespace qx
