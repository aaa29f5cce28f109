// Regions of the text strictly between two token positions.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <type_traits>
#include <utility>

#include "syntax/region.h"
#include "syntax/term.h"

namespace qx {

// A list of regions that keeps a few inline and spills to a vector beyond
// them: the text between two tokens of one line is one region, so the tree
// builders hand such lists down without allocating. The inline room is left
// uninitialised: such lists are made by the million and are mostly empty.
class ShortRegions {
public:
    ShortRegions() noexcept {}
    explicit ShortRegions(RegionsArg r) { append(r); }
    ShortRegions(const ShortRegions& o) { append(o); }
    ShortRegions& operator=(const ShortRegions& o) {
        if (this != &o) {
            clear();
            append(o);
        }
        return *this;
    }
    ShortRegions(ShortRegions&& o) noexcept { take(o); }
    ShortRegions& operator=(ShortRegions&& o) noexcept {
        if (this != &o) {
            spill_.clear();
            take(o);
        }
        return *this;
    }

    void push_back(Region r) {
        if (size_ < kInline) {
            inlineAt()[size_] = r;
        } else {
            if (size_ == kInline) spill_.assign(inlineAt(), inlineAt() + kInline);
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

    const Region* data() const { return size_ <= kInline ? inlineAt() : spill_.data(); }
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
    static_assert(std::is_trivially_copyable_v<Region>);

    Region* inlineAt() noexcept { return reinterpret_cast<Region*>(inline_); }
    const Region* inlineAt() const noexcept { return reinterpret_cast<const Region*>(inline_); }
    // Leaves o empty.
    void take(ShortRegions& o) noexcept {
        size_ = o.size_;
        if (size_ <= kInline) {
            if (size_) std::memcpy(inline_, o.inline_, size_ * sizeof(Region));
        } else {
            spill_.swap(o.spill_);
        }
        o.size_ = 0;
    }

    alignas(Region) unsigned char inline_[kInline * sizeof(Region)];
    uint32_t size_ = 0;
    RegionList spill_;  // every region once there are more than kInline
};

// The general case of shortRegionsBetween, out of line.
ShortRegions shortRegionsBetweenLines(Position later, Position earlier);

// The later position first. Across lines it marks a fixed pattern of
// one-column regions (it knows nothing of line lengths). Raises Impossible
// when the later position is in column 0.
RegionList regionsBetween(Position later, Position earlier);
// The same as a short list. Inline for the common case, two positions on
// one line, clear of column 0 and of the largest column.
inline ShortRegions shortRegionsBetween(Position later, Position earlier) {
    if (earlier.line != later.line || later.column <= 0 || earlier.column == INT32_MAX)
        return shortRegionsBetweenLines(later, earlier);
    ShortRegions out;
    if (later.column - 1 >= earlier.column + 1) out.push_back({{later.line, earlier.column + 1}, {later.line, later.column - 1}});
    return out;
}

// The position one column to the left; Impossible at column 0.
Position downPos(Position p);

}  // namespace qx
