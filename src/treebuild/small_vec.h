// A vector that keeps its first N elements inline and moves to the heap
// beyond them: the work lists of the tree builders are short for nearly
// every construct, and one such list is made per construct. Only what
// those lists need: push_back, back, pop_back, indexing.
#pragma once
#include <cstddef>
#include <new>
#include <utility>
#include <vector>

namespace qx {

template <class T, size_t N>
class SmallVec {
public:
    SmallVec() noexcept {}
    SmallVec(const SmallVec&) = delete;
    SmallVec& operator=(const SmallVec&) = delete;
    SmallVec(SmallVec&& o) noexcept : spilled_(o.spilled_) {
        if (spilled_) {
            heap_.swap(o.heap_);
        } else {
            for (size_t i = 0; i < o.size_; ++i) new (at(i)) T(std::move(*o.at(i)));
            size_ = o.size_;
        }
        o.clear();
    }
    SmallVec& operator=(SmallVec&&) = delete;
    ~SmallVec() { destroyInline(); }

    bool empty() const noexcept { return size() == 0; }
    size_t size() const noexcept { return spilled_ ? heap_.size() : size_; }
    T* data() noexcept { return spilled_ ? heap_.data() : at(0); }
    const T* data() const noexcept { return spilled_ ? heap_.data() : at(0); }
    T& operator[](size_t i) noexcept { return data()[i]; }
    const T& operator[](size_t i) const noexcept { return data()[i]; }
    T& back() noexcept { return data()[size() - 1]; }

    // References to elements are invalidated by the push that moves the
    // list to the heap, as with a vector.
    void push_back(T v) {
        if (!spilled_ && size_ < N) {
            new (at(size_)) T(std::move(v));
            ++size_;
            return;
        }
        pushOnHeap(std::move(v));
    }
    void pop_back() noexcept {
        if (spilled_) {
            heap_.pop_back();
        } else {
            at(--size_)->~T();
        }
    }
    void clear() noexcept {
        destroyInline();
        heap_.clear();
        spilled_ = false;
    }

private:
    T* at(size_t i) noexcept { return reinterpret_cast<T*>(inline_) + i; }
    const T* at(size_t i) const noexcept { return reinterpret_cast<const T*>(inline_) + i; }
    void destroyInline() noexcept {
        if (spilled_) return;
        for (size_t i = size_; i > 0; --i) at(i - 1)->~T();
        size_ = 0;
    }
    [[gnu::noinline]] void pushOnHeap(T v) {
        if (!spilled_) spill();
        heap_.push_back(std::move(v));
    }
    void spill() {
        std::vector<T> h;
        h.reserve(2 * N);
        for (size_t i = 0; i < size_; ++i) h.push_back(std::move(*at(i)));
        destroyInline();
        heap_.swap(h);
        spilled_ = true;
    }

    alignas(T) unsigned char inline_[N * sizeof(T)];
    size_t size_ = 0;  // inline elements, while not spilled
    bool spilled_ = false;
    std::vector<T> heap_;
};

}  // namespace qx
