/*
 * Reads a limit from text and orders it against 64-bit integers by sign and digit string, never
 * converting the text to a number. Both factories produce one canonical form, which the comparison
 * and the defaulted equality depend on.
 */
#include "driver/time_limit.h"

namespace qx {

namespace {
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Compares two digit strings without leading zeros by magnitude.
int compareMagnitude(const std::string& a, const std::string& b) {
    // Without leading zeros the longer string is the larger number, so "99" is below "100"; at
    // equal length, character order is numeric order.
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}
}  // namespace

TimeLimit TimeLimit::fromInt(int64_t v) {
    bool neg = v < 0;
    // The magnitude in unsigned arithmetic, so that the smallest value works.
    uint64_t m = neg ? uint64_t(0) - uint64_t(v) : uint64_t(v);
    return TimeLimit(neg, std::to_string(m));
}

std::optional<TimeLimit> TimeLimit::read(std::string_view word) {
    size_t i = 0;
    while (i < word.size() && isBlank(word[i])) ++i;
    bool neg = false;
    if (i < word.size() && (word[i] == '+' || word[i] == '-' || word[i] == '~')) {
        neg = word[i] != '+';
        ++i;
    }
    size_t start = i;
    while (i < word.size() && isDigit(word[i])) ++i;
    if (i == start) return std::nullopt;
    while (start + 1 < i && word[start] == '0') ++start;
    // The last digit always survives the stripping: "007" gives "7", "000" gives "0".
    std::string digits(word.substr(start, i - start));
    // A signed zero would compare below 0 and differ from the default value.
    if (digits == "0") neg = false;
    return TimeLimit(neg, std::move(digits));
}

int TimeLimit::compare(int64_t v) const {
    TimeLimit other = fromInt(v);
    if (negative_ != other.negative_) return negative_ ? -1 : 1;
    int m = compareMagnitude(digits_, other.digits_);
    // Among negatives the larger magnitude is lower: -5 against -3 has m = 1 and returns -1.
    return negative_ ? -m : m;
}

std::string TimeLimit::toString() const { return negative_ ? "-" + digits_ : digits_; }

}  // namespace qx
