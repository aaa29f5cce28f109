/*
 * Decides which strings can stand as name tokens and converts between strings and their written
 * form. Writing leaves a string alone where it would read back the same and otherwise hex-encodes
 * the bytes that are not name characters; decodeName reverses this.
 */
#include "zarvo/ascii/ascii_names.h"

namespace qx::zarvo {

bool isNameChar(unsigned char c) {
    if (c < 33 || c > 126) return false;
    switch (c) {
        case '"': case '(': case ')': case ',': case '.': case ':': case ';':
        case '[': case '\\': case ']': case '{': case '}': return false;
        default: return true;
    }
}

bool isEscapableChar(unsigned char c) {
    if (c < 32 || c > 126) return false;
    return c != '"' && c != '(' && c != ')' && c != ';' && c != '\\';
}

bool isNameToken(std::string_view s) {
    if (s.empty()) return false;
    for (size_t i = 0; i < s.size(); ++i) {
        auto c = static_cast<unsigned char>(s[i]);
        if (isNameChar(c) || c == '\\') continue;
        // Looks back one byte: in a\.b the dot passes because a backslash precedes it, while a.b
        // is refused.
        if (i > 0 && s[i - 1] == '\\' && isEscapableChar(c)) continue;
        return false;
    }
    return true;
}

namespace {

bool writtenAsItStands(std::string_view s) {
    // A final backslash could escape the delimiter written next, such as a comma, and an existing
    // \x could be decoded as a byte.
    return isNameToken(s) && s.back() != '\\' && s.find("\\x") == std::string_view::npos;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

void appendEncodedName(std::string& out, std::string_view s, bool required) {
    if (s.empty()) {
        if (required) out += "\\x";
        return;
    }
    if (writtenAsItStands(s)) {
        out += s;
        return;
    }
    static const char kHex[] = "0123456789abcdef";
    for (char ch : s) {
        // Unsigned, so that bytes above 127 give table indexes from 0 to 15 below.
        auto c = static_cast<unsigned char>(ch);
        if (isNameChar(c)) {
            out += ch;
        } else {
            // A dot is byte 46, or 2 * 16 + 14, so a.b is written a\x2eb. A backslash is not a
            // name character and is encoded here as well.
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
}

std::string encodeRequiredName(std::string_view s) {
    std::string out;
    appendEncodedName(out, s, true);
    return out;
}

std::string encodeOptionalName(std::string_view s) {
    std::string out;
    appendEncodedName(out, s, false);
    return out;
}

std::string decodeName(std::string_view t) {
    if (t.find('\\') == std::string_view::npos) return std::string(t);
    if (t == "\\x") return {};
    std::string out;
    out.reserve(t.size());
    for (size_t i = 0; i < t.size(); ++i) {
        // Needs two characters after the x; a shorter or non-hex sequence is copied as it stands.
        if (t[i] == '\\' && i + 3 < t.size() && t[i + 1] == 'x') {
            int hi = hexValue(t[i + 2]), lo = hexValue(t[i + 3]);
            if (hi >= 0 && lo >= 0) {
                out += char(hi << 4 | lo);
                // With the loop's own step this passes all four characters, so a decoded backslash
                // never starts another escape.
                i += 3;
                continue;
            }
        }
        out += t[i];
    }
    return out;
}

}  // namespace qx::zarvo
