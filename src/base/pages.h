// Memory straight from the system in aligned runs of pages, handed back
// to the system as soon as it is released.
#pragma once
#include <cstddef>

namespace qx {

// `bytes` bytes (a multiple of `alignment`; 0: `alignment` bytes) aligned to
// `alignment` (a power of two, a multiple of the page size); throws
// std::bad_alloc when the system has none.
void* mapAlignedPages(size_t alignment, size_t bytes = 0);
// Hands the pages of [p, p + bytes) (page-aligned) back to the system and
// keeps the range mapped: they read as zeros when next touched.
void releasePages(void* p, size_t bytes) noexcept;
// Maps the pages of [p, p + bytes) (page-aligned) at once, ahead of their
// first writes: one call instead of one fault per page. Where the system
// cannot, the faults map them.
void populatePages(void* p, size_t bytes) noexcept;

}  // namespace qx
