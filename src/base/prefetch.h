// Asking for memory ahead of its use, for walks whose next nodes are known
// by where they were made rather than by the node at hand.
#pragma once
#include <cstddef>
#include <cstdint>

namespace qx {

// Asks for the cache lines from `below` bytes before p to `above` bytes
// after it. A prefetch never faults, so the range may reach past the
// memory in use.
inline void prefetchAround(const void* p, size_t below, size_t above) noexcept {
    constexpr uintptr_t kLine = 64;
    const uintptr_t at = reinterpret_cast<uintptr_t>(p) & ~(kLine - 1);
    const uintptr_t from = at > below ? at - below : 0, to = at + above;
    for (uintptr_t a = from; a < to; a += kLine) __builtin_prefetch(reinterpret_cast<const void*>(a));
}

}  // namespace qx
