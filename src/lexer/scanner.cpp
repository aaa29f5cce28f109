#include "lexer/scanner.h"

#include <array>
#include <climits>
#include <cstring>

#include "lexer/lex_errors.h"
#include "syntax/pool.h"
#include "syntax/checked.h"

namespace qx {

namespace {

enum : uint8_t { kLetter = 1, kDigit = 2, kHex = 4, kNameChar = 8, kSymbol = 16, kBlank = 32 };

constexpr std::array<uint8_t, 256> makeClasses() {
    std::array<uint8_t, 256> t{};
    for (int c = 'A'; c <= 'Z'; ++c) t[c] |= kLetter | kNameChar;
    for (int c = 'a'; c <= 'z'; ++c) t[c] |= kLetter | kNameChar;
    for (int c = '0'; c <= '9'; ++c) t[c] |= kDigit | kHex | kNameChar;
    for (int c = 'A'; c <= 'F'; ++c) t[c] |= kHex;
    for (int c = 'a'; c <= 'f'; ++c) t[c] |= kHex;
    t['_'] |= kNameChar;
    t['\''] |= kNameChar;
    t['-'] |= kNameChar;
    for (char c : std::string_view("!#$%&*+-/:<=>?@\\^|~")) t[static_cast<unsigned char>(c)] |= kSymbol;
    t[' '] |= kBlank;
    t['\t'] |= kBlank;
    return t;
}
constexpr std::array<uint8_t, 256> kClass = makeClasses();

// c is a byte or -1 (end of input), which belongs to no class.
inline bool is(int c, uint8_t cls) { return c >= 0 && (kClass[c] & cls) != 0; }

struct Fixed {
    std::string_view text;
    Terminal terminal;
};

// The reserved words and the symbols that can be whole runs of name or
// symbol characters. The ten one-character tokens that never join a run
// are recognised directly by the scanner.
constexpr Fixed kFixed[] = {
    {">>=", T::MBIND}, {">>", T::BIND}, {"->", T::TYPEARROW}, {"=>", T::DARROW},
    {"*", T::STAR}, {"@", T::AT}, {"++", T::APPEND}, {"@|", T::ATPIPE}, {"^|", T::LIFTPIPE},
    {"|", T::PIPE}, {"=", T::EQUALOP}, {"or", T::BOR}, {"&", T::BAND}, {"let", T::LET},
    {"letrec", T::LETREC}, {"in", T::IN}, {"fn", T::FN}, {"if", T::IF}, {"then", T::THEN},
    {"else", T::ELSE}, {":", T::COLON}, {"overload", T::OVERLOAD}, {"\\", T::BACKSLASH},
    {"/~", T::QUOTIENT}, {"~", T::SQMINUS}, {"Prior", T::PRIOR}, {"base", T::BASE},
    {"Base", T::CBASE}, {"FBase", T::FBASE}, {"Once", T::ONCE}, {"Send", T::SENDOC},
    {"OnLoc", T::ONLOC}, {"msg", T::CONSMSG}, {"send", T::SEND}, {"broadcast", T::BROADCAST},
    {"constant", T::CONS}, {"import", T::IMPORT}, {"parameter", T::PARAM}, {"type", T::TYPE},
    {"any", T::ANY}, {"+", T::PLUS}, {"self", T::SELF}, {"with", T::WITH}, {"where", T::WHERE},
    {"MSGS", T::MSGS}, {"MSG", T::MSG}, {"case", T::CASE}, {"of", T::OF}, {"??", T::CLASSOPTC},
    {"?", T::CLASSOPT}, {"typeof", T::TYPEOF}, {"infix", T::INFIX}, {"infixr", T::INFIXR},
    {"get", T::GET}, {"op", T::OP}, {"struct", T::STRUCT}, {"specification", T::SPEC},
    {"main", T::MAIN}, {"internal", T::INTERNAL}, {"output", T::OUTPUT}, {"input", T::INPUT},
};
constexpr size_t kMaxFixed = 13;

// The fixed lexemes in an open-addressing table keyed by length and first
// and last character, so a run is compared with one or two candidates.
constexpr size_t kFixedSlots = 256;

constexpr size_t fixedSlot(const char* s, size_t n) {
    return (n * 97 + static_cast<unsigned char>(s[0]) * 31 + static_cast<unsigned char>(s[n - 1])) &
           (kFixedSlots - 1);
}

struct FixedTable {
    std::array<int8_t, kFixedSlots> slot{};  // index into kFixed, or -1
    constexpr FixedTable() {
        for (auto& e : slot) e = -1;
        for (size_t i = 0; i < std::size(kFixed); ++i) {
            size_t k = fixedSlot(kFixed[i].text.data(), kFixed[i].text.size());
            while (slot[k] >= 0) k = (k + 1) & (kFixedSlots - 1);
            slot[k] = int8_t(i);
        }
    }
};
constexpr FixedTable kTable;

int lookupFixed(const char* s, size_t n) {
    if (n == 0 || n > kMaxFixed) return -1;
    for (size_t k = fixedSlot(s, n);; k = (k + 1) & (kFixedSlots - 1)) {
        const int8_t i = kTable.slot[k];
        if (i < 0) return -1;
        const Fixed& f = kFixed[i];
        if (f.text.size() == n && std::memcmp(f.text.data(), s, n) == 0) return f.terminal;
    }
}

constexpr size_t kReadRequest = 1024;

}  // namespace

ScannerState::ScannerState(std::string fileName, std::unique_ptr<CharInput> input)
    : fileName_(std::move(fileName)), input_(std::move(input)) {
    buf_.reserve(4 * kReadRequest);
}

bool ScannerState::closeInput() { return input_ ? input_->close() : true; }

int ScannerState::peekSlow(size_t k) {
    while (pos_ + k >= buf_.size())
        if (!refill()) return -1;
    return static_cast<unsigned char>(buf_[pos_ + k]);
}

// Keeps the lexeme in progress, drops what is before it, and appends one
// read request's worth of characters.
bool ScannerState::refill() {
    if (eof_ || !input_) {
        eof_ = true;
        return false;
    }
    if (!refillBuffer(*input_, buf_, pos_, kReadRequest)) {
        eof_ = true;
        return false;
    }
    return true;
}

void ScannerState::advance(size_t n) {
    if (n > size_t(INT32_MAX)) throw Overflow();
    col_ = checkedAdd(col_, int32_t(n));
    pos_ += n;
}

void ScannerState::newline() {
    newlines_.set(line_, col_);
    line_ = checkedAdd(line_, 1);
    col_ = 1;
    pos_ += 1;
}

void ScannerState::fail(LexKind kind, Region r) {
    int32_t end = col_;
    if (r.to.line == line_ && r.to.column >= end) end = r.to.column < INT32_MAX ? r.to.column + 1 : INT32_MAX;
    lastLineEnd_ = {line_, end};
    switch (kind) {
        case LexKind::BadCharacter: throw BadCharacter(fileName_, r);
        case LexKind::UnclosedComment: throw UnclosedComment(fileName_, r);
        case LexKind::UnclosedString: throw UnclosedString(fileName_, r);
        case LexKind::ClosedComment: throw ClosedComment(fileName_, r);
        case LexKind::BadAtomsClosing: throw BadAtomsClosing(fileName_, r);
    }
    throw Impossible("unknown lexical failure");
}

Token ScannerState::simple(Terminal t, size_t n) {
    Position left{line_, col_};
    Position right{line_, checkedAdd(col_, int32_t(n) - 1)};
    advance(n);
    return Token{t, nullptr, left, right};
}

TokenText ScannerState::text(const char* s, size_t n) {
    if (n > kTextCacheMaxLen) return makePooled<const std::string>(s, n);
    uint32_t h = 2166136261u;
    for (size_t i = 0; i < n; ++i) h = (h ^ static_cast<unsigned char>(s[i])) * 16777619u;
    CachedText& slot = textCache_[(h ^ (h >> 15)) & (kTextCacheSize - 1)];
    if (!slot.text || slot.hash != h || slot.size != n || std::memcmp(slot.text->data(), s, n) != 0) {
        slot.text = makePooled<const std::string>(s, n);
        slot.hash = h;
        slot.size = uint32_t(n);
    }
    return slot.text;
}

Token ScannerState::valued(Terminal t, size_t n) {
    if (n > size_t(INT32_MAX)) throw Overflow();
    Position left{line_, col_};
    Position right{line_, checkedAdd(col_, int32_t(n) - 1)};
    auto value = text(buf_.data() + pos_, n);
    advance(n);
    return Token{t, std::move(value), left, right};
}

Token ScannerState::fixedOrId(size_t n) {
    int t = lookupFixed(buf_.data() + pos_, n);
    if (t >= 0) return simple(t, n);
    return valued(T::ID, n);
}

// Digits, or a tilde before a digit: the longest of the numeral forms; on a
// tie the plain digit run wins over the real form.
Token ScannerState::number() {
    size_t r = peek(0) == '~' ? 1 : 0;
    while (is(peek(r), kDigit)) ++r;
    if (peek(r) == '.' && is(peek(r + 1), kDigit)) {
        r += 2;
        while (is(peek(r), kDigit)) ++r;
    }
    int e = peek(r);
    if (e == 'e' || e == 'E') {
        size_t j = r + 1;
        if (peek(j) == '~') ++j;
        if (is(peek(j), kDigit)) {
            ++j;
            while (is(peek(j), kDigit)) ++j;
            r = j;
        }
    }
    int c0 = peek(0);
    if (c0 == '~') return valued(T::REAL, r);
    if (c0 == '0') {
        // After "0x" or "0w" the real form has ended at the "0", so a hex or
        // word form, when present, is the longest.
        int c1 = peek(1);
        if (c1 == 'x' && is(peek(2), kHex)) {
            size_t h = 3;
            while (is(peek(h), kHex)) ++h;
            return valued(T::INT, h);
        }
        if (c1 == 'w') {
            int c2 = peek(2);
            if (is(c2, kDigit)) {
                size_t w = 3;
                while (is(peek(w), kDigit)) ++w;
                return simple(T::WORD, w);
            }
            if (c2 == 'x' && is(peek(3), kHex)) {
                size_t w = 4;
                while (is(peek(w), kHex)) ++w;
                return simple(T::WORD, w);
            }
        }
    }
    size_t d = 1;
    while (is(peek(d), kDigit)) ++d;
    if (r > d) return valued(T::REAL, r);
    return valued(c0 == '0' ? T::INT : T::NUM, d);
}

void ScannerState::openLiteral(LitKind kind, size_t len) {
    inLiteral_ = true;
    litKind_ = kind;
    litText_.clear();
    litStart_ = {line_, col_};
    advance(len);
    start_ = StartState::Literal;
}

void ScannerState::escape(size_t len, std::string_view text) {
    litText_.append(text);
    advance(len);
}

// A backslash and three digits: the printable form of the code, nothing
// for a code above 255.
void ScannerState::numericEscape() {
    int v = (peek(1) - '0') * 100 + (peek(2) - '0') * 10 + (peek(3) - '0');
    if (v <= 255) {
        static constexpr char kLetters[] = "abtnvfr";
        if (v >= 32 && v <= 126 && v != 34 && v != 92) {
            litText_.push_back(char(v));
        } else if (v == 34) {
            litText_.append("\\\"");
        } else if (v == 92) {
            litText_.append("\\\\");
        } else if (v >= 7 && v <= 13) {
            litText_.push_back('\\');
            litText_.push_back(kLetters[v - 7]);
        } else if (v < 32) {
            litText_.push_back('\\');
            litText_.push_back('^');
            litText_.push_back(char(v + 64));
        } else {
            litText_.push_back('\\');
            litText_.push_back(char('0' + v / 100));
            litText_.push_back(char('0' + v / 10 % 10));
            litText_.push_back(char('0' + v % 10));
        }
    }
    advance(4);
}

Token ScannerState::closeLiteral(LitKind kind, size_t len) {
    Position p{line_, col_};
    start_ = StartState::Initial;
    if (kind != litKind_) fail(LexKind::BadAtomsClosing, {p, p});
    Terminal t = T::STRING;
    switch (litKind_) {
        case LitKind::Atom: t = T::ATOM; break;
        case LitKind::Atoms: t = T::ATOMS; break;
        case LitKind::String: t = T::STRING; break;
    }
    Token tok{t, makePooled<const std::string>(std::move(litText_)), litStart_, p};
    advance(len);
    inLiteral_ = false;
    litKind_ = LitKind::String;
    litText_.clear();
    litStart_ = {0, 0};
    return tok;
}

Token ScannerState::next() {
    if (failed_) std::rethrow_exception(failed_);
    try {
        Token t = scan();
        lastLineEnd_ = {line_, col_};
        return t;
    } catch (...) {
        failed_ = std::current_exception();
        throw;
    }
}

Token ScannerState::scan() {
    for (;;) {
        switch (start_) {
            case StartState::Initial: {
                int c = peek(0);
                Position here{line_, col_};
                if (c < 0) return Token{T::EOF_, nullptr, here, here};
                switch (c) {
                    case '\n': newline(); continue;
                    case ' ': case '\t': {
                        size_t n = 1;
                        while (is(peek(n), kBlank)) ++n;
                        advance(n);
                        continue;
                    }
                    case '(':
                        if (peek(1) == '*') {
                            commentOpeners_.push_back(here);
                            advance(2);
                            start_ = StartState::Comment;
                            continue;
                        }
                        return simple(T::LPAREN, 1);
                    case ')': return simple(T::RPAREN, 1);
                    case '{': return simple(T::LBRACE, 1);
                    case '}': return simple(T::RBRACE, 1);
                    case '[': return simple(T::LLIST, 1);
                    case ']': return simple(T::RLIST, 1);
                    case ',': return simple(T::COMMA, 1);
                    case ';': return simple(T::SEMICOLON, 1);
                    case '.': return simple(T::DOT, 1);
                    case '_': return simple(T::WILD, 1);
                    case '"': openLiteral(LitKind::String, 1); continue;
                    case '`': {
                        int c1 = peek(1);
                        if (c1 == '`') {
                            openLiteral(LitKind::Atoms, 2);
                            continue;
                        }
                        if (c1 >= 0 && c1 != '\n') {
                            openLiteral(LitKind::Atom, 2);
                            litText_.push_back(char(c1));
                            continue;
                        }
                        fail(LexKind::BadCharacter, {here, here});
                    }
                    case '\'': {
                        size_t n = 1;
                        while (is(peek(n), kNameChar)) ++n;
                        return valued(T::TYPEVAR, n);
                    }
                    case '*':
                        if (peek(1) == ')')
                            fail(LexKind::ClosedComment, {here, {line_, checkedAdd(col_, 1)}});
                        break;
                    case '~':
                        if (is(peek(1), kDigit)) return number();
                        break;
                    default: break;
                }
                if (is(c, kDigit)) return number();
                uint8_t cls = kClass[c];
                if (cls & (kLetter | kSymbol)) {
                    uint8_t run = (cls & kLetter) ? kNameChar : kSymbol;
                    size_t n = 1;
                    while (is(peek(n), run)) ++n;
                    return fixedOrId(n);
                }
                fail(LexKind::BadCharacter, {here, here});
            }
            case StartState::Comment: {
                int c = peek(0);
                if (c < 0) {
                    inLiteral_ = false;
                    Position o = commentOpeners_.back();
                    fail(LexKind::UnclosedComment, {o, {o.line, checkedAdd(o.column, 1)}});
                }
                if (c == '\n') {
                    newline();
                } else if (c == '(' && peek(1) == '*') {
                    commentOpeners_.push_back({line_, col_});
                    advance(2);
                } else if (c == '*' && peek(1) == ')') {
                    if (commentOpeners_.empty())
                        throw Impossible("trying to close a comment which has never been open");
                    commentOpeners_.pop_back();
                    advance(2);
                    if (commentOpeners_.empty()) start_ = StartState::Initial;
                } else {
                    // Skip the ordinary characters that are already buffered.
                    const char* p = buf_.data() + pos_ + 1;
                    const char* e = buf_.data() + buf_.size();
                    while (p < e && *p != '\n' && *p != '(' && *p != '*') ++p;
                    advance(size_t(p - (buf_.data() + pos_)));
                }
                continue;
            }
            case StartState::Literal: {
                int c = peek(0);
                if (c < 0 || c == '\n') {
                    Position s = litStart_;
                    if (c < 0) {
                        inLiteral_ = false;
                        litText_.clear();
                        litStart_ = {0, 0};
                    }
                    fail(LexKind::UnclosedString, {s, s});
                }
                switch (c) {
                    case '\\': {
                        int c1 = peek(1);
                        switch (c1) {
                            case 'a': escape(2, "\a"); continue;
                            case 'b': escape(2, "\b"); continue;
                            case 't': escape(2, "\t"); continue;
                            case 'n': escape(2, "\n"); continue;
                            case 'v': escape(2, "\v"); continue;
                            case 'f': escape(2, "\f"); continue;
                            case 'r': escape(2, "\r"); continue;
                            case '\\': escape(2, "\\"); continue;
                            case '"': escape(2, "\""); continue;
                            case '`': escape(2, "`"); continue;
                            case 'u':
                                if (is(peek(2), kHex) && is(peek(3), kHex) && is(peek(4), kHex) &&
                                    is(peek(5), kHex)) {
                                    litText_.append(buf_, pos_, 6);
                                    advance(6);
                                    continue;
                                }
                                break;
                            default:
                                if (is(c1, kDigit) && is(peek(2), kDigit) && is(peek(3), kDigit)) {
                                    numericEscape();
                                    continue;
                                }
                                break;
                        }
                        // A backslash that starts no escape opens a gap.
                        advance(1);
                        start_ = StartState::Gap;
                        continue;
                    }
                    case '"': return closeLiteral(LitKind::String, 1);
                    case '`':
                        // Two back quotes close an atom list; inside an atom they
                        // give way, and the first one alone closes the atom.
                        if (litKind_ != LitKind::Atom && peek(1) == '`') return closeLiteral(LitKind::Atoms, 2);
                        return closeLiteral(LitKind::Atom, 1);
                    default: {
                        const char* b = buf_.data() + pos_;
                        const char* p = b + 1;
                        const char* e = buf_.data() + buf_.size();
                        while (p < e && *p != '\n' && *p != '"' && *p != '\\' && *p != '`') ++p;
                        litText_.append(b, size_t(p - b));
                        advance(size_t(p - b));
                        continue;
                    }
                }
            }
            case StartState::Gap: {
                int c = peek(0);
                if (c < 0) {
                    Position s = litStart_;
                    inLiteral_ = false;
                    litText_.clear();
                    litStart_ = {0, 0};
                    fail(LexKind::UnclosedString, {s, s});
                }
                if (c == '\n') {
                    newline();
                } else if (c == ' ' || c == '\t') {
                    advance(1);
                } else if (c == '\\') {
                    advance(1);
                    start_ = StartState::Literal;
                } else {
                    Position here{line_, col_};
                    fail(LexKind::BadCharacter, {here, here});
                }
                continue;
            }
        }
    }
}

}  // namespace qx
