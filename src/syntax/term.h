// The labelled syntax-tree node shared by every stage after parsing.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "base/checked.h"
#include "base/compact_text.h"
#include "syntax/region.h"

namespace qx {

enum TermKind : uint8_t {
    FILE_F = 0,
#define KIND(n, name, cls) name = n,
#include "syntax/kinds.def"
#undef KIND
};

// Classes live in their own namespace: FILE would clash with the C library.
namespace Cls {
enum TermClass : uint8_t {
    FILE = 0,
#define TCLASS(n, name) name = n,
#include "syntax/classes.def"
#undef TCLASS
};
}  // namespace Cls
using Cls::TermClass;

// Class of a kind; FILE_F and any byte outside 1..118 give FILE.
TermClass classOfKind(uint8_t kind);
// Names as printed; out-of-range bytes give "FILE_F" / "FILE".
std::string_view kindName(uint8_t kind);
std::string_view className(uint8_t cls);

struct Term;

// A holder of a shared node. The count of holders lives in the node and is
// not atomic: a tree is made and used by one thread at a time (the work
// thread of a run; threads that share one call's work only read nodes).
// The last holder's release frees the node's whole subtree without
// recursion.
class TermP {
public:
    TermP() noexcept = default;
    TermP(std::nullptr_t) noexcept {}
    inline TermP(const TermP& o) noexcept;
    TermP(TermP&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
    TermP& operator=(const TermP& o) noexcept {
        TermP(o).swap(*this);
        return *this;
    }
    TermP& operator=(TermP&& o) noexcept {
        TermP(std::move(o)).swap(*this);
        return *this;
    }
    inline ~TermP();

    const Term* get() const noexcept { return p_; }
    const Term& operator*() const noexcept { return *p_; }
    const Term* operator->() const noexcept { return p_; }
    explicit operator bool() const noexcept { return p_ != nullptr; }
    void reset() noexcept { TermP().swap(*this); }
    void swap(TermP& o) noexcept {
        Term* t = p_;
        p_ = o.p_;
        o.p_ = t;
    }
    long use_count() const noexcept;

    friend bool operator==(const TermP& a, const TermP& b) noexcept { return a.p_ == b.p_; }
    friend bool operator==(const TermP& a, std::nullptr_t) noexcept { return a.p_ == nullptr; }

private:
    friend struct TermMaker;
    // Frees a node whose last holder went (and what it alone held).
    static void release(Term* t) noexcept;
    Term* p_ = nullptr;
};
using TermList = std::vector<TermP>;

// Which of a node's lists a NodeArray is.
enum class NodeList : uint8_t { Regions, Parents, Children };

// A node's list of regions, parents or children, read like a constant
// vector. It holds only its length: the elements lie in the node's block
// after the node (children first, then regions, then parents), found from
// the node, whose address follows from the list's own. So a list lives only
// inside its node (never copied; convert to a vector for a list of your own).
template <class T, NodeList Which>
class NodeArray {
public:
    using value_type = T;
    using const_iterator = const T*;
    using iterator = const T*;

    NodeArray(const NodeArray&) = delete;
    NodeArray& operator=(const NodeArray&) = delete;

    inline const T* data() const noexcept;
    size_t size() const noexcept { return size_; }
    bool empty() const noexcept { return size_ == 0; }
    const T& operator[](size_t i) const noexcept { return data()[i]; }
    const T& at(size_t i) const {
        if (i >= size_) throw std::out_of_range("node list index");
        return data()[i];
    }
    const T& front() const noexcept { return data()[0]; }
    const T& back() const noexcept { return data()[size_ - 1]; }
    const T* begin() const noexcept { return data(); }
    const T* end() const noexcept { return data() + size_; }
    std::reverse_iterator<const T*> rbegin() const noexcept { return std::reverse_iterator<const T*>(end()); }
    std::reverse_iterator<const T*> rend() const noexcept { return std::reverse_iterator<const T*>(begin()); }
    operator std::span<const T>() const noexcept { return {data(), size_}; }
    operator std::vector<T>() const { return std::vector<T>(begin(), end()); }
    std::vector<T> toVector() const { return std::vector<T>(begin(), end()); }

    template <NodeList W>
    friend bool operator==(const NodeArray& a, const NodeArray<T, W>& b) {
        return std::ranges::equal(a, b);
    }
    friend bool operator==(const NodeArray& a, const std::vector<T>& b) { return std::ranges::equal(a, b); }

private:
    friend struct TermMaker;
    friend struct Term;
    NodeArray() = default;
    uint32_t size_ = 0;
};

using RegionArray = NodeArray<Region, NodeList::Regions>;
using ParentArray = NodeArray<Region, NodeList::Parents>;
using ChildArray = NodeArray<TermP, NodeList::Children>;

// The count of a node's holders: seen by TermP and TermMaker only. A member
// of its own type so that every member of a node is public and the node
// keeps the standard layout that its lists rely on.
class HolderCount {
    friend class TermP;
    friend struct TermMaker;
    uint32_t n_ = 0;
};

// A node: made only by mk_term (one block holding the node and its lists),
// freed when its last holder goes.
struct Term {
    int32_t label;
    uint8_t cls;
    uint8_t kind;
    CompactText value;
    RegionArray regions;
    ParentArray parents;
    ChildArray children;
    mutable HolderCount holders_;

    Term(const Term&) = delete;
    Term& operator=(const Term&) = delete;

private:
    friend struct TermMaker;
    friend class TermP;
    Term(uint8_t c, uint8_t k, int32_t l, std::string_view v) : label(l), cls(c), kind(k), value(v) {}
    ~Term() = default;
};

// The lists find the node from their own address: the node must keep one
// layout that offsetof describes.
static_assert(std::is_standard_layout_v<Term>);
static_assert(sizeof(Term) == 40);

// Copying and dropping holders is most of what the later stages do with
// nodes: the counting is inline, the freeing is not.
inline TermP::TermP(const TermP& o) noexcept : p_(o.p_) {
    if (p_) ++p_->holders_.n_;
}

inline TermP::~TermP() {
    if (p_ && --p_->holders_.n_ == 0) release(p_);
}

template <class T, NodeList Which>
inline const T* NodeArray<T, Which>::data() const noexcept {
    constexpr size_t self = Which == NodeList::Regions   ? offsetof(Term, regions)
                            : Which == NodeList::Parents ? offsetof(Term, parents)
                                                         : offsetof(Term, children);
    const char* node = reinterpret_cast<const char*>(this) - self;
    const Term* t = reinterpret_cast<const Term*>(node);
    size_t at = sizeof(Term);
    if constexpr (Which != NodeList::Children) at += t->children.size() * sizeof(TermP);
    if constexpr (Which == NodeList::Parents) at += t->regions.size() * sizeof(Region);
    return reinterpret_cast<const T*>(node + at);
}

// The lists a node is made of, as handed to mk_term: borrowed for the call
// and copied into the node (children given as a moved list are moved).
// Parameters only: never keep one beyond the call it is made for.
class RegionsArg {
public:
    RegionsArg() = default;
    RegionsArg(std::initializer_list<Region> l) : data_(std::data(l)), size_(l.size()) {}
    RegionsArg(const RegionList& l) : data_(l.data()), size_(l.size()) {}
    RegionsArg(std::span<const Region> l) : data_(l.data()), size_(l.size()) {}
    template <NodeList W>
    RegionsArg(const NodeArray<Region, W>& l) : data_(l.data()), size_(l.size()) {}
    const Region* begin() const { return data_; }
    const Region* end() const { return data_ + size_; }
    size_t size() const { return size_; }

private:
    const Region* data_ = nullptr;
    size_t size_ = 0;
};

class ChildrenArg {
public:
    ChildrenArg() = default;
    ChildrenArg(std::initializer_list<TermP> l) : copied_(std::data(l)), size_(l.size()) {}
    ChildrenArg(const TermList& l) : copied_(l.data()), size_(l.size()) {}
    ChildrenArg(TermList&& l) : moved_(l.data()), size_(l.size()) {}
    ChildrenArg(const ChildArray& l) : copied_(l.data()), size_(l.size()) {}
    // Children moved out of a list of the caller's own (a builder's inline
    // array); the list is left holding nothing.
    static ChildrenArg movedFrom(std::span<TermP> l) {
        ChildrenArg a;
        a.moved_ = l.data();
        a.size_ = l.size();
        return a;
    }
    size_t size() const { return size_; }
    // The i-th child, moved out when the list was given to be moved from.
    TermP take(size_t i) const { return moved_ ? std::move(moved_[i]) : copied_[i]; }

private:
    friend struct TermMaker;
    TermP* moved_ = nullptr;
    const TermP* copied_ = nullptr;
    size_t size_ = 0;
};

// The one way to make a node from parts; the class follows from the kind.
TermP mk_term(uint8_t kind, int32_t label, std::string_view value, RegionsArg regions, RegionsArg parents,
              ChildrenArg children);
// The same with the class given (a node rebuilt from another keeps its class).
TermP mk_term_of_class(uint8_t cls, uint8_t kind, int32_t label, std::string_view value, RegionsArg regions,
                       RegionsArg parents, ChildrenArg children);

// Diagnostic text of a node and its whole subtree.
std::string toString_term(const Term& t);
inline std::string toString_term(const TermP& t) { return toString_term(*t); }

// Text of a region "(l.c,l.c)" and of a region list "[...]".
void appendRegion(std::string& out, const Region& r);
void appendRegionList(std::string& out, std::span<const Region> rs);

// The counters that number nodes and generated binders.
struct TermCounters {
    Counter label{1};
    Counter binder{1};
};

}  // namespace qx
