#include "slicer/lisp_string.h"

#include <cstdint>

namespace qx {

namespace {

bool keptTrailByte(uint8_t b) {
    return b == 0x80 || (b >= 0x98 && b <= 0x9B) || b == 0x9F || (b >= 0xA7 && b <= 0xA9) ||
           b == 0xBC || b == 0xBD;
}

// A three-byte UTF-8 character led by E2 or E3 whose two trailing bytes are
// in the kept set. Every such sequence is well formed.
bool keptCharacterAt(std::string_view s, size_t i) {
    auto at = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
    return i + 2 < s.size() && (at(i) == 0xE2 || at(i) == 0xE3) && keptTrailByte(at(i + 1)) &&
           keptTrailByte(at(i + 2));
}

void octal(std::string& out, uint8_t b) {
    out += '\\';
    out += static_cast<char>('0' + (b >> 6));
    out += static_cast<char>('0' + ((b >> 3) & 7));
    out += static_cast<char>('0' + (b & 7));
}

}  // namespace

std::string escapeLispString(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (size_t i = 0; i < text.size(); ++i) {
        auto b = static_cast<uint8_t>(text[i]);
        if (b >= 0x20 && b <= 0x7E) {
            if (b == '"' || b == '\\') out += '\\';
            out += static_cast<char>(b);
        } else if (b >= 0x07 && b <= 0x0D) {
            out += '\\';
            out += "abtnvfr"[b - 0x07];
        } else if (b < 0x20) {
            // 0x1C becomes a backslash after the circumflex, which Emacs
            // reads only when it is escaped in turn.
            out += "\\^";
            if (b + 64 == '\\') out += '\\';
            out += static_cast<char>(b + 64);
        } else if (keptCharacterAt(text, i)) {
            out.append(text.substr(i, 3));
            i += 2;
        } else {
            octal(out, b);
        }
    }
    return out;
}

}  // namespace qx
