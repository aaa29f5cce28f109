// Opening one input of a parse. The scanner side owns this: it opens the
// file (reporting an inaccessible one and ending the call), resets the
// scanner's per-input cells and makes the input's first token stream cell.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "lexer/token_stream.h"
#include "parser/parse_env.h"

namespace qx {

struct SourceInput {
    TokenStream first;            // the first cell, holding the input's scanner
    std::function<void()> close;  // closes the input stream (may be empty)
    // The input's scanner, kept so that its newline map and the end of its
    // last line can place error regions after a failed parse (may be null).
    std::shared_ptr<ScannerState> scanner;
};

using InputOpener = std::function<SourceInput(const std::string& name, ParseEnvironment& env)>;

// Opens a specification file for parsing.
SourceInput openSourceInput(const std::string& name, ParseEnvironment& env);

}  // namespace qx
