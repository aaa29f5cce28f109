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

class ScannerState {
public:
    ScannerState(std::string fileName, std::unique_ptr<CharInput> input);

    // The next token. Raises the lexical failures of lexer/lex_errors.h, or
    // Overflow when a position leaves 32 bits. After a failure the scan is
    // over: every later call raises the same failure again.
    Token next();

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
    enum class LitKind : uint8_t { Atom, Atoms, String };
    enum class LexKind : uint8_t { BadCharacter, UnclosedComment, UnclosedString, ClosedComment, BadAtomsClosing };

    Token scan();
    // The byte k places after the lexeme start, or -1 at the end of input.
    int peek(size_t k) {
        size_t i = pos_ + k;
        if (i < buf_.size()) return static_cast<unsigned char>(buf_[i]);
        return peekSlow(k);
    }
    int peekSlow(size_t k);
    bool refill();

    // Consumes n characters of the current line.
    void advance(size_t n);
    void newline();
    Token fixedOrId(size_t n);
    Token valued(Terminal t, size_t n);
    Token simple(Terminal t, size_t n);
    Token number();
    Token closeLiteral(LitKind kind, size_t len);
    void openLiteral(LitKind kind, size_t len);
    void escape(size_t len, std::string_view text);
    void numericEscape();
    [[noreturn]] void fail(LexKind kind, Region r);

    std::string fileName_;
    std::unique_ptr<CharInput> input_;

    // Buffer: the lexeme in progress (from pos_) and the newest chunk.
    std::string buf_;
    size_t pos_ = 0;
    bool eof_ = false;

    StartState start_ = StartState::Initial;
    int32_t line_ = 1, col_ = 1;
    NewlineMap newlines_;
    Position lastLineEnd_{1, 1};

    std::vector<Position> commentOpeners_;  // innermost last
    bool inLiteral_ = false;
    LitKind litKind_ = LitKind::String;
    std::string litText_;
    Position litStart_{0, 0};

    std::exception_ptr failed_;

    // Recently made texts of short valued tokens, by hash: a repeated
    // identifier or numeral shares one text instead of allocating anew.
    static constexpr size_t kTextCacheSize = 1024;
    static constexpr size_t kTextCacheMaxLen = 24;
    // The hash and length sit beside the text so that a miss is told
    // without reading the cached text (mostly long out of the cache).
    struct CachedText {
        uint32_t hash = 0;
        uint32_t size = 0;
        TokenText text;
    };
    CachedText textCache_[kTextCacheSize];
    TokenText text(const char* s, size_t n);
};

}  // namespace qx
