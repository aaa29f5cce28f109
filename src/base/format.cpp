/*
 * Joins strings into one text, decorating each item as the style asks; an empty list gives just
 * opening and closing.
 */
#include "base/format.h"

namespace qx {

// The closing text comes before the opening one, and both are plain strings, so swapped arguments
// still compile.
std::string format(const std::vector<std::string>& items, const std::string& separator,
                   FormatStyle style, const std::string& closing, const std::string& opening) {
    std::string out = opening;
    for (size_t i = 0; i < items.size(); ++i) {
        // Between items only: a and b with separator ", " and Parenthesised give "(a), (b)".
        if (i) out += separator;
        switch (style) {
            case FormatStyle::BackQuoted: out += '`'; out += items[i]; out += '`'; break;
            case FormatStyle::ColonV: out += items[i]; out += ":v"; break;
            case FormatStyle::Parenthesised: out += '('; out += items[i]; out += ')'; break;
            case FormatStyle::S0: case FormatStyle::S1: case FormatStyle::S2:
            case FormatStyle::S3: case FormatStyle::S4: case FormatStyle::S7:
            case FormatStyle::S8: case FormatStyle::S10: case FormatStyle::S11:
            case FormatStyle::S12: out += items[i]; break;
        }
    }
    out += closing;
    return out;
}

}  // namespace qx
