// Texts of error kinds: English text, Lisp code and constructor syntax.
#include <gtest/gtest.h>

#include "slicer/error_text.h"

namespace qx {
namespace {

// One row of the table: a kind and the three strings EveryKind expects for it. They are compared
// whole, so a change of wording, comma or blank in a printer needs the same change here.
struct KindTexts {
    ErrorKind kind;
    // Names the endpoints but leaves their labels out: x and y with labels 12 and 30 give just "x
    // and y".
    const char* text;
    // Not unique to a kind: FREEID and FREEATOMS share IDE, and both clashes of type variables
    // share TYP with TYCONSCLASH.
    const char* code;
    // Holds the labels as well, with strings unquoted and list items joined by a comma without a
    // blank. It also names the row in a failure's trace.
    const char* constructor;
};

NamedEndpoint n(const char* name, int32_t label) { return {name, label}; }

const KindTexts kKinds[] = {
    {ek::CIRCULARITY{}, "circularity", "CIR", "CIRCULARITY"},
    {ek::TOPOVERLOAD{}, "Overloaded user declaration", "TOV", "TOPOVERLOAD"},
    {ek::FREEITYVAR{}, "free implicit type variable", "FIV", "FREEITYVAR"},
    {ek::FREEETYVAR{7}, "free explicit type variable", "FEV", "FREEETYVAR(7)"},
    {ek::FREEID{"f"}, "f is a free identifier", "IDE", "FREEID(f)"},
    {ek::FREEATOMS{"ping"}, "\"ping\" is not the header of any message", "IDE", "FREEATOMS(ping)"},
    {ek::SYNTAXERROR{"bad (x, y)"}, "syntax error: bad (x, y)", "PAR", "SYNTAXERROR(bad (x, y))"},
    {ek::UNPARSABLE{"f:1.2: no"}, "unparsable: f:1.2: no", "PAR", "UNPARSABLE(f:1.2: no)"},
    {ek::UNREBOUNDABLE{"true"}, "true cannot be rebound", "PAR", "UNREBOUNDABLE(true)"},
    {ek::EQUALITYDEC{4, "type contains type variables"},
     "cannot generate equality decider because type contains type variables", "EQD",
     "EQUALITYDEC(4,type contains type variables)"},
    {ek::EQTYPE{3, 9}, "equality type is not respected", "EQT", "EQTYPE(3,9)"},
    {ek::CTYVARCLASH{n("x", 12), n("y", 30)},
     "clash between the non-yet-generalised type variables x and y", "TYP",
     "CTYVARCLASH((x,12),(y,30))"},
    {ek::ETYVARCLASH{n("'a", 1), n("Int", 2)},
     "the non-yet-generalised type variable 'a clashes with the type constructor Int", "TYP",
     "ETYVARCLASH(('a,1),(Int,2))"},
    {ek::ARITYCLASH{{2, 7}, {3, 9}}, "arity clash between arity 2 and 3", "ARI",
     "ARITYCLASH((2,7),(3,9))"},
    {ek::OVERLOADS{{}, {}}, "the two type constructor lists {} and {} are disjoints", "OVS",
     "OVERLOADS([],[])"},
    {ek::OVERLOADS{{n("Int", 3)}, {n("Bool", 5), n("Real", 6)}},
     "the two type constructor lists {Int} and {Bool,Real} are disjoints", "OVS",
     "OVERLOADS([(Int,3)],[(Bool,5),(Real,6)])"},
    {ek::OVERLOAD{n("Bool", 1), {n("Int", 2), n("Real", 3)}},
     "the type constructor Bool is not any of the following types: {Int,Real}", "OVE",
     "OVERLOAD((Bool,1),[(Int,2),(Real,3)])"},
    {ek::OVERLOAD{n("Bool", 1), {}}, "the type constructor Bool is not any of the following types: {}",
     "OVE", "OVERLOAD((Bool,1),[])"},
    {ek::TYCONSCLASH{n("Int", 4), n("Bool", 8)}, "type constructor clash between Int and Bool", "TYP",
     "TYCONSCLASH((Int,4),(Bool,8))"},
};

// Checks a row in all three forms; EXPECT rather than ASSERT lets the remaining rows run after a
// mismatch.
TEST(ErrorText, EveryKind) {
    for (const KindTexts& k : kKinds) {
        SCOPED_TRACE(k.constructor);
        EXPECT_EQ(toStringErrorKindText(k.kind), k.text);
        EXPECT_EQ(lispCodeOfKind(k.kind), k.code);
        EXPECT_EQ(toStringErrorKind(k.kind), k.constructor);
    }
}

// Pairs of values that differ in their labels alone must read the same, whatever the numbers are.
TEST(ErrorText, LabelsAreNotShownInTheText) {
    EXPECT_EQ(toStringErrorKindText(ek::EQTYPE{1, 2}), toStringErrorKindText(ek::EQTYPE{5, 6}));
    EXPECT_EQ(toStringErrorKindText(ek::FREEETYVAR{1}), toStringErrorKindText(ek::FREEETYVAR{99}));
}

// An empty list still prints its brackets, and label 0 is printed like any other number.
TEST(ErrorText, TyconErrors) {
    EXPECT_EQ(toStringTyconErrors({}), "[]");
    EXPECT_EQ(toStringTyconErrors({n("Int", 12), n("Bool", 0)}), "[(Int,12),(Bool,0)]");
}

}  // namespace
}  // namespace qx
