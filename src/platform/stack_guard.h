// How much of the current thread's stack is left. Stages that recurse on the
// nesting depth of their input ask before going deeper, so that absurdly
// deep input ends in a reported failure instead of a stack overflow.
#pragma once
#include <cstddef>

namespace qx {

// Bytes that must stay free below the deepest frame: room for unwinding,
// destructors and the failure report that follows.
constexpr size_t kStackReserveBytes = size_t(4) << 20;

// True while more than kStackReserveBytes of the calling thread's stack
// remain below the caller's frame.
bool stackRoomLeft() noexcept;

}  // namespace qx
