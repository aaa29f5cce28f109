// Source positions and regions: plain values, passed by value.
#pragma once
#include <cstdint>
#include <vector>

namespace qx {

struct Position {
    int32_t line = 1;
    int32_t column = 1;
    friend bool operator==(const Position&, const Position&) = default;
};

// Both ends inclusive.
struct Region {
    Position from;
    Position to;
    friend bool operator==(const Region&, const Region&) = default;
};

using RegionList = std::vector<Region>;

}  // namespace qx
