// The interactive session: every line of standard input is the right-hand
// side of a definition of `it`, checked with the specification file,
// converted, evaluated and answered with its value and type.
#pragma once
#include <string>

#include "driver/run.h"
#include "zarvo/eval/eval_print.h"
#include "zarvo/terms/term.h"

namespace qx {

// Reads lines from descriptor 0 until the quit line or the end of the input.
void runSession(DriverContext& ctx, const RunConfig& config);

// The type shown for a well-formedness statement: its quantified type
// variables named 'a, 'b ... 'z, 'aa ... and the type of `it` printed with
// those names; "-" for a statement of another shape.
std::string sessionTypeText(const zarvo::zarvo_term& statement);

}  // namespace qx
