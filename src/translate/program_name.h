// The specification name that a file without a `specification` header takes
// from its path.
#pragma once
#include <string>
#include <string_view>

namespace qx::tr {

// The last component of the path (components separated by slash or
// backslash, after an optional drive such as "C:"), without its extension:
// the text from the last "." on, removed only when that "." is neither the
// first nor the last character. Written by hand so that every platform
// reads Windows paths alike.
std::string defaultSpecificationName(std::string_view path);

}  // namespace qx::tr
