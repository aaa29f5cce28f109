// Console texts of the check compared across runs: every count of
// milliseconds ("12ms") becomes "Nms".
#pragma once
#include <algorithm>
#include <cctype>
#include <string>

namespace qx::test {

inline std::string maskTimes(const std::string& text) {
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        size_t j = i;
        while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) ++j;
        if (j > i && text.compare(j, 2, "ms") == 0) {
            out += "N";
        } else {
            out.append(text, i, std::max(j, i + 1) - i);
            j = std::max(j, i + 1);
        }
        i = j;
    }
    return out;
}

}  // namespace qx::test
