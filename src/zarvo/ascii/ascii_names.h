// The characters of the ASCII term syntax and the encoding of strings as
// name tokens.
//
// A name token is a run of name characters and backslashes in which an
// escapable character may follow a backslash; its text keeps the
// backslashes. Strings are written so that they read back unchanged:
// a string that is one name token, does not end in a backslash and holds
// no "\x" is written as it stands; any other string has each backslash and
// each byte that is not a name character written as \xHH (lower-case
// hex). The reader decodes \xHH, and reads the lone token \x as the empty
// string; every other name, backslash escapes included, reads as written.
#pragma once
#include <string>
#include <string_view>

namespace qx::zarvo {

// Name characters: 33 to 126 except the double quote ( ) , . : ; [ \ ] { }.
bool isNameChar(unsigned char c);
// Escapable after a backslash: 32 to 126 except the double quote ( ) ; \.
bool isEscapableChar(unsigned char c);

// True when s as a whole is scanned as one name token.
bool isNameToken(std::string_view s);

// The text written for a string in a position where the grammar needs a
// name (opid value and kind, parameter kinds): the empty string becomes
// the lone \x.
std::string encodeRequiredName(std::string_view s);
// The text written for a parameter value or a bound name, which may be
// empty (then nothing is written).
std::string encodeOptionalName(std::string_view s);
// Appends the encoded form of s (empty for the empty string).
void appendEncodedName(std::string& out, std::string_view s, bool required);

// The string a name token stands for.
std::string decodeName(std::string_view token);

}  // namespace qx::zarvo
