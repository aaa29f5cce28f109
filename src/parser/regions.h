// Regions of the text strictly between two token positions.
#pragma once
#include <algorithm>
#include <cstdint>
#include <span>
#include <utility>

#include "syntax/region.h"
#include "syntax/term.h"

namespace qx {

// A list of regions that keeps a few inline and spills to a vector beyond
// them: the text between two tokens of one line is one region, so the tree
// builders hand such lists down without allocating.
class ShortRegions {
public:
    ShortRegions() = default;
    explicit ShortRegions(RegionsArg r) { append(r); }
    ShortRegions(const ShortRegions& o) { append(o); }
    ShortRegions& operator=(const ShortRegions& o) {
        if (this != &o) {
            clear();
            append(o);
        }
        return *this;
    }
    ShortRegions(ShortRegions&& o) noexcept { *this = std::move(o); }
    ShortRegions& operator=(ShortRegions&& o) noexcept {
        if (this == &o) return *this;
        size_ = o.size_;
        for (uint32_t i = 0; i < size_ && i < kInline; ++i) inline_[i] = o.inline_[i];
        spill_ = std::move(o.spill_);
        o.clear();
        return *this;
    }

    void push_back(Region r) {
        if (size_ < kInline) {
            inline_[size_] = r;
        } else {
            if (size_ == kInline) spill_.assign(inline_, inline_ + kInline);
            spill_.push_back(r);
        }
        ++size_;
    }
    void append(RegionsArg r) {
        for (const Region& x : r) push_back(x);
    }
    void clear() {
        size_ = 0;
        spill_.clear();
    }

    const Region* data() const { return size_ <= kInline ? inline_ : spill_.data(); }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const Region* begin() const { return data(); }
    const Region* end() const { return data() + size_; }

    operator RegionsArg() const { return RegionsArg(std::span<const Region>(data(), size_)); }
    operator RegionList() const { return RegionList(begin(), end()); }
    friend bool operator==(const ShortRegions& a, const RegionList& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }

private:
    static constexpr uint32_t kInline = 4;
    Region inline_[kInline];
    uint32_t size_ = 0;
    RegionList spill_;  // every region once there are more than kInline
};

// The later position first. Across lines it marks a fixed pattern of
// one-column regions (it knows nothing of line lengths). Raises Impossible
// when the later position is in column 0.
RegionList regionsBetween(Position later, Position earlier);
// The same as a short list.
ShortRegions shortRegionsBetween(Position later, Position earlier);

// The position one column to the left; Impossible at column 0.
Position downPos(Position p);

}  // namespace qx
