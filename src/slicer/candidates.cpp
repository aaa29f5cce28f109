#include "slicer/candidates.h"

#include <algorithm>
#include <iterator>
#include <optional>

#include "base/small_list.h"

namespace qx {

namespace {

// Which of a query's ascending label lists hold a label, read in one load
// instead of a search: a node of a large trie has dozens of children, each
// of which a walk tests. The marks are set for one query and cleared after
// it; labels out of their range, and those of a query made while another
// holds the marks, are searched for.
class LabelMarks {
public:
    static constexpr uint8_t kFirst = 1, kSecond = 2, kNoted = 4;
    LabelMarks(std::span<const int32_t> first, std::span<const int32_t> second)
        : first_(first), second_(second), owner_(!busy()) {
        if (!owner_) return;
        busy() = true;
        std::vector<uint8_t>& m = marks();
        for (const auto& [xs, bit] : {std::pair{first, kFirst}, std::pair{second, kSecond}})
            for (int32_t l : xs) {
                if (l < 0 || l >= kMostMarked) continue;
                if (size_t(l) >= m.size()) m.resize(std::max(size_t(l) + 1, 2 * m.size()), 0);
                m[size_t(l)] |= bit;
            }
        // (Read at every child a walk tests: held here rather than reached
        // through the thread's storage each time. Nothing resizes the marks
        // while this query holds them.)
        marks_ = m.data();
        // (Labels from kMostMarked on are never marked, though the marks
        // may have grown past it: they are searched for.)
        marked_ = std::min(m.size(), size_t(kMostMarked));
    }
    ~LabelMarks() {
        if (!owner_) return;
        for (std::span<const int32_t> xs : {first_, second_})
            for (int32_t l : xs)
                if (l >= 0 && size_t(l) < marked_) marks_[size_t(l)] = 0;
        busy() = false;
    }
    LabelMarks(const LabelMarks&) = delete;
    LabelMarks& operator=(const LabelMarks&) = delete;

    // (A walk reads this for every child it tests: a label the marks cover
    // takes one test, and the rest lies out of line, out of the walk's way.
    // marked_ is 0 unless this query holds the marks.)
    uint8_t of(int32_t l) const {
        if (size_t(l) < marked_) return marks_[size_t(l)];
        return unmarked(l);
    }
    [[gnu::noinline]] uint8_t unmarked(int32_t l) const {
        if (owner_ && l >= 0 && l < kMostMarked) return 0;
        return uint8_t((std::binary_search(first_.begin(), first_.end(), l) ? kFirst : 0) |
                       (std::binary_search(second_.begin(), second_.end(), l) ? kSecond : 0));
    }

    // Notes l, a label of second, for the rest of the query where the marks
    // hold it (false: the caller keeps the note itself).
    bool note(int32_t l) {
        if (!owner_ || l < 0 || l >= kMostMarked || size_t(l) >= marked_) return false;
        marks_[size_t(l)] |= kNoted;
        return true;
    }

private:
    static constexpr int32_t kMostMarked = int32_t(1) << 24;
    // (One set per thread: checks may run on threads of their own.)
    static std::vector<uint8_t>& marks() {
        thread_local std::vector<uint8_t> m;
        return m;
    }
    // Set while some query holds the marks: one made meanwhile searches.
    static bool& busy() {
        thread_local bool b = false;
        return b;
    }
    std::span<const int32_t> first_, second_;
    bool owner_;
    uint8_t* marks_ = nullptr;  // the thread's marks, while this query holds them
    size_t marked_ = 0;         // their number
};

// A node of at most this many children has them read one by one by their
// marks, without first finding where the query's lists go on below it:
// most nodes have a child or two, and those searches cost more than
// reading them.
constexpr size_t kFewChildren = 8;

// The first index of the ascending xs whose label lies above l.
size_t above(std::span<const int32_t> xs, int32_t l) {
    return size_t(std::upper_bound(xs.begin(), xs.end(), l) - xs.begin());
}

// Whether a trie of ascending label sequences holds a member whose labels
// all lie in c, following only c's labels; a subtree whose root is not
// alive holds no member.
template <class Node, class Children, class Member, class Alive>
bool trieHoldsSubsetOf(const std::vector<Node>& nodes, Children children, std::span<const int32_t> ls, Member member,
                       Alive alive) {
    auto byLabel = [](const std::pair<int32_t, uint32_t>& x, int32_t y) { return x.first < y; };
    const LabelMarks marks(ls, {});
    // (node, the label it was reached by: its children's labels lie above
    // it), kept off the heap.
    SmallList<std::pair<uint32_t, int32_t>, 64> todo;
    todo.push_back({0, INT32_MIN});
    while (!todo.empty()) {
        const auto [at, last] = todo.back();
        todo.pop_back();
        const Node& n = nodes[at];
        if (member(n)) return true;
        const std::span<const std::pair<int32_t, uint32_t>> cs = children(n);
        // Look up the fewer of the two in the other (a few children are
        // read without finding where ls goes on).
        const bool few = cs.size() <= kFewChildren;
        const size_t from = few || last == INT32_MIN ? 0 : above(ls, last);
        if (few || cs.size() <= ls.size() - from) {
            for (const auto& [l, child] : cs)
                if ((marks.of(l) & LabelMarks::kFirst) && alive(nodes[child])) todo.push_back({child, l});
        } else {
            // (Ascending labels: each search starts where the last ended.)
            auto lo = cs.begin();
            for (size_t i = from; i < ls.size() && lo != cs.end(); ++i) {
                auto it = lo = std::lower_bound(lo, cs.end(), ls[i], byLabel);
                if (it != cs.end() && it->first == ls[i] && alive(nodes[it->second]))
                    todo.push_back({it->second, ls[i]});
            }
        }
    }
    return false;
}

// Adds to out every label l of wanted (ascending) outside ls (ascending)
// such that the trie holds a member whose labels all lie in ls but l, which
// it holds: a path that takes labels of ls and l. A member inside ls adds
// nothing; given inside, the walk sets it and stops at the first one it
// meets (it meets one unless it stops first, every label of wanted found).
template <class Node, class Children, class Member, class Alive>
void trieLabelsCompleting(const std::vector<Node>& nodes, Children children, std::span<const int32_t> ls,
                          std::span<const int32_t> wanted, Member member, Alive alive, std::vector<int32_t>& out,
                          bool* inside) {
    auto byLabel = [](const std::pair<int32_t, uint32_t>& x, int32_t y) { return x.first < y; };
    LabelMarks marks(ls, wanted);
    struct At {
        uint32_t node;
        int32_t last;   // the label it was reached by: its children's labels lie above it
        bool besides;   // the path took its one label outside ls: label
        int32_t label;
    };
    SmallList<At, 64> todo;
    todo.push_back({0, INT32_MIN, false, 0});
    // The labels besides found so far: one path to a member is enough for
    // each, so that paths taking one found already are not walked. (Noted
    // in the marks; the few the marks cannot hold are looked for in out.)
    const size_t outBefore = out.size();
    bool unnoted = false;
    // (m: l's marks, where the caller has read them.)
    auto foundMarked = [&](int32_t l, uint8_t m) {
        if (m & LabelMarks::kNoted) return true;
        if (unnoted)
            for (size_t i = outBefore; i < out.size(); ++i)
                if (out[i] == l) return true;
        return false;
    };
    auto found = [&](int32_t l) { return foundMarked(l, marks.of(l)); };
    while (!todo.empty()) {
        const At a = todo.back();
        todo.pop_back();
        if (a.besides && found(a.label)) continue;
        const Node& n = nodes[a.node];
        if (inside && !a.besides && member(n)) {
            *inside = true;
            return;
        }
        if (a.besides && member(n)) {
            // Deeper members of this path hold the same label besides.
            out.push_back(a.label);
            if (!marks.note(a.label)) unnoted = true;
            // (Every label found: no path can add one.)
            if (out.size() - outBefore == wanted.size()) return;
            continue;
        }
        const std::span<const std::pair<int32_t, uint32_t>> cs = children(n);
        // A child in ls goes on as before; before the label besides is
        // taken, one in wanted is that label. The fewer of the two are
        // looked up in the other.
        auto take = [&](int32_t l, uint32_t child) {
            const uint8_t m = marks.of(l);
            if (m & LabelMarks::kFirst) {
                if (alive(nodes[child])) todo.push_back({child, l, a.besides, a.label});
            } else if (!a.besides && (m & LabelMarks::kSecond) && !foundMarked(l, m)) {
                if (alive(nodes[child])) todo.push_back({child, l, true, l});
            }
        };
        // (A few children are read without finding where the lists go on.)
        const bool few = cs.size() <= kFewChildren;
        const size_t from = few || a.last == INT32_MIN ? 0 : above(ls, a.last);
        const size_t fromWanted = a.besides ? wanted.size() : few || a.last == INT32_MIN ? 0 : above(wanted, a.last);
        if (few || cs.size() <= (ls.size() - from) + (wanted.size() - fromWanted)) {
            for (const auto& [l, child] : cs) take(l, child);
        } else {
            // (Each list ascending: each search starts where the last ended.)
            auto lo = cs.begin();
            auto lookUp = [&](int32_t l) {
                auto it = lo = std::lower_bound(lo, cs.end(), l, byLabel);
                if (it != cs.end() && it->first == l) take(l, it->second);
            };
            for (size_t i = from; i < ls.size() && lo != cs.end(); ++i) lookUp(ls[i]);
            lo = cs.begin();
            for (size_t i = fromWanted; i < wanted.size() && lo != cs.end(); ++i)
                if (!(marks.of(wanted[i]) & LabelMarks::kFirst) && !found(wanted[i])) lookUp(wanted[i]);
        }
    }
}

// The children of a node that holds them in a list of its own.
constexpr auto kChildren = [](const auto& n) {
    return std::span<const std::pair<int32_t, uint32_t>>(n.children.begin(), n.children.size());
};

// The index of an element of xs to use: the last one freed, or a new one.
template <class T>
uint32_t reuseOrAppend(std::vector<uint32_t>& freed, std::vector<T>& xs) {
    if (freed.empty()) {
        xs.emplace_back();
        return uint32_t(xs.size() - 1);
    }
    const uint32_t i = freed.back();
    freed.pop_back();
    return i;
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

}  // namespace

SolvedSets::SolvedSets(std::initializer_list<LabelSet> sets) {
    for (const LabelSet& s : sets) insert(s);
}

void SolvedSets::insert(const LabelSet& s) {
    uint32_t at = 0;
    for (int32_t l : s) {
        Node& n = nodes_[at];
        const auto from = children_.begin() + n.first;
        auto it = std::lower_bound(from, from + n.count, l,
                                   [](const std::pair<int32_t, uint32_t>& c, int32_t x) { return c.first < x; });
        if (it != from + n.count && it->first == l) {
            at = it->second;
            continue;
        }
        size_t where = size_t(it - children_.begin());
        if (n.count == n.room) {
            const uint32_t moved = uint32_t(children_.size());
            n.room = std::max<uint32_t>(2, 2 * n.room);
            children_.resize(size_t(moved) + n.room);
            std::copy_n(children_.begin() + n.first, n.count, children_.begin() + moved);
            where = where - n.first + moved;
            n.first = moved;
        }
        const auto block = children_.begin() + n.first;
        std::move_backward(children_.begin() + std::ptrdiff_t(where), block + n.count, block + n.count + 1);
        const uint32_t next = uint32_t(nodes_.size());
        children_[where] = {l, next};
        ++n.count;
        nodes_.emplace_back();  // (n is not used after this)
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
    return trieHoldsSubsetOf(
        nodes_, childrenOf(), c, [](const Node& n) { return n.member; }, [](const Node&) { return true; });
}

void SolvedSets::labelsCompleting(std::span<const int32_t> c, std::span<const int32_t> wanted,
                                  std::vector<int32_t>& out, bool* inside) const {
    if (count_ == 0) return;
    trieLabelsCompleting(
        nodes_, childrenOf(), c, wanted, [](const Node& n) { return n.member; }, [](const Node&) { return true; },
        out, inside);
}

std::vector<LabelSet> SolvedSets::members() const {
    std::vector<LabelSet> out;
    std::vector<std::pair<uint32_t, std::vector<int32_t>>> todo{{0, {}}};
    while (!todo.empty()) {
        auto [at, path] = std::move(todo.back());
        todo.pop_back();
        if (nodes_[at].member) out.push_back(LabelSet::fromLabels(path));
        const Node& n = nodes_[at];
        for (uint32_t i = n.first; i < n.first + n.count; ++i) {
            const auto& [l, child] = children_[i];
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

PendingFilters::PendingFilters(const PendingFilters& o) {
    if (!o.dropped_.empty() || !o.added_.empty()) {
        slots_ = o.slots_;
        free_ = o.free_;
        head_ = o.head_;
        size_ = o.size_;
        nodes_ = o.nodes_;
        freeNodes_ = o.freeNodes_;
        holders_ = o.holders_;
        dropped_ = o.dropped_;
        added_ = o.added_;
        return;
    }
    slots_.reserve(o.size_);
    uint32_t last = kNone;
    for (uint32_t i = o.head_; i != kNone; i = o.slots_[i].next) last = i;
    for (uint32_t i = last; i != kNone; i = o.slots_[i].prev) pushFront(o.slots_[i].set);
    settle();
}

PendingFilters& PendingFilters::operator=(const PendingFilters& o) {
    if (this != &o) *this = PendingFilters(o);
    return *this;
}

uint32_t PendingFilters::allocate(LabelSet c) {
    const uint32_t i = reuseOrAppend(free_, slots_);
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
    auto byLabel = [](const std::pair<int32_t, uint32_t>& c, int32_t x) { return c.first < x; };
    uint32_t at = 0;
    nodes_[0].below = uint32_t(int64_t(nodes_[0].below) + step);
    // The first node of the path that a removal leaves empty, and its
    // parent: it leaves the trie with the path below it, so that the walks
    // meet only the nodes of filters still pending.
    uint32_t emptied = kNone, emptiedParent = kNone;
    for (int32_t l : s) {
        auto& cs = nodes_[at].children;
        auto it = std::lower_bound(cs.begin(), cs.end(), l, byLabel);
        const uint32_t parent = at;
        if (it == cs.end() || it->first != l) {
            const auto where = it - cs.begin();
            // (This may move the nodes: cs and it are not used after it.)
            const uint32_t next = reuseOrAppend(freeNodes_, nodes_);
            auto& children = nodes_[parent].children;
            children.push_back({l, next});
            std::rotate(children.begin() + where, children.end() - 1, children.end());
            at = next;
        } else {
            at = it->second;
        }
        nodes_[at].below = uint32_t(int64_t(nodes_[at].below) + step);
        if (step < 0 && nodes_[at].below == 0 && emptied == kNone) {
            emptied = at;
            emptiedParent = parent;
        }
    }
    nodes_[at].here = uint32_t(int64_t(nodes_[at].here) + step);
    if (emptied == kNone) return;
    auto& cs = nodes_[emptiedParent].children;
    const auto gone = std::find_if(cs.begin(), cs.end(), [&](const auto& c) { return c.second == emptied; });
    std::rotate(gone, gone + 1, cs.end());
    cs.pop_back();
    // Below an emptied node lies only the rest of this path: its other
    // children left when they were emptied.
    for (uint32_t n = emptied;;) {
        Node& node = nodes_[n];
        const uint32_t child = node.children.empty() ? kNone : node.children[0].second;
        node.children.clear();
        node.here = 0;
        freeNodes_.push_back(n);
        if (child == kNone) break;
        n = child;
    }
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
        nodes_, kChildren, c, [](const Node& n) { return n.here > 0; }, [](const Node& n) { return n.below > 0; });
}

void PendingFilters::labelsCompleting(std::span<const int32_t> c, std::span<const int32_t> wanted,
                                      std::vector<int32_t>& out, bool* inside) const {
    if (nodes_[0].below == 0) return;
    trieLabelsCompleting(
        nodes_, kChildren, c, wanted, [](const Node& n) { return n.here > 0; },
        [](const Node& n) { return n.below > 0; }, out, inside);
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

namespace {

// Marks by label of the labels of `marked` (labels of the ascending list
// ls), cleared for all of them when it goes; usable where ls's labels lie
// in the marks' range.
class CoveredMarks {
public:
    CoveredMarks(const std::vector<int32_t>& ls, const std::vector<int32_t>& marked)
        : usable(ls.empty() || (ls.front() >= 0 && ls.back() < kMost)), marked_(marked) {
        std::vector<uint8_t>& m = marks();
        if (usable && !ls.empty() && size_t(ls.back()) >= m.size()) m.resize(size_t(ls.back()) + 1, 0);
        // (Held here, as LabelMarks holds its marks.)
        m_ = m.data();
    }
    ~CoveredMarks() {
        if (usable)
            for (int32_t l : marked_) m_[size_t(l)] = 0;
    }
    CoveredMarks(const CoveredMarks&) = delete;
    CoveredMarks& operator=(const CoveredMarks&) = delete;
    // Marks the labels of `marked` from index from on.
    void markFrom(size_t from) {
        for (size_t i = from; i < marked_.size(); ++i) m_[size_t(marked_[i])] = 1;
    }
    bool has(int32_t l) const { return m_[size_t(l)] != 0; }
    const bool usable;

private:
    static constexpr int32_t kMost = int32_t(1) << 24;
    static std::vector<uint8_t>& marks() {
        thread_local std::vector<uint8_t> m;
        return m;
    }
    const std::vector<int32_t>& marked_;
    uint8_t* m_;
};

}  // namespace

CandidateState foldLabelSets(const LabelSet& labels, const LabelSet& current, CandidateState state) {
    // The subset question looks at the candidates pending before the call,
    // not at the ones this call adds: they enter its trie when it settles.
    // Each child's labels are current's with one more.
    // (Scratch lists kept from call to call: the look-ahead folds tens of
    // thousands of errors a second.)
    thread_local std::vector<int32_t> ls, covered, rest;
    ls.clear();
    covered.clear();
    for (int32_t l : labels) ls.push_back(l);
    const SortedLabels cur(current);
    // A filter contained in current is contained in every child. Otherwise a
    // filter contained in a child holds the child's new label and no other
    // outside current: the labels whose children are kept out are found in
    // one walk of each trie, not one for every child, and the same walk
    // meets a filter contained in current. (A walk that stops before it
    // meets one has found every label: no child is made either way.) The
    // larger solved trie looks only for the labels the pending one left.
    bool inside = false;
    state.pending.labelsCompleting(cur.span(), ls, covered, &inside);
    if (inside) return state;
    // The covered labels are marked by label where the labels allow (the
    // look-ahead folds so often that sorting them showed), else sorted.
    CoveredMarks marks(ls, covered);
    if (marks.usable) marks.markFrom(0);
    else std::sort(covered.begin(), covered.end());
    if (covered.size() < ls.size()) {
        rest.clear();
        if (marks.usable) {
            for (int32_t l : ls)
                if (!marks.has(l)) rest.push_back(l);
        } else {
            std::set_difference(ls.begin(), ls.end(), covered.begin(), covered.end(), std::back_inserter(rest));
        }
        const size_t before = covered.size();
        state.solved.labelsCompleting(cur.span(), rest, covered, &inside);
        if (inside) return state;
        if (marks.usable) marks.markFrom(before);
        else std::sort(covered.begin(), covered.end());
    }
    // (Sorted, the covered labels are passed over from the top down as the
    // children are, in one walk instead of a search for each.)
    auto nextCovered = covered.rbegin();
    for (auto it = ls.rbegin(); it != ls.rend(); ++it) {
        if (*it == 0) continue;
        if (marks.usable) {
            if (marks.has(*it)) continue;
        } else {
            while (nextCovered != covered.rend() && *nextCovered > *it) ++nextCovered;
            if (nextCovered != covered.rend() && *nextCovered == *it) continue;
        }
        LabelSet set = current.with(*it);
        state.pending.dropProperSupersetsOf(set);
        state.pending.pushFront(std::move(set));
    }
    state.pending.settle();
    return state;
}

}  // namespace qx
