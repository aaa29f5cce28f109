// Regions of the text strictly between two token positions.
#pragma once
#include "syntax/region.h"

namespace qx {

// The later position first. Across lines it marks a fixed pattern of
// one-column regions (it knows nothing of line lengths). Raises Impossible
// when the later position is in column 0.
RegionList regionsBetween(Position later, Position earlier);

// The position one column to the left; Impossible at column 0.
Position downPos(Position p);

}  // namespace qx
