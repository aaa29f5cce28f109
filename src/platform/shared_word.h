// A word of memory that this process shares with the helpers it forks
// afterwards: a way to tell them something without waiting for them to read
// a pipe.
#pragma once
#include <atomic>
#include <cstdint>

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

}  // namespace qx
