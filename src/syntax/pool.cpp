#include "syntax/pool.h"

namespace qx::pool {

namespace {
constexpr size_t kChunk = size_t(64) << 10;
}

void* refill(size_t cls) {
    const size_t size = cls * kGrain;
    char* chunk = static_cast<char*>(::operator new(kChunk));
    const size_t n = kChunk / size;
    // Blocks 1 .. n-1 go on the list in address order; block 0 is returned.
    FreeBlock*& h = lists().head[cls];
    for (size_t i = n; i-- > 1;) {
        FreeBlock* b = reinterpret_cast<FreeBlock*>(chunk + i * size);
        b->next = h;
        h = b;
    }
    return chunk;
}

}  // namespace qx::pool
