// Syntax-error repair. Not built yet: every syntax error ends the parse of
// its input, as when no edit is found.
#include "parser/lr_driver.h"
#include "parser/parse_failures.h"

namespace qx {

ParseConfig repairSyntaxError(const TokenPair&, const Window&, const LrEnv&) { throw lr::ParseError(); }

}  // namespace qx
