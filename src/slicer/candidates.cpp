#include "slicer/candidates.h"

#include <algorithm>
#include <optional>

#include "base/small_list.h"

namespace qx {

namespace {

// Whether a trie of ascending label sequences holds a member whose labels
// all lie in c, following only c's labels; a subtree whose root is not
// alive holds no member.
//
// With `must` (the position in c of a label every member sought holds), a
// path that has not taken that label goes on only through labels up to it:
// the labels of a path ascend, so one that passes it never takes it.
template <class Node, class Member, class Alive>
bool trieHoldsSubsetOf(const std::vector<Node>& nodes, std::span<const int32_t> ls, Member member, Alive alive,
                       std::optional<uint32_t> must = std::nullopt) {
    auto byLabel = [](const std::pair<int32_t, uint32_t>& x, int32_t y) { return x.first < y; };
    // (node, first label of c that a child of it may still take); asked for
    // every child of every filter, so kept off the heap. A path that still
    // has to take ls[*must] has from <= *must.
    SmallList<std::pair<uint32_t, uint32_t>, 64> todo;
    todo.push_back({0, 0});
    while (!todo.empty()) {
        const auto [at, from] = todo.back();
        todo.pop_back();
        const Node& n = nodes[at];
        const bool open = must && from <= *must;  // the label is still to be taken
        if (!open && member(n)) return true;
        const auto& cs = n.children;
        const size_t to = open ? *must + 1 : ls.size();
        // Look up the fewer of the two in the other.
        if (cs.size() <= to - from) {
            for (const auto& [l, child] : cs) {
                if (!alive(nodes[child])) continue;
                auto it = std::lower_bound(ls.begin() + std::ptrdiff_t(from), ls.begin() + std::ptrdiff_t(to), l);
                if (it != ls.begin() + std::ptrdiff_t(to) && *it == l)
                    todo.push_back({child, uint32_t(it - ls.begin()) + 1});
            }
        } else {
            for (size_t i = from; i < to; ++i) {
                auto it = std::lower_bound(cs.begin(), cs.end(), ls[i], byLabel);
                if (it != cs.end() && it->first == ls[i] && alive(nodes[it->second]))
                    todo.push_back({it->second, uint32_t(i) + 1});
            }
        }
    }
    return false;
}

// The labels of a set, ascending, off the heap for the small ones.
struct SortedLabels {
    SmallList<int32_t, 64> ls;
    explicit SortedLabels(const LabelSet& c) {
        ls.reserve(c.size());
        for (int32_t l : c) ls.push_back(l);
    }
    std::span<const int32_t> span() const { return {ls.begin(), ls.size()}; }
};

// Filters listed under one label that a subset question reads one by one
// rather than following the trie.
constexpr size_t kMostListed = 64;

}  // namespace

SolvedSets::SolvedSets(std::initializer_list<LabelSet> sets) {
    for (const LabelSet& s : sets) insert(s);
}

void SolvedSets::insert(const LabelSet& s) {
    uint32_t at = 0;
    for (int32_t l : s) {
        auto& cs = nodes_[at].children;
        auto it = std::lower_bound(cs.begin(), cs.end(), l,
                                   [](const std::pair<int32_t, uint32_t>& c, int32_t x) { return c.first < x; });
        if (it != cs.end() && it->first == l) {
            at = it->second;
            continue;
        }
        const uint32_t next = uint32_t(nodes_.size());
        cs.insert(it, {l, next});
        nodes_.emplace_back();
        at = next;
    }
    if (!nodes_[at].member) {
        nodes_[at].member = true;
        ++count_;
    }
}

bool SolvedSets::holdsSubsetOf(const LabelSet& c) const { return holdsSubsetOf(SortedLabels(c).span()); }

bool SolvedSets::holdsSubsetOf(std::span<const int32_t> c) const {
    if (count_ == 0) return false;
    return trieHoldsSubsetOf(nodes_, c, [](const Node& n) { return n.member; }, [](const Node&) { return true; });
}

bool SolvedSets::holdsSubsetHolding(int32_t l, std::span<const int32_t> c) const {
    if (count_ == 0) return false;
    const uint32_t at = uint32_t(std::lower_bound(c.begin(), c.end(), l) - c.begin());
    return trieHoldsSubsetOf(nodes_, c, [](const Node& n) { return n.member; }, [](const Node&) { return true; }, at);
}

std::vector<LabelSet> SolvedSets::members() const {
    std::vector<LabelSet> out;
    std::vector<std::pair<uint32_t, std::vector<int32_t>>> todo{{0, {}}};
    while (!todo.empty()) {
        auto [at, path] = std::move(todo.back());
        todo.pop_back();
        if (nodes_[at].member) out.push_back(LabelSet::fromLabels(path));
        for (const auto& [l, child] : nodes_[at].children) {
            std::vector<int32_t> p = path;
            p.push_back(l);
            todo.push_back({child, std::move(p)});
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

PendingFilters::PendingFilters(std::initializer_list<LabelSet> sets) {
    for (auto it = sets.end(); it != sets.begin();) pushFront(*--it);
    settle();
}

uint32_t PendingFilters::allocate(LabelSet c) {
    uint32_t i;
    if (!free_.empty()) {
        i = free_.back();
        free_.pop_back();
    } else {
        i = uint32_t(slots_.size());
        slots_.emplace_back();
    }
    Slot& s = slots_[i];
    s.set = std::move(c);
    s.state = State::LIVE;
    for (int32_t l : s.set) holders_[l].push_back({i, s.gen});
    return i;
}

void PendingFilters::unlink(uint32_t i) {
    Slot& s = slots_[i];
    if (s.prev != kNone) slots_[s.prev].next = s.next;
    else head_ = s.next;
    if (s.next != kNone) slots_[s.next].prev = s.prev;
    s.prev = s.next = kNone;
    --size_;
}

void PendingFilters::release(uint32_t i) {
    Slot& s = slots_[i];
    s.state = State::FREE;
    s.inTrie = false;
    s.set = LabelSet();
    ++s.gen;
    free_.push_back(i);
}

void PendingFilters::trieAdd(const LabelSet& s, int step) {
    uint32_t at = 0;
    nodes_[0].below = uint32_t(int64_t(nodes_[0].below) + step);
    for (int32_t l : s) {
        auto& cs = nodes_[at].children;
        auto it = std::lower_bound(cs.begin(), cs.end(), l,
                                   [](const std::pair<int32_t, uint32_t>& c, int32_t x) { return c.first < x; });
        if (it == cs.end() || it->first != l) {
            const uint32_t next = uint32_t(nodes_.size());
            cs.insert(it, {l, next});
            nodes_.emplace_back();
            at = next;
        } else {
            at = it->second;
        }
        nodes_[at].below = uint32_t(int64_t(nodes_[at].below) + step);
    }
    nodes_[at].here = uint32_t(int64_t(nodes_[at].here) + step);
}

LabelSet PendingFilters::popFront() {
    const uint32_t i = head_;
    unlink(i);
    LabelSet s = std::move(slots_[i].set);
    if (slots_[i].inTrie) trieAdd(s, -1);
    release(i);
    return s;
}

std::deque<LabelSet> PendingFilters::items() const {
    std::deque<LabelSet> out;
    for (uint32_t i = head_; i != kNone; i = slots_[i].next) out.push_back(slots_[i].set);
    return out;
}

bool PendingFilters::holdsSubsetOf(const LabelSet& c) const { return holdsSubsetOf(SortedLabels(c).span()); }

bool PendingFilters::holdsSubsetOf(std::span<const int32_t> c) const {
    if (nodes_[0].below == 0) return false;
    return trieHoldsSubsetOf(
        nodes_, c, [](const Node& n) { return n.here > 0; }, [](const Node& n) { return n.below > 0; });
}

bool PendingFilters::holdsSubsetHolding(int32_t l, std::span<const int32_t> c) const {
    auto it = holders_.find(l);
    if (it == holders_.end() || nodes_[0].below == 0) return false;
    if (it->second.size() > kMostListed) {
        const uint32_t at = uint32_t(std::lower_bound(c.begin(), c.end(), l) - c.begin());
        return trieHoldsSubsetOf(
            nodes_, c, [](const Node& n) { return n.here > 0; }, [](const Node& n) { return n.below > 0; }, at);
    }
    for (const auto& [i, gen] : it->second) {
        const Slot& s = slots_[i];
        // Only what the trie holds: the filters pending before the change.
        if (s.gen != gen || !s.inTrie || s.set.size() > c.size()) continue;
        const int32_t* at = c.data();
        const int32_t* const end = c.data() + c.size();
        bool inside = true;
        for (int32_t x : s.set) {
            at = std::lower_bound(at, end, x);
            if (at == end || *at != x) {
                inside = false;
                break;
            }
            ++at;
        }
        if (inside) return true;
    }
    return false;
}

void PendingFilters::dropProperSupersetsOf(const LabelSet& c) {
    auto drop = [&](uint32_t i) {
        unlink(i);
        slots_[i].state = State::DROPPED;
        dropped_.push_back(i);
    };
    if (c.empty()) {
        for (uint32_t i = head_; i != kNone;) {
            const uint32_t next = slots_[i].next;
            if (!slots_[i].set.empty()) drop(i);
            i = next;
        }
        return;
    }
    // A superset holds every label of c: the shortest list of holders has them all.
    std::vector<std::pair<uint32_t, uint32_t>>* shortest = nullptr;
    for (int32_t l : c) {
        auto it = holders_.find(l);
        if (it == holders_.end()) return;
        if (!shortest || it->second.size() < shortest->size()) shortest = &it->second;
    }
    std::vector<std::pair<uint32_t, uint32_t>> kept;
    kept.reserve(shortest->size());
    for (const auto& [i, gen] : *shortest) {
        Slot& s = slots_[i];
        if (s.gen != gen || s.state == State::FREE) continue;
        kept.push_back({i, gen});
        if (s.state == State::LIVE && s.set.size() > c.size() && c.isSubsetOf(s.set)) drop(i);
    }
    *shortest = std::move(kept);
}

void PendingFilters::pushFront(LabelSet c) {
    const uint32_t i = allocate(std::move(c));
    slots_[i].next = head_;
    if (head_ != kNone) slots_[head_].prev = i;
    head_ = i;
    ++size_;
    added_.push_back(i);
}

void PendingFilters::settle() {
    for (uint32_t i : dropped_) {
        if (slots_[i].inTrie) trieAdd(slots_[i].set, -1);
        release(i);
    }
    dropped_.clear();
    for (uint32_t i : added_) {
        Slot& s = slots_[i];
        if (s.state != State::LIVE || s.inTrie) continue;
        trieAdd(s.set, +1);
        s.inTrie = true;
    }
    added_.clear();
}

CandidateState foldLabelSets(const LabelSet& labels, const LabelSet& current, CandidateState state) {
    // The subset question looks at the candidates pending before the call,
    // not at the ones this call adds: they enter its trie when it settles.
    // Each child's labels are current's with one more: made in place, and
    // a set only for the children that are kept.
    std::vector<int32_t> ls = labels.toVector();
    const SortedLabels cur(current);
    // A filter contained in current is contained in every child. Otherwise a
    // pending filter contained in a child holds the child's new label: only
    // the filters listed under that label, or the paths of the trie that
    // take it, are looked at.
    if (state.pending.holdsSubsetOf(cur.span()) || state.solved.holdsSubsetOf(cur.span())) return state;
    SmallList<int32_t, 65> child;
    for (auto it = ls.rbegin(); it != ls.rend(); ++it) {
        if (*it == 0) continue;
        child.clear();
        const int32_t* at = std::lower_bound(cur.ls.begin(), cur.ls.end(), *it);
        for (const int32_t* p = cur.ls.begin(); p != at; ++p) child.push_back(*p);
        if (at == cur.ls.end() || *at != *it) child.push_back(*it);
        for (const int32_t* p = at; p != cur.ls.end(); ++p) child.push_back(*p);
        const std::span<const int32_t> c(child.begin(), child.size());
        if (state.pending.holdsSubsetHolding(*it, c) || state.solved.holdsSubsetHolding(*it, c)) continue;
        LabelSet set = current.with(*it);
        state.pending.dropProperSupersetsOf(set);
        state.pending.pushFront(std::move(set));
    }
    state.pending.settle();
    return state;
}

}  // namespace qx
