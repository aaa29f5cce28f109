// A pooled allocator for the small, short-lived nodes that constraint
// generation and every solver run make by the million (types, environments,
// label-set and map nodes). Blocks come from per-thread free lists, one per
// size class, refilled from large chunks; a freed block goes back on the list
// of the thread that frees it, so nodes may die on another thread than the
// one that made them, and the lists of a thread that ends pass to the threads
// after it. Chunks are never given back: a check reuses the blocks of the runs
// before it. Sanitizer builds allocate every block on its own,
// so that their checks see each node.
#pragma once
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <unordered_map>

namespace qx {

namespace pool {

inline constexpr size_t kGrain = 16;
inline constexpr size_t kMaxBlock = 256;  // larger requests go to operator new

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kPooled = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kPooled = false;
#else
inline constexpr bool kPooled = true;
#endif
#else
inline constexpr bool kPooled = true;
#endif

struct FreeBlock {
    FreeBlock* next;
};

// Trivially destructible, so that it needs no teardown at thread exit.
struct Lists {
    FreeBlock* head[kMaxBlock / kGrain + 1];
};

inline Lists& lists() {
    static thread_local Lists l{};
    return l;
}

// Cuts a fresh chunk into blocks of the class and returns the first.
void* refill(size_t cls);

inline void* allocate(size_t bytes) {
    if (!kPooled || bytes > kMaxBlock) return ::operator new(bytes);
    const size_t cls = (bytes + kGrain - 1) / kGrain;
    FreeBlock*& h = lists().head[cls];
    if (FreeBlock* b = h) {
        h = b->next;
        return b;
    }
    return refill(cls);
}

inline void deallocate(void* p, size_t bytes) noexcept {
    if (!kPooled || bytes > kMaxBlock) {
        ::operator delete(p);
        return;
    }
    const size_t cls = (bytes + kGrain - 1) / kGrain;
    FreeBlock*& h = lists().head[cls];
    FreeBlock* b = static_cast<FreeBlock*>(p);
    b->next = h;
    h = b;
}

}  // namespace pool

// Shared pointers to immutable nodes. The checker runs on one thread at a
// time (the caller of the large-stack runner waits for it), so with the GNU
// library the reference counts are plain integers instead of atomic ones:
// copying and dropping node pointers is most of what the solver does.
#if defined(__GLIBCXX__)
template <class T>
using Shared = std::__shared_ptr<T, __gnu_cxx::_S_single>;
#else
template <class T>
using Shared = std::shared_ptr<T>;
#endif

// For allocate_shared: the node and its reference counts in one block.
template <class T>
struct PoolAllocator {
    using value_type = T;
    PoolAllocator() noexcept = default;
    template <class U>
    PoolAllocator(const PoolAllocator<U>&) noexcept {}
    T* allocate(size_t n) { return static_cast<T*>(pool::allocate(n * sizeof(T))); }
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

// make_shared with the pooled allocator.
template <class T, class... A>
Shared<T> makePooled(A&&... args) {
#if defined(__GLIBCXX__)
    return std::__allocate_shared<T, __gnu_cxx::_S_single>(PoolAllocator<std::remove_const_t<T>>{},
                                                            std::forward<A>(args)...);
#else
    return std::allocate_shared<T>(PoolAllocator<std::remove_const_t<T>>{}, std::forward<A>(args)...);
#endif
}

}  // namespace qx
