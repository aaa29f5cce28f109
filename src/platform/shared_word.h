// A word of memory that this process shares with the helpers it forks
// afterwards: a way to tell them something without waiting for them to read
// a pipe.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

namespace qx {

class SharedWord {
public:
    // Zero. Where memory cannot be shared, the word is this process's own:
    // helpers then keep seeing zero.
    SharedWord();
    ~SharedWord();
    SharedWord(const SharedWord&) = delete;
    SharedWord& operator=(const SharedWord&) = delete;

    uint32_t load() const { return word_->load(std::memory_order_relaxed); }
    void store(uint32_t v) { word_->store(v, std::memory_order_relaxed); }

private:
    std::atomic<uint32_t>* word_;
    bool mapped_ = false;
    std::atomic<uint32_t> own_{0};
};

// Bits of memory shared the same way, by number modulo their count.
class SharedBits {
public:
    explicit SharedBits(size_t count);
    ~SharedBits();
    SharedBits(const SharedBits&) = delete;
    SharedBits& operator=(const SharedBits&) = delete;

    bool test(uint64_t i) const { return (words_[word(i)].load(std::memory_order_relaxed) & bit(i)) != 0; }
    void set(uint64_t i) { words_[word(i)].fetch_or(bit(i), std::memory_order_relaxed); }
    void clear(uint64_t i) { words_[word(i)].fetch_and(~bit(i), std::memory_order_relaxed); }

private:
    size_t word(uint64_t i) const { return size_t((i / 64) % count_); }
    static uint64_t bit(uint64_t i) { return uint64_t(1) << (i % 64); }
    std::atomic<uint64_t>* words_;
    size_t count_;  // words
    bool mapped_ = false;
    std::unique_ptr<std::atomic<uint64_t>[]> own_;
};

// A table from keys (lists of 32-bit words) to 32-bit values, shared the
// same way, to which this process and its helpers add as they go: an entry
// once in stays, with its first value. Nothing is ever taken out; once its
// room is spent, adding does nothing. Where memory cannot be shared, the
// table holds nothing and takes nothing.
class SharedTable {
public:
    // Room for entries of bytes in all (and an index of at most half as
    // many entries as 4-word ones would fill that).
    explicit SharedTable(size_t bytes);
    ~SharedTable();
    SharedTable(const SharedTable&) = delete;
    SharedTable& operator=(const SharedTable&) = delete;

    bool usable() const { return head_ != nullptr; }
    // hash: of the key, the same in every process for the same key.
    std::optional<int32_t> find(std::span<const int32_t> key, uint64_t hash) const;
    // The value under key: value where the key was not in yet, the first
    // one otherwise; none where there is no room for it.
    std::optional<int32_t> insert(std::span<const int32_t> key, uint64_t hash, int32_t value);
    // A number drawn by no other call, in any of the processes (from 0).
    int32_t draw();

    static uint64_t hashOf(std::span<const int32_t> key);

private:
    struct Head;
    Head* head_ = nullptr;
    size_t bytes_ = 0;
    // (hash's high half << 32) | entry offset + 1; 0: empty. Read and
    // written as atomics: pages fresh from the system are zero, so that the
    // table costs nothing until it fills.
    uint64_t* slots_ = nullptr;
    size_t mask_ = 0;
    int32_t* arena_ = nullptr;  // entries: key length, value, key words
    size_t arenaWords_ = 0;
    bool matches(uint64_t slot, std::span<const int32_t> key, uint64_t hash) const;
    const int32_t* entryOf(uint64_t slot) const { return arena_ + ((slot & 0xffffffffu) - 1); }
    int32_t valueOf(uint64_t slot) const { return entryOf(slot)[1]; }
};

}  // namespace qx
