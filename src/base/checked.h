// Checked 32-bit arithmetic for counters and integer values.
#pragma once
#include <cstdint>
#include "base/failures.h"

namespace qx {

inline int32_t checkedAdd(int32_t a, int32_t b) {
    int32_t r;
    if (__builtin_add_overflow(a, b, &r)) throw Overflow();
    return r;
}
inline int32_t checkedSub(int32_t a, int32_t b) {
    int32_t r;
    if (__builtin_sub_overflow(a, b, &r)) throw Overflow();
    return r;
}
inline int32_t checkedMul(int32_t a, int32_t b) {
    int32_t r;
    if (__builtin_mul_overflow(a, b, &r)) throw Overflow();
    return r;
}

// A cell that hands out fresh numbers: read n, store n + 1, return n.
// On overflow the cell keeps n.
class Counter {
public:
    explicit Counter(int32_t start = 1) : next_(start) {}
    int32_t take() {
        int32_t n = next_;
        next_ = checkedAdd(n, 1);
        return n;
    }
    int32_t peek() const { return next_; }
    void reset(int32_t v = 1) { next_ = v; }

private:
    int32_t next_;
};

}  // namespace qx
