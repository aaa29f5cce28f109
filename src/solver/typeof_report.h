// The report of a `typeof` declaration: the line that shows the scheme an
// identifier has at that point of the program.
#pragma once
#include <string>

#include "constraints/env.h"
#include "platform/console.h"

namespace qx {

// What the search of the typing context gave for the identifier: an
// environment variable met first (nothing is reported), no value binder, or
// the scheme of the most recent one.
struct TypeofAnswer {
    enum class Kind : uint8_t { UNDETERMINED, NOT_FOUND, FOUND } kind;
    const Scheme* scheme = nullptr;  // set for FOUND
};

// "_" for a monomorphic scheme; otherwise the quantifier, the bound, ".",
// the constraints (polymorphic schemes with any) and the type.
std::string typeofSchemeText(const Scheme& s);

// "[TYPEOF: " id " has type " scheme "]\n" or "[TYPEOF: " id " not found]\n";
// empty for an undetermined answer.
std::string typeofLine(const std::string& id, const TypeofAnswer& answer);

// Writes the line, if any, with one write and flushes.
void writeTypeofReport(OutStream& out, const std::string& id, const TypeofAnswer& answer);

// The report in the form the solver's walk calls it once the search met no
// environment variable: found is null when the identifier has no value
// binder. Without a stream nothing is written.
void reportTypeof(const std::string& id, const Scheme* found, OutStream* out);

}  // namespace qx
