// First-phase values of atomic expressions, special constants, atom lists,
// the typed atoms of MSGS declarations and the identifier, type-variable and
// overloading lists of declarations, with the operations that force them
// from deferred rule values and the builders that make nodes of them.
//
// Right-recursive chains of the grammar are held as sequences in source
// order; separator positions sit beside the elements they follow. Forcing
// and building walk them with loops, so their length is not limited by the
// stack.
#pragma once
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "grammar/values.h"

namespace qx {

// ---- Special constants ---------------------------------------------------

struct SconValue {
    enum Kind : uint8_t { Num, Int, Real, Atom, String, Atoms } kind = Num;
    SharedText text;  // as scanned, unconverted
    Position left, right;
};

// ---- Atom lists -----------------------------------------------------------

struct AtomEntry {
    std::string text;
    Position left, right;
};

// An atom-list literal: an ATOMS token, or "[" ATOM ; ATOM ... "]".
struct AtomsBuilder {
    enum Kind : uint8_t { Token, Bracketed } kind = Token;
    // Token: the token's text and positions.
    std::string text;
    Position left, right;
    // Bracketed: the bracket tokens, the atoms in source order and the
    // regions of the ";" between them (one fewer than the atoms).
    Region lbracket, rbracket;
    std::vector<AtomEntry> atoms;
    RegionList semicolons;
};

// The atom lists of a Base form: nothing, "[" "]", or atoms ; atoms ...
struct AtomslValue {
    enum Kind : uint8_t { Empty, Brackets, Lists } kind = Empty;
    Region lbracket, rbracket;      // Brackets
    std::vector<AtomsB> lists;  // Lists: one or more, in source order
    RegionList semicolons;          // Lists: one fewer than the lists
};

// ---- Tuples, lists and bags -------------------------------------------------

// Two or more elements. Every element but the last keeps its right end and
// the left position of the "," after it; the last "," also keeps its right
// position, and the last element its left position.
struct ExpTupleValue {
    SmallList<ExpB, 3> elems;
    SmallList<Position, 2> elemRight;  // elems.size() - 1
    SmallList<Position, 2> commaLeft;  // elems.size() - 1
    Position lastCommaRight, lastLeft;
};

// Zero or more elements; every element but the last keeps its right end
// and the left position of the ";" after it.
struct ExpListValue {
    SmallList<ExpB, 3> elems;
    SmallList<Position, 2> elemRight;  // elems.size() - 1, or none when empty
    SmallList<Position, 2> semiLeft;
};

// ---- Atomic expressions -----------------------------------------------------

// One alternative per atexp rule. Token fields of type Region hold the
// token's left and right position.
namespace atexp {
struct Scon {  // scon
    SconValue scon;
};
struct Id {  // op vid
    VidValue vid;
    Region op;
    Position vidLeft;
};
struct EmptyTuple {  // ( )
    Position lparenLeft, rparenRight;
};
struct Tuple {  // ( exptuple )
    ExpTupleValue elems;
    Position lparenLeft, rparenLeft;
};
struct Paren {  // ( exp )
    ExpB exp;
    Region lparen;
    Position expLeft, expRight, rparenLeft;
};
struct Elements {
    ExpListValue elems;
    Region open, close;
};
struct List : Elements {};  // [ explist ]
struct Bag : Elements {};   // { explist }
// Prior, any, Once, Send, OnLoc ( exp ); `kind` is the node kind to make.
struct Keyword {
    TermKind kind = ATEXP_PRIOR;
    ExpB exp;
    Region keyword, lparen;
    Position expLeft, expRight;
    Region rparen;
};
struct Fbase {  // FBase ( exp , exp )
    ExpB first, second;
    Region keyword, lparen;
    Position firstLeft, firstRight;
    Region comma;
    Position secondLeft, secondRight;
    Region rparen;
};
struct Abase {  // Base ( atomsl @ exp )
    AtomslValue atomsl;
    ExpB exp;
    Region keyword, lparen;
    Position atomslLeft, atomslRight;
    Region at;
    Position expLeft, expRight;
    Region rparen;
};
struct Msg {  // MSG ( atoms , exp )
    AtomsB atoms;
    ExpB exp;
    Region keyword, lparen, comma;
    Position expLeft, expRight;
    Region rparen;
};
struct Get {  // get atoms
    AtomsB atoms;
    Region keyword;
};
struct Minus {  // ~ atexp
    AtexpB operand;
    Region tilde;
    Position operandLeft;
};
}  // namespace atexp

struct AtexpBuilder {
    std::variant<atexp::Scon, atexp::Id, atexp::EmptyTuple, atexp::Tuple, atexp::Paren,
                 atexp::List, atexp::Bag, atexp::Keyword, atexp::Fbase, atexp::Abase,
                 atexp::Msg, atexp::Get, atexp::Minus>
        v;
};

// ---- Typed atoms of MSGS declarations ---------------------------------------

struct DirectionValue {
    enum Kind : uint8_t { None, Internal, Output, Input } kind = None;
    Region token;  // not None
};

// One atom element: base, send, broadcast or msg, an optional ":", a vid,
// and for base an optional "@" and expression (kind ATOMELT_BASEL).
struct AtomeltValue {
    TermKind kind = ATOMELT_BASE;  // ATOMELT_BASE, _BASEL, _SEND, _BCAST, _MSG
    bool hasColon = false;
    Region keyword, colon;  // colon: hasColon only
    VidValue vid;
    Position vidLeft;
    Position vidRight;  // ATOMELT_BASEL only
    Region at;          // ATOMELT_BASEL only
    ExpB exp;           // ATOMELT_BASEL only
    Position expLeft;   // ATOMELT_BASEL only
};

// The optional "," and atom elements after the type of a typed atom.
struct AtomeltsOptValue {
    bool present = false;
    Region comma;                    // the "," before the first element
    std::vector<AtomeltValue> elems; // present: one or more, in source order
    RegionList commas;               // the "," between elements
};

struct TatomValue {
    // C: ( vid : atoms , ty )   L: ( vid @ exp : atoms , ty )
    // GColon: ( atoms : ty elts )   G: ( atoms ty elts )
    enum Form : uint8_t { C, L, GColon, G } form = C;
    DirectionValue direction;
    Region lparen, rparen;
    VidValue vid;                    // C, L
    Position vidLeft, vidRight;      // C, L
    Region at;                       // L
    ExpB exp;                        // L
    Position expLeft, expRight;      // L
    Region colon;                    // C, L, GColon
    AtomsB atoms;
    Position atomsRight;             // G
    Position commaRight;             // C, L
    TyB ty;
    Position tyLeft, tyRight;        // tyRight: C, L
    AtomeltsOptValue elements;       // GColon, G
    Position elementsRight;          // GColon, G
};
using TatomsValue = std::vector<TatomValue>;

// ---- Lists of declarations ------------------------------------------------

// The identifiers of an import, in source order (never empty).
using VidsValue = std::vector<VidValue>;

// A TYPEVAR token: its text (apostrophe included) and positions.
struct TypevarEntry {
    std::string text;
    Position left, right;
};

// A type-variable sequence: one variable, or "(" two or more ")".
struct TypevarseqValue {
    enum Kind : uint8_t { One, Seq } kind = One;
    std::vector<TypevarEntry> vars;  // One: exactly one
    Position lparenLeft, rparenLeft; // Seq
    // Seq: the region of every "," in source order; all but the last are
    // one column at the comma's left position, the last spans its left and
    // right position.
    RegionList commas;
};

// One overloading type sequence, unnamed or named (`name` the ID text).
struct OtypeseqValue {
    bool named = false;
    std::string name;
    TyB typeseq;  // the typeseq's first-phase value (forceTypeseq)
};
// One or more, in source order; `commas` the token regions of the ","
// between them.
struct OtypeseqsValue {
    std::vector<OtypeseqValue> items;
    RegionList commas;
};

}  // namespace qx
