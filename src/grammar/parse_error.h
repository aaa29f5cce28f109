// The parser's failure for text that the grammar accepts and the language
// forbids (an empty atom, an atom list without atoms). It carries the
// message and the regions of the offending text.
#pragma once
#include <string>

#include "base/failures.h"
#include "syntax/region.h"

namespace qx {

struct ParseError : Failure {
    std::string message;
    RegionList regions;
    ParseError(std::string m, RegionList r) : message(std::move(m)), regions(std::move(r)) {}
    const char* what() const noexcept override { return message.c_str(); }
};

}  // namespace qx
