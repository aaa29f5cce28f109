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

bool terminalHasValue(int terminal) {
    switch (terminal) {
        case T::ID: case T::NUM: case T::TYPEVAR: case T::INT: case T::REAL:
        case T::ATOM: case T::ATOMS: case T::STRING: return true;
        default: return false;
    }
}

}  // namespace qx
