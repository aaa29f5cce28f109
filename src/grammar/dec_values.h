// First-phase values of declarations, bindings, patterns and types: what
// forcing their deferred rule values yields, and what the declaration,
// binding, pattern and type builders turn into nodes. Lists (parameters,
// arguments, pattern lists and tuples, products, type sequences) are held
// flat, elements in source order with the separator positions beside them,
// so that neither forcing, building nor destroying them recurses on length.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "grammar/atexp_values.h"
#include "grammar/values.h"

namespace qx {

struct ActionContext;

// ---- Leaves -------------------------------------------------------------
struct TvarValue {   // a TYPEVAR token
    SharedText text;
    Position left, right;
};
struct TyconValue {  // the ID token of a type constructor
    SharedText text;
    Position left, right;
};
// A separator token (",", ";", "*"); where only its left position is kept,
// right == left (one-character tokens).
struct SepPos {
    Position left, right;
};

// ---- Types --------------------------------------------------------------
struct ContyValue;
using ContyV = Shared<const ContyValue>;
struct TypeseqValue;
using TypeseqV = Shared<const TypeseqValue>;

// A product: factors[0] * factors[1] * ...; links[i] sits between factors i
// and i+1 (factor end, "*" positions, start of what follows the "*").
struct ProdLink {
    Position factorRight, starLeft, starRight, restLeft;
};
struct ProdtysValue {
    SmallList<ContyV, 2> factors;  // never empty
    SmallList<ProdLink, 1> links;  // factors.size() - 1
};

// A type, or (kind Typeseq) a type sequence as the overloading type
// sequences hold it.
struct TyBuilder {
    enum Kind : uint8_t { Product, Arrow, Union, Typeseq } kind = Product;
    ProdtysValue prod;      // Product; Arrow: the domain
    TyB left, right;        // Union operands; Arrow: right is the range
    Position leftRight;     // end of the left operand
    Position opLeft, opRight;  // the "->" or "+" token
    Position rightLeft;     // start of the right operand
    TypeseqV typeseq;       // Typeseq
};

struct ContyValue {
    enum Kind : uint8_t { Var, Paren, Tycon, Applied, Dep } kind = Var;
    TvarValue tvar;         // Var
    TyconValue tycon;       // Tycon, Applied
    TyB ty;                 // Paren
    Position lparenLeft, lparenRight, innerLeft, innerRight, rparenLeft;  // Paren, Dep
    TypeseqV typeseq;       // Applied
    Position typeseqRight;  // Applied
    IdentValue ident;       // Dep
    Position colonLeft, colonRight;  // Dep
    ContyV conty;           // Dep: the inner constructed type
};

// A type sequence: one constructed type, or "(" t1 "," t2 ... ")".
struct TypeseqValue {
    enum Kind : uint8_t { One, Seq } kind = One;
    ContyV conty;                  // One
    std::vector<TyB> tys;          // Seq: two or more
    std::vector<Position> tyRight; // Seq: end of every type but the last
    std::vector<SepPos> commas;    // Seq: tys.size() - 1
    Position lastLeft;             // Seq: start of the last type
    Position lparenLeft, rparenLeft;
};

// ---- Declaration arguments ----------------------------------------------
struct LargsValue;
using LargsV = Shared<const LargsValue>;
struct ArgValue {
    enum Kind : uint8_t { TargVid, TargOp, ArgLargs } kind = TargVid;
    VidValue vid;                 // TargVid, ArgLargs
    Position vidRight;            // TargVid
    Position opLeft, opRight;     // TargOp
    LargsV largs;                 // ArgLargs
    Position colonLeft, colonRight, tyLeft;
    TyB ty;
};
struct LargsValue {  // "[" targitems "]" or "[" "]"
    Position lbLeft, lbRight, rbLeft, rbRight;
    std::vector<ArgValue> items;
    std::vector<SepPos> semis;
};
struct ArgsValue {   // "(" argitems ")" or "(" ")"
    Position lpLeft, lpRight, rpLeft, rpRight;
    std::vector<ArgValue> items;
    std::vector<SepPos> semis;
};
using ArgsV = Shared<const ArgsValue>;

// ---- Patterns -----------------------------------------------------------
struct AtpatBuilder {
    enum Kind : uint8_t { Wild, Lwild, Scon, List, EmptyTuple, Tuple, Paren, Struc } kind = Wild;
    Position tokLeft, tokRight;  // "_", "@"; "(" left and ")" right of ( )
    SconValue scon;
    // List, Tuple: the elements; sepLeft/sepRight the separator after each
    // element but the last, elemRight the end of each element but the last.
    SmallList<PatB, 2> elems;
    SmallList<Position, 1> elemRight;
    SmallList<SepPos, 1> seps;
    Position lastLeft;            // Tuple: start of the last element
    Position openLeft, closeLeft; // List, Tuple, Paren: "[" / "(" and "]" / ")"
    // Paren
    Position lparenRight, patLeft, patRight;
    PatB pat;
    // Struc
    Position structLeft, structRight, colonLeft, colonRight, vidLeft;
    VidValue vid;
};

struct BpatValue;
// A pattern: an item sequence, a typed pattern, or (lambda arguments) a
// binding pattern.
struct PatBuilder {
    enum Kind : uint8_t { Infix, Typed, Bpat } kind = Infix;
    // Infix: the item sequence, its extent and the parse's shared cells.
    PatItems items;
    Position left, right;
    ActionContext* cells = nullptr;
    // Typed: inner ":" ty
    PatB inner;
    TyB ty;
    Position innerRight, colonLeft, colonRight, tyLeft;
    // Bpat
    Shared<const BpatValue> bpat;
};

// A binding pattern: a bare identifier or an atomic pattern.
struct BpatValue {
    bool isVid = false;
    VidValue vid;
    AtpatB atpat;
};
// A function parameter: an ident or an atomic pattern.
struct ParamValue {
    bool isIdent = false;
    IdentValue ident;
    AtpatB atpat;
};

// ---- Bindings -----------------------------------------------------------
struct BindBuilder {
    enum Kind : uint8_t {
        Fun, FunTyped, Pat, PatTyped, Infix, InfixTyped, Infixr, InfixrTyped
    } kind = Fun;
    VidValue vid;                     // Fun*: the name; Infix*: the operator
    SmallList<ParamValue, 2> params;  // Fun*
    BpatValue pat;                    // Pat*; Infix*: the left operand
    BpatValue pat2;                   // Infix*: the right operand
    TyB ty;                           // *Typed
    ExpB exp;
    int32_t precedence = 0;           // Infix*
    ActionContext* cells = nullptr;   // Infix*
    Position eqLeft, eqRight, expLeft;
    Position colonLeft, colonRight, tyLeft, tyRight;
    Position patRight;                // Pat*
    Position kwLeft, kwRight, vidRight;         // Infix*
    Position leftLeft, leftRight, rightLeft, rightRight;  // Infix* operands
};

// ---- Declarations -------------------------------------------------------
struct DecBuilder {
    enum Kind : uint8_t {
        Let, Letrec,
        Cons, ConsArgs, OconsArgs, Ocons, ConsTycon, ConsEqtycon, ConsEqtyconSeq,
        Param, ParamTycon, ParamEt, ParamEtSeq,
        Tyfun, TyfunSeq, Msgs, Typeof, Infix, Infixr, Import
    } kind = Let;
    Position kwLeft, kwRight;
    BindB bind;
    VidValue vid;
    Position vidLeft, vidRight;
    Position sepLeft, sepRight;     // ":" or "=" before the type
    TyB ty;
    Position tyLeft, tyRight;
    ArgsV args;
    Shared<const TypevarseqValue> tvs;  // null: none written
    TyconValue tycon;
    Position commaLeft, commaRight;
    Position withLeft, withRight, inLeft, inRight;
    OtypeseqsValue otss;
    TatomsValue tatoms;
    VidsValue vids;
    Position lparenLeft, lparenRight, rparenLeft, rparenRight;  // typeof
    int32_t precedence = 0;
    ActionContext* cells = nullptr;
};

}  // namespace qx
