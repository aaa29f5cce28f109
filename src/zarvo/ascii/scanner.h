// The scanner of Zarvo ASCII term files: a table-driven longest-match
// scanner with one start state. Blanks and newlines separate tokens; a byte
// that no token can hold is reported on the output stream as
//   PATH ":" LINE "." COLUMN ": ignoring bad character(" BYTE ")\n"
// and skipped. There are no keywords and no failures of its own.
#pragma once
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>

#include "platform/files.h"

namespace qx::zarvo {

namespace TT {
enum TermFileTerminal : int {
#define TERMINAL(n, id, name) id = n,
#include "zarvo/ascii/term_terminals.def"
#undef TERMINAL
};
}  // namespace TT
using TermFileTerminal = int;
constexpr int kTermFileTerminalCount = 11;

// The name of a terminal as syntax-error messages show it; "bogus-term"
// outside the eleven.
const char* termFileTerminalName(int terminal);

// One token: the terminal and, for ID only, the name's raw text
// (backslashes included, nothing decoded).
struct TermFileToken {
    TermFileTerminal terminal = TT::EOF_;
    std::string text;
};

// The scanner's automaton, constant data made once.
namespace scan_table {
constexpr int kClasses = 129;  // bytes 0..127, and one class for 128..255
constexpr int kDead = 0;       // no transition
enum Rule : uint8_t {
    None = 0, Newline, Blanks, Sep, LParen, RParen, LBrace, RBrace, Colon, Semicolon, Comma, Name, Bad
};
struct Table {
    int start;
    int stateCount;  // the dead state 0 included
    uint8_t next[16][kClasses];
    Rule accept[16];
};
const Table& table();
inline int classOf(unsigned char c) { return c < 128 ? c : 128; }
}  // namespace scan_table

class TermFileScanner {
public:
    // A scanner at line 1, column 1 over the input; `path` names the file in
    // reports, which go to `out`.
    TermFileScanner(std::unique_ptr<CharInput> input, std::string path, std::ostream& out);

    // The next token; EOF at the end and on every later call. Raises
    // InputReadFailure from the input, the output stream's failures, and
    // Overflow when a line or column leaves 32 bits.
    TermFileToken next();

    // Closes the input; false when the platform close fails.
    bool closeInput() { return input_->close(); }
    int32_t line() const { return line_; }
    int32_t column() const { return col_; }

private:
    bool refill();  // false at the end of the input
    void reportBad(unsigned char c);
    void advanceColumn(size_t n);

    std::unique_ptr<CharInput> input_;
    std::string path_;
    std::ostream& out_;
    std::string buf_;
    size_t pos_ = 0;
    bool ended_ = false;
    int32_t line_ = 1, col_ = 1;
};

// The next token of a scanner.
inline TermFileToken readAsciiTermToken(TermFileScanner& s) { return s.next(); }

}  // namespace qx::zarvo
