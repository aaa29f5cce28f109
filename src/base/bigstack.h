// Runs the program's work on one thread with a large stack, so that stages
// may recurse on the nesting depth of their input. Still one thread of work:
// the caller waits for it.
#pragma once
#include <cstddef>
#include <functional>

namespace qx {

constexpr size_t kWorkStackBytes = size_t(1) << 30;  // 1 GiB

// Runs fn to its end on a thread with the given stack size and returns its
// result. Falls back to the calling thread if no such thread can be made.
int runWithLargeStack(const std::function<int()>& fn, size_t stackBytes = kWorkStackBytes);

}  // namespace qx
