// Test helper: token streams from blank-separated words, without the scanner.
// Fixed texts map to their terminals; 'x is a TYPEVAR, digits a NUM, #x an
// ATOM, "x" a STRING, anything else an ID. Each word sits on line 1 at its
// own column (";;" gives two SEMICOLON tokens); EOF follows the last word.
#pragma once
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "lexer/terminals.h"
#include "lexer/token_stream.h"
#include "../common/fixed_lexemes.h"

namespace qx::testing {

inline int fixedTerminal(const std::string& w) {
    static const std::map<std::string, int> m(fixedLexemes().begin(), fixedLexemes().end());
    auto it = m.find(w);
    return it == m.end() ? -1 : it->second;
}

inline std::vector<Token> wordsToTokens(const std::string& text) {
    std::vector<Token> out;
    std::istringstream in(text);
    std::string w;
    int col = 1;
    while (in >> w) {
        if (w == ";;") {  // two SEMICOLON tokens, as the scanner gives them
            for (int k = 0; k < 2; ++k) {
                Token t;
                t.terminal = T::SEMICOLON;
                t.left = t.right = {1, col + k};
                out.push_back(std::move(t));
            }
            col += 3;
            continue;
        }
        Token t;
        t.left = {1, col};
        t.right = {1, col + int(w.size()) - 1};
        col += int(w.size()) + 1;
        int f = fixedTerminal(w);
        if (f >= 0) {
            t.terminal = f;
        } else {
            std::string v = w;
            if (w[0] == '\'') t.terminal = T::TYPEVAR;
            else if (isdigit((unsigned char)w[0])) t.terminal = T::NUM;
            else if (w[0] == '#') { t.terminal = T::ATOM; v = w.substr(1); }
            else if (w[0] == '"') { t.terminal = T::STRING; v = w.substr(1, w.size() - 2); }
            else t.terminal = T::ID;
            t.value = makePooled<const std::string>(v);
        }
        out.push_back(std::move(t));
    }
    return out;
}

// A stream of the given tokens followed by EOF (at the column after the last).
inline TokenStream streamOf(const std::vector<Token>& toks) {
    Token eof;
    eof.terminal = T::EOF_;
    int col = toks.empty() ? 1 : toks.back().right.column + 1;
    eof.left = eof.right = {1, col};
    TokenStream s = prependToken(eof, nullptr);
    for (size_t i = toks.size(); i-- > 0;) s = prependToken(toks[i], s);
    return s;
}

inline TokenStream streamOf(const std::string& text) { return streamOf(wordsToTokens(text)); }

}  // namespace qx::testing
