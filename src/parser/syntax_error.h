// One lexical or syntax error of an input, as it travels to the input's
// error tree: its regions and its full message.
#pragma once
#include <string>
#include <string_view>

#include "syntax/region.h"

namespace qx {

struct SyntaxError {
    RegionList regions;
    std::string message;
};

// The entry that the error callback of an input records for a syntax error:
// one region from `from` to `to`, and the message
// NAME ":" L "." C "-" L "." C ": " TEXT, both positions always written.
SyntaxError makeSyntaxError(std::string_view fileName, std::string_view text, Position from, Position to);

}  // namespace qx
