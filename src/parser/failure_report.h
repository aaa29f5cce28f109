// The per-input failure report: classifies a failure of one input's scan,
// parse or tree building, writes its console line and returns the input's
// unparsed-file tree.
#pragma once
#include <exception>
#include <string>

#include "parser/parse_env.h"
#include "syntax/term.h"

namespace qx {

TermP reportParseFailure(std::exception_ptr failure, const std::string& inputName, ParseEnvironment& env);

}  // namespace qx
