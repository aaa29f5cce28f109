// Failures of the LR driver and of its reductions. None of them is a lexical
// failure; the per-input failure report tells them apart by type.
#pragma once
#include "base/failures.h"

namespace qx {

// A reduction whose stack entries do not fit its rule (or an unknown rule).
struct MlyAction : Failure {
    const char* what() const noexcept override { return "mlyAction"; }
};

namespace lr {

// The driver's syntax error for which the repair found no edit. Carries
// nothing (the tree builders' ParseError, with a message, is another type).
struct ParseError : Failure {
    const char* what() const noexcept override { return "ParseError"; }
};
// An empty stack where the driver needs an entry.
struct ParseImpossible : Failure {
    const char* what() const noexcept override { return "ParseImpossible"; }
};
// No goto entry for a state and nonterminal.
struct Goto : Failure {
    const char* what() const noexcept override { return "Goto"; }
};
// An action the driver's outer loop does not expect, or an accepted value
// that is not a file.
struct ParseInternal : Failure {
    const char* what() const noexcept override { return "ParseInternal"; }
};
// A state outside the tables.
struct IndexFailure : Failure {
    const char* what() const noexcept override { return "Subscript"; }
};

}  // namespace lr
}  // namespace qx
