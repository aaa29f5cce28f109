// Requests and answers on a helper's pipe as 4-byte words.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "syntax/label_set.h"

namespace qx {

inline void appendWord(std::string& out, int32_t w) { out.append(reinterpret_cast<const char*>(&w), sizeof w); }

inline void appendLabels(std::string& out, const LabelSet& labels) {
    for (int32_t l : labels) appendWord(out, l);
}

// The words of text (a trailing part of a word is dropped).
inline std::vector<int32_t> wordsOf(std::string_view text) {
    std::vector<int32_t> words(text.size() / sizeof(int32_t));
    if (!words.empty()) std::memcpy(words.data(), text.data(), words.size() * sizeof(int32_t));
    return words;
}

}  // namespace qx
