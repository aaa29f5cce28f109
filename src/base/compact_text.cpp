/*
 * Puts a text of over 15 bytes into a pooled block of header, bytes and NUL, and later gives back
 * the same byte count, recomputed from the header.
 */
#include "base/compact_text.h"

#include "base/block_pool.h"

namespace qx {

void CompactText::assignLong(std::string_view s) {
    char* p = static_cast<char*>(BlockPool::take(sizeof(LongHead) + s.size() + 1));
    reinterpret_cast<LongHead*>(p)->size = s.size();
    std::memcpy(p + sizeof(LongHead), s.data(), s.size());
    p[sizeof(LongHead) + s.size()] = 0;
    std::memcpy(b_, &p, sizeof p);
    b_[kInline] = char(kLong);
}

void CompactText::freeLong() noexcept {
    BlockPool::give(block(), sizeof(LongHead) + longSize() + 1);
}

}  // namespace qx
