// The scanner of one specification input: a longest-match scanner over four
// start states, written by hand. Each call of next() yields one token.
#pragma once
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "lexer/newline_map.h"
#include "lexer/terminals.h"
#include "platform/files.h"
#include "syntax/region.h"

namespace qx {

enum class StartState : uint8_t { Initial, Comment, Literal, Gap };

struct TokenCell;  // lexer/token_stream.h
struct TokenPair;

// A short text (up to 24 bytes) as three zero-padded words and their hash:
// how the scanner looks names up.
struct ShortTextKey {
    uint64_t w0, w1, w2, hash;
};

class ScannerState {
public:
    ScannerState(std::string fileName, std::unique_ptr<CharInput> input);

    // The next token. Raises the lexical failures of lexer/lex_errors.h, or
    // Overflow when a position leaves 32 bits. After a failure the scan is
    // over: every later call raises the same failure again.
    Token next() {
        Token t;
        next(t);
        return t;
    }
    // The same into out, whose fields are all set.
    void next(Token& out);

    const std::string& fileName() const { return fileName_; }
    // Line -> column of its newline, for the newlines consumed so far.
    const NewlineMap& newlineMap() const { return newlines_; }
    // The end of the last line the scan reached: after EOF the position of
    // EOF; after a lexical failure the line where the scan stopped, with the
    // column just behind the furthest character of it that the failure
    // covers (or the newline's column when an open literal met a newline).
    // While scanning, the current position. newlineMap() never holds that
    // line, so this is what places an error on it.
    Position lastLineEnd() const { return lastLineEnd_; }
    // The position of the next character not yet consumed.
    Position position() const { return {line_, col_}; }
    StartState startState() const { return start_; }
    size_t commentDepth() const { return commentOpeners_.size(); }

    // Closes the character input; false when the platform close fails.
    bool closeInput();

private:
    // Reads a cell of the token stream with the scan compiled in.
    friend const TokenPair& readCell(const Shared<TokenCell>& s);
    void scanToken(Token& out);

    enum class LitKind : uint8_t { Atom, Atoms, String };
    enum class LexKind : uint8_t { BadCharacter, UnclosedComment, UnclosedString, ClosedComment, BadAtomsClosing };

    // The INITIAL state: true with a token in out, false when the start
    // state changed and the scan goes on in the new one.
    bool scanInitial(Token& out);
    void scanComment();
    bool scanLiteral(Token& out);
    void scanGap();

    const unsigned char* at(size_t i) const { return reinterpret_cast<const unsigned char*>(buf_.get()) + i; }
    // The byte k places after the lexeme start, or -1 at the end of input.
    int peek(size_t k) {
        size_t i = pos_ + k;
        if (i < len_) return *at(i);
        return peekSlow(k);
    }
    int peekSlow(size_t k);
    bool refill();
    // The length of the lexeme that has n bytes so far and goes on with the
    // bytes of the class cls.
    size_t run(size_t n, uint8_t cls);

    // Consumes n characters of the current line.
    void advance(size_t n);
    void newline();
    struct CachedText;
    // The token of the next n characters, into out.
    void fixedOrId(Token& out, size_t n);
    void valued(Token& out, Terminal t, size_t n);
    void keyed(Token& out, Terminal t, size_t n, const ShortTextKey& k);
    void refreshSlot(CachedText& slot, const char* s, size_t n, const ShortTextKey& k);
    void simple(Token& out, Terminal t, size_t n);
    void number(Token& out);
    void closeLiteral(Token& out, LitKind kind, size_t len);
    void openLiteral(LitKind kind, size_t len);
    void escape(size_t len, std::string_view text);
    void numericEscape();
    [[noreturn]] void fail(LexKind kind, Region r);

    std::string fileName_;
    std::unique_ptr<CharInput> input_;

    // Buffer: the lexeme in progress (from pos_) and the newest reads, in
    // [0, len_) of cap_ bytes. The kPad bytes behind len_ are always zero:
    // they stop every run of characters at the end of what has been read
    // without a bounds check, and let a short lexeme be read in whole words.
    static constexpr size_t kPad = 32;
    std::unique_ptr<char[]> buf_;
    size_t cap_ = 0;
    size_t len_ = 0;
    size_t pos_ = 0;
    bool eof_ = false;

    StartState start_ = StartState::Initial;
    int32_t line_ = 1, col_ = 1;
    NewlineMap newlines_;
    Position lastLineEnd_{1, 1};

    std::vector<Position> commentOpeners_;  // innermost last
    LitKind litKind_ = LitKind::String;
    std::string litText_;
    Position litStart_{0, 0};

    std::exception_ptr failed_;

    // Recently made texts of short valued tokens, by hash: a repeated
    // identifier or numeral shares one text instead of allocating anew.
    // The text's bytes sit in the slot as words, so a hit is told without
    // reading the cached text (mostly long out of the cache).
    static constexpr size_t kTextCacheBits = 10;
    struct CachedText {
        uint64_t words[3] = {0, 0, 0};
        uint32_t size = 0;
        TokenText text;
    };
    std::unique_ptr<CachedText[]> textCache_;
};

}  // namespace qx
