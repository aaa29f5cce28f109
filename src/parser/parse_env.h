// What every parse of specification files shares: the cells that deferred
// rule values refer to, the node counters, and the current input's list of
// syntax errors. Built once per run and handed to every parseSourceFiles call.
#pragma once
#include <iosfwd>
#include <string>
#include <vector>

#include "grammar/action_context.h"
#include "parser/syntax_error.h"
#include "syntax/region.h"
#include "syntax/term.h"

namespace qx {

struct ParseEnvironment {
    ActionContext& cells;        // currentFileName, fixityScopes, infixErrorCell
    TermCounters& counters;      // labelCounter (not touched here), binderCounter
    std::ostream& out;           // console stream of the parse's failure lines
    std::vector<SyntaxError> syntaxErrors;  // the current input's, oldest first
    bool syntaxErrorSeen = false;           // set by every recorded syntax error
    // Whether each top-level declaration is built as soon as the parse has
    // settled it, rather than all after acceptance (same tree; less memory).
    bool buildWhileParsing = true;
};

}  // namespace qx
