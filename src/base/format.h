// The string joiner of the printers.
#pragma once
#include <string>
#include <vector>

namespace qx {

// Styles 5, 6 and 9 decorate items; the others leave them unchanged.
enum class FormatStyle : int {
    S0 = 0, S1, S2, S3, S4, BackQuoted, ColonV, S7, S8, Parenthesised, S10, S11, S12
};

std::string format(const std::vector<std::string>& items, const std::string& separator,
                   FormatStyle style, const std::string& closing, const std::string& opening);

}  // namespace qx
