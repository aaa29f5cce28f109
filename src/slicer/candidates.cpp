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
    // The candidates pending before the call: the containment test looks at
    // these only, not at the ones this call adds.
    const std::deque<LabelSet> given = state.pending;
    auto pendingCovers = [&](const LabelSet& c) {
        return std::any_of(given.begin(), given.end(), [&](const LabelSet& s) { return s.isSubsetOf(c); });
    };
    std::vector<int32_t> ls = labels.toVector();
    for (auto it = ls.rbegin(); it != ls.rend(); ++it) {
        if (*it == 0) continue;
        LabelSet c = current.with(*it);
        if (pendingCovers(c) || state.solved.holdsSubsetOf(c)) continue;
        std::deque<LabelSet> next;
        for (LabelSet& p : state.pending) {
            bool properSuperset = p.size() > c.size() && c.isSubsetOf(p);
            if (!properSuperset) next.push_back(std::move(p));
        }
        next.push_front(std::move(c));
        state.pending = std::move(next);
    }
    return state;
}

}  // namespace qx
