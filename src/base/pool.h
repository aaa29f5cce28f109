// Pooled allocation for the small nodes made by the million (tree nodes,
// parser values, types, environments, label sets, map nodes): blocks come
// from the block pool, which reuses freed blocks of their size and gives
// empty chunks back to the system. Sanitizer builds allocate every block on
// its own, so that their checks see each node.
#pragma once
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <utility>
#include <unordered_map>

#include "base/block_pool.h"

namespace qx {

namespace pool {

#ifdef QX_BLOCK_POOL_HEAP
inline constexpr bool kPooled = false;
#else
inline constexpr bool kPooled = true;
#endif
inline constexpr size_t kMaxBlock = BlockPool::kGrain * BlockPool::kClasses;  // larger ones from the heap

inline void* allocate(size_t bytes) { return BlockPool::take(bytes); }
inline void deallocate(void* p, size_t bytes) noexcept { BlockPool::give(p, bytes); }

}  // namespace pool

// Shared pointers to immutable nodes, counted in the node itself: a pointer
// is one word and a node carries one 32-bit count (in its own tail padding
// where it has some) instead of a control block with a virtual destructor.
// The checker runs on one thread at a time (the caller of the large-stack
// runner waits for it; threads that share one call's work only read nodes,
// see platform/side_threads.h), so the count is a plain integer: copying and
// dropping node pointers is most of what the solver does. Nodes are made
// only by makePooled; a pointer converts only to one of the same type with
// const added.
namespace pool {

// A node and its count. Deriving from the node's type lets the count take
// the node's tail padding; a type that cannot be derived from holds the node
// as its first member.
template <class U, bool Derive = std::is_class_v<U> && !std::is_final_v<U>>
struct Counted;
template <class U>
struct Counted<U, true> : U {
    template <class... A>
    explicit Counted(A&&... a) : U(std::forward<A>(a)...) {}
    uint32_t refs = 1;
    static Counted* of(const U* p) noexcept { return static_cast<Counted*>(const_cast<U*>(p)); }
    U* value() noexcept { return this; }
};
template <class U>
struct Counted<U, false> {
    template <class... A>
    explicit Counted(A&&... a) : v(std::forward<A>(a)...) {}
    U v;
    uint32_t refs = 1;
    static Counted* of(const U* p) noexcept { return reinterpret_cast<Counted*>(const_cast<U*>(p)); }
    U* value() noexcept { return &v; }
};

template <class U>
struct CountedOf {
    using type = Counted<U>;
};

}  // namespace pool

template <class T>
class Shared {
    using U = std::remove_const_t<T>;
    // Named inside the members only: the node's type may still be
    // incomplete where the pointer's type is first named.
    template <class V = U>
    static typename pool::CountedOf<V>::type* box(const V* p) noexcept {
        return pool::CountedOf<V>::type::of(p);
    }
    template <class>
    friend class Shared;

public:
    using element_type = T;
    Shared() noexcept = default;
    Shared(std::nullptr_t) noexcept {}
    Shared(const Shared& o) noexcept : p_(o.p_) { retain(); }
    Shared(Shared&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
    // From a pointer to the same type without const.
    template <class V, class = std::enable_if_t<std::is_same_v<const V, T> && !std::is_same_v<V, T>>>
    Shared(const Shared<V>& o) noexcept : p_(o.p_) {
        retain();
    }
    template <class V, class = std::enable_if_t<std::is_same_v<const V, T> && !std::is_same_v<V, T>>>
    Shared(Shared<V>&& o) noexcept : p_(o.p_) {
        o.p_ = nullptr;
    }
    Shared& operator=(const Shared& o) noexcept {
        Shared t(o);
        swap(t);
        return *this;
    }
    Shared& operator=(Shared&& o) noexcept {
        Shared t(std::move(o));
        swap(t);
        return *this;
    }
    Shared& operator=(std::nullptr_t) noexcept {
        reset();
        return *this;
    }
    [[gnu::always_inline]] ~Shared() { release(); }

    T* get() const noexcept { return p_; }
    T& operator*() const noexcept { return *p_; }
    T* operator->() const noexcept { return p_; }
    explicit operator bool() const noexcept { return p_ != nullptr; }
    long use_count() const noexcept { return p_ ? long(box(p_)->refs) : 0; }
    void reset() noexcept {
        Shared t;
        swap(t);
    }
    void swap(Shared& o) noexcept { std::swap(p_, o.p_); }

    // Takes over the one count of a node just made.
    static Shared adopt(U* p) noexcept {
        Shared r;
        r.p_ = p;
        return r;
    }

    friend bool operator==(const Shared& a, const Shared& b) noexcept { return a.p_ == b.p_; }
    friend bool operator==(const Shared& a, std::nullptr_t) noexcept { return a.p_ == nullptr; }
    friend auto operator<=>(const Shared& a, const Shared& b) noexcept {
        return std::compare_three_way{}(a.p_, b.p_);
    }

private:
    void retain() const noexcept {
        if (p_) ++box(p_)->refs;
    }
    // Dropping a pointer is most often only a count taken down: that much
    // is inlined where pointers die, the node's end is not.
    [[gnu::always_inline]] void release() noexcept {
        if (p_ && --box(p_)->refs == 0) destroy(std::exchange(p_, nullptr));
    }
    [[gnu::noinline]] static void destroy(T* p) noexcept {
        auto* b = box(p);
        using Box = std::remove_pointer_t<decltype(b)>;
        b->~Box();
        pool::deallocate(b, sizeof(Box));
    }
    T* p_ = nullptr;
};

// Shared pointers with a separate count, for nodes whose type is still
// incomplete where a pointer to them is destroyed (the parser's builders,
// held inside each other's variants).
#if defined(__GLIBCXX__)
template <class T>
using SharedErased = std::__shared_ptr<T, __gnu_cxx::_S_single>;
#else
template <class T>
using SharedErased = std::shared_ptr<T>;
#endif

// For allocate_shared: the node and its reference counts in one block.
template <class T>
struct PoolAllocator {
    using value_type = T;
    PoolAllocator() noexcept = default;
    template <class U>
    PoolAllocator(const PoolAllocator<U>&) noexcept {}
    T* allocate(size_t n) {
        static_assert(alignof(T) <= BlockPool::kGrain);
        return static_cast<T*>(pool::allocate(n * sizeof(T)));
    }
    void deallocate(T* p, size_t n) noexcept { pool::deallocate(p, n * sizeof(T)); }
    template <class U>
    friend bool operator==(const PoolAllocator&, const PoolAllocator<U>&) noexcept {
        return true;
    }
};

// Maps whose nodes come from the pool.
template <class K, class V>
using PooledHashMap = std::unordered_map<K, V, std::hash<K>, std::equal_to<K>, PoolAllocator<std::pair<const K, V>>>;
template <class K, class V>
using PooledMap = std::map<K, V, std::less<K>, PoolAllocator<std::pair<const K, V>>>;

// A new node, its block from the pool.
template <class T, class... A>
Shared<T> makePooled(A&&... args) {
    using U = std::remove_const_t<T>;
    using Box = typename pool::CountedOf<U>::type;
    static_assert(alignof(Box) <= BlockPool::kGrain);
    void* m = pool::allocate(sizeof(Box));
    Box* b;
    try {
        b = ::new (m) Box(std::forward<A>(args)...);
    } catch (...) {
        pool::deallocate(m, sizeof(Box));
        throw;
    }
    return Shared<T>::adopt(b->value());
}

// A value held in a pooled block of its own, so that a rare large field
// does not set the size of every node of a variant it lies in. Copies share
// the block; a default one is the empty value.
template <class T>
class OutOfLine {
public:
    OutOfLine() = default;
    template <class A>
        requires(std::is_constructible_v<T, A &&> && !std::is_same_v<std::remove_cvref_t<A>, OutOfLine>)
    OutOfLine(A&& a) : p_(makePooled<const T>(std::forward<A>(a))) {}
    OutOfLine(std::initializer_list<typename T::value_type> l)
        requires(!std::is_same_v<T, std::string>)
        : p_(makePooled<const T>(l)) {}

    const T& get() const noexcept { return p_ ? *p_ : emptyValue(); }
    operator const T&() const noexcept { return get(); }
    const T* operator->() const noexcept { return &get(); }
    auto begin() const noexcept { return get().begin(); }
    auto end() const noexcept { return get().end(); }
    auto rbegin() const noexcept { return get().rbegin(); }
    auto rend() const noexcept { return get().rend(); }
    size_t size() const noexcept { return get().size(); }
    bool empty() const noexcept { return get().empty(); }
    decltype(auto) operator[](size_t i) const noexcept { return get()[i]; }
    friend bool operator==(const OutOfLine& a, const OutOfLine& b) { return a.get() == b.get(); }
    friend bool operator==(const OutOfLine& a, const T& b) { return a.get() == b; }
    // The value, to be taken apart, when this is its only holder.
    T* sole() noexcept { return p_ && p_.use_count() == 1 ? const_cast<T*>(p_.get()) : nullptr; }

private:
    static const T& emptyValue() noexcept {
        static const T e{};
        return e;
    }
    Shared<const T> p_;
};

// A new node behind a pointer with a separate count.
template <class T, class... A>
SharedErased<T> makePooledErased(A&&... args) {
#if defined(__GLIBCXX__)
    return std::__allocate_shared<T, __gnu_cxx::_S_single>(PoolAllocator<std::remove_const_t<T>>{},
                                                            std::forward<A>(args)...);
#else
    return std::allocate_shared<T>(PoolAllocator<std::remove_const_t<T>>{}, std::forward<A>(args)...);
#endif
}

// The same with the counts of std::shared_ptr, for values whose type is
// spelled with it (parser values, tokens).
template <class T, class... A>
std::shared_ptr<T> makePooledShared(A&&... args) {
    static_assert(alignof(T) <= BlockPool::kGrain);
    return std::allocate_shared<T>(PoolAllocator<std::remove_cv_t<T>>{}, std::forward<A>(args)...);
}

}  // namespace qx

template <class T>
struct std::hash<qx::Shared<T>> {
    size_t operator()(const qx::Shared<T>& p) const noexcept { return std::hash<T*>{}(p.get()); }
};
