// Sets of node labels: the dependencies of types and errors. A value type over
// a sorted vector, so that membership is a binary search and union and
// intersection are linear merges without per-element allocation.
#pragma once
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <vector>

namespace qx {

class LabelSet {
public:
    using const_iterator = std::vector<int32_t>::const_iterator;

    LabelSet() = default;

    // Any order, duplicates allowed.
    static LabelSet fromLabels(std::vector<int32_t> labels) {
        std::sort(labels.begin(), labels.end());
        labels.erase(std::unique(labels.begin(), labels.end()), labels.end());
        LabelSet s;
        s.v_ = std::move(labels);
        return s;
    }

    bool empty() const { return v_.empty(); }
    size_t size() const { return v_.size(); }
    const_iterator begin() const { return v_.begin(); }
    const_iterator end() const { return v_.end(); }

    bool contains(int32_t l) const { return std::binary_search(v_.begin(), v_.end(), l); }

    static LabelSet singleton(int32_t l) {
        LabelSet s;
        s.v_.push_back(l);
        return s;
    }
    // The smallest and the largest label; the set must not be empty.
    int32_t min() const { return v_.front(); }
    int32_t max() const { return v_.back(); }
    // The labels in ascending order.
    std::vector<int32_t> toVector() const { return v_; }

    // Removes l in place; an absent label leaves the set as it is.
    void erase(int32_t l) {
        auto it = std::lower_bound(v_.begin(), v_.end(), l);
        if (it != v_.end() && *it == l) v_.erase(it);
    }
    LabelSet without(int32_t l) const {
        LabelSet r = *this;
        r.erase(l);
        return r;
    }
    bool isSubsetOf(const LabelSet& o) const {
        return std::includes(o.v_.begin(), o.v_.end(), v_.begin(), v_.end());
    }

    // Adds l in place; a label already present leaves the set as it is.
    void insert(int32_t l) {
        // Labels mostly arrive in rising order: appending is the common case.
        if (v_.empty() || v_.back() < l) {
            v_.push_back(l);
            return;
        }
        auto it = std::lower_bound(v_.begin(), v_.end(), l);
        if (it == v_.end() || *it != l) v_.insert(it, l);
    }

    // The set with l added.
    LabelSet with(int32_t l) const {
        LabelSet r = *this;
        r.insert(l);
        return r;
    }

    void unite(const LabelSet& o) {
        if (o.v_.empty()) return;
        if (v_.empty() || v_.back() < o.v_.front()) {
            v_.insert(v_.end(), o.v_.begin(), o.v_.end());
            return;
        }
        *this = unionOf(*this, o);
    }

    friend LabelSet unionOf(const LabelSet& a, const LabelSet& b) {
        if (a.empty()) return b;
        if (b.empty()) return a;
        LabelSet r;
        r.v_.reserve(a.v_.size() + b.v_.size());
        std::set_union(a.v_.begin(), a.v_.end(), b.v_.begin(), b.v_.end(), std::back_inserter(r.v_));
        return r;
    }

    friend LabelSet intersectionOf(const LabelSet& a, const LabelSet& b) {
        LabelSet r;
        if (a.empty() || b.empty()) return r;
        r.v_.reserve(std::min(a.v_.size(), b.v_.size()));
        std::set_intersection(a.v_.begin(), a.v_.end(), b.v_.begin(), b.v_.end(),
                              std::back_inserter(r.v_));
        return r;
    }

    friend bool operator==(const LabelSet&, const LabelSet&) = default;
    // Lexicographic on the ascending labels, for ordered containers of sets.
    friend bool operator<(const LabelSet& a, const LabelSet& b) { return a.v_ < b.v_; }

private:
    std::vector<int32_t> v_;
};

// Inserts the labels of l into s one by one, in list order.
inline LabelSet addLabelList(const std::vector<int32_t>& l, LabelSet s) {
    if (l.size() > 8) {
        std::vector<int32_t> all(s.begin(), s.end());
        all.insert(all.end(), l.begin(), l.end());
        return LabelSet::fromLabels(std::move(all));
    }
    for (int32_t x : l) s.insert(x);
    return s;
}

}  // namespace qx
