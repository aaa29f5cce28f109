// A persistent hash map: a trie on the bits of the keys' hashes, 32 ways
// at each level, whose updates copy the few nodes on their path and share
// everything else, so a value of it can be kept while newer versions grow.
// The solver's typing context keeps one beside each version of its chain,
// so that going back to an older context is a plain copy. An update copies
// some four nodes where a balanced binary tree of the same size copies
// fifteen.
//
// A map that is the only holder of the nodes on a key's path updates them in
// place instead (set): no other map can see them, so the result is the
// same. The solver moves its newest context from update to update, so most
// of its updates copy only what an older context still shares.
//
// K has a member `hash` (size_t) and operator<, which orders keys of equal
// hash; keys are equal when neither is less than the other.
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "base/pool.h"

namespace qx {

template <class K, class V>
class PMap {
    struct Node;
    using NodeP = Shared<const Node>;
    using Children = std::vector<NodeP, PoolAllocator<NodeP>>;
    // A leaf holds one entry; keys whose hashes are equal in all their bits
    // chain their leaves through `next`. A branch holds its children in the
    // order of the slots its bitmap marks.
    struct Node {
        bool leaf;
        K key{};
        V value{};
        NodeP next;
        uint32_t bitmap = 0;
        Children children;
    };

    static constexpr unsigned kBits = 5;
    static constexpr unsigned kLevels = (sizeof(size_t) * 8 + kBits - 1) / kBits;

public:
    PMap() = default;

    bool empty() const { return size_ == 0; }
    size_t size() const { return size_; }

    // The value stored under k, or null.
    const V* find(const K& k) const {
        const Node* n = root_.get();
        for (unsigned level = 0; n && !n->leaf; ++level) {
            const uint32_t bit = uint32_t(1) << slot(k.hash, level);
            if (!(n->bitmap & bit)) return nullptr;
            n = n->children[size_t(std::popcount(n->bitmap & (bit - 1)))].get();
        }
        for (; n; n = n->next.get())
            if (same(n->key, k)) return &n->value;
        return nullptr;
    }

    // This map with k bound to v (an earlier binding of k is replaced).
    PMap with(const K& k, V v) const {
        PMap r;
        bool added = false;
        r.root_ = insert(root_, 0, k, std::move(v), added);
        r.size_ = size_ + (added ? 1 : 0);
        return r;
    }

    // This map with k bound to v, in place: the same map as with(k, v) gives.
    void set(const K& k, V v) {
        bool added = false;
        root_ = insertOwned(std::move(root_), 0, k, std::move(v), added);
        size_ += added ? 1 : 0;
    }

private:
    static unsigned slot(size_t hash, unsigned level) { return unsigned(hash >> (level * kBits)) & 31u; }
    static bool same(const K& a, const K& b) { return a.hash == b.hash && !(a < b) && !(b < a); }

    // Nodes are made as mutable objects, so that set may change one that it
    // alone holds.
    static NodeP leaf(const K& k, V v, NodeP next) {
        return makePooled<Node>(Node{true, k, std::move(v), std::move(next), 0, {}});
    }
    static NodeP branch(uint32_t bitmap, Children children) {
        return makePooled<Node>(Node{false, K{}, V{}, nullptr, bitmap, std::move(children)});
    }

    // insert, changing the branches on the path that n's holder alone
    // holds; below the first shared one, the path is copied.
    static NodeP insertOwned(NodeP n, unsigned level, const K& k, V v, bool& added) {
        if (!n || n->leaf || n.use_count() != 1) return insert(n, level, k, std::move(v), added);
        Node& m = const_cast<Node&>(*n);
        const uint32_t bit = uint32_t(1) << slot(k.hash, level);
        const size_t at = size_t(std::popcount(m.bitmap & (bit - 1)));
        if (m.bitmap & bit) {
            m.children[at] = insertOwned(std::move(m.children[at]), level + 1, k, std::move(v), added);
        } else {
            added = true;
            m.children.insert(m.children.begin() + std::ptrdiff_t(at), leaf(k, std::move(v), nullptr));
            m.bitmap |= bit;
        }
        return n;
    }

    // The chain of leaves n with k bound to v.
    static NodeP insertChain(const NodeP& n, const K& k, V v, bool& added) {
        // Chains are of keys whose whole hashes are equal: almost always one.
        std::vector<const Node*> before;
        const Node* at = n.get();
        while (at && !same(at->key, k)) {
            before.push_back(at);
            at = at->next.get();
        }
        NodeP rest;
        if (at) {
            rest = at->next;
        } else {
            added = true;
        }
        NodeP r = leaf(k, std::move(v), std::move(rest));
        for (size_t i = before.size(); i-- > 0;) r = leaf(before[i]->key, before[i]->value, std::move(r));
        return r;
    }

    // A branch at `level` over two leaf chains whose hashes differ there or
    // below.
    static NodeP split(const NodeP& a, const NodeP& b, unsigned level) {
        const unsigned sa = slot(a->key.hash, level), sb = slot(b->key.hash, level);
        Children c;
        if (sa == sb) {
            c.push_back(split(a, b, level + 1));
            return branch(uint32_t(1) << sa, std::move(c));
        }
        if (sa < sb) {
            c.push_back(a);
            c.push_back(b);
        } else {
            c.push_back(b);
            c.push_back(a);
        }
        return branch((uint32_t(1) << sa) | (uint32_t(1) << sb), std::move(c));
    }

    // Recursion on the level, at most the number of hash bits over five.
    static NodeP insert(const NodeP& n, unsigned level, const K& k, V v, bool& added) {
        if (!n) {
            added = true;
            return leaf(k, std::move(v), nullptr);
        }
        if (n->leaf) {
            if (n->key.hash == k.hash || level >= kLevels) return insertChain(n, k, std::move(v), added);
            added = true;
            return split(n, leaf(k, std::move(v), nullptr), level);
        }
        const uint32_t bit = uint32_t(1) << slot(k.hash, level);
        const size_t at = size_t(std::popcount(n->bitmap & (bit - 1)));
        Children c;
        c.reserve(n->children.size() + 1);
        if (n->bitmap & bit) {
            c = n->children;
            c[at] = insert(n->children[at], level + 1, k, std::move(v), added);
            return branch(n->bitmap, std::move(c));
        }
        added = true;
        c.insert(c.end(), n->children.begin(), n->children.begin() + std::ptrdiff_t(at));
        c.push_back(leaf(k, std::move(v), nullptr));
        c.insert(c.end(), n->children.begin() + std::ptrdiff_t(at), n->children.end());
        return branch(n->bitmap | bit, std::move(c));
    }

    NodeP root_;
    size_t size_ = 0;
};

}  // namespace qx
