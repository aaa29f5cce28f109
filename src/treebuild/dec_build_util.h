// Small helpers of the declaration, binding, pattern and type builders.
#pragma once
#include "treebuild/frame.h"

namespace qx {

// The one-character region of a bracket or separator at position p.
inline Region onePos(Position p) { return {p, p}; }

}  // namespace qx
