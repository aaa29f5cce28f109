// Candidate label sets of the error enumeration: the sets of labels whose
// constraints are left out of the environment before it is solved again.
#pragma once
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/small_list.h"
#include "syntax/label_set.h"

namespace qx {

// The filters under which the environment was solved. The enumeration asks
// of every new candidate whether one of them is a subset of it, and the set
// grows with every solvable candidate, so the filters are kept in a trie of
// their ascending labels: a query follows only the labels of the candidate.
class SolvedSets {
public:
    SolvedSets() = default;
    SolvedSets(std::initializer_list<LabelSet> sets);

    void insert(const LabelSet& s);
    bool empty() const { return count_ == 0; }
    size_t size() const { return count_; }
    // Some member is a subset of c (or of the ascending labels c).
    bool holdsSubsetOf(const LabelSet& c) const;
    bool holdsSubsetOf(std::span<const int32_t> c) const;
    // Adds to out every label l of wanted outside c (both ascending) such
    // that a member holding l is a subset of c with l. Given inside, it is
    // set where a member is a subset of c, and the walk ends there (it may
    // end before it meets one once every label of wanted is found).
    void labelsCompleting(std::span<const int32_t> c, std::span<const int32_t> wanted, std::vector<int32_t>& out,
                          bool* inside = nullptr) const;
    // The members, in ascending order.
    std::vector<LabelSet> members() const;
    bool operator==(const SolvedSets& o) const { return members() == o.members(); }

private:
    struct Node {
        uint32_t first = 0, count = 0, room = 0;  // its children in children_, by ascending label
        bool member = false;
    };
    // The children of all nodes lie in one list, each node's together, so
    // that a copy of the trie (the look-ahead keeps some) is two blocks
    // instead of one for every node. A node whose block is full moves it to
    // the end, twice as large.
    std::vector<Node> nodes_{Node{}};
    std::vector<std::pair<int32_t, uint32_t>> children_;
    size_t count_ = 0;
    auto childrenOf() const {
        return [this](const Node& n) {
            return std::span<const std::pair<int32_t, uint32_t>>(children_.data() + n.first, n.count);
        };
    }
};

// The filters still to try, the next one first. The enumeration asks of
// every new candidate whether a pending filter is a subset of it, and drops
// the pending proper supersets of each one it adds; with tens of thousands
// pending, a scan of them per question would cost more than the solves. So
// the filters are also kept in a trie of their ascending labels (for the
// first question) and listed under each of their labels (for the second).
class PendingFilters {
public:
    PendingFilters() = default;
    PendingFilters(std::initializer_list<LabelSet> sets);  // in this order
    // A copy holds the same filters in the same order, made afresh unless a
    // change is under way: the lists and trie of one that was once long
    // keep much that no filter pending uses any more.
    PendingFilters(const PendingFilters& o);
    PendingFilters& operator=(const PendingFilters& o);
    PendingFilters(PendingFilters&&) = default;
    PendingFilters& operator=(PendingFilters&&) = default;

    bool empty() const { return head_ == kNone; }
    size_t size() const { return size_; }
    const LabelSet& front() const { return slots_[head_].set; }
    LabelSet popFront();
    void clear() { *this = PendingFilters(); }
    std::deque<LabelSet> items() const;  // in order
    // Calls f on the filters in order until it returns false.
    template <class F>
    void scan(F f) const {
        for (uint32_t i = head_; i != kNone; i = slots_[i].next)
            if (!f(slots_[i].set)) return;
    }
    bool operator==(const std::deque<LabelSet>& o) const { return items() == o; }
    bool operator==(const PendingFilters& o) const { return items() == o.items(); }

    // A change of several steps: the subset question sees the filters as
    // they were before it, until settle() ends it.
    // Some filter pending before the change is a subset of c (or of the
    // ascending labels c).
    bool holdsSubsetOf(const LabelSet& c) const;
    bool holdsSubsetOf(std::span<const int32_t> c) const;
    // Adds to out every label l of wanted outside c (both ascending) such
    // that a filter pending before the change that holds l is a subset of c
    // with l; inside as SolvedSets::labelsCompleting's, for those filters.
    void labelsCompleting(std::span<const int32_t> c, std::span<const int32_t> wanted, std::vector<int32_t>& out,
                          bool* inside = nullptr) const;
    // Drops the pending filters that are proper supersets of c.
    void dropProperSupersetsOf(const LabelSet& c);
    void pushFront(LabelSet c);
    void settle();

private:
    static constexpr uint32_t kNone = UINT32_MAX;
    enum class State : uint8_t { FREE, LIVE, DROPPED };
    struct Slot {
        LabelSet set;
        uint32_t prev = kNone, next = kNone, gen = 0;
        State state = State::FREE;
        bool inTrie = false;
    };
    struct Node {
        uint32_t here = 0, below = 0;  // filters ending here, and in the subtree
        // By ascending label. Below the first few labels of a path most
        // nodes have a child or two, kept inside the node: a walk reads
        // them without a visit to the heap.
        SmallList<std::pair<int32_t, uint32_t>, 2> children;
    };
    uint32_t allocate(LabelSet c);
    void unlink(uint32_t i);
    void release(uint32_t i);
    void trieAdd(const LabelSet& s, int step);

    std::vector<Slot> slots_;
    std::vector<uint32_t> free_;
    uint32_t head_ = kNone;
    size_t size_ = 0;
    std::vector<Node> nodes_{Node{}};
    std::vector<uint32_t> freeNodes_;  // nodes of no pending filter, for reuse
    // By label: the slots (with their generation) of the filters holding it;
    // stale entries are skipped and cleaned up when the list is read.
    std::unordered_map<int32_t, std::vector<std::pair<uint32_t, uint32_t>>> holders_;
    std::vector<uint32_t> dropped_, added_;  // in the current change
};

struct CandidateState {
    SolvedSets solved;       // filters under which the environment was solved
    PendingFilters pending;  // filters still to try, the next one first
};

// The state after an error with the given labels was met under current:
// for each label but 0, from the largest down, current plus that label goes
// to the front of the pending list, unless a filter pending before this call
// or a solved one is contained in it; the pending filters it is a proper
// subset of are dropped. The solved set is passed through unchanged.
CandidateState foldLabelSets(const LabelSet& labels, const LabelSet& current, CandidateState state);

}  // namespace qx
