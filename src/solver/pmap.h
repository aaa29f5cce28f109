// A persistent ordered map: an AVL tree whose updates copy the path they
// touch and share everything else, so a value of it can be kept while newer
// versions grow. The solver's typing context keeps one beside each version
// of its chain, so that going back to an older context is a plain copy.
#pragma once
#include <algorithm>
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "syntax/pool.h"

namespace qx {

template <class K, class V>
class PMap {
    struct Node {
        K key;
        V value;
        Shared<const Node> left, right;
        int height;
        size_t size;
    };
    using NodeP = Shared<const Node>;

public:
    PMap() = default;

    bool empty() const { return !root_; }
    size_t size() const { return root_ ? root_->size : 0; }

    // The value stored under k, or null.
    const V* find(const K& k) const {
        const Node* n = root_.get();
        while (n) {
            if (k < n->key)
                n = n->left.get();
            else if (n->key < k)
                n = n->right.get();
            else
                return &n->value;
        }
        return nullptr;
    }

    // This map with k bound to v (an earlier binding of k is replaced).
    PMap with(const K& k, V v) const {
        PMap r;
        r.root_ = insert(root_, k, std::move(v));
        return r;
    }

    // Visits the entries in ascending key order.
    template <class F>
    void forEach(F&& f) const {
        // The tree is balanced, so its depth is logarithmic: an explicit
        // stack of that depth is enough.
        std::vector<const Node*> stack;
        const Node* n = root_.get();
        while (n || !stack.empty()) {
            while (n) {
                stack.push_back(n);
                n = n->left.get();
            }
            n = stack.back();
            stack.pop_back();
            f(n->key, n->value);
            n = n->right.get();
        }
    }

private:
    static int height(const NodeP& n) { return n ? n->height : 0; }
    static size_t count(const NodeP& n) { return n ? n->size : 0; }

    static NodeP make(const K& k, V v, NodeP l, NodeP r) {
        int h = 1 + std::max(height(l), height(r));
        size_t s = 1 + count(l) + count(r);
        return makePooled<const Node>(Node{k, std::move(v), std::move(l), std::move(r), h, s});
    }

    static NodeP balance(const K& k, V v, NodeP l, NodeP r) {
        int hl = height(l), hr = height(r);
        if (hl > hr + 1) {
            if (height(l->left) >= height(l->right))
                return make(l->key, l->value, l->left, make(k, std::move(v), l->right, std::move(r)));
            const NodeP& lr = l->right;
            return make(lr->key, lr->value, make(l->key, l->value, l->left, lr->left),
                        make(k, std::move(v), lr->right, std::move(r)));
        }
        if (hr > hl + 1) {
            if (height(r->right) >= height(r->left))
                return make(r->key, r->value, make(k, std::move(v), std::move(l), r->left), r->right);
            const NodeP& rl = r->left;
            return make(rl->key, rl->value, make(k, std::move(v), std::move(l), rl->left),
                        make(r->key, r->value, rl->right, r->right));
        }
        return make(k, std::move(v), std::move(l), std::move(r));
    }

    // Recursion on the height of the tree, which is logarithmic in its size.
    static NodeP insert(const NodeP& n, const K& k, V v) {
        if (!n) return make(k, std::move(v), nullptr, nullptr);
        if (k < n->key) return balance(n->key, n->value, insert(n->left, k, std::move(v)), n->right);
        if (n->key < k) return balance(n->key, n->value, n->left, insert(n->right, k, std::move(v)));
        return make(k, std::move(v), n->left, n->right);
    }

    NodeP root_;
};

}  // namespace qx
