// The reader of Zarvo ASCII term files: the LR parser over the term-file
// grammar (term_grammar.y), its syntax-error repair, and the conversion of
// what it accepts into terms.
//
// What the reader makes of the text: "{" V ":" K ("," VALUE ":" KIND)* "}"
// "(" bound terms separated by ";" ")" is the term with opid (K, V); the
// list form "{}(" terms ")" is a "!wf" term over plain bound terms; a bound
// term whose operator is written exactly "bound_id" is a binder of the
// names given as its parameter values over its one subterm. Names are
// decoded after scanning (ascii_names.h); the binder test reads the raw
// text. An object separator may follow any term.
#pragma once
#include <ostream>
#include <string>
#include <vector>

#include "base/failures.h"
#include "zarvo/ascii/scanner.h"
#include "zarvo/terms/term.h"

namespace qx::zarvo {

// A term file that cannot be opened, read or closed.
struct TermFileAccessFailure : Failure {
    std::string operation;  // "open", "read" or "close"
    std::string path;
    TermFileAccessFailure(std::string op, std::string p) : operation(std::move(op)), path(std::move(p)) {}
    const char* what() const noexcept override { return "term file access failure"; }
};

// Parses everything the scanner delivers. A syntax error is repaired when a
// small change of the tokens at that point (one or two tokens inserted, one
// deleted or replaced) lets the parse go on: the message "syntax error: "
// followed by "inserting ", "deleting " or "replacing " T " with " and the
// terminal names, each after one blank, goes to out, syntaxError is set and
// the parse continues. Otherwise "syntax error found at " and the offending
// terminal's name are written and lr::ParseError is raised. Every message
// ends with a newline and is flushed. A "bound_id" bound term that is not a
// binder (opid kind other than "OPID", or not exactly one subterm binding
// nothing) raises Impossible with the empty message once the parse has
// accepted. Uses no recursion.
std::vector<zarvo_term> parseAsciiTerms(TermFileScanner& scanner, std::ostream& out, bool& syntaxError);

// Reads the term files in order and returns all their terms, in text
// order. Files are opened as text (CR LF read as LF). With `progress`,
// each file is framed by "[start parsing " PATH "]\n" and
// "[end parsing " PATH ": " SECONDS "s]\n" (whole seconds of real time,
// truncated). Failures, each ending the whole read: TermFileAccessFailure
// (a file cannot be opened, read or closed), Fail "unparsable" after a
// repaired syntax error (once the end line is written), lr::ParseError, and
// Impossible "" as for parseAsciiTerms; the output stream's own failures
// pass. Every file is closed on every path, and at most one is open at a
// time.
std::vector<zarvo_term> parseAsciiFiles(const std::vector<std::string>& files, bool progress, std::ostream& out);

}  // namespace qx::zarvo
