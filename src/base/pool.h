// Pooled allocation for the small nodes made by the million (tree nodes,
// parser values, types, environments, label sets, map nodes): blocks come
// from the block pool, which reuses freed blocks of their size and gives
// empty chunks back to the system. Sanitizer builds allocate every block on
// its own, so that their checks see each node.
#pragma once
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <new>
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

// The same with the counts of std::shared_ptr, for values whose type is
// spelled with it (parser values, tokens).
template <class T, class... A>
std::shared_ptr<T> makePooledShared(A&&... args) {
    static_assert(alignof(T) <= BlockPool::kGrain);
    return std::allocate_shared<T>(PoolAllocator<std::remove_cv_t<T>>{}, std::forward<A>(args)...);
}

}  // namespace qx
