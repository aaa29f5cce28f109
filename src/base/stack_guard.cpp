#include "base/stack_guard.h"

#include <pthread.h>

namespace qx::stack_guard_detail {

constinit thread_local uintptr_t floorOfThread = UINTPTR_MAX;

namespace {

// Found once per thread; 0 (every frame has room) when the system cannot
// tell.
uintptr_t findFloor() noexcept {
    pthread_attr_t attr;
    void* addr = nullptr;
    size_t size = 0;
    if (pthread_getattr_np(pthread_self(), &attr) != 0) return 0;
    int rc = pthread_attr_getstack(&attr, &addr, &size);
    pthread_attr_destroy(&attr);
    if (rc != 0 || size <= kStackReserveBytes) return 0;
    return reinterpret_cast<uintptr_t>(addr) + kStackReserveBytes;
}

}  // namespace

bool roomLeftSlow(uintptr_t here) noexcept {
    if (floorOfThread != UINTPTR_MAX) return false;  // known, and here is below it
    floorOfThread = findFloor();
    return here > floorOfThread;
}

}  // namespace qx::stack_guard_detail
