/*
 * Checks the scanner by turning its whole output into one string, the tokens in order up to EOF or
 * a lexical failure, and comparing that with an expected string. A text goes through a
 * ChunkedInput into a ScannerState, and the token stream over that state pulls tokens on demand.
 * Scanning the same text again with smaller pieces must give the same string, which covers lexemes
 * cut between two reads. Tests of the newline map, read laziness, repeated failures or long chains
 * keep the scanner state or the stream in hand and inspect it directly. A ScannerState consumes
 * its input, so a fresh one is built for each scan.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "../common/fixed_lexemes.h"
#include "scan_helpers.h"

namespace qx {
namespace {

using test::scanText;

// The string rows fix two kinds of escape. A letter escape yields the byte itself, so \t shows as
// \x09, while a decimal code for a control character yields an escape spelled out in the value, so
// \010 becomes a backslash followed by n. Printable codes become their character, as \065 becomes
// A, and codes above 255 such as \256 or \300 vanish from the value.
struct Case {
    // A std::string can hold a zero byte, but only if the row passes the length, as in
    // std::string("ab\0cd", 5). Built from the bare literal, the input would stop at the zero and
    // the row would test just "ab".
    std::string input;
    // Positions are line.column, counted from 1, and the right one is the last character of the
    // lexeme, so "ab" is 1.1-1.2. Atom lists differ: their right position is the first back quote
    // of the closer, so "``a b``" ends at 1.6 although EOF stands at 1.8. A failure is "!" and its
    // message, followed by its region.
    std::string expected;
};

// Inputs and the full token sequence they give (terminal, value, left and
// right position), or the tokens up to the lexical failure and its region.
const std::vector<Case> kCases = {
    // Layout and positions.
    {"", "EOF@1.1-1.1"},
    {"ab\n", "ID[ab]@1.1-1.2 EOF@2.1-2.1"},
    {"\n\nx", "ID[x]@3.1-3.1 EOF@3.2-3.2"},
    {"x\tlet", "ID[x]@1.1-1.1 LET@1.3-1.5 EOF@1.6-1.6"},
    {"a\n   ", "ID[a]@1.1-1.1 EOF@2.4-2.4"},
    // Reserved words against identifiers: only a whole run is reserved.
    {"let lets let-x letrec letrec2 Let LET",
     "LET@1.1-1.3 ID[lets]@1.5-1.8 ID[let-x]@1.10-1.14 LETREC@1.16-1.21 ID[letrec2]@1.23-1.29 "
     "ID[Let]@1.31-1.33 ID[LET]@1.35-1.37 EOF@1.38-1.38"},
    {"base Base BASE send Send msg MSG MSGS FBase Once OnLoc Prior",
     "BASE@1.1-1.4 CBASE@1.6-1.9 ID[BASE]@1.11-1.14 SEND@1.16-1.19 SENDOC@1.21-1.24 "
     "CONSMSG@1.26-1.28 MSG@1.30-1.32 MSGS@1.34-1.37 FBASE@1.39-1.43 ONCE@1.45-1.48 "
     "ONLOC@1.50-1.54 PRIOR@1.56-1.60 EOF@1.61-1.61"},
    {"fn x => x", "FN@1.1-1.2 ID[x]@1.4-1.4 DARROW@1.6-1.7 ID[x]@1.9-1.9 EOF@1.10-1.10"},
    {"if-then then? base.x base' msg_ Once2",
     "ID[if-then]@1.1-1.7 THEN@1.9-1.12 CLASSOPT@1.13-1.13 BASE@1.15-1.18 DOT@1.19-1.19 "
     "ID[x]@1.20-1.20 ID[base']@1.22-1.26 ID[msg_]@1.28-1.31 ID[Once2]@1.33-1.37 EOF@1.38-1.38"},
    {"let(", "LET@1.1-1.3 LPAREN@1.4-1.4 EOF@1.5-1.5"},
    // Symbols: only a whole run of symbol characters is a symbol.
    {"=> == =>> >>= >>== -> - -1 || :=",
     "DARROW@1.1-1.2 ID[==]@1.4-1.5 ID[=>>]@1.7-1.9 MBIND@1.11-1.13 ID[>>==]@1.15-1.18 "
     "TYPEARROW@1.20-1.21 ID[-]@1.23-1.23 ID[-]@1.25-1.25 NUM[1]@1.26-1.26 ID[||]@1.28-1.29 "
     "ID[:=]@1.31-1.32 EOF@1.33-1.33"},
    {"??? ?x ?? @| @@ ^ / /~ ++ +++ ?|",
     "ID[???]@1.1-1.3 CLASSOPT@1.5-1.5 ID[x]@1.6-1.6 CLASSOPTC@1.8-1.9 ATPIPE@1.11-1.12 "
     "ID[@@]@1.14-1.15 ID[^]@1.17-1.17 ID[/]@1.19-1.19 QUOTIENT@1.21-1.22 APPEND@1.24-1.25 "
     "ID[+++]@1.27-1.29 ID[?|]@1.31-1.32 EOF@1.33-1.33"},
    {"= = ==(", "EQUALOP@1.1-1.1 EQUALOP@1.3-1.3 ID[==]@1.5-1.6 LPAREN@1.7-1.7 EOF@1.8-1.8"},
    {"\\ \\\\ \\x",
     "BACKSLASH@1.1-1.1 ID[\\\\]@1.3-1.4 BACKSLASH@1.6-1.6 ID[x]@1.7-1.7 EOF@1.8-1.8"},
    {"{}[],();._:;;..__",
     "LBRACE@1.1-1.1 RBRACE@1.2-1.2 LLIST@1.3-1.3 RLIST@1.4-1.4 COMMA@1.5-1.5 LPAREN@1.6-1.6 "
     "RPAREN@1.7-1.7 SEMICOLON@1.8-1.8 DOT@1.9-1.9 WILD@1.10-1.10 COLON@1.11-1.11 "
     "SEMICOLON@1.12-1.12 SEMICOLON@1.13-1.13 DOT@1.14-1.14 DOT@1.15-1.15 WILD@1.16-1.16 "
     "WILD@1.17-1.17 EOF@1.18-1.18"},
    // Tildes: a tilde before a digit starts a real.
    {"~ ~~ ~x ~5 ~5.0 ~~5 <~5",
     "SQMINUS@1.1-1.1 ID[~~]@1.3-1.4 SQMINUS@1.6-1.6 ID[x]@1.7-1.7 REAL[~5]@1.9-1.10 "
     "REAL[~5.0]@1.12-1.15 ID[~~]@1.17-1.18 NUM[5]@1.19-1.19 ID[<~]@1.21-1.22 NUM[5]@1.23-1.23 "
     "EOF@1.24-1.24"},
    // Numerals: NUM beats INT beats REAL on a plain digit run.
    {"0 10 010 0x1F 0x 0w12 0wx1f 0w 1.5 1e5 1E~5 1. 1e 0x1G 1.5e ~1.5e~3 12ab",
     "INT[0]@1.1-1.1 NUM[10]@1.3-1.4 INT[010]@1.6-1.8 INT[0x1F]@1.10-1.13 INT[0]@1.15-1.15 "
     "ID[x]@1.16-1.16 WORD@1.18-1.21 WORD@1.23-1.27 INT[0]@1.29-1.29 ID[w]@1.30-1.30 "
     "REAL[1.5]@1.32-1.34 REAL[1e5]@1.36-1.38 REAL[1E~5]@1.40-1.43 NUM[1]@1.45-1.45 "
     "DOT@1.46-1.46 NUM[1]@1.48-1.48 ID[e]@1.49-1.49 INT[0x1]@1.51-1.53 ID[G]@1.54-1.54 "
     "REAL[1.5]@1.56-1.58 ID[e]@1.59-1.59 REAL[~1.5e~3]@1.61-1.67 NUM[12]@1.69-1.70 "
     "ID[ab]@1.71-1.72 EOF@1.73-1.73"},
    {"007 0e5 0wx .5 1e~ 9",
     "INT[007]@1.1-1.3 REAL[0e5]@1.5-1.7 INT[0]@1.9-1.9 ID[wx]@1.10-1.11 DOT@1.13-1.13 "
     "NUM[5]@1.14-1.14 NUM[1]@1.16-1.16 ID[e]@1.17-1.17 SQMINUS@1.18-1.18 NUM[9]@1.20-1.20 "
     "EOF@1.21-1.21"},
    // Identifiers and type variables.
    {"x-1 a'b _x __ x.y ' ''a 'a a->b # !=",
     "ID[x-1]@1.1-1.3 ID[a'b]@1.5-1.7 WILD@1.9-1.9 ID[x]@1.10-1.10 WILD@1.12-1.12 "
     "WILD@1.13-1.13 ID[x]@1.15-1.15 DOT@1.16-1.16 ID[y]@1.17-1.17 TYPEVAR[']@1.19-1.19 "
     "TYPEVAR[''a]@1.21-1.23 TYPEVAR['a]@1.25-1.26 ID[a-]@1.28-1.29 ID[>]@1.30-1.30 "
     "ID[b]@1.31-1.31 ID[#]@1.33-1.33 ID[!=]@1.35-1.36 EOF@1.37-1.37"},
    // Comments nest; quotes mean nothing inside them.
    {"(* a (* b *) c *)x", "ID[x]@1.18-1.18 EOF@1.19-1.19"},
    {"(* a\nb\n*) x", "ID[x]@3.4-3.4 EOF@3.5-3.5"},
    {std::string("(*\x80\r\0*)y", 8), "ID[y]@1.8-1.8 EOF@1.9-1.9"},
    {"(* \" ` \\ *) *)", "!ClosedComment@1.13-1.14"},
    {"(*)", "!UnclosedComment@1.1-1.2"},
    {"(* (*) *)", "!UnclosedComment@1.1-1.2"},
    {"(* a (* b", "!UnclosedComment@1.6-1.7"},
    {"(* a (* b *) c", "!UnclosedComment@1.1-1.2"},
    {"+*) **) a*)",
     "ID[+*]@1.1-1.2 RPAREN@1.3-1.3 ID[**]@1.5-1.6 RPAREN@1.7-1.7 ID[a]@1.9-1.9 "
     "!ClosedComment@1.10-1.11"},
    {"x\n   *)", "ID[x]@1.1-1.1 !ClosedComment@2.4-2.5"},
    // Strings and their escapes.
    {"\"abc\" \"\"", "STRING[abc]@1.1-1.5 STRING[]@1.7-1.8 EOF@1.9-1.9"},
    {"\"\\a\\b\\t\\n\\v\\f\\r\\\\\\\"\\`\"",
     "STRING[\\x07\\x08\\x09\\x0A\\x0B\\x0C\\x0D\\\"`]@1.1-1.22 EOF@1.23-1.23"},
    {"\"a\\065b\\010\\000\\200\\300\\034\\092\\127\\031\"",
     "STRING[aAb\\n\\^@\\200\\\"\\\\\\127\\^_]@1.1-1.40 EOF@1.41-1.41"},
    {"\"\\256\\999\"", "STRING[]@1.1-1.10 EOF@1.11-1.11"},
    {"\"\\u00e9\\u12x\"", "!BadCharacter@1.9-1.9"},
    {"\"\\u00e9\"", "STRING[\\u00e9]@1.1-1.8 EOF@1.9-1.9"},
    {"\"\\q\"", "!BadCharacter@1.3-1.3"},
    {"\"\\12x\"", "!BadCharacter@1.3-1.3"},
    {"\"\\1", "!BadCharacter@1.3-1.3"},
    {"\"ab\\\n  \\cd\"", "STRING[abcd]@1.1-2.6 EOF@2.7-2.7"},
    {"\"a\\ \t\\b\"", "STRING[ab]@1.1-1.8 EOF@1.9-1.9"},
    {"\"\r\t\xff(*\"", "STRING[\\x0D\\x09\\xFF(*]@1.1-1.7 EOF@1.8-1.8"},
    {std::string("\"a\0b\0\"", 6), "STRING[a\\x00b\\x00]@1.1-1.6 EOF@1.7-1.7"},
    {"\"ab\ncd\"", "!UnclosedString@1.1-1.1"},
    {"x \"ab", "ID[x]@1.1-1.1 !UnclosedString@1.3-1.3"},
    {"\"a\\ ", "!UnclosedString@1.1-1.1"},
    {"\"a\\\n\n", "!UnclosedString@1.1-1.1"},
    {"\"a`b\"", "!BadAtomsClosing@1.3-1.3"},
    {"\"a``\"", "!BadAtomsClosing@1.3-1.3"},
    {"\"\\`\"", "STRING[`]@1.1-1.4 EOF@1.5-1.5"},
    // Atoms and atom lists; the two-back-quote closer gives way in an atom.
    {"`abc`", "ATOM[abc]@1.1-1.5 EOF@1.6-1.6"},
    {"``a b``", "ATOMS[a b]@1.1-1.6 EOF@1.8-1.8"},
    {"````", "ATOMS[]@1.1-1.3 EOF@1.5-1.5"},
    {"`a``b`", "ATOM[a]@1.1-1.3 ATOM[b]@1.4-1.6 EOF@1.7-1.7"},
    {"`ab``", "ATOM[ab]@1.1-1.4 !BadCharacter@1.5-1.5"},
    {"`\\n`", "ATOM[\\n]@1.1-1.4 EOF@1.5-1.5"},
    {"`a\\tb`", "ATOM[a\\x09b]@1.1-1.6 EOF@1.7-1.7"},
    {"`\"`", "ATOM[\"]@1.1-1.3 EOF@1.4-1.4"},
    {"`\\`", "ATOM[\\]@1.1-1.3 EOF@1.4-1.4"},
    {"` `", "ATOM[ ]@1.1-1.3 EOF@1.4-1.4"},
    {"`a(*b`", "ATOM[a(*b]@1.1-1.6 EOF@1.7-1.7"},
    {"`\"a\"`", "!BadAtomsClosing@1.4-1.4"},
    {"`\n", "!BadCharacter@1.1-1.1"},
    {"x `", "ID[x]@1.1-1.1 !BadCharacter@1.3-1.3"},
    {"``a`b``", "!BadAtomsClosing@1.4-1.4"},
    {"``a\"``", "!BadAtomsClosing@1.4-1.4"},
    {"``a```", "ATOMS[a]@1.1-1.4 !BadCharacter@1.6-1.6"},
    {"``a\n``", "!UnclosedString@1.1-1.1"},
    {"x `a", "ID[x]@1.1-1.1 !UnclosedString@1.3-1.3"},
    // Characters that start no token.
    {"a\rb", "ID[a]@1.1-1.1 !BadCharacter@1.2-1.2"},
    {"a\r\nb", "ID[a]@1.1-1.1 !BadCharacter@1.2-1.2"},
    {std::string("\0", 1), "!BadCharacter@1.1-1.1"},
    {std::string("ab\0cd", 5), "ID[ab]@1.1-1.2 !BadCharacter@1.3-1.3"},
    {"\xc3\xa9", "!BadCharacter@1.1-1.1"},
    {"x\x7f", "ID[x]@1.1-1.1 !BadCharacter@1.2-1.2"},
    {"\x0c", "!BadCharacter@1.1-1.1"},
    {"ab\n  \x1a", "ID[ab]@1.1-1.2 !BadCharacter@2.3-2.3"},
};

TEST(Scanner, TokenTable) {
    for (const Case& c : kCases) {
        // The input is escaped in the message because many rows contain control bytes that would
        // garble the test log.
        EXPECT_EQ(scanText(c.input), c.expected) << "input: " << test::renderText(c.input);
        // Read requests that hand out one character at a time change nothing.
        EXPECT_EQ(scanText(c.input, 1), c.expected) << "input (1-byte reads): " << test::renderText(c.input);
    }
}

// Every fixed lexeme alone is its terminal without a value; followed by a
// character of its own run it is an identifier.
TEST(Scanner, EveryFixedLexeme) {
    const auto& fixed = qx::testing::fixedLexemes();
    // Pins the size of the table, so that a lexeme added or dropped there shows up here instead of
    // silently changing what the loop covers.
    ASSERT_EQ(fixed.size(), 71u);
    // These characters form a token on their own whatever follows, so the second half of the loop
    // cannot apply to them: "(!" would scan as LPAREN and a separate identifier.
    const std::string oneChar = "{}[],();_.";
    for (const auto& [text, terminal] : fixed) {
        std::string n = std::to_string(text.size());
        EXPECT_EQ(scanText(text), std::string(terminalName(terminal)) + "@1.1-1." + n + " EOF@1." +
                                      std::to_string(text.size() + 1) + "-1." + std::to_string(text.size() + 1))
            << text;
        if (oneChar.find(text[0]) != std::string::npos) continue;
        // The added character must belong to the same run as the lexeme, or it would start a new
        // token. Letters continue a word, so "let" becomes "letx", and "!" continues a symbol, so
        // "=>" becomes "=>!".
        bool word = std::isalpha(static_cast<unsigned char>(text[0]));
        std::string longer = text + (word ? "x" : "!");
        std::string m = std::to_string(longer.size());
        EXPECT_EQ(scanText(longer), "ID[" + longer + "]@1.1-1." + m + " EOF@1." +
                                        std::to_string(longer.size() + 1) + "-1." +
                                        std::to_string(longer.size() + 1))
            << longer;
    }
}

TEST(Scanner, NewlineMapAndLastLineEnd) {
    struct Row {
        std::string input;
        std::vector<std::pair<int32_t, int32_t>> newlines;
        Position lastLineEnd;
    };
    const std::vector<Row> rows = {
        {"", {}, {1, 1}},
        {"ab\ncd", {{1, 3}}, {2, 3}},
        {"ab\n", {{1, 3}}, {2, 1}},
        {"\n\nx", {{1, 1}, {2, 1}}, {3, 2}},
        {"(* a\nb\n*) x", {{1, 5}, {2, 2}}, {3, 5}},
        {"\"ab\\\n  \\cd\"", {{1, 5}}, {2, 7}},
        // The line a lexical failure stops on reaches past the failure.
        {"ab\x01" "cd", {}, {1, 4}},
        {"x *)", {}, {1, 5}},
        {"a\n\"ab\ncd", {{1, 2}}, {2, 4}},
        {"a\n(* x", {{1, 2}}, {2, 5}},
        {"``a`b``", {}, {1, 5}},
    };
    for (const Row& r : rows) {
        std::shared_ptr<ScannerState> sc;
        // The rendered tokens are ignored. scanText stores the state in sc before it scans, so sc
        // is set even for the rows that end in a failure.
        scanText(r.input, 1024, &sc);
        const NewlineMap& m = sc->newlineMap();
        // The size check is needed beside the lookups below, which would not notice an extra
        // entry.
        EXPECT_EQ(m.size(), r.newlines.size()) << test::renderText(r.input);
        for (auto [line, col] : r.newlines) EXPECT_EQ(m.find(line), std::optional<int32_t>(col)) << line;
        EXPECT_EQ(test::renderPos(sc->lastLineEnd()), test::renderPos(r.lastLineEnd))
            << test::renderText(r.input);
    }
}

// Names and numerals that differ only behind their 8th, 16th or 24th byte,
// or only in length, and names that extend or shorten a reserved word, each
// keep their own text and terminal however often they come back; so do
// thousands of distinct names.
TEST(Scanner, NamesWithLongCommonPrefixes) {
    std::vector<std::pair<std::string, std::string>> lexemes;  // text, how it scans
    auto id = [&](const std::string& t) { lexemes.push_back({t, "ID[" + t + "]"}); };
    // Lengths on both sides of 8, 16 and 24 bytes, so that the single differing last byte falls
    // just before, at and just after each of these boundaries.
    for (size_t len : {1, 7, 8, 9, 15, 16, 17, 23, 24, 25, 26}) {
        for (char last : {'a', 'b'}) id(std::string(len - 1, 'q') + last);
        for (char last : {'1', '2'}) {
            // Starts with 7, 1 or 2 and never with 0, so it is a NUM. The same digits behind a
            // zero make an INT, so the pair also checks that the two are kept apart.
            std::string digits = std::string(len - 1, '7') + last;
            lexemes.push_back({digits, "NUM[" + digits + "]"});
            lexemes.push_back({"0" + digits, "INT[0" + digits + "]"});
        }
    }
    // Near misses of reserved words: one letter changed in case, one character too many, or one
    // too few. All must stay identifiers.
    for (const char* w : {"specificatioN", "specificationx", "specificatio", "parameters", "paramete",
                          "internal1", "letre", "broadcast'", "MSGSS"})
        id(w);
    for (const char* w : {"specification", "parameter", "internal", "broadcast"}) {
        std::string upper;
        for (const char* c = w; *c; ++c) upper += char(std::toupper(static_cast<unsigned char>(*c)));
        // The terminal is named by the word in capitals, except for the two whose names are
        // shorter: "internal" gives INTERNAL, but "parameter" gives PARAM.
        lexemes.push_back({w, upper == "SPECIFICATION" ? "SPEC" : upper == "PARAMETER" ? "PARAM" : upper});
    }
    // 7919 shares no factor with 3000, so the remainders run through 0 to 2999 without a repeat,
    // in scattered order: v0, v1919, v838 and so on.
    for (int i = 0; i < 3000; ++i) id("v" + std::to_string(i * 7919 % 3000));
    std::string text, expected;
    size_t col = 1;
    // The second round brings back every lexeme after all the others have been seen, so a mix-up
    // between similar names would show as a wrong value or terminal.
    for (int round = 0; round < 2; ++round) {
        for (const auto& [lexeme, scanned] : lexemes) {
            text += lexeme + " ";
            expected += scanned + "@1." + std::to_string(col) + "-1." + std::to_string(col + lexeme.size() - 1) + " ";
            // Steps over the lexeme and the space behind it. After "a" at column 1 the next lexeme
            // starts at column 3. The text has no newline, so the line stays 1.
            col += lexeme.size() + 1;
        }
    }
    expected += "EOF@1." + std::to_string(col) + "-1." + std::to_string(col);
    EXPECT_EQ(scanText(text), expected);
    EXPECT_EQ(scanText(text, 5), expected);
}

TEST(Scanner, StreamIsPersistentAndReadsLazily) {
    int reads = 0;
    auto sc = std::make_shared<ScannerState>("f", std::make_unique<test::ChunkedInput>("let x ;", 1024, &reads));
    TokenStream s = makeTokenStream(sc);
    TokenPair a = get(s);
    int readsAfterFirst = reads;
    TokenPair b = get(s);
    // Asking the same cell again must return the token already read, without going back to the
    // input.
    EXPECT_EQ(reads, readsAfterFirst);
    EXPECT_EQ(a.rest, b.rest);
    EXPECT_EQ(a.token.terminal, T::LET);
    TokenPair x1 = get(a.rest);
    TokenPair x2 = get(b.rest);
    // Compares the pointers, not the characters, so two equal but separate copies would fail here.
    EXPECT_EQ(x1.token.value, x2.token.value);  // the same shared text
    EXPECT_EQ(*x1.token.value, "x");
    TokenPair semi = get(x1.rest);
    EXPECT_EQ(semi.token.terminal, T::SEMICOLON);
    // ";" can be extended by nothing: it is delivered without another read.
    int readsAtSemi = reads;
    TokenPair eof1 = get(semi.rest);
    // The end of the input is only known once a read returns nothing, and that read must wait
    // until the token after the semicolon is asked for.
    EXPECT_GT(reads, readsAtSemi);
    TokenPair eof2 = get(eof1.rest);
    EXPECT_EQ(eof1.token.terminal, T::EOF_);
    EXPECT_EQ(eof2.token.terminal, T::EOF_);
    EXPECT_EQ(eof1.token.left, eof2.token.left);
    // "let x ;" has seven characters, so EOF stands at column 8, and reading on past EOF gives it
    // again at the same place.
    EXPECT_EQ(eof2.token.left, (Position{1, 8}));
    // A prepended token sits in front of the same stream.
    TokenStream p = prependToken(Token{T::SEMICOLON, nullptr, {1, 1}, {1, 1}}, semi.rest);
    // Only the front cell is new: taking the prepended token leads back to the very same cell, not
    // to a copy of the stream.
    EXPECT_EQ(get(p).rest, semi.rest);
}

TEST(Scanner, FailureEndsTheScanAndRepeats) {
    auto sc = std::make_shared<ScannerState>("in.vrx", std::make_unique<StringInput>("a `"));
    TokenStream s = makeTokenStream(sc);
    TokenStream rest = get(s).rest;
    // The second pass asks the same cell after it has failed once and must meet the same failure
    // at the same place, not skip ahead or report EOF.
    for (int i = 0; i < 2; ++i) {
        try {
            get(rest);
            ADD_FAILURE() << "no failure";
        } catch (const BadCharacter& f) {
            EXPECT_EQ(f.fileName, "in.vrx");
            ASSERT_EQ(f.regions.size(), 1u);
            EXPECT_EQ(f.regions[0].from, (Position{1, 3}));
        }
    }
    // A failed read leaves the cell without a token.
    EXPECT_FALSE(rest->pair.has_value());
}

TEST(Scanner, LexemesAcrossReadBoundaries) {
    // Every token kind, repeated so that lexemes fall on every offset of the
    // 1024-character requests; odd read sizes must give the same tokens.
    std::string unit = "letrec x1 = \"a\\tb\\065\" ^| `at` ``a b`` 0x1F ~1.5e~3 (* c (* d *) *) 'a;;\n";
    // One unit has 73 characters, so the loop stops at 69 copies, 5037 characters.
    std::string text;
    while (text.size() < 5000) text += unit;
    // The reference result: the step is larger than the text, so the input hands out as much as
    // each request asks for.
    std::string whole = scanText(text, 1 << 20);
    EXPECT_EQ(scanText(text, 1024), whole);
    EXPECT_EQ(scanText(text, 7), whole);
    EXPECT_EQ(scanText(text, 1), whole);
    // The unit contains no "!", so one in the result could only come from a failure. Without this
    // check all read sizes could agree on the same failure and pass.
    EXPECT_EQ(whole.find('!'), std::string::npos);
}

// Random byte strings drawn mostly from the characters that matter: the
// scan ends in EOF or a lexical failure, tokens move forward, and the size
// of the read requests does not matter.
TEST(Scanner, RandomInputsNeverBreakTheScanner) {
    const std::string alphabet = "\"`\\(*) \n\t0x1we.~'aZ_-+=>|;{\r";
    // A fixed seed makes every run try the same inputs, so a failing one can be reproduced.
    uint64_t seed = 12345;
    auto rnd = [&]() {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        // Keeps the high 31 bits, because the low bits of a generator modulo a power of two repeat
        // after short periods, and the callers take small remainders.
        return uint32_t(seed >> 33);
    };
    for (int i = 0; i < 20000; ++i) {
        std::string s;
        size_t len = rnd() % 24;
        // About one character in eight is an arbitrary byte, zero and bytes above 127 included;
        // the others come from the alphabet.
        for (size_t k = 0; k < len; ++k)
            s += (rnd() % 8 == 0) ? char(rnd() % 256) : alphabet[rnd() % alphabet.size()];
        std::string a = scanText(s);
        ASSERT_EQ(scanText(s, 1), a) << test::renderText(s);
        ASSERT_TRUE(a.rfind("EOF@") != std::string::npos || a.find('!') != std::string::npos) << a;
    }
}

TEST(Scanner, DeepCommentsAndLongChains) {
    const int depth = 100000;
    std::string open;
    for (int i = 0; i < depth; ++i) open += "(*";
    std::string close;
    for (int i = 0; i < depth; ++i) close += "*)";
    // The innermost open comment is the one reported, and its opener is the last two characters,
    // columns 199999 and 200000.
    EXPECT_EQ(scanText(open), "!UnclosedComment@1." + std::to_string(2 * depth - 1) + "-1." +
                                  std::to_string(2 * depth));
    // The balanced comment fills 400000 columns, so x stands at 400001.
    EXPECT_EQ(scanText(open + close + "x"), "ID[x]@1." + std::to_string(4 * depth + 1) + "-1." +
                                                std::to_string(4 * depth + 1) + " EOF@1." +
                                                std::to_string(4 * depth + 2) + "-1." +
                                                std::to_string(4 * depth + 2));
    // Two million read cells held from the head are released without
    // recursion.
    std::string many;
    for (int i = 0; i < 1000000; ++i) many += "a;";
    auto sc = std::make_shared<ScannerState>("f", std::make_unique<StringInput>(many));
    // Holding the head keeps every cell read below alive, so the whole chain exists at once when
    // it is released.
    TokenStream head = makeTokenStream(sc);
    TokenStream s = head;
    size_t n = 0;
    for (;;) {
        TokenPair p = get(s);
        ++n;
        if (p.token.terminal == T::EOF_) break;
        s = p.rest;
    }
    // A million names, a million semicolons and EOF.
    EXPECT_EQ(n, 2000001u);
    s.reset();
    // Drops this test's last handle on the first cell. If each cell released its successor from
    // within its own destruction, the calls would nest two million deep.
    head.reset();
}

TEST(Scanner, UnclosedLiteralAtTheEndOfAHugeInput) {
    std::string text = "x = \"";
    text.append(30u << 20, 'a');
    // The failure points at the opening quote in column 5, not at the end of the input some 31
    // million characters later.
    EXPECT_EQ(scanText(text), "ID[x]@1.1-1.1 EQUALOP@1.3-1.3 !UnclosedString@1.5-1.5");
    // One identifier of 20 MB: a lexeme far longer than any read request.
    const size_t n = 20u << 20;
    ScannerState sc("f", std::make_unique<StringInput>(std::string(n, 'b') + "\n"));
    // Calls the scanner directly, without a token stream in between.
    Token t = sc.next();
    EXPECT_EQ(t.terminal, T::ID);
    EXPECT_EQ(t.value->size(), n);
    EXPECT_EQ(t.right, (Position{1, int32_t(n)}));
    EXPECT_EQ(sc.next().left, (Position{2, 1}));
}

}  // namespace
}  // namespace qx
