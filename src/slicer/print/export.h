// The slice text printer: a labelled tree, or an error slice whose dropped
// parts are DOTS_D holes, printed back as specification text.
#pragma once
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"
#include "syntax/term.h"

namespace qx {

// The text of t and its subtree. On a node of a shape the printer does not
// know, that node's debug text goes to out (flushed, no line break) and the
// call fails with Impossible "wrong term format"; nothing else is written.
// ("export" itself is a reserved word of the language we write in.)
std::string exportTerm(const Term& t, OutStream& out);
inline std::string exportTerm(const TermP& t, OutStream& out) { return exportTerm(*t, out); }
// The same, for stages that write through a standard stream.
std::string exportTerm(const Term& t, std::ostream& out);

// The texts of the terms, in order, with sep between neighbours.
std::string exportList(std::string_view sep, const TermList& terms, OutStream& out);

// The atoms of an atom-list value: the text cut at every run of three
// backquotes, scanning left to right; empty atoms are kept.
std::vector<std::string> splitAtoms(std::string_view text);

// A string or atom constant's value in the escaped form of the language.
std::string escapeConstant(std::string_view value);

}  // namespace qx
