/*
 * Places atomics in anonymous shared mappings, so that processes forked after construction see
 * each other's writes without locks. The single word and the bits fall back to private memory when
 * mapping fails, while the table stays unusable. The table is one mapping holding a header, an
 * open-addressed index and an arena of entries. An insert first writes its entry into the arena
 * and then publishes it by a compare-and-swap on an index slot, which lookups probe linearly.
 */
#include "platform/shared_word.h"

#include <sys/mman.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

namespace qx {

SharedWord::SharedWord() : word_(&own_) {
    void* p = mmap(nullptr, sizeof(std::atomic<uint32_t>), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return;
    word_ = new (p) std::atomic<uint32_t>(0);
    mapped_ = true;
}

SharedWord::~SharedWord() {
    if (mapped_) munmap(static_cast<void*>(word_), sizeof(std::atomic<uint32_t>));
}

// Rounds up to whole 64-bit words: 100 bits take 2 words. A count of 0 still takes one, since bit
// numbers are reduced modulo count_.
SharedBits::SharedBits(size_t count) : count_(std::max<size_t>(1, (count + 63) / 64)) {
    const size_t bytes = count_ * sizeof(std::atomic<uint64_t>);
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) {
        // This process's own: helpers then see every bit clear.
        own_ = std::make_unique<std::atomic<uint64_t>[]>(count_);
        words_ = own_.get();
        return;
    }
    words_ = static_cast<std::atomic<uint64_t>*>(p);
    for (size_t i = 0; i < count_; ++i) new (&words_[i]) std::atomic<uint64_t>(0);
    mapped_ = true;
}

SharedBits::~SharedBits() {
    if (mapped_) munmap(static_cast<void*>(words_), count_ * sizeof(std::atomic<uint64_t>));
}

struct SharedTable::Head {
    std::atomic<uint64_t> used{0};  // words of the arena taken
    std::atomic<uint64_t> entries{0};
    std::atomic<int32_t> drawn{0};
};

SharedTable::SharedTable(size_t bytes) {
    // An index slot for every 32 bytes of entries, a power of two, at most
    // half of which is filled.
    const size_t slots = std::bit_ceil(std::max<size_t>(bytes / 32, 1024));
    // Rounding the header up to a multiple of 64 bytes keeps the index behind it aligned for
    // 64-bit atomic access.
    const size_t headBytes = (sizeof(Head) + 63) / 64 * 64;
    const size_t total = headBytes + slots * sizeof(uint64_t) + bytes;
    // (The pages are taken as they are first written.)
    void* p = mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED) return;
    char* at = static_cast<char*>(p);
    head_ = new (at) Head;
    slots_ = reinterpret_cast<uint64_t*>(at + headBytes);
    mask_ = slots - 1;
    arena_ = reinterpret_cast<int32_t*>(at + headBytes + slots * sizeof(uint64_t));
    arenaWords_ = bytes / sizeof(int32_t);
    bytes_ = total;
}

SharedTable::~SharedTable() {
    if (head_) munmap(static_cast<void*>(head_), bytes_);
}

uint64_t SharedTable::hashOf(std::span<const int32_t> key) {
    uint64_t h = 0x9e3779b97f4a7c15u ^ key.size();
    for (int32_t w : key) {
        h = (h ^ uint32_t(w)) * 0x100000001b3u;
        h ^= h >> 29;
    }
    h *= 0xbf58476d1ce4e5b9u;
    return h ^ (h >> 32);
}

bool SharedTable::matches(uint64_t slot, std::span<const int32_t> key, uint64_t hash) const {
    // The hash half kept in the slot rejects most other keys without touching the arena. Equal
    // halves prove nothing, so length and words are still compared.
    if ((slot >> 32) != (hash >> 32)) return false;
    const int32_t* e = entryOf(slot);
    return size_t(e[0]) == key.size() && std::memcmp(e + 2, key.data(), key.size_bytes()) == 0;
}

std::optional<int32_t> SharedTable::find(std::span<const int32_t> key, uint64_t hash) const {
    if (!head_) return std::nullopt;
    for (size_t i = size_t(hash) & mask_, probes = 0; probes <= mask_; i = (i + 1) & mask_, ++probes) {
        // Acquire pairs with the release in insert: whoever sees a nonzero slot also sees the
        // entry words written before it.
        const uint64_t slot = std::atomic_ref<uint64_t>(slots_[i]).load(std::memory_order_acquire);
        // Entries are never removed, so an empty slot ends the probe chain and proves the key was
        // absent at that moment.
        if (slot == 0) return std::nullopt;
        if (matches(slot, key, hash)) return valueOf(slot);
    }
    return std::nullopt;
}

std::optional<int32_t> SharedTable::insert(std::span<const int32_t> key, uint64_t hash, int32_t value) {
    if (!head_) return std::nullopt;
    if (std::optional<int32_t> v = find(key, hash)) return v;
    const uint64_t words = 2 + key.size();
    // Past half the index, or the arena's end (or an offset the slot cannot
    // hold), nothing more goes in.
    if (head_->entries.load(std::memory_order_relaxed) >= (mask_ + 1) / 2) return std::nullopt;
    // The addition reserves a range that no other process can get. Words reserved by an insert
    // that then fails, or that loses to the same key, are not given back.
    const uint64_t at = head_->used.fetch_add(words, std::memory_order_relaxed);
    if (at + words > arenaWords_ || at + 1 > 0xffffffffu) return std::nullopt;
    int32_t* e = arena_ + at;
    e[0] = int32_t(key.size());
    e[1] = value;
    std::memcpy(e + 2, key.data(), key.size_bytes());
    // The offset is stored plus one so that an entry at offset 0 still differs from an empty slot:
    // at 0 the low half is 1.
    const uint64_t mine = ((hash >> 32) << 32) | (at + 1);
    for (size_t i = size_t(hash) & mask_, probes = 0; probes <= mask_; i = (i + 1) & mask_, ++probes) {
        std::atomic_ref<uint64_t> cell(slots_[i]);
        uint64_t slot = cell.load(std::memory_order_acquire);
        if (slot == 0) {
            // Release publishes the finished entry. On failure the exchange loads the winner's
            // value into slot, and the check below decides whether it is the same key or probing
            // goes on.
            if (cell.compare_exchange_strong(slot, mine, std::memory_order_release, std::memory_order_acquire)) {
                head_->entries.fetch_add(1, std::memory_order_relaxed);
                return value;
            }
            // Taken meanwhile: slot now holds what took it.
        }
        if (matches(slot, key, hash)) return valueOf(slot);
    }
    return std::nullopt;
}

int32_t SharedTable::draw() {
    if (!head_) return 0;
    return head_->drawn.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace qx
