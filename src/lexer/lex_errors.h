// The lexical failures of the scanner. The first one raised ends the scan
// of its input; the parse driver turns it into the input's report.
#pragma once
#include <string>

#include "base/failures.h"
#include "syntax/region.h"

namespace qx {

// Common shape: the input's name exactly as it was given, and one region.
struct LexFailure : Failure {
    std::string fileName;
    RegionList regions;
    LexFailure(std::string name, Region r) : fileName(std::move(name)), regions{r} {}
};

// A character that starts no token, or a stray character in a gap.
struct BadCharacter : LexFailure {
    using LexFailure::LexFailure;
    const char* what() const noexcept override { return "BadCharacter"; }
};

// End of input inside a comment; the region is the innermost open "(*".
struct UnclosedComment : LexFailure {
    using LexFailure::LexFailure;
    const char* what() const noexcept override { return "UnclosedComment"; }
};

// End of input, or a newline, inside a literal; the region is its opener.
struct UnclosedString : LexFailure {
    using LexFailure::LexFailure;
    const char* what() const noexcept override { return "UnclosedString"; }
};

// "*)" outside any comment.
struct ClosedComment : LexFailure {
    using LexFailure::LexFailure;
    const char* what() const noexcept override { return "ClosedComment"; }
};

// A literal closer that does not fit the open literal.
struct BadAtomsClosing : LexFailure {
    using LexFailure::LexFailure;
    const char* what() const noexcept override { return "BadAtomsClosing"; }
};

}  // namespace qx
