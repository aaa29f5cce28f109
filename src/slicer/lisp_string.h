// Text inside an Emacs Lisp string literal of the files written for the
// editor front end.
#pragma once
#include <string>
#include <string_view>

namespace qx {

// The bytes of text as they stand between the double quotes of an Emacs Lisp
// string, so that Emacs reads back exactly these bytes: the double quote and
// the backslash escaped, control characters as \a \b \t \n \v \f \r or \^X
// (0x1C as \^ and an escaped backslash), and other bytes outside printable
// ASCII as three-digit octal escapes, the form Emacs reads. The UTF-8
// characters built only of the bytes 80, 98-9B, 9F, A7-A9, BC, BD, E2 and E3
// (the hole brackets among them) stay as they are; the bytes of that set are
// escaped everywhere else, so the file stays valid UTF-8 and Emacs decodes it
// as such.
std::string escapeLispString(std::string_view text);

}  // namespace qx
