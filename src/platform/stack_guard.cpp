/*
 * Compares the address of the current frame with a per-thread floor, the low end of the stack plus
 * the reserve. This relies on stacks growing towards lower addresses.
 */
#include "platform/stack_guard.h"

#include <pthread.h>

#include <cstdint>

namespace qx {

namespace {

// Lowest address this thread's frames may reach, found once per thread.
uintptr_t stackFloor() noexcept {
    thread_local uintptr_t floor = [] {
        pthread_attr_t attr;
        void* addr = nullptr;
        size_t size = 0;
        if (pthread_getattr_np(pthread_self(), &attr) != 0) return uintptr_t(0);
        int rc = pthread_attr_getstack(&attr, &addr, &size);
        pthread_attr_destroy(&attr);
        // A floor of 0 makes the check always pass, as when the stack's bounds cannot be found or
        // it is no larger than the reserve.
        if (rc != 0 || size <= kStackReserveBytes) return uintptr_t(0);
        return reinterpret_cast<uintptr_t>(addr) + kStackReserveBytes;
    }();
    return floor;
}

}  // namespace

bool stackRoomLeft() noexcept {
    uintptr_t here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    return here > stackFloor();
}

}  // namespace qx
