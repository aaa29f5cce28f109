// Decimal text of the solver's integers, in the form its printers share:
// "~" rather than "-" before the digits of a negative value.
#pragma once
#include <cstdint>
#include <string>

namespace qx {

inline void appendInt(std::string& out, int32_t n) {
    // Widened first, so that the smallest value has an absolute value too.
    int64_t v = n;
    if (v < 0) {
        out += '~';
        v = -v;
    }
    char digits[12];
    int k = 0;
    do {
        digits[k++] = char('0' + v % 10);
        v /= 10;
    } while (v != 0);
    while (k > 0) out += digits[--k];
}

inline std::string intText(int32_t n) {
    std::string s;
    appendInt(s, n);
    return s;
}

}  // namespace qx
