#include "platform/shared_word.h"

#include <sys/mman.h>

#include <algorithm>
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

}  // namespace qx
