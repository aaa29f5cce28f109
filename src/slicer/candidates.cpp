#include "slicer/candidates.h"

#include <algorithm>

namespace qx {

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

bool SolvedSets::holdsSubsetOf(const LabelSet& c) const {
    if (count_ == 0) return false;
    const std::vector<int32_t> ls = c.toVector();
    // (node, first label of c that a child of it may still take)
    std::vector<std::pair<uint32_t, size_t>> todo{{0, 0}};
    while (!todo.empty()) {
        const auto [at, from] = todo.back();
        todo.pop_back();
        const Node& n = nodes_[at];
        if (n.member) return true;
        const auto& cs = n.children;
        if (cs.size() <= ls.size() - from) {
            for (const auto& [l, child] : cs) {
                auto it = std::lower_bound(ls.begin() + std::ptrdiff_t(from), ls.end(), l);
                if (it != ls.end() && *it == l) todo.push_back({child, size_t(it - ls.begin()) + 1});
            }
        } else {
            for (size_t i = from; i < ls.size(); ++i) {
                auto it = std::lower_bound(cs.begin(), cs.end(), ls[i],
                                           [](const std::pair<int32_t, uint32_t>& x, int32_t y) { return x.first < y; });
                if (it != cs.end() && it->first == ls[i]) todo.push_back({it->second, i + 1});
            }
        }
    }
    return false;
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

CandidateState foldLabelSets(const LabelSet& labels, const LabelSet& current, CandidateState state) {
    // Each candidate is current plus one label l. A pending set s is a subset
    // of it when s less current is empty (then of every one) or is {l}; it is
    // a proper superset of it when it holds current and l and is larger. So
    // one look at each pending set serves every label. The containment test
    // looks at the sets pending before the call only; the candidates this
    // call adds go in front, and only sets pending before can be proper
    // supersets of one of them (those have one label more than current, as
    // long as the label is not in current).
    const std::deque<LabelSet> given = std::move(state.pending);
    bool anyWithin = false;       // some pending set lies within current
    std::vector<int32_t> single;  // the l of the pending sets that lie within current plus l
    std::vector<char> holdsCurrent(given.size(), 0);
    for (size_t i = 0; i < given.size(); ++i) {
        const LabelSet& s = given[i];
        int32_t outside = 0;
        size_t n = 0;
        for (int32_t l : s)
            if (!current.contains(l) && ++n == 1) outside = l;
        if (n == 0) anyWithin = true;
        else if (n == 1) single.push_back(outside);
        holdsCurrent[i] = s.size() - n == current.size();
    }
    std::sort(single.begin(), single.end());
    std::vector<char> dropped(given.size(), 0);
    std::vector<LabelSet> added;  // newest last
    std::vector<int32_t> ls = labels.toVector();
    for (auto it = ls.rbegin(); it != ls.rend(); ++it) {
        const int32_t l = *it;
        if (l == 0) continue;
        if (anyWithin || std::binary_search(single.begin(), single.end(), l)) continue;
        LabelSet c = current.with(l);
        if (state.solved.holdsSubsetOf(c)) continue;
        for (size_t i = 0; i < given.size(); ++i)
            if (holdsCurrent[i] && !dropped[i] && given[i].size() > c.size() && given[i].contains(l)) dropped[i] = 1;
        // A label of current leaves current itself, below the ones added.
        std::erase_if(added, [&](const LabelSet& a) { return a.size() > c.size() && c.isSubsetOf(a); });
        added.push_back(std::move(c));
    }
    std::deque<LabelSet> next(std::make_move_iterator(added.rbegin()), std::make_move_iterator(added.rend()));
    for (size_t i = 0; i < given.size(); ++i)
        if (!dropped[i]) next.push_back(given[i]);
    state.pending = std::move(next);
    return state;
}

}  // namespace qx
