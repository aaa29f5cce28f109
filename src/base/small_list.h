// A list that keeps its first few elements inside itself and moves to the
// heap only beyond them: most item sequences, tuples and argument lists of a
// program are a handful long, and a value made per expression should not
// cost an allocation per list.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <span>
#include <utility>

#include "base/failures.h"

namespace qx {

template <class T, uint32_t N>
class SmallList {
    static_assert(N > 0);

public:
    using value_type = T;
    using iterator = T*;
    using const_iterator = const T*;

    SmallList() noexcept {}
    SmallList(const SmallList& o) {
        reserve(o.size_);
        for (const T& x : o) push_back(x);
    }
    SmallList(SmallList&& o) noexcept { takeFrom(o); }
    SmallList& operator=(const SmallList& o) {
        if (this != &o) {
            SmallList copy(o);
            clear();
            takeFrom(copy);
        }
        return *this;
    }
    SmallList& operator=(SmallList&& o) noexcept {
        if (this != &o) {
            clear();
            takeFrom(o);
        }
        return *this;
    }
    ~SmallList() { clear(); }

    size_t size() const noexcept { return size_; }
    bool empty() const noexcept { return size_ == 0; }
    T* data() noexcept { return data_; }
    const T* data() const noexcept { return data_; }
    T* begin() noexcept { return data_; }
    T* end() noexcept { return data_ + size_; }
    const T* begin() const noexcept { return data_; }
    const T* end() const noexcept { return data_ + size_; }
    T& operator[](size_t i) noexcept { return data_[i]; }
    const T& operator[](size_t i) const noexcept { return data_[i]; }
    T& back() noexcept { return data_[size_ - 1]; }
    const T& back() const noexcept { return data_[size_ - 1]; }
    operator std::span<const T>() const noexcept { return {data_, size_}; }

    void reserve(size_t n) {
        if (n > capacity_) grow(n);
    }
    template <class... A>
    T& emplace_back(A&&... args) {
        if (size_ == capacity_) grow(size_t(capacity_) * 2);
        T* p = new (data_ + size_) T(std::forward<A>(args)...);
        ++size_;
        return *p;
    }
    void push_back(const T& x) { emplace_back(x); }
    void push_back(T&& x) { emplace_back(std::move(x)); }
    void pop_back() noexcept { data_[--size_].~T(); }
    // Destroys the elements and gives back the heap block, if any.
    void clear() noexcept {
        std::destroy(data_, data_ + size_);
        size_ = 0;
        if (data_ != inlineData()) {
            std::allocator<T>().deallocate(data_, capacity_);
            data_ = inlineData();
            capacity_ = N;
        }
    }

private:
    union {
        T inline_[N];
    };
    T* data_ = inline_;
    uint32_t size_ = 0;
    uint32_t capacity_ = N;

    T* inlineData() noexcept { return inline_; }

    void grow(size_t want) {
        if (want > UINT32_MAX) throw Impossible("list too long");
        T* block = std::allocator<T>().allocate(want);
        for (uint32_t i = 0; i < size_; ++i) {
            new (block + i) T(std::move(data_[i]));
            data_[i].~T();
        }
        if (data_ != inlineData()) std::allocator<T>().deallocate(data_, capacity_);
        data_ = block;
        capacity_ = uint32_t(want);
    }

    // Takes o's elements (its block when on the heap); o is left empty.
    void takeFrom(SmallList& o) noexcept {
        if (o.data_ != o.inlineData()) {
            data_ = o.data_;
            capacity_ = o.capacity_;
            size_ = o.size_;
            o.data_ = o.inlineData();
            o.capacity_ = N;
            o.size_ = 0;
            return;
        }
        for (uint32_t i = 0; i < o.size_; ++i) {
            new (inline_ + i) T(std::move(o.inline_[i]));
            o.inline_[i].~T();
        }
        size_ = o.size_;
        o.size_ = 0;
    }
};

}  // namespace qx
