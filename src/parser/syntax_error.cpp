/*
 * Builds an error's record, appending the file name, both positions and the text to one string.
 */
#include "parser/syntax_error.h"

#include <charconv>

namespace qx {

namespace {

void appendInt(std::string& s, int32_t v) {
    // The longest int32_t, -2147483648, takes 11 characters, so the conversion always fits.
    char buf[16];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    s.append(buf, r.ptr);
}

void appendPos(std::string& s, Position p) {
    appendInt(s, p.line);
    s += '.';
    appendInt(s, p.column);
}

}  // namespace

SyntaxError makeSyntaxError(std::string_view fileName, std::string_view text, Position from, Position to) {
    SyntaxError e;
    e.regions.push_back(Region{from, to});
    // The 32 covers six separator characters and 26 digits; longer numbers just make the string
    // grow.
    e.message.reserve(fileName.size() + text.size() + 32);
    e.message.append(fileName);
    e.message += ':';
    appendPos(e.message, from);
    e.message += '-';
    appendPos(e.message, to);
    e.message += ": ";
    e.message.append(text);
    return e;
}

}  // namespace qx
