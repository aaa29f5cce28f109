// First-phase values of expressions: what forcing an `exp` and the parts of
// compositions and case matches yield, and what the expression builders
// turn into nodes. Plain immutable records; lists are flat vectors in source
// order, so that long sequences are walked by loops.
#pragma once
#include <cstdint>
#include <variant>
#include <vector>

#include "grammar/values.h"

namespace qx {

// ---- Class compositions ------------------------------------------------

// A head, argument or initial value: an atomic expression or an identifier.
struct CompHead {
    enum Kind : uint8_t { Atexp, Ident } kind = Ident;
    AtexpB atexp;       // Atexp
    IdentValue ident;   // Ident
};

enum class CompKind : uint8_t { Pipe, LiftPipe, AtPipe };

// One argument followed by its ";".
struct CompArg {
    CompHead head;
    Position headRight, semiLeft, semiRight;
};

// The argument list: the arguments that are followed by ";" (in source
// order), then how the list ends.
struct CompArgsValue {
    enum End : uint8_t { None, One, Prior, PriorInit } end = None;
    std::vector<CompArg> cons;
    CompHead last;                       // One: the last argument; PriorInit: the initial value
    Position priorLeft, priorRight, lparenLeft, lparenRight, selfLeft, selfRight,
        rparenLeft, rparenRight;         // Prior, PriorInit
    Position classoptRight, initLeft;    // PriorInit
};

// ---- Case expressions --------------------------------------------------

// The header of a MSG case pattern: an atom list or the wildcard.
struct AtomsWildValue {
    bool wild = false;
    Position wildLeft, wildRight;  // wild
    AtomsB atoms;                  // !wild
};

struct CasePatValue {
    enum Kind : uint8_t { EmptyBag, OneBag, Msg, Plain } kind = Plain;
    PatB pat;                                   // OneBag, Msg, Plain
    Position lbraceLeft, lbraceRight, rbraceLeft, rbraceRight;  // bags
    Position patLeft, patRight;                 // OneBag (left also for Msg)
    AtomsWildValue header;                      // Msg
    Position msgLeft, msgRight, lparenLeft, lparenRight, commaLeft, commaRight,
        rparenLeft, rparenRight;                // Msg
};

struct MruleValue {
    Position ofLeft, ofRight, patLeft, patRight, arrowLeft, arrowRight, bodyLeft;
    CasePatValue pat;
    ExpB body;
};

// The match rules of one case expression, in source order (never empty).
using MatchValue = std::vector<MruleValue>;

// ---- Expression builders ------------------------------------------------

// An unresolved item sequence (rule `exp` -> `infexp`).
struct ExpInfix {
    ExpItems items;
    Position left, right;
};

// The binary forms with one operator token: `&`, `or`, `>>=`.
struct ExpBinary {
    ExpB left, right;
    Position leftEnd, opLeft, opRight, rightStart;
};

struct ExpTyped {
    ExpB exp;
    TyB ty;
    Position expEnd, colonLeft, colonRight, tyStart;
};

struct ExpLambda {
    PatB arg;  // the lambda pattern
    ExpB body;
    Position bslashLeft, bslashRight, argLeft, argRight, dotLeft, dotRight, bodyLeft;
};

struct ExpIte {
    ExpB cond, thenExp, elseExp;
    Position ifLeft, ifRight, condLeft, condRight, thenLeft, thenRight, thenExpLeft,
        thenExpRight, elseLeft, elseRight, elseExpLeft;
};

// exp >> pat >> exp
struct ExpBinding {
    ExpB first;
    PatB pat;
    ExpB second;
    Position firstEnd, bind1Left, bind1Right, patLeft, patRight, bind2Left, bind2Right,
        secondStart;
};

// let / letrec bind in exp
struct ExpLet {
    BindB bind;
    ExpB body;
    Position kwLeft, kwRight, inLeft, inRight, bodyLeft;
};

struct ExpWhere {
    AtexpB atexp;
    BindB bind;
    Position atexpEnd, whereLeft, whereRight;
};

struct ExpQuot {
    AtexpB atexp;
    Position atexpEnd, quotLeft, quotRight;
};

struct ExpComp {
    CompHead head;
    CompKind kind = CompKind::Pipe;
    Position kindLeft, kindRight;
    CompArgsValue args;
    Position headEnd, closeLeft, closeRight;
};

struct ExpCase {
    Position caseLeft, caseRight, scrutLeft;
    ExpB scrut;
    MatchValue match;
};

struct ExpBuilder {
    enum Kind : uint8_t {
        Infix, And, Or, Typed, Lambda, Ite, Binding, Mbind, Let, Where, Letr, Comp, Case, Quot
    };
    Kind kind;
    std::variant<ExpInfix, ExpBinary, ExpTyped, ExpLambda, ExpIte, ExpBinding, ExpLet,
                 ExpWhere, ExpQuot, ExpComp, ExpCase>
        v;

    template <class T>
    ExpBuilder(Kind k, T&& value) : kind(k), v(std::forward<T>(value)) {}
    // An empty value of alternative T, to be filled in place.
    template <class T>
    ExpBuilder(Kind k, std::in_place_type_t<T> t) : kind(k), v(t) {}
    // Long chains (a & b & c ...) are torn down without recursion.
    ~ExpBuilder();
    ExpBuilder(const ExpBuilder&) = delete;
    ExpBuilder& operator=(const ExpBuilder&) = delete;
};

}  // namespace qx
