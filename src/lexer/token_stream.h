// The persistent token stream that the LR driver and its error repair read.
// A cell is read at most once; reading it again yields the same pair, so the
// driver's window and the repair can look ahead and go back freely.
#pragma once
#include <memory>
#include <optional>

#include "lexer/terminals.h"

namespace qx {

class ScannerState;  // lexer/scanner.h: the scanner of one input
struct TokenCell;
using TokenStream = Shared<TokenCell>;

struct TokenPair {
    Token token;
    TokenStream rest;
};

struct TokenCell {
    std::optional<TokenPair> pair;          // set once read
    std::shared_ptr<ScannerState> scanner;  // the input's scanner while unread
    // Long read chains are released without recursion.
    ~TokenCell() {
        if (pair && pair->rest && pair->rest.use_count() == 1) releaseChain();
    }

private:
    void releaseChain();
};

// Reads an unread cell from its scanner (the slow path of getRef).
const TokenPair& readCell(const TokenStream& s);

// The same pair as get, held by the cell: valid as long as the cell lives.
// Readers that walk far ahead use it to copy no token.
inline const TokenPair& getRef(const TokenStream& s) {
    if (s && s->pair) return *s->pair;
    return readCell(s);
}

// The next token and the stream after it. Raises the lexical failures
// (lexer/lex_errors.h); the cell then stays unread.
inline TokenPair get(const TokenStream& s) { return getRef(s); }

// The first cell of an input.
TokenStream makeTokenStream(std::shared_ptr<ScannerState> scanner);

// A cell that already holds a pair: puts a token in front of a stream
// (used by the error repair to insert tokens).
TokenStream prependToken(Token t, TokenStream rest);

}  // namespace qx
