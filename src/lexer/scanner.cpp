#include "lexer/scanner.h"

#include <array>
#include <bit>
#include <climits>
#include <cstring>

#include "base/checked.h"
#include "base/pool.h"
#include "lexer/lex_errors.h"
#include "lexer/token_stream.h"

// The steps of the common tokens are compiled into the scanning loop.
#define QX_HOT_INLINE [[gnu::always_inline]] inline

namespace qx {

namespace {

enum : uint8_t { kLetter = 1, kDigit = 2, kHex = 4, kNameChar = 8, kSymbol = 16, kBlank = 32, kLiteralStop = 64 };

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
    // What ends a run of plain literal text; the zero byte also marks the
    // end of the buffer.
    for (char c : std::string_view("\n\"\\`\0", 5)) t[static_cast<unsigned char>(c)] |= kLiteralStop;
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

// Names and numerals are hashed and compared a word at a time. A lexeme of
// n bytes is read as whole words from its first byte (the buffer is padded
// so that this never reads out of it) and the bytes behind it masked off.
inline uint64_t loadWord(const char* s) {
    uint64_t w;
    std::memcpy(&w, s, 8);
    return w;
}
// The mask of the first n (1..7) bytes of a loaded word.
constexpr uint64_t firstBytes(size_t n) {
    if constexpr (std::endian::native == std::endian::little) return ~(~uint64_t(0) << (8 * n));
    return ~(~uint64_t(0) >> (8 * n));
}
constexpr uint64_t wordOf(std::string_view s, size_t from) {
    uint64_t w = 0;
    for (size_t i = 0; i < 8 && from + i < s.size(); ++i) {
        uint64_t c = static_cast<unsigned char>(s[from + i]);
        if constexpr (std::endian::native == std::endian::little)
            w |= c << (8 * i);
        else
            w |= c << (8 * (7 - i));
    }
    return w;
}

// The longest text that is hashed; longer ones are neither reserved nor
// shared.
constexpr size_t kMaxKeyed = 24;

using Key = ShortTextKey;
constexpr uint64_t keyHash(uint64_t w0, uint64_t w1, uint64_t w2, size_t n) {
    // The multiplier gives every fixed lexeme a slot of its own in the
    // fixed table (checked when the table is built).
    return (w0 ^ (w1 * 0x9e3779b97f4a7c15ULL) ^ (w2 * 0xc2b2ae3d27d4eb4fULL) ^ n) * 0xd2149724802e3fc5ULL;
}
QX_HOT_INLINE Key keyOf(const char* s, size_t n) {
    uint64_t w0 = loadWord(s), w1 = 0, w2 = 0;
    if (n < 8) {
        w0 &= firstBytes(n);
    } else if (n > 8) {
        w1 = loadWord(s + 8);
        if (n < 16) {
            w1 &= firstBytes(n - 8);
        } else if (n > 16) {
            w2 = loadWord(s + 16);
            if (n < 24) w2 &= firstBytes(n - 16);
        }
    }
    return Key{w0, w1, w2, keyHash(w0, w1, w2, n)};
}

// The fixed lexemes by the top bits of their hash, one to a slot, so that
// a name is compared with at most one of them.
constexpr unsigned kFixedBits = 8;

struct FixedTable {
    struct Slot {
        uint64_t w0 = 0, w1 = 0;
        uint8_t size = 0;  // 0: empty
        int8_t terminal = -1;
    };
    std::array<Slot, size_t(1) << kFixedBits> slot{};
    constexpr FixedTable() {
        for (const Fixed& f : kFixed) {
            const std::string_view t = f.text;
            const uint64_t w0 = wordOf(t, 0), w1 = wordOf(t, 8);
            Slot& s = slot[keyHash(w0, w1, 0, t.size()) >> (64 - kFixedBits)];
            if (s.size != 0) throw "two fixed lexemes share a slot";
            s = Slot{w0, w1, uint8_t(t.size()), int8_t(f.terminal)};
        }
    }
};
constexpr FixedTable kTable;

// The terminal of the fixed lexeme with key k and size n, or -1.
inline int lookupFixed(const Key& k, size_t n) {
    const FixedTable::Slot& f = kTable.slot[k.hash >> (64 - kFixedBits)];
    if (f.size == n && f.w0 == k.w0 && f.w1 == k.w1) return f.terminal;
    return -1;
}

// What a byte starts in INITIAL.
enum class Start : uint8_t {
    Bad, Newline, Blank, Single, Name, Symbol, LParen, Star, Tilde, Digit, Quote, BackQuote, Apostrophe
};

struct StartTable {
    std::array<Start, 256> start{};
    std::array<int8_t, 256> single{};  // the terminal of a one-character token
    constexpr StartTable() {
        for (auto& s : start) s = Start::Bad;
        for (int c = 0; c < 256; ++c) {
            if (kClass[c] & kLetter) start[c] = Start::Name;
            if (kClass[c] & kSymbol) start[c] = Start::Symbol;
            if (kClass[c] & kDigit) start[c] = Start::Digit;
        }
        start['\n'] = Start::Newline;
        start[' '] = start['\t'] = Start::Blank;
        start['('] = Start::LParen;
        start['*'] = Start::Star;
        start['~'] = Start::Tilde;
        start['"'] = Start::Quote;
        start['`'] = Start::BackQuote;
        start['\''] = Start::Apostrophe;
        const std::pair<char, Terminal> ones[] = {{')', T::RPAREN}, {'{', T::LBRACE}, {'}', T::RBRACE},
                                                  {'[', T::LLIST},  {']', T::RLIST},  {',', T::COMMA},
                                                  {';', T::SEMICOLON}, {'.', T::DOT}, {'_', T::WILD}};
        for (auto [c, t] : ones) {
            start[static_cast<unsigned char>(c)] = Start::Single;
            single[static_cast<unsigned char>(c)] = int8_t(t);
        }
    }
};
constexpr StartTable kStart;

// The longest literal text whose buffer is kept for the next literal.
constexpr size_t kKeptLiteralRoom = 1024;

// One read request: large enough that reading costs little per byte.
constexpr size_t kReadRequest = size_t(1) << 16;

}  // namespace

ScannerState::ScannerState(std::string fileName, std::unique_ptr<CharInput> input)
    : fileName_(std::move(fileName)), input_(std::move(input)),
      textCache_(new CachedText[size_t(1) << kTextCacheBits]) {}

bool ScannerState::closeInput() { return input_ ? input_->close() : true; }

int ScannerState::peekSlow(size_t k) {
    while (pos_ + k >= len_)
        if (!refill()) return -1;
    return *at(pos_ + k);
}

// Keeps the lexeme in progress, drops what is before it, and appends one
// read request's worth of characters.
bool ScannerState::refill() {
    if (eof_ || !input_) {
        eof_ = true;
        return false;
    }
    const size_t keep = len_ - pos_;
    if (cap_ - keep < kReadRequest) {
        // A lexeme that fills the buffer: grow it, doubling.
        size_t cap = cap_ < kReadRequest ? 2 * kReadRequest : 2 * cap_;
        while (cap - keep < kReadRequest) cap *= 2;
        std::unique_ptr<char[]> grown(new char[cap + kPad]);
        if (keep) std::memcpy(grown.get(), buf_.get() + pos_, keep);
        buf_ = std::move(grown);
        cap_ = cap;
    } else if (pos_ > 0 && keep > 0) {
        std::memmove(buf_.get(), buf_.get() + pos_, keep);
    }
    pos_ = 0;
    len_ = keep;
    const size_t got = input_->read(buf_.get() + len_, kReadRequest);
    len_ += got;
    std::memset(buf_.get() + len_, 0, kPad);
    if (got == 0) {
        eof_ = true;
        return false;
    }
    return true;
}

size_t ScannerState::run(size_t n, uint8_t cls) {
    for (;;) {
        const unsigned char* p = at(pos_);
        // The zero padding behind the buffer belongs to no class.
        while (kClass[p[n]] & cls) ++n;
        if (pos_ + n < len_ || !refill()) return n;
    }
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

// Every token-making step below fills out, whose value is empty on entry.

QX_HOT_INLINE void ScannerState::simple(Token& out, Terminal t, size_t n) {
    if (n > size_t(INT32_MAX)) throw Overflow();
    const int32_t end = checkedAdd(col_, int32_t(n));
    out.terminal = t;
    out.left = {line_, col_};
    out.right = {line_, end - 1};
    col_ = end;
    pos_ += n;
}

[[gnu::noinline]] void ScannerState::refreshSlot(CachedText& slot, const char* s, size_t n, const Key& k) {
    slot.text = makePooled<const std::string>(s, n);
    slot.words[0] = k.w0;
    slot.words[1] = k.w1;
    slot.words[2] = k.w2;
    slot.size = uint32_t(n);
}

QX_HOT_INLINE void ScannerState::keyed(Token& out, Terminal t, size_t n, const Key& k) {
    CachedText& slot = textCache_[k.hash >> (64 - kTextCacheBits)];
    const char* s = buf_.get() + pos_;
    if (slot.size != n || slot.words[0] != k.w0 || slot.words[1] != k.w1 || slot.words[2] != k.w2)
        refreshSlot(slot, s, n, k);
    out.value = slot.text;
    simple(out, t, n);
}

void ScannerState::valued(Token& out, Terminal t, size_t n) {
    if (n <= kMaxKeyed) return keyed(out, t, n, keyOf(buf_.get() + pos_, n));
    if (n > size_t(INT32_MAX)) throw Overflow();
    out.value = makePooled<const std::string>(buf_.get() + pos_, n);
    simple(out, t, n);
}

QX_HOT_INLINE void ScannerState::fixedOrId(Token& out, size_t n) {
    if (n > kMaxKeyed) return valued(out, T::ID, n);
    const Key k = keyOf(buf_.get() + pos_, n);
    const int t = lookupFixed(k, n);
    if (t >= 0) return simple(out, t, n);
    keyed(out, T::ID, n, k);
}

// Digits, or a tilde before a digit: the longest of the numeral forms; on a
// tie the plain digit run wins over the real form.
void ScannerState::number(Token& out) {
    size_t r = run(peek(0) == '~' ? 1 : 0, kDigit);
    if (peek(r) == '.' && is(peek(r + 1), kDigit)) r = run(r + 2, kDigit);
    int e = peek(r);
    if (e == 'e' || e == 'E') {
        size_t j = r + 1;
        if (peek(j) == '~') ++j;
        if (is(peek(j), kDigit)) r = run(j + 1, kDigit);
    }
    int c0 = peek(0);
    if (c0 == '~') return valued(out, T::REAL, r);
    if (c0 == '0') {
        // After "0x" or "0w" the real form has ended at the "0", so a hex or
        // word form, when present, is the longest.
        int c1 = peek(1);
        if (c1 == 'x' && is(peek(2), kHex)) return valued(out, T::INT, run(3, kHex));
        if (c1 == 'w') {
            int c2 = peek(2);
            if (is(c2, kDigit)) return simple(out, T::WORD, run(3, kDigit));
            if (c2 == 'x' && is(peek(3), kHex)) return simple(out, T::WORD, run(4, kHex));
        }
    }
    size_t d = run(1, kDigit);
    if (r > d) return valued(out, T::REAL, r);
    valued(out, c0 == '0' ? T::INT : T::NUM, d);
}

void ScannerState::openLiteral(LitKind kind, size_t len) {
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

void ScannerState::closeLiteral(Token& out, LitKind kind, size_t len) {
    Position p{line_, col_};
    start_ = StartState::Initial;
    if (kind != litKind_) fail(LexKind::BadAtomsClosing, {p, p});
    Terminal t = T::STRING;
    switch (litKind_) {
        case LitKind::Atom: t = T::ATOM; break;
        case LitKind::Atoms: t = T::ATOMS; break;
        case LitKind::String: t = T::STRING; break;
    }
    out.terminal = t;
    // A short text is copied, so that the literal buffer keeps its room for
    // the next literal; a long one is handed over.
    if (litText_.size() <= kKeptLiteralRoom)
        out.value = makePooled<const std::string>(litText_);
    else
        out.value = makePooled<const std::string>(std::move(litText_));
    out.left = litStart_;
    out.right = p;
    advance(len);
    litKind_ = LitKind::String;
    litText_.clear();
    litStart_ = {0, 0};
}

QX_HOT_INLINE bool ScannerState::scanInitial(Token& out) {
    for (;;) {
        if (pos_ >= len_ && !refill()) {
            Position here{line_, col_};
            out.terminal = T::EOF_;
            out.left = out.right = here;
            return true;
        }
        const unsigned char* p = at(pos_);
        const int c = *p;
        switch (kStart.start[c]) {
            case Start::Newline: newline(); continue;
            case Start::Blank: {
                size_t n = 1;
                while (kClass[p[n]] & kBlank) ++n;
                if (pos_ + n >= len_) n = run(n, kBlank);
                advance(n);
                continue;
            }
            case Start::Single: simple(out, kStart.single[c], 1); return true;
            case Start::Name: {
                // The zero padding stops the run at the end of what is read;
                // only there may the lexeme go on in the next read.
                size_t n = 1;
                while (kClass[p[n]] & kNameChar) ++n;
                if (pos_ + n >= len_) n = run(n, kNameChar);
                fixedOrId(out, n);
                return true;
            }
            case Start::Symbol: fixedOrId(out, run(1, kSymbol)); return true;
            case Start::Digit: {
                // A plain run of digits that nothing could extend is NUM, or
                // INT when it starts with 0; every other numeral form goes
                // the long way.
                size_t n = 1;
                while (kClass[p[n]] & kDigit) ++n;
                const int after = p[n];
                if (pos_ + n < len_ && after != '.' && after != 'e' && after != 'E' &&
                    !(c == '0' && n == 1 && (after == 'x' || after == 'w'))) {
                    const Terminal t = c == '0' ? T::INT : T::NUM;
                    if (n <= kMaxKeyed)
                        keyed(out, t, n, keyOf(buf_.get() + pos_, n));
                    else
                        valued(out, t, n);
                } else {
                    number(out);
                }
                return true;
            }
            case Start::LParen:
                if (peek(1) == '*') {
                    commentOpeners_.push_back({line_, col_});
                    advance(2);
                    start_ = StartState::Comment;
                    return false;
                }
                simple(out, T::LPAREN, 1);
                return true;
            case Start::Star:
                if (peek(1) == ')') fail(LexKind::ClosedComment, {{line_, col_}, {line_, checkedAdd(col_, 1)}});
                fixedOrId(out, run(1, kSymbol));
                return true;
            case Start::Tilde:
                if (is(peek(1), kDigit))
                    number(out);
                else
                    fixedOrId(out, run(1, kSymbol));
                return true;
            case Start::Quote: openLiteral(LitKind::String, 1); return false;
            case Start::BackQuote: {
                const int c1 = peek(1);
                if (c1 == '`') {
                    openLiteral(LitKind::Atoms, 2);
                    return false;
                }
                if (c1 >= 0 && c1 != '\n') {
                    openLiteral(LitKind::Atom, 2);
                    litText_.push_back(char(c1));
                    return false;
                }
                Position here{line_, col_};
                fail(LexKind::BadCharacter, {here, here});
            }
            case Start::Apostrophe: valued(out, T::TYPEVAR, run(1, kNameChar)); return true;
            case Start::Bad: {
                Position here{line_, col_};
                fail(LexKind::BadCharacter, {here, here});
            }
        }
        throw Impossible("unknown byte start of the scanner");
    }
}

QX_HOT_INLINE void ScannerState::scanToken(Token& out) {
    if (failed_) std::rethrow_exception(failed_);
    if (out.value) out.value.reset();
    try {
        for (;;) {
            if (start_ == StartState::Initial) {
                if (scanInitial(out)) break;
                continue;
            }
            if (start_ == StartState::Comment) {
                scanComment();
            } else if (start_ == StartState::Gap) {
                scanGap();
            } else if (scanLiteral(out)) {
                break;
            }
        }
        lastLineEnd_ = {line_, col_};
    } catch (...) {
        failed_ = std::current_exception();
        throw;
    }
}

void ScannerState::next(Token& out) { scanToken(out); }

const TokenPair& readCell(const TokenStream& s) {
    if (!s) throw Impossible("reading a token stream that does not exist");
    TokenCell& cell = *s;
    if (cell.pair) return *cell.pair;
    if (!cell.scanner) throw Impossible("reading a token stream without a scanner");
    // The token is scanned into its place in the cell; a failure leaves the
    // cell unread.
    TokenPair& p = cell.pair.emplace();
    try {
        cell.scanner->scanToken(p.token);
    } catch (...) {
        cell.pair.reset();
        throw;
    }
    p.rest = makePooled<TokenCell>();
    p.rest->scanner = std::move(cell.scanner);
    return p;
}

void ScannerState::scanComment() {
    for (;;) {
        const int c = peek(0);
        if (c < 0) {
            Position o = commentOpeners_.back();
            fail(LexKind::UnclosedComment, {o, {o.line, checkedAdd(o.column, 1)}});
        }
        if (c == '\n') {
            newline();
        } else if (c == '(' && peek(1) == '*') {
            commentOpeners_.push_back({line_, col_});
            advance(2);
        } else if (c == '*' && peek(1) == ')') {
            if (commentOpeners_.empty()) throw Impossible("trying to close a comment which has never been open");
            commentOpeners_.pop_back();
            advance(2);
            if (commentOpeners_.empty()) {
                start_ = StartState::Initial;
                return;
            }
        } else {
            // Skip the ordinary characters that are already read; the zero
            // padding stops the loop at the end of the buffer.
            const unsigned char* b = at(pos_);
            const unsigned char* p = b + 1;
            const unsigned char* e = at(len_);
            while (p < e && *p != '\n' && *p != '(' && *p != '*') ++p;
            advance(size_t(p - b));
        }
    }
}

bool ScannerState::scanLiteral(Token& out) {
    for (;;) {
        const int c = peek(0);
        if (c < 0 || c == '\n') {
            Position s = litStart_;
            if (c < 0) {
                litText_.clear();
                litStart_ = {0, 0};
            }
            fail(LexKind::UnclosedString, {s, s});
        }
        switch (c) {
            case '\\': {
                const int c1 = peek(1);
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
                        if (is(peek(2), kHex) && is(peek(3), kHex) && is(peek(4), kHex) && is(peek(5), kHex)) {
                            litText_.append(buf_.get() + pos_, 6);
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
                return false;
            }
            case '"': closeLiteral(out, LitKind::String, 1); return true;
            case '`':
                // Two back quotes close an atom list; inside an atom they
                // give way, and the first one alone closes the atom.
                if (litKind_ != LitKind::Atom && peek(1) == '`') {
                    closeLiteral(out, LitKind::Atoms, 2);
                    return true;
                }
                closeLiteral(out, LitKind::Atom, 1);
                return true;
            default: {
                const unsigned char* b = at(pos_);
                const unsigned char* p = b + 1;
                const unsigned char* e = at(len_);
                for (;;) {
                    while (!(kClass[*p] & kLiteralStop)) ++p;
                    if (*p != 0 || p == e) break;
                    ++p;  // a zero byte of the text, not the end of the buffer
                }
                litText_.append(reinterpret_cast<const char*>(b), size_t(p - b));
                advance(size_t(p - b));
                continue;
            }
        }
    }
}

void ScannerState::scanGap() {
    for (;;) {
        const int c = peek(0);
        if (c < 0) {
            Position s = litStart_;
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
            return;
        } else {
            Position here{line_, col_};
            fail(LexKind::BadCharacter, {here, here});
        }
    }
}

}  // namespace qx
