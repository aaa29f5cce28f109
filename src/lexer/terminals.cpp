/*
 * Maps terminal numbers to display names through a table expanded from terminals.def, whose entry
 * order must therefore follow the numbers.
 */
#include "lexer/terminals.h"

#include <array>

namespace qx {

namespace {
constexpr std::array<std::string_view, kTerminalCount> kNames = {
#define TERMINAL(n, id, name) name,
#include "lexer/terminals.def"
#undef TERMINAL
};
}  // namespace

std::string_view terminalName(int terminal) {
    if (terminal < 0 || terminal >= kTerminalCount) return "bogus-term";
    return kNames[terminal];
}

}  // namespace qx
