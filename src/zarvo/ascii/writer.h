// The writer of the Zarvo ASCII term syntax.
//
// A term is written as "{" OPID-VALUE ":" OPID-KIND, then "," VALUE ":" KIND
// for each parameter, then "}"; with no bound terms "()" follows on the same
// line; otherwise a newline, the indentation, "(", the bound terms separated
// by ";" and a newline, and ")". Each level of bound terms is indented by
// one more blank. A bound term that binds names x1..xk is written as the
// wrapper term {bound_id:OPID,x1:v,...,xk:v} over its body, indented by
// one more blank again. Strings are encoded as name tokens (see
// ascii_names.h), and a term's own operator "bound_id" is written
// \x62ound_id, so that every term reads back as itself.
#pragma once
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "zarvo/terms/term.h"

namespace qx::zarvo {

// The text of a term whose bound-term list starts its lines with
// `indentation`. No leading indentation, no trailing newline. Never fails;
// walks without recursion.
std::string toStringAsciiTerm(const std::string& indentation, const zarvo_term& t);

// The same text written to out as it is made, in pieces: the text of a
// deeply nested term grows with the square of its depth (each level is
// indented once more), far beyond the term itself, and is never held whole.
void writeAsciiTerm(std::ostream& out, const std::string& indentation, const zarvo_term& t);

// The text of one bound term at the given indentation.
std::string toStringAsciiBterm(const std::string& indentation, const zarvo_bterm& b);

// Whether the texts toStringAsciiTerm("", t) of the terms, each followed by
// `after` bytes, would together be longer than limit bytes, told without
// writing them: every line break, blank of indentation, parenthesis and
// separator is counted, but of the names in braces only the braces and
// colons, so that the count never exceeds the text (a chain of terms with
// one bound term each indents every level once, so that its text grows
// with the square of its depth). Stops once past the limit; walks without
// recursion.
bool asciiTextExceeds(const std::vector<zarvo_term>& terms, uint64_t after, uint64_t limit);

}  // namespace qx::zarvo
