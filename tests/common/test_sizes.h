// Sizes of the large-input and model-comparison tests. The sanitizer build
// (QX_REDUCED_SIZES) runs them smaller: its checks make every step many
// times slower, and the full sizes keep running in the normal build. Deep
// nesting keeps its depth where that is cheap, since the sanitizer's larger
// frames are what it tests.
#pragma once

namespace qx::test {

#ifdef QX_REDUCED_SIZES
inline constexpr bool kReducedSizes = true;
#else
inline constexpr bool kReducedSizes = false;
#endif

// `full` in the normal build, `reduced` in the sanitizer build.
constexpr int sized(int full, int reduced) { return kReducedSizes ? reduced : full; }

}  // namespace qx::test
