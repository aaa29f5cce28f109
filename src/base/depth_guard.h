// Called at the entry of every function that recurses on the nesting depth
// of its input.
#pragma once
#include "base/failures.h"
#include "base/stack_guard.h"

namespace qx {

inline void ensureStackRoom() {
    if (!stackRoomLeft()) throw StackExhausted();
}

}  // namespace qx
