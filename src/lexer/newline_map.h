// Where each line's newline character stands: line number -> its column.
// Lines are entered in increasing order, so the map is a dense vector.
#pragma once
#include <cstdint>
#include <optional>
#include <vector>

namespace qx {

class NewlineMap {
public:
    // Enters line (from 1) with column, replacing an earlier entry.
    void set(int32_t line, int32_t column) {
        if (line < 1) return;
        size_t i = size_t(line) - 1;
        if (i == cols_.size()) {
            // The scanner's case: the line after the last one entered.
            cols_.push_back(column);
            ++count_;
            return;
        }
        if (i > cols_.size()) cols_.resize(i + 1, kAbsent);
        if (cols_[i] == kAbsent) ++count_;
        cols_[i] = column;
    }
    std::optional<int32_t> find(int32_t line) const {
        if (line < 1 || size_t(line) > cols_.size()) return std::nullopt;
        int32_t c = cols_[size_t(line) - 1];
        if (c == kAbsent) return std::nullopt;
        return c;
    }
    size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    void clear() {
        cols_.clear();
        count_ = 0;
    }

private:
    static constexpr int32_t kAbsent = INT32_MIN;
    std::vector<int32_t> cols_;
    size_t count_ = 0;
};

}  // namespace qx
