// The per-input failure report: classifies a failure of one input's scan,
// parse or tree building, writes its console line and returns the input's
// unparsed-file tree.
#pragma once
#include <exception>
#include <string>
#include <vector>

#include "parser/parse_env.h"
#include "parser/unparsed_tree.h"
#include "syntax/term.h"

namespace qx {

// What a failure of an input becomes: its console line and the errors that
// stand for the input.
struct FailureReport {
    const char* consoleLine;
    std::vector<SyntaxError> errors;
};

// The driver's ParseError (no repair found) hands over the syntax errors
// recorded so far; every other failure stands alone as one error.
FailureReport classifyParseFailure(std::exception_ptr failure, const std::string& inputName,
                                   const std::vector<SyntaxError>& recorded);

// Writes and flushes the console line (a stream that fails there ends the
// whole call as an inaccessible input) and returns the unparsed-file tree of
// the failure's errors. A failure of that tree is not caught.
TermP reportParseFailure(std::exception_ptr failure, const std::string& inputName, ParseEnvironment& env,
                         const LineEnds& ends);

}  // namespace qx
