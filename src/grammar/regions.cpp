/*
 * Computes the gaps between two token positions, with one template behind both list types so that
 * their results agree.
 */
#include "grammar/regions.h"

#include "base/checked.h"

namespace qx {

static const char* const kDownPos = "downPos: the current column coordinate is already 0";

Position downPos(Position p) {
    if (p.column == 0) throw Impossible(kDownPos);
    return {p.line, p.column - 1};
}

namespace {

template <class List>
List between(Position later, Position earlier) {
    List out;
    int32_t afterEarlier = checkedAdd(earlier.column, 1);
    if (earlier.line < later.line) {
        out.push_back({{earlier.line, afterEarlier}, {earlier.line, afterEarlier}});
        for (int32_t l = earlier.line + 1; l < later.line; ++l) out.push_back({{l, 1}, {l, 1}});
        Position end = downPos(later);
        if (end.column >= 1) out.push_back({{later.line, 1}, end});
        return out;
    }
    // Comes before the test for reversed lines, so column 0 throws even then.
    Position end = downPos(later);
    if (earlier.line > later.line) return out;
    if (end.column >= afterEarlier) out.push_back({{later.line, afterEarlier}, end});
    return out;
}

}  // namespace

RegionList regionsBetween(Position later, Position earlier) { return between<RegionList>(later, earlier); }

ShortRegions shortRegionsBetweenLines(Position later, Position earlier) {
    return between<ShortRegions>(later, earlier);
}

}  // namespace qx
