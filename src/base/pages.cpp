/*
 * Maps anonymous memory at a chosen alignment by asking for more and trimming both ends, and
 * advises the system to drop or prefault pages of such ranges.
 */
#include "base/pages.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>

namespace qx {

void* mapAlignedPages(size_t alignment, size_t bytes) {
    if (bytes == 0) bytes = alignment;
    // The alignment more, then the unaligned ends go back.
    const size_t whole = bytes + alignment;
    void* m = ::mmap(nullptr, whole, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (m == MAP_FAILED) throw std::bad_alloc();
    const uintptr_t start = reinterpret_cast<uintptr_t>(m);
    // Rounds up to the alignment: with 0x10000, start 0x12345000 becomes 0x12350000, so 0xB000
    // bytes go back in front and the other 0x5000 behind. An aligned start returns everything
    // behind.
    const uintptr_t aligned = (start + alignment - 1) & ~uintptr_t(alignment - 1);
    if (aligned > start) ::munmap(m, aligned - start);
    const uintptr_t tail = aligned + bytes, end = start + whole;
    if (end > tail) ::munmap(reinterpret_cast<void*>(tail), end - tail);
    return reinterpret_cast<void*>(aligned);
}

void releasePages(void* p, size_t bytes) noexcept { ::madvise(p, bytes, MADV_DONTNEED); }

void populatePages(void* p, size_t bytes) noexcept {
#ifdef MADV_POPULATE_WRITE
    // (An older system refuses it.)
    ::madvise(p, bytes, MADV_POPULATE_WRITE);
#else
    (void)p;
    (void)bytes;
#endif
}

}  // namespace qx
