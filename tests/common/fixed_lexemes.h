// The 71 fixed lexemes of the specification language with their terminals,
// shared by the tests that need the table.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "lexer/terminals.h"

namespace qx::testing {

// Hands out a reference to one table shared by all callers, so a caller that needs another order
// or extra entries must copy it first.
inline const std::vector<std::pair<std::string, int>>& fixedLexemes() {
    using namespace qx;
    // Built on the first call and kept until the program ends; the language makes that first
    // initialization safe across threads. Each spelling occurs once and case counts: "base" and
    // "Base" are separate entries. The order is not longest first: ">>" stands before ">>=" and
    // "let" before "letrec", so a search that takes the first matching prefix would stop too
    // early. The backslash entry is a single byte, escaped here for C++.
    static const std::vector<std::pair<std::string, int>> table = {
        {">>", T::BIND}, {">>=", T::MBIND}, {"{", T::LBRACE}, {"}", T::RBRACE}, {"[", T::LLIST},
        {"]", T::RLIST}, {",", T::COMMA}, {"(", T::LPAREN}, {")", T::RPAREN}, {"->", T::TYPEARROW},
        {"=>", T::DARROW}, {"type", T::TYPE}, {"typeof", T::TYPEOF}, {"?", T::CLASSOPT},
        {"??", T::CLASSOPTC}, {"*", T::STAR}, {"+", T::PLUS}, {"~", T::SQMINUS}, {"|", T::PIPE},
        {"@|", T::ATPIPE}, {"^|", T::LIFTPIPE}, {"=", T::EQUALOP}, {"&", T::BAND}, {"or", T::BOR},
        {"let", T::LET}, {"letrec", T::LETREC}, {"in", T::IN}, {"fn", T::FN}, {"if", T::IF},
        {"then", T::THEN}, {"else", T::ELSE}, {"_", T::WILD}, {":", T::COLON}, {";", T::SEMICOLON},
        {"overload", T::OVERLOAD}, {".", T::DOT}, {"\\", T::BACKSLASH}, {"Prior", T::PRIOR},
        {"base", T::BASE}, {"Base", T::CBASE}, {"FBase", T::FBASE}, {"Once", T::ONCE},
        {"Send", T::SENDOC}, {"OnLoc", T::ONLOC}, {"@", T::AT}, {"++", T::APPEND},
        {"constant", T::CONS}, {"parameter", T::PARAM}, {"import", T::IMPORT}, {"msg", T::CONSMSG},
        {"send", T::SEND}, {"broadcast", T::BROADCAST}, {"any", T::ANY}, {"self", T::SELF},
        {"case", T::CASE}, {"MSG", T::MSG}, {"MSGS", T::MSGS}, {"internal", T::INTERNAL},
        {"output", T::OUTPUT}, {"input", T::INPUT}, {"of", T::OF}, {"infix", T::INFIX},
        {"infixr", T::INFIXR}, {"with", T::WITH}, {"where", T::WHERE}, {"/~", T::QUOTIENT},
        {"get", T::GET}, {"op", T::OP}, {"struct", T::STRUCT}, {"specification", T::SPEC},
        {"main", T::MAIN},
    };
    return table;
}

}  // namespace qx::testing
