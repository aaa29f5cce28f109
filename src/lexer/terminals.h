// The terminals of the specification grammar and the token record.
#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "base/pool.h"
#include "syntax/region.h"

namespace qx {

namespace T {
enum Terminal : int {
#define TERMINAL(n, id, name) id = n,
#include "lexer/terminals.def"
#undef TERMINAL
};
}  // namespace T
using Terminal = int;
constexpr int kTerminalCount = 83;

// Display name of a terminal; "bogus-term" outside 0..82.
std::string_view terminalName(int terminal);

// True for the terminals whose tokens carry their text (read on every
// shift, so inline).
constexpr bool terminalHasValue(int terminal) {
    switch (terminal) {
        case T::ID: case T::NUM: case T::TYPEVAR: case T::INT: case T::REAL:
        case T::ATOM: case T::ATOMS: case T::STRING: return true;
        default: return false;
    }
}

// The shared text of a token (plain counts: one thread at a time reads a
// token stream).
using TokenText = Shared<const std::string>;

struct Token {
    Terminal terminal = T::EOF_;
    // The text of a valued terminal; null for every other terminal. Shared so
    // that shifting a token onto the parse stack copies nothing.
    TokenText value;
    Position left;
    Position right;
};

}  // namespace qx
