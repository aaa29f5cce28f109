#include "base/pages.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>

namespace qx {

void* mapAlignedPages(size_t bytes) {
    // Twice the size, then the unaligned ends go back.
    void* m = ::mmap(nullptr, 2 * bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (m == MAP_FAILED) throw std::bad_alloc();
    const uintptr_t start = reinterpret_cast<uintptr_t>(m);
    const uintptr_t aligned = (start + bytes - 1) & ~uintptr_t(bytes - 1);
    if (aligned > start) ::munmap(m, aligned - start);
    const uintptr_t tail = aligned + bytes, end = start + 2 * bytes;
    if (end > tail) ::munmap(reinterpret_cast<void*>(tail), end - tail);
    return reinterpret_cast<void*>(aligned);
}

void populatePages(void* p, size_t bytes) noexcept {
#ifdef MADV_POPULATE_WRITE
    // (An older system refuses it.)
    ::madvise(p, bytes, MADV_POPULATE_WRITE);
#else
    (void)p;
    (void)bytes;
#endif
}

void unmapPages(void* p, size_t bytes) noexcept { ::munmap(p, bytes); }

}  // namespace qx
