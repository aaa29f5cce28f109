// Sets of node labels: the dependencies of types and errors. The solver adds
// labels one at a time and unites sets on every unification step, so values
// are immutable and shared: copying a set is a pointer copy. Small sets (the
// common case) are one shared sorted array, copied on change; a set that
// outgrows it becomes a search tree whose nodes are shared between sets and
// whose shape depends on its labels alone, where adding a label builds
// O(log n) nodes and uniting two sets costs at most O(m log(n/m + 1)) for m
// labels into n, and only their difference when both were derived from a
// common set, so neither long programs nor deep nests make a solver run
// quadratic. Expected tree depth is logarithmic.
//
// A union is made lazily: a node holding the two sets, whose labels are
// worked out when they are first read and kept in the node. A solve unites
// sets thousands of times but reads the labels of hardly any (those of the
// error it meets), so most unions are never worked out at all. A lazy set
// spans at most a few thousand such nodes (a union that would span more
// works out one of its sides first), which bounds the work of a first read
// whatever the sets were built from.
#pragma once
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

#include "base/pool.h"

namespace qx {

class LabelSet {
public:
    struct Node;
    // An owner of a tree node. Nodes count their owners themselves: a node
    // is 32 bytes, half of what a shared pointer's node and counts take, and
    // deep nests keep many of them.
    class NodeP {
    public:
        NodeP() = default;
        NodeP(std::nullptr_t) {}
        NodeP(const NodeP& o) noexcept : p_(o.p_) { retain(p_); }
        NodeP(NodeP&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
        NodeP& operator=(const NodeP& o) noexcept {
            NodeP t(o);
            std::swap(p_, t.p_);
            return *this;
        }
        NodeP& operator=(NodeP&& o) noexcept {
            NodeP t(std::move(o));
            std::swap(p_, t.p_);
            return *this;
        }
        ~NodeP() { release(p_); }
        // Takes over the one owner count of a new node.
        static NodeP adopt(const Node* p) {
            NodeP r;
            r.p_ = p;
            return r;
        }
        // One more owner of a node already owned elsewhere.
        static NodeP share(const Node* p) {
            retain(p);
            return adopt(p);
        }
        // Gives up the owner count without dropping it.
        const Node* detach() noexcept {
            const Node* p = p_;
            p_ = nullptr;
            return p;
        }
        const Node* get() const { return p_; }
        const Node* operator->() const { return p_; }
        explicit operator bool() const { return p_ != nullptr; }
        friend bool operator==(const NodeP& a, const NodeP& b) { return a.p_ == b.p_; }

    private:
        friend class LabelSet;
        static inline void retain(const Node* p) noexcept;
        static inline void release(const Node* p) noexcept;
        static void destroy(const Node* p) noexcept;
        const Node* p_ = nullptr;
    };
    // The tree's node; only label_set.cpp builds them.
    struct Node {
        int32_t key;
        uint32_t count;  // labels in the subtree
        mutable uint32_t owners;
        NodeP left;
        NodeP right;
    };

    // Ascending walk; keeps the path to the current label.
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = int32_t;
        using difference_type = std::ptrdiff_t;
        using pointer = const int32_t*;
        using reference = const int32_t&;

        const_iterator() = default;
        // (The array walk, which nearly every set takes, inline: loops over
        // labels run by the million.)
        reference operator*() const { return at_ ? *at_ : treeKey(); }
        pointer operator->() const { return &**this; }
        const_iterator& operator++() {
            if (!at_) return nextOnTree();
            if (++at_ == stop_) at_ = stop_ = nullptr;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator r = *this;
            ++*this;
            return r;
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b) {
            return a.at_ == b.at_ && a.top() == b.top();
        }

    private:
        friend class LabelSet;
        explicit const_iterator(const Node* root);
        const_iterator(const int32_t* from, const int32_t* to);
        const Node* top() const { return path_.empty() ? nullptr : path_.back(); }
        void descendLeft(const Node* n);
        reference treeKey() const;
        const_iterator& nextOnTree();
        const int32_t* at_ = nullptr;  // array walk; null when done or on a tree
        const int32_t* stop_ = nullptr;
        std::vector<const Node*> path_;
    };

    LabelSet() = default;
    [[gnu::always_inline]] LabelSet(const LabelSet& o) noexcept : bits_(o.bits_) { retain(bits_); }
    LabelSet(LabelSet&& o) noexcept : bits_(o.bits_) { o.bits_ = 0; }
    LabelSet& operator=(const LabelSet& o) noexcept {
        LabelSet t(o);
        std::swap(bits_, t.bits_);
        return *this;
    }
    LabelSet& operator=(LabelSet&& o) noexcept {
        LabelSet t(std::move(o));
        std::swap(bits_, t.bits_);
        return *this;
    }
    [[gnu::always_inline]] ~LabelSet() { release(bits_); }

    // Any order, duplicates allowed.
    static LabelSet fromLabels(std::vector<int32_t> labels);
    // The same for a range, which is sorted in place.
    static LabelSet fromLabelRange(int32_t* first, int32_t* last);
    // Labels already ascending, without repeats.
    static LabelSet fromSortedLabels(const int32_t* first, const int32_t* last) { return fromSorted(first, last); }
    static LabelSet singleton(int32_t l);

    bool empty() const { return bits_ == 0; }
    size_t size() const;
    const_iterator begin() const;
    const_iterator end() const { return const_iterator(); }

    bool contains(int32_t l) const;
    // The smallest and the largest label; the set must not be empty.
    int32_t min() const;
    int32_t max() const;
    // The labels in ascending order.
    std::vector<int32_t> toVector() const;

    // In place; a label already present (absent) leaves the set as it is.
    void insert(int32_t l) { *this = with(l); }
    void erase(int32_t l) { *this = without(l); }
    LabelSet with(int32_t l) const;
    LabelSet without(int32_t l) const;
    void unite(const LabelSet& o) { *this = unionOf(*this, o); }

    bool isSubsetOf(const LabelSet& o) const;

    friend LabelSet unionOf(const LabelSet& a, const LabelSet& b);
    friend LabelSet intersectionOf(const LabelSet& a, const LabelSet& b);
    friend bool operator==(const LabelSet& a, const LabelSet& b);
    // Lexicographic on the ascending labels, for ordered containers of sets.
    friend bool operator<(const LabelSet& a, const LabelSet& b);

private:
    friend class LabelCollector;
    struct Lazy;
    // A small set: its owner count and size, then its sorted labels, in
    // one pooled block.
    struct Small {
        mutable uint32_t owners;
        uint32_t size;
        const int32_t* data() const { return reinterpret_cast<const int32_t*>(this + 1); }
        int32_t* data() { return reinterpret_cast<int32_t*>(this + 1); }
        const int32_t* begin() const { return data(); }
        const int32_t* end() const { return data() + size; }
    };
    using Vec = std::vector<int32_t, PoolAllocator<int32_t>>;
    // Sorted, duplicate-free labels; at most kSmall of them stay an array.
    static LabelSet fromSorted(const int32_t* first, const int32_t* last);
    static LabelSet fromSorted(const Vec& v) { return fromSorted(v.data(), v.data() + v.size()); }
    static LabelSet fromTree(NodeP r);
    // The union of two sets neither of which is lazy.
    static LabelSet uniteFlat(const LabelSet& a, const LabelSet& b);
    // The labels of a lazy union, worked out.
    static LabelSet flatten(const LabelSet& a, const LabelSet& b);
    // The set itself, or the worked-out labels of a lazy one.
    const LabelSet& resolved() const { return bits_ & 2 ? flatOfLazy() : *this; }
    const LabelSet& flatOfLazy() const;
    // The lazy nodes a first read of the set would visit.
    uint32_t lazyNodes() const;
    // An array of n labels for the caller to fill.
    static LabelSet withSmall(uint32_t n, Small*& block);
    NodeP tree() const;

    const Small* small() const { return bits_ & 1 ? reinterpret_cast<const Small*>(bits_ - 1) : nullptr; }
    const Lazy* lazy() const { return bits_ & 2 ? reinterpret_cast<const Lazy*>(bits_ - 2) : nullptr; }
    const Node* root() const { return bits_ & 3 ? nullptr : reinterpret_cast<const Node*>(bits_); }
    // (Inlined where sets die, most of which only take a count down: the
    // end of a set is not.)
    [[gnu::always_inline]] static inline void retain(uintptr_t bits) noexcept;
    [[gnu::always_inline]] static inline void release(uintptr_t bits) noexcept;
    static void destroyBits(uintptr_t bits) noexcept;
    static void destroySmall(const Small* s) noexcept;
    static void destroyLazy(const Lazy* z) noexcept;

    // One word, so that the many types and constraints that hold a set stay
    // small: 0 for the empty set, a tree's root, a small array's block with
    // the low bit set, or a lazy union's node with the next bit set (blocks
    // are at least 8-byte aligned).
    uintptr_t bits_ = 0;
};

// Whether the two share a label (without making their intersection).
bool intersects(const LabelSet& a, const LabelSet& b);

// Gathers labels from many places at once: single labels are sorted together
// at the end, larger sets are united, so a set met alone is shared as it is.
class LabelCollector {
public:
    void add(int32_t l) {
        if (n_ < kLocal) {
            local_[n_++] = l;
            return;
        }
        if (more_.empty()) more_.assign(local_, local_ + kLocal);
        more_.push_back(l);
    }
    void add(const LabelSet& s) {
        // (Without working out a lazy set: one is never a single label.)
        if (const LabelSet::Small* a = s.small(); a && a->size == 1)
            add(a->data()[0]);
        else
            sets_.unite(s);
    }
    LabelSet take() {
        if (!more_.empty()) return unionOf(sets_, LabelSet::fromLabels(std::move(more_)));
        if (n_ == 0) return std::move(sets_);
        return unionOf(sets_, LabelSet::fromLabelRange(local_, local_ + n_));
    }

private:
    static constexpr size_t kLocal = 64;
    int32_t local_[kLocal];
    size_t n_ = 0;
    std::vector<int32_t> more_;
    LabelSet sets_;
};

// Inserts the labels of l into s one by one, in list order.
LabelSet addLabelList(const std::vector<int32_t>& l, LabelSet s);

// A hash of labels added one by one, in ascending order.
class LabelHashing {
public:
    void add(int32_t l) { h_ = (h_ ^ uint32_t(l)) * 0x100000001b3u; }
    size_t value() const { return size_t(h_ ^ (h_ >> 29)); }

private:
    uint64_t h_ = 0x9e3779b97f4a7c15u;
};

// A hash of the labels, for unordered containers keyed by label sets.
struct LabelSetHash {
    size_t operator()(const LabelSet& s) const noexcept;
};

// A lazy union: its two sets until its labels are first read, then those
// labels alone. Reading one makes pooled blocks, which the work given to
// side threads (platform/side_threads.h) must not do: that work reads only
// the sets of ENVDEPS wrappers in the generator's environments, and only
// the solver makes such wrappers.
struct LabelSet::Lazy {
    mutable uint32_t owners;
    uint32_t nodes;  // lazy nodes under it, itself included, counted per path
    mutable LabelSet a, b;
    mutable LabelSet flat;  // empty until worked out (a union is never empty)
};

inline void LabelSet::NodeP::retain(const Node* p) noexcept {
    if (p) ++p->owners;
}
inline void LabelSet::NodeP::release(const Node* p) noexcept {
    if (p && --p->owners == 0) destroy(p);
}

inline void LabelSet::retain(uintptr_t bits) noexcept {
    if (bits & 1) ++reinterpret_cast<const Small*>(bits - 1)->owners;
    else if (bits & 2) ++reinterpret_cast<const Lazy*>(bits - 2)->owners;
    else if (bits) ++reinterpret_cast<const Node*>(bits)->owners;
}
inline void LabelSet::release(uintptr_t bits) noexcept {
    if (!bits) return;
    uint32_t& owners = bits & 1   ? reinterpret_cast<const Small*>(bits - 1)->owners
                       : bits & 2 ? reinterpret_cast<const Lazy*>(bits - 2)->owners
                                  : reinterpret_cast<const Node*>(bits)->owners;
    if (--owners == 0) destroyBits(bits);
}

}  // namespace qx
