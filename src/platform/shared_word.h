// A word of memory that this process shares with the helpers it forks
// afterwards: a way to tell them something without waiting for them to read
// a pipe.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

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

}  // namespace qx
