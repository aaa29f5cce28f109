// Opening one input of a parse. The scanner side owns this: it opens the
// file (reporting an inaccessible one and ending the call), resets the
// scanner's per-input cells and makes the input's first token stream cell.
#pragma once
#include <functional>
#include <string>

#include "lexer/token_stream.h"
#include "parser/parse_env.h"

namespace qx {

struct SpecInput {
    TokenStream first;            // the first cell, holding the input's scanner
    std::function<void()> close;  // closes the input stream (may be empty)
};

using InputOpener = std::function<SpecInput(const std::string& name, ParseEnvironment& env)>;

// Opens a specification file for parsing.
SpecInput openSpecInput(const std::string& name, ParseEnvironment& env);

}  // namespace qx
