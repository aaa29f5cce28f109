// The texts of error kinds: the English text of the reports, the three-letter
// code of the slice files and the constructor syntax of the debug dumps.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "solver/error_kind.h"

namespace qx {

// The kind worded for the user, without a line feed; fields unescaped.
std::string toStringErrorKindText(const ErrorKind& kind);

// The code a slice file gives the kind: three upper-case letters.
std::string_view lispCodeOfKind(const ErrorKind& kind);

// "[(name,label),...]": type constructors with their labels.
std::string toStringTyconErrors(const std::vector<NamedEndpoint>& list);

// The kind in constructor syntax, e.g. "CTYVARCLASH((x,12),(y,30))".
std::string toStringErrorKind(const ErrorKind& kind);

}  // namespace qx
