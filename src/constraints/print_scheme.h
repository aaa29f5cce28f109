// Debug texts of type schemes and of the constraints they keep, in
// constructor form, one line without blanks.
#pragma once
#include <string>

#include "constraints/env.h"

namespace qx {

std::string toStringScheme(const Scheme& s);
void appendScheme(std::string& out, const Scheme& s);

// "SUBITY(" ... ")" and the other three forms; the environment printer
// writes ENVSUB entries with it too. The smaller side comes first.
void appendSubtyping(std::string& out, const Subtyping& s);

// "(" second choice "," first choice "," labels ")"
void appendOrConstraint(std::string& out, const OverloadingConstraint& c);

}  // namespace qx
