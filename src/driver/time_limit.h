// A count of milliseconds of any size, as the command line may give it.
// Held as a sign and its decimal digits, so that no value is rounded or
// wraps; elapsed times compare against it exactly.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qx {

class TimeLimit {
public:
    TimeLimit() = default;  // zero
    static TimeLimit fromInt(int64_t v);
    // The integer at the start of a word: leading white space, an optional
    // sign ("+", or "-" and "~" for negative), then the longest run of
    // decimal digits; anything after them is ignored. None without a digit.
    static std::optional<TimeLimit> read(std::string_view word);

    // <0, 0 or >0 as this limit is below, equal to or above v.
    int compare(int64_t v) const;
    bool negative() const { return negative_; }
    // Decimal text, "-" in front of a negative value.
    std::string toString() const;

    friend bool operator==(const TimeLimit&, const TimeLimit&) = default;

private:
    TimeLimit(bool negative, std::string digits) : negative_(negative), digits_(std::move(digits)) {}
    bool negative_ = false;   // never set for zero
    std::string digits_ = "0";  // no leading zeros
};

}  // namespace qx
