// Helpers for the scanner tests: scan a text and render what comes out.
#pragma once
#include <memory>
#include <string>

#include "lexer/lex_errors.h"
#include "lexer/scanner.h"
#include "lexer/token_stream.h"
#include "platform/files.h"

namespace qx::test {

// Hands out its text in pieces of at most `step` characters and counts
// the read requests.
class ChunkedInput final : public CharInput {
public:
    ChunkedInput(std::string text, size_t step, int* reads = nullptr)
        : text_(std::move(text)), step_(step), reads_(reads) {}
    size_t read(char* out, size_t n) override {
        if (reads_) ++*reads_;
        size_t k = text_.size() - pos_;
        if (k > n) k = n;
        if (k > step_) k = step_;
        text_.copy(out, k, pos_);
        pos_ += k;
        return k;
    }

private:
    std::string text_;
    size_t pos_ = 0;
    size_t step_;
    int* reads_;
};

inline std::string renderPos(Position p) {
    return std::to_string(p.line) + "." + std::to_string(p.column);
}

inline std::string renderText(const std::string& s) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s) {
        if (c < 32 || c >= 127) {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += char(c);
        }
    }
    return out;
}

inline std::string renderToken(const Token& t) {
    std::string out(terminalName(t.terminal));
    if (t.value) out += "[" + renderText(*t.value) + "]";
    out += "@" + renderPos(t.left) + "-" + renderPos(t.right);
    return out;
}

inline std::string renderFailure(const LexFailure& f) {
    std::string out = std::string("!") + f.what();
    for (const Region& r : f.regions) out += "@" + renderPos(r.from) + "-" + renderPos(r.to);
    return out;
}

// Every token up to EOF, or up to the lexical failure, through the token
// stream of the scanner.
inline std::string renderScan(const std::shared_ptr<ScannerState>& sc) {
    TokenStream s = makeTokenStream(sc);
    std::string out;
    try {
        for (;;) {
            TokenPair p = get(s);
            if (!out.empty()) out += ' ';
            out += renderToken(p.token);
            if (p.token.terminal == T::EOF_) break;
            s = p.rest;
        }
    } catch (const LexFailure& f) {
        if (!out.empty()) out += ' ';
        out += renderFailure(f);
    }
    return out;
}

// renderScan of a text given in read requests of at most `step` characters.
inline std::string scanText(const std::string& text, size_t step = 1024,
                            std::shared_ptr<ScannerState>* keep = nullptr) {
    auto sc = std::make_shared<ScannerState>("f.vrx", std::make_unique<ChunkedInput>(text, step));
    if (keep) *keep = sc;
    return renderScan(sc);
}

}  // namespace qx::test
