// parseSourceFiles: the inputs of one call parsed one at a time, each from a
// clean per-input state, then merged into one program tree.
#pragma once
#include <string>
#include <vector>

#include "parser/input.h"
#include "parser/lr_driver.h"
#include "parser/parse_env.h"
#include "syntax/term.h"

namespace qx {

TermP parseSourceFiles(const std::vector<std::string>& names, ParseEnvironment& env);

// The same loop over an explicit way of opening the inputs.
TermP parseSourceFilesWith(const std::vector<std::string>& names, ParseEnvironment& env, const InputOpener& open);

// Appends one syntax error of the input `inputName` to env.syntaxErrors, with
// the message "NAME:L.C-L.C: TEXT", and sets env.syntaxErrorSeen.
void recordSyntaxError(ParseEnvironment& env, const std::string& inputName, const std::string& text, Position left,
                       Position right);

// The error callback of one input, bound to its name.
SyntaxErrorCallback makeRecordSyntaxError(ParseEnvironment& env, std::string inputName);

}  // namespace qx
