/*
 * Turns the bytes of a term file into tokens by running a small automaton from a table that is
 * built on first use. The scanner buffers its input and restarts the automaton for each token,
 * following transitions until none is left; the state reached then decides what the bytes were.
 * Blanks, newlines and bad bytes are consumed inside the same loop, so the caller sees only real
 * tokens and the end. Line and column move after each lexeme, so between calls they stand just
 * past the last token.
 */
#include "zarvo/ascii/scanner.h"

#include "base/checked.h"
#include "zarvo/ascii/ascii_names.h"

namespace qx::zarvo {

// The cases expand from the same .def list as the TT enum, which keeps numbers and names in step.
const char* termFileTerminalName(int terminal) {
    switch (terminal) {
#define TERMINAL(n, id, name) case n: return name;
#include "zarvo/ascii/term_terminals.def"
#undef TERMINAL
        default: return "bogus-term";
    }
}

namespace scan_table {

namespace {

// The states of the minimal automaton; 0 is the dead state.
enum State : uint8_t {
    // The order matters: build() lists the accepted rules by position in this order, and the table
    // has room for 16 states, the dead one included.
    Dead = 0, Start, AfterNewline, InBlanks, AfterSep, AfterLParen, AfterRParen, AfterLBrace, AfterRBrace,
    AfterColon, AfterSemicolon, AfterComma, InName, AfterBackslash, AfterBad, StateCount
};

// Zero-filling makes every transition dead by default, so only live ones are set. Two blanks and
// "(" go Start, InBlanks, InBlanks, then dead: a Blanks lexeme of length 2.
Table build() {
    Table t{};
    t.start = Start;
    t.stateCount = StateCount;
    auto on = [&](State from, int cls, State to) { t.next[from][cls] = to; };
    for (int c = 0; c < kClasses; ++c) {
        State s = AfterBad;
        if (c == '\n') s = AfterNewline;
        else if (c == ' ' || c == '\t') s = InBlanks;
        else if (c == 4) s = AfterSep;
        else if (c == '(') s = AfterLParen;
        else if (c == ')') s = AfterRParen;
        else if (c == '{') s = AfterLBrace;
        else if (c == '}') s = AfterRBrace;
        else if (c == ':') s = AfterColon;
        else if (c == ';') s = AfterSemicolon;
        else if (c == ',') s = AfterComma;
        else if (c == '\\') s = AfterBackslash;
        else if (c < 128 && isNameChar(static_cast<unsigned char>(c))) s = InName;
        on(Start, c, s);
        if (c == ' ' || c == '\t') on(InBlanks, c, InBlanks);
        // A run of backslashes stays in AfterBackslash, so an escapable character after it still
        // continues the name. That state accepts as Name too, so a name may end in a backslash.
        if (c == '\\') {
            on(InName, c, AfterBackslash);
            on(AfterBackslash, c, AfterBackslash);
        } else if (c < 128) {
            auto b = static_cast<unsigned char>(c);
            if (isNameChar(b)) on(InName, c, InName);
            if (isEscapableChar(b)) on(AfterBackslash, c, InName);
        }
    }
    const Rule accept[StateCount] = {None,   None,  Newline, Blanks,    Sep,   LParen, RParen, LBrace,
                                     RBrace, Colon, Semicolon, Comma, Name, Name,   Bad};
    for (int s = 0; s < StateCount; ++s) t.accept[s] = accept[s];
    return t;
}

}  // namespace

const Table& table() {
    static const Table t = build();
    return t;
}

}  // namespace scan_table

namespace {
// Bytes asked for per refill, not a limit on token length: a token may span several refills.
constexpr size_t kChunk = size_t(1) << 16;
}

TermFileScanner::TermFileScanner(std::unique_ptr<CharInput> input, std::string path, std::ostream& out)
    : input_(std::move(input)), path_(std::move(path)), out_(out) {}

bool TermFileScanner::refill() {
    // Once the end is seen the input is not asked again, which keeps EOF repeatable.
    if (ended_) return false;
    // The unread rest kept is at most one unfinished token.
    if (refillBuffer(*input_, buf_, pos_, kChunk)) return true;
    ended_ = true;
    return false;
}

void TermFileScanner::advanceColumn(size_t n) {
    // Checked before the cast, which could otherwise turn a huge length into a wrong or negative
    // column.
    if (n > size_t(INT32_MAX)) throw Overflow();
    col_ = checkedAdd(col_, int32_t(n));
}

// Runs before the column moves, so it names the bad byte's own position. A two-byte UTF-8
// character gives two reports, at neighbouring columns.
void TermFileScanner::reportBad(unsigned char c) {
    std::string m = path_;
    m += ':';
    m += std::to_string(line_);
    m += '.';
    m += std::to_string(col_);
    m += ": ignoring bad character(";
    m += char(c);
    m += ")\n";
    out_ << m;
    out_.flush();
}

TermFileToken TermFileScanner::next() {
    using namespace scan_table;
    const Table& tab = table();
    for (;;) {
        // Guarantees at least one byte for the automaton, so the start state is always left and
        // len ends at 1 or more.
        if (pos_ == buf_.size() && !refill()) return {TT::EOF_, {}};
        // Longest match: every live state accepts, so the token ends where
        // the automaton dies. `len` counts from pos_, across refills.
        int state = tab.start;
        size_t len = 0;
        for (;;) {
            // The end of input also ends a token: what was matched so far is accepted, and the
            // next call returns EOF.
            if (pos_ + len == buf_.size() && !refill()) break;
            int to = tab.next[state][classOf(static_cast<unsigned char>(buf_[pos_ + len]))];
            if (to == kDead) break;
            state = to;
            ++len;
        }
        // Taken only after the scan, because a refill on the way can change the buffer and pos_.
        const size_t start = pos_;
        pos_ += len;
        TermFileTerminal terminal = TT::EOF_;
        switch (tab.accept[state]) {
            case Newline:
                line_ = checkedAdd(line_, 1);
                col_ = 1;
                continue;
            case Blanks:
                advanceColumn(len);
                continue;
            case Bad:
                reportBad(static_cast<unsigned char>(buf_[start]));
                col_ = checkedAdd(col_, 1);
                continue;
            case Name:
                advanceColumn(len);
                return {TT::ID, buf_.substr(start, len)};
            case Sep: terminal = TT::SEP; break;
            case LParen: terminal = TT::LPAREN; break;
            case RParen: terminal = TT::RPAREN; break;
            case LBrace: terminal = TT::LBRACE; break;
            case RBrace: terminal = TT::RBRACE; break;
            case Colon: terminal = TT::COLON; break;
            case Semicolon: terminal = TT::SEMICOLON; break;
            case Comma: terminal = TT::COMMA; break;
            case None: return {TT::EOF_, {}};  // not reached: the start state moves on every byte
        }
        // Every terminal that gets here is one byte long.
        col_ = checkedAdd(col_, 1);
        return {terminal, {}};
    }
}

}  // namespace qx::zarvo
