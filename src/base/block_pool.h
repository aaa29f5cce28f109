// Small blocks of a few sizes made and freed in great numbers (tree nodes,
// parser values): equal-sized blocks per size class, carved from aligned
// chunks of one class each. Taking or giving back a block is a pop or push
// on its chunk's list, blocks made one after the other lie side by side,
// and a chunk whose blocks are all given back returns its pages to the
// system, so that what one stage frees serves the next one.
//
// One pool per kind of block for the process without locks, like the holder
// counts of tree nodes: the work runs on one thread at a time. Tree nodes
// have a pool of their own (`TreeBlockPool`): the parser's short-lived
// values come and go beside them by the million, and blocks they gave back
// would otherwise scatter the nodes of one declaration over the memory, so
// that every walk over the tree, its teardown included, would miss the
// cache on nearly every node. Sanitizer builds use the general heap, so
// that the sanitizer sees every block's lifetime.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "base/pages.h"

namespace qx {

#if defined(__SANITIZE_ADDRESS__)
#define QX_BLOCK_POOL_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QX_BLOCK_POOL_HEAP 1
#endif
#endif

template <class Kind>
class BlockPoolOf {
public:
    // Sizes are rounded up to a multiple of 8 bytes, and a block is aligned
    // as its size allows: to 16 bytes when its size is a multiple of 16, to
    // 8 otherwise. The commonest nodes take 40 or 56 bytes, which a grain of
    // 16 would round up to 48 or 64.
    static constexpr size_t kGrain = 8;
    // Blocks up to 640 bytes (the builders of a declaration and a binding
    // are the largest values made once per declaration); larger ones from
    // the heap.
    static constexpr size_t kClasses = 80;
    static constexpr size_t kChunkBytes = size_t(1) << 18;

    static void* take(size_t bytes) {
#ifndef QX_BLOCK_POOL_HEAP
        const size_t c = (bytes + kGrain - 1) / kGrain;
        if (c - 1 < kClasses) return pool().takeClass(c - 1);
#endif
        return ::operator new(bytes);
    }

    // bytes: as given to take.
    static void give(void* p, size_t bytes) noexcept {
#ifndef QX_BLOCK_POOL_HEAP
        const size_t c = (bytes + kGrain - 1) / kGrain;
        if (c - 1 < kClasses) return pool().giveBack(p);
#endif
        (void)bytes;
        ::operator delete(p);
    }

private:
    struct Free {
        Free* next;
    };
    struct alignas(16) Chunk {
        Free* free = nullptr;   // given-back blocks
        char* next = nullptr;   // blocks never taken yet start here
        char* end = nullptr;
        char* mapped = nullptr;  // pages up to here are mapped
        Chunk* prev = nullptr;  // in its class's list of chunks with room
        Chunk* after = nullptr;
        uint32_t live = 0;
        uint16_t cls = 0;
        bool listed = false;
    };
    static_assert(sizeof(Chunk) % 16 == 0);

    // A chunk's pages are mapped ahead of the blocks handed out, a run at a
    // time that doubles as the chunk fills: most classes of a small program
    // fill a few pages of their chunk, and a large one fills its chunks in
    // a few calls.
    static constexpr size_t kFirstMapped = size_t(1) << 14;
    static constexpr size_t kSpares = 512;  // empty chunks kept for any class (128 MiB)
    Chunk* room_[kClasses] = {};  // chunks with room, per class
    Chunk* spare_[kSpares] = {};
    size_t spares_ = 0;

    static BlockPoolOf& pool() {
        static BlockPoolOf p;
        return p;
    }

    void list(Chunk* k) {
        k->prev = nullptr;
        k->after = room_[k->cls];
        if (k->after) k->after->prev = k;
        room_[k->cls] = k;
        k->listed = true;
    }
    void unlist(Chunk* k) {
        if (k->prev)
            k->prev->after = k->after;
        else
            room_[k->cls] = k->after;
        if (k->after) k->after->prev = k->prev;
        k->listed = false;
    }

    void* takeClass(size_t c) {
        Chunk* k = room_[c];
        if (!k) {
            char* mem;
            char* mapped;
            if (spares_) {
                k = spare_[--spares_];
                mem = reinterpret_cast<char*>(k);
                mapped = k->mapped;
            } else {
                mem = unusedChunk();
                mapped = mem;
            }
            k = new (mem) Chunk;
            k->next = mem + sizeof(Chunk);
            k->end = mem + kChunkBytes;
            k->mapped = mapped;
            k->cls = uint16_t(c);
            list(k);
        }
        void* p;
        if (k->free) {
            p = k->free;
            k->free = k->free->next;
            // Blocks given back lie scattered: the next one taken is fetched
            // now, so that reading its link does not stall that take.
            __builtin_prefetch(k->free, 1);
        } else {
            p = k->next;
            k->next += (c + 1) * kGrain;
            if (k->next > k->mapped) mapMore(k);
        }
        ++k->live;
        if (!k->free && size_t(k->end - k->next) < (c + 1) * kGrain) unlist(k);
        return p;
    }

    static void mapMore(Chunk* k) noexcept {
        char* const start = reinterpret_cast<char*>(k);
        while (k->mapped < k->next) {
            const size_t run = std::max<size_t>(size_t(k->mapped - start), kFirstMapped);
            const size_t n = std::min(run, size_t(k->end - k->mapped));
            populatePages(k->mapped, n);
            k->mapped += n;
        }
    }

    void giveBack(void* p) noexcept {
        Chunk* k = reinterpret_cast<Chunk*>(reinterpret_cast<uintptr_t>(p) & ~uintptr_t(kChunkBytes - 1));
        Free* f = static_cast<Free*>(p);
        f->next = k->free;
        k->free = f;
        if (!k->listed) list(k);
        if (--k->live == 0) {
            unlist(k);
            if (spares_ < kSpares)
                spare_[spares_++] = k;
            else
                release(k);
        }
    }

    // Its pages go back; its place in the run stays, for a later chunk.
    // (unused_ has room for every chunk mapped: giving back never allocates.)
    [[gnu::noinline]] void release(Chunk* k) noexcept {
        char* mem = reinterpret_cast<char*>(k);
        releasePages(mem, kChunkBytes);
        unused_.push_back(mem);
    }

    // Chunks are mapped in runs that double up to kMostRun chunks: each
    // mapping is one more region of the process, and a fork copies the
    // process's regions one by one (a program that fills hundreds of chunks
    // would otherwise make every fork of a helper cost milliseconds).
    static constexpr size_t kMostRun = 64;
    size_t nextRun_ = 1, mappedChunks_ = 0;
    std::vector<char*> unused_;  // chunks of the runs whose pages are not in use
    [[gnu::noinline]] char* unusedChunk() {
        if (unused_.empty()) {
            const size_t n = nextRun_;
            unused_.reserve(mappedChunks_ + n);
            char* run = static_cast<char*>(mapAlignedPages(kChunkBytes, n * kChunkBytes));
            mappedChunks_ += n;
            nextRun_ = std::min(kMostRun, 2 * n);
            for (size_t i = n; i-- > 0;) unused_.push_back(run + i * kChunkBytes);
        }
        char* mem = unused_.back();
        unused_.pop_back();
        return mem;
    }
};

struct GeneralBlocks;
struct TreeBlocks;
using BlockPool = BlockPoolOf<GeneralBlocks>;
using TreeBlockPool = BlockPoolOf<TreeBlocks>;

}  // namespace qx
