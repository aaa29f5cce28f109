#include "platform/shared_word.h"

#include <sys/mman.h>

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

}  // namespace qx
