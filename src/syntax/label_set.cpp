#include "syntax/label_set.h"

#include "base/pool.h"
#include "base/small_list.h"

#include <algorithm>
#include <tuple>

namespace qx {

// A treap node whose priority is a fixed mix of its key, so that a set has
// one tree shape whatever way it was built. Subtrees are shared between sets
// and never change; every operation builds new nodes only along the paths it
// touches. Because shapes depend on the keys alone, two sets derived from a
// common one share all subtrees away from the labels in which they differ,
// and uniting them visits only those paths: the sets a deep nest derives
// from one another unite at the cost of their difference, not their size.
// Expected depth is logarithmic (the mix spreads consecutive labels).
namespace {

using Node = LabelSet::Node;
using NodeP = LabelSet::NodeP;

// A bijection of 32-bit values: distinct keys never tie.
uint32_t priority(int32_t key) {
    uint32_t x = uint32_t(key);
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

uint32_t count(const NodeP& n) { return n ? n->count : 0; }

NodeP node(NodeP l, int32_t k, NodeP r) {
    uint32_t c = count(l) + count(r) + 1;
    void* at = pool::allocate(sizeof(Node));
    return NodeP::adopt(new (at) Node{k, c, 1, std::move(l), std::move(r)});
}

// The keys below k, whether k is present, the keys above k; a side that
// keeps a whole subtree shares it.
std::tuple<NodeP, bool, NodeP> split(const NodeP& t, int32_t k) {
    if (!t) return {nullptr, false, nullptr};
    if (k == t->key) return {t->left, true, t->right};
    if (k < t->key) {
        auto [l, found, r] = split(t->left, k);
        return {std::move(l), found, r == t->left ? t : node(std::move(r), t->key, t->right)};
    }
    auto [l, found, r] = split(t->right, k);
    return {l == t->right ? t : node(t->left, t->key, std::move(l)), found, std::move(r)};
}

// Every key of l below every key of r.
NodeP merge(const NodeP& l, const NodeP& r) {
    if (!l) return r;
    if (!r) return l;
    if (priority(l->key) > priority(r->key)) return node(l->left, l->key, merge(l->right, r));
    return node(merge(l, r->left), r->key, r->right);
}

NodeP uniteNodes(const NodeP& a, const NodeP& b) {
    if (!a) return b;
    if (!b || a == b) return a;
    if (priority(b->key) > priority(a->key)) return uniteNodes(b, a);
    auto [l, found, r] = split(b, a->key);
    NodeP ul = uniteNodes(a->left, l);
    NodeP ur = uniteNodes(a->right, r);
    // Nothing new on either side: the set is a itself, or b when b has
    // a's key at its root.
    if (ul == a->left && ur == a->right) return a;
    if (found && b->key == a->key && ul == b->left && ur == b->right) return b;
    return node(std::move(ul), a->key, std::move(ur));
}

NodeP buildAt(const int32_t* keys, const int32_t* left, const int32_t* right, int32_t i) {
    if (i < 0) return nullptr;
    return node(buildAt(keys, left, right, left[size_t(i)]), keys[i], buildAt(keys, left, right, right[size_t(i)]));
}

// The tree of the sorted, duplicate-free keys [0, n): the Cartesian tree of
// their priorities, found with one stack.
NodeP build(const int32_t* keys, size_t lo, size_t hi) {
    keys += lo;
    const size_t n = hi - lo;
    if (n == 0) return nullptr;
    // Small sets, the common case, need no heap for the links.
    constexpr size_t kLocal = 64;
    int32_t localLeft[kLocal], localRight[kLocal];
    std::vector<int32_t> heapLeft, heapRight;
    int32_t* left = localLeft;
    int32_t* right = localRight;
    if (n > kLocal) {
        heapLeft.resize(n);
        heapRight.resize(n);
        left = heapLeft.data();
        right = heapRight.data();
    }
    std::fill(left, left + n, -1);
    std::fill(right, right + n, -1);
    SmallList<int32_t, kLocal> stack;
    for (size_t i = 0; i < n; ++i) {
        int32_t last = -1;
        while (!stack.empty() && priority(keys[stack.back()]) < priority(keys[i])) {
            last = stack.back();
            stack.pop_back();
        }
        left[i] = last;
        if (!stack.empty()) right[size_t(stack.back())] = int32_t(i);
        stack.push_back(int32_t(i));
    }
    return buildAt(keys, left, right, stack[0]);
}

}  // namespace

static_assert(sizeof(LabelSet::Node) == 32);

void LabelSet::NodeP::destroy(const Node* p) noexcept {
    // Children go with it: the recursion is as deep as the tree.
    p->~Node();
    pool::deallocate(const_cast<Node*>(p), sizeof(Node));
}

// Sets up to this size stay one sorted array.
constexpr size_t kSmall = 256;
// A lazy set spans at most so many lazy nodes.
constexpr uint32_t kLazyNodes = 4096;

LabelSet::const_iterator::const_iterator(const Node* root) { descendLeft(root); }

LabelSet::const_iterator::const_iterator(const int32_t* from, const int32_t* to) {
    if (from != to) {
        at_ = from;
        stop_ = to;
    }
}

void LabelSet::const_iterator::descendLeft(const Node* n) {
    for (; n; n = n->left.get()) path_.push_back(n);
}

LabelSet::const_iterator::reference LabelSet::const_iterator::treeKey() const { return path_.back()->key; }

LabelSet::const_iterator& LabelSet::const_iterator::nextOnTree() {
    const Node* n = path_.back();
    path_.pop_back();
    descendLeft(n->right.get());
    return *this;
}

LabelSet::const_iterator LabelSet::begin() const {
    const LabelSet& f = resolved();
    if (const Small* s = f.small()) return const_iterator(s->begin(), s->end());
    return const_iterator(f.root());
}

void LabelSet::destroySmall(const Small* s) noexcept {
    pool::deallocate(const_cast<Small*>(s), sizeof(Small) + s->size * sizeof(int32_t));
}

LabelSet LabelSet::withSmall(uint32_t n, Small*& block) {
    static_assert(sizeof(Small) == 8 && alignof(Small) <= 8);
    block = new (pool::allocate(sizeof(Small) + n * sizeof(int32_t))) Small{1, n};
    LabelSet r;
    r.bits_ = reinterpret_cast<uintptr_t>(block) | 1;
    return r;
}

LabelSet LabelSet::fromSorted(const int32_t* first, const int32_t* last) {
    const size_t n = size_t(last - first);
    if (n == 0) return LabelSet();
    if (n > kSmall) return fromTree(build(first, 0, n));
    Small* block;
    LabelSet r = withSmall(uint32_t(n), block);
    std::copy(first, last, block->data());
    return r;
}

LabelSet LabelSet::fromTree(NodeP t) {
    LabelSet r;
    r.bits_ = reinterpret_cast<uintptr_t>(t.detach());
    return r;
}

void LabelSet::destroyLazy(const Lazy* first) noexcept {
    // Without recursion, as a lazy set may span thousands of nodes: the
    // nodes still to be freed are linked through the words of their
    // worked-out sets, which are given up first.
    auto push = [](const Lazy* z, uintptr_t next) {
        release(std::exchange(z->flat.bits_, next));
        return reinterpret_cast<uintptr_t>(z);
    };
    uintptr_t pending = push(first, 0);
    while (pending) {
        const Lazy* z = reinterpret_cast<const Lazy*>(pending);
        pending = std::exchange(z->flat.bits_, 0);
        for (uintptr_t bits : {std::exchange(z->a.bits_, 0), std::exchange(z->b.bits_, 0)}) {
            const Lazy* c = bits & 2 ? reinterpret_cast<const Lazy*>(bits - 2) : nullptr;
            if (!c)
                release(bits);
            else if (--c->owners == 0)
                pending = push(c, pending);
        }
        z->~Lazy();
        pool::deallocate(const_cast<Lazy*>(z), sizeof(Lazy));
    }
}

void LabelSet::destroyBits(uintptr_t bits) noexcept {
    if (bits & 1) destroySmall(reinterpret_cast<const Small*>(bits - 1));
    else if (bits & 2) destroyLazy(reinterpret_cast<const Lazy*>(bits - 2));
    else NodeP::destroy(reinterpret_cast<const Node*>(bits));
}

uint32_t LabelSet::lazyNodes() const {
    const Lazy* z = lazy();
    return z && z->flat.empty() ? z->nodes : 0;
}

const LabelSet& LabelSet::flatOfLazy() const {
    const Lazy* z = lazy();
    if (z->flat.empty()) {
        z->flat = flatten(z->a, z->b);
        // The labels are all it needs from now on.
        z->a = LabelSet();
        z->b = LabelSet();
    }
    return z->flat;
}

namespace {

// Marks the labels met so far while a lazy set is worked out: a bit per
// label, cleared again for the labels set. Labels from kMostSeen on are not
// marked but sorted out.
thread_local std::vector<uint64_t> seenLabels;
constexpr uint32_t kMostSeen = uint32_t(1) << 26;

// The lazy nodes and the sets under them met so far while a lazy set of many
// paths is worked out: an open-addressed table of their addresses (a set's
// by its word), emptied again slot by slot.
constexpr uint32_t kPathsWalkedAlone = 64;
struct VisitedNodes {
    std::vector<uintptr_t> slots;
    std::vector<size_t> used;
    size_t mask = 0;
    // Room for the nodes of so many paths and the sets under them (at most
    // two a node), at most three eighths full.
    void start(uint32_t paths) {
        size_t n = 64;
        while (n < 8 * size_t(paths)) n *= 2;
        if (slots.size() < n) slots.assign(n, 0);
        mask = n - 1;
    }
    // False where k (not 0) was met before.
    bool insert(uintptr_t k) {
        for (size_t at = size_t((k >> 4) * 0x9e3779b97f4a7c15u >> 20) & mask;; at = (at + 1) & mask) {
            if (slots[at] == k) return false;
            if (slots[at] == 0) {
                slots[at] = k;
                used.push_back(at);
                return true;
            }
        }
    }
    void clear() {
        for (size_t at : used) slots[at] = 0;
        used.clear();
    }
};
thread_local VisitedNodes visitedNodes;

}  // namespace

LabelSet LabelSet::flatten(const LabelSet& a, const LabelSet& b) {
    // The worked-out sets under the lazy nodes, and the largest of them.
    SmallList<const LabelSet*, 64> todo, leaves;
    todo.push_back(&a);
    todo.push_back(&b);
    const LabelSet* largest = nullptr;
    size_t largestSize = 0;
    // Unions of unions may share their parts (the bounds of nested
    // subtypings do, many times over): a node or set reached along many
    // paths is taken once, so that the work grows with the number of nodes
    // and sets, not of paths. (Below a few paths, the walk alone is cheaper.)
    const uint32_t paths = a.lazyNodes() + b.lazyNodes();
    VisitedNodes* visited = paths > kPathsWalkedAlone ? &visitedNodes : nullptr;
    if (visited) visited->start(paths);
    // (Emptied however this ends: a node's address met in a later walk may
    // be another node's by then.)
    struct Emptied {
        VisitedNodes* v;
        ~Emptied() {
            if (v) v->clear();
        }
    } emptied{visited};
    while (!todo.empty()) {
        const LabelSet* s = todo.back();
        todo.pop_back();
        if (const Lazy* z = s->lazy()) {
            if (z->flat.empty()) {
                if (visited && !visited->insert(reinterpret_cast<uintptr_t>(z))) continue;
                todo.push_back(&z->b);
                todo.push_back(&z->a);
                continue;
            }
            s = &z->flat;
        }
        if (s->empty()) continue;
        // (Of a set reached more than once, the first in the walk's order
        // stays.)
        if (visited && !visited->insert(s->bits_)) continue;
        leaves.push_back(s);
        const size_t n = s->size();
        if (n > largestSize) {
            largest = s;
            largestSize = n;
        }
    }
    if (leaves.size() == 2) return uniteFlat(*leaves[0], *leaves[1]);
    if (leaves.size() < 2) return leaves.empty() ? LabelSet() : *leaves[0];
    // A tree stays the base, so that the others go into it at the cost of
    // their own labels; other trees are united with it as trees.
    LabelSet base;
    if (largestSize > kSmall) base = *largest;
    std::vector<uint64_t>& words = seenLabels;
    Vec out;
    bool unmarked = false;
    auto add = [&](int32_t l) {
        const uint32_t u = uint32_t(l);
        if (u >= kMostSeen) {
            unmarked = true;
            out.push_back(l);
            return;
        }
        if (u / 64 >= words.size()) words.resize(std::max<size_t>(u / 64 + 1, 2 * words.size()));
        uint64_t& w = words[u / 64];
        const uint64_t bit = uint64_t(1) << (u % 64);
        if (w & bit) return;
        w |= bit;
        out.push_back(l);
    };
    for (const LabelSet* s : leaves) {
        if (!base.empty()) {
            if (s == largest) continue;
            if (s->root()) {
                base = uniteFlat(base, *s);
                continue;
            }
        }
        if (const Small* sm = s->small())
            for (int32_t l : *sm) add(l);
        else
            for (int32_t l : *s) add(l);
    }
    for (int32_t l : out)
        if (uint32_t(l) < kMostSeen) words[uint32_t(l) / 64] = 0;
    std::sort(out.begin(), out.end());
    if (unmarked) out.erase(std::unique(out.begin(), out.end()), out.end());
    if (base.empty()) return fromSorted(out);
    return uniteFlat(base, fromSorted(out));
}

LabelSet::NodeP LabelSet::tree() const {
    if (const Small* s = small()) return build(s->data(), 0, s->size);
    return NodeP::share(root());
}

LabelSet LabelSet::fromLabels(std::vector<int32_t> labels) { return fromLabelRange(labels.data(), labels.data() + labels.size()); }

LabelSet LabelSet::fromLabelRange(int32_t* first, int32_t* last) {
    std::sort(first, last);
    last = std::unique(first, last);
    return fromSorted(first, last);
}

LabelSet LabelSet::singleton(int32_t l) { return fromSorted(&l, &l + 1); }

size_t LabelSet::size() const {
    if (bits_ & 2) return resolved().size();
    if (const Small* s = small()) return s->size;
    const Node* r = root();
    return r ? r->count : 0;
}

bool LabelSet::contains(int32_t l) const {
    if (bits_ & 2) return resolved().contains(l);
    if (const Small* s = small()) return std::binary_search(s->begin(), s->end(), l);
    for (const Node* n = root(); n;) {
        if (l == n->key) return true;
        n = l < n->key ? n->left.get() : n->right.get();
    }
    return false;
}

int32_t LabelSet::min() const {
    if (bits_ & 2) return resolved().min();
    if (const Small* s = small()) return s->data()[0];
    const Node* n = root();
    while (n->left) n = n->left.get();
    return n->key;
}

int32_t LabelSet::max() const {
    if (bits_ & 2) return resolved().max();
    if (const Small* s = small()) return s->data()[s->size - 1];
    const Node* n = root();
    while (n->right) n = n->right.get();
    return n->key;
}

std::vector<int32_t> LabelSet::toVector() const {
    if (bits_ & 2) return resolved().toVector();
    if (const Small* s = small()) return std::vector<int32_t>(s->begin(), s->end());
    std::vector<int32_t> v;
    v.reserve(size());
    for (int32_t l : *this) v.push_back(l);
    return v;
}

LabelSet LabelSet::with(int32_t l) const {
    if (const Lazy* z = lazy()) return z->flat.empty() ? unionOf(*this, singleton(l)) : z->flat.with(l);
    if (contains(l)) return *this;
    if (const Node* r = root()) return fromTree(uniteNodes(node(nullptr, l, nullptr), NodeP::share(r)));
    const Small* s = small();
    if (!s) return singleton(l);
    const int32_t* at = std::lower_bound(s->begin(), s->end(), l);
    if (s->size + 1 > kSmall) {
        int32_t v[kSmall + 1];
        int32_t* out = std::copy(s->begin(), at, v);
        *out++ = l;
        out = std::copy(at, s->end(), out);
        return fromSorted(v, out);
    }
    Small* block;
    LabelSet r = withSmall(s->size + 1, block);
    int32_t* out = std::copy(s->begin(), at, block->data());
    *out++ = l;
    std::copy(at, s->end(), out);
    return r;
}

LabelSet LabelSet::without(int32_t l) const {
    if (!contains(l)) return *this;
    if (bits_ & 2) return resolved().without(l);
    if (const Small* s = small()) {
        if (s->size == 1) return LabelSet();
        Small* block;
        LabelSet r = withSmall(s->size - 1, block);
        const int32_t* at = std::lower_bound(s->begin(), s->end(), l);
        std::copy(at + 1, s->end(), std::copy(s->begin(), at, block->data()));
        return r;
    }
    auto [lo, found, hi] = split(NodeP::share(root()), l);
    (void)found;
    return fromTree(merge(lo, hi));
}

bool LabelSet::isSubsetOf(const LabelSet& o) const {
    if (size() > o.size()) return false;
    for (int32_t l : *this)
        if (!o.contains(l)) return false;
    return true;
}

LabelSet unionOf(const LabelSet& a, const LabelSet& b) {
    if (a.empty() || a.bits_ == b.bits_) return b;
    if (b.empty()) return a;
    uint32_t na = a.lazyNodes(), nb = b.lazyNodes();
    if (na + nb >= kLazyNodes) {
        // The larger side is worked out (and kept so), then the other if
        // need be: a set reached from many unions is worked out once.
        if (na >= nb) {
            a.flatOfLazy();
            na = 0;
        } else {
            b.flatOfLazy();
            nb = 0;
        }
        if (na + nb >= kLazyNodes) {
            (na ? a : b).flatOfLazy();
            na = nb = 0;
        }
    }
    void* at = pool::allocate(sizeof(LabelSet::Lazy));
    auto* z = new (at) LabelSet::Lazy{1, na + nb + 1, a, b, LabelSet()};
    LabelSet r;
    r.bits_ = reinterpret_cast<uintptr_t>(z) | 2;
    return r;
}

LabelSet LabelSet::uniteFlat(const LabelSet& a, const LabelSet& b) {
    if (a.empty() || a.bits_ == b.bits_) return b;
    if (b.empty()) return a;
    const LabelSet::Small* as = a.small();
    const LabelSet::Small* bs = b.small();
    if (as && bs) {
        int32_t v[2 * kSmall];
        const int32_t* end = std::set_union(as->begin(), as->end(), bs->begin(), bs->end(), v);
        const size_t n = size_t(end - v);
        if (n == bs->size) return b;
        if (n == as->size) return a;
        return LabelSet::fromSorted(v, end);
    }
    // The smaller set drives the splits.
    const LabelSet& small = a.size() <= b.size() ? a : b;
    const LabelSet& large = a.size() <= b.size() ? b : a;
    if (const LabelSet::Small* s = small.small()) {
        // Sets that meet in a unification mostly come from a common one: a
        // small set's labels tend to be in the large one already, and the
        // few others go in one by one rather than as a tree of their own.
        int32_t missing[kSmall];
        size_t n = 0;
        for (int32_t l : *s)
            if (!large.contains(l)) missing[n++] = l;
        if (n == 0) return large;
        if (n <= 4) {
            LabelSet r = large;
            for (size_t i = 0; i < n; ++i) r = r.with(missing[i]);
            return r;
        }
        // A tree of the missing labels alone: the others are there already.
        return LabelSet::fromTree(uniteNodes(build(missing, 0, n), large.tree()));
    }
    return LabelSet::fromTree(uniteNodes(small.tree(), large.tree()));
}

LabelSet intersectionOf(const LabelSet& ra, const LabelSet& rb) {
    const LabelSet& a = ra.resolved();
    const LabelSet& b = rb.resolved();
    const LabelSet& small = a.size() <= b.size() ? a : b;
    const LabelSet& large = a.size() <= b.size() ? b : a;
    LabelSet::Vec common;
    for (int32_t l : small)
        if (large.contains(l)) common.push_back(l);
    return LabelSet::fromSorted(common);
}

bool intersects(const LabelSet& a, const LabelSet& b) {
    const LabelSet& small = a.size() <= b.size() ? a : b;
    const LabelSet& large = a.size() <= b.size() ? b : a;
    for (int32_t l : small)
        if (large.contains(l)) return true;
    return false;
}

// (Two arrays, the common case, are compared as arrays: the sets' own
// iterators, which also walk trees, cost several times as much. Sets are
// compared often as the keys of ordered containers.)
bool operator==(const LabelSet& ra, const LabelSet& rb) {
    if (ra.bits_ == rb.bits_) return true;
    const LabelSet& a = ra.resolved();
    const LabelSet& b = rb.resolved();
    if (a.bits_ == b.bits_) return true;
    const LabelSet::Small* as = a.small();
    const LabelSet::Small* bs = b.small();
    if (as && bs) return std::equal(as->begin(), as->end(), bs->begin(), bs->end());
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

bool operator<(const LabelSet& ra, const LabelSet& rb) {
    if (ra.bits_ == rb.bits_) return false;
    const LabelSet& a = ra.resolved();
    const LabelSet& b = rb.resolved();
    if (a.bits_ == b.bits_) return false;
    const LabelSet::Small* as = a.small();
    const LabelSet::Small* bs = b.small();
    if (as && bs) return std::lexicographical_compare(as->begin(), as->end(), bs->begin(), bs->end());
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end());
}

LabelSet addLabelList(const std::vector<int32_t>& l, LabelSet s) {
    if (l.size() > 8) return unionOf(s, LabelSet::fromLabels(l));
    for (int32_t x : l) s.insert(x);
    return s;
}

size_t LabelSetHash::operator()(const LabelSet& s) const noexcept {
    LabelHashing h;
    for (int32_t l : s) h.add(l);
    return h.value();
}

}  // namespace qx
