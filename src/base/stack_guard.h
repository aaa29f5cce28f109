// How much of the current thread's stack is left. Stages that recurse on the
// nesting depth of their input ask before going deeper, so that absurdly
// deep input ends in a reported failure instead of a stack overflow.
#pragma once
#include <cstddef>
#include <cstdint>

namespace qx {

// Bytes that must stay free below the deepest frame: room for unwinding,
// destructors and the failure report that follows.
constexpr size_t kStackReserveBytes = size_t(4) << 20;

namespace stack_guard_detail {
// Lowest address this thread's frames may reach; the largest address until
// the thread first asks, so that the first question takes the slow path.
extern constinit thread_local uintptr_t floorOfThread;
bool roomLeftSlow(uintptr_t here) noexcept;
}  // namespace stack_guard_detail

// True while more than kStackReserveBytes of the calling thread's stack
// remain below the caller's frame. Inline: the builders ask on every level.
inline bool stackRoomLeft() noexcept {
    const uintptr_t here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    return here > stack_guard_detail::floorOfThread || stack_guard_detail::roomLeftSlow(here);
}

}  // namespace qx
