/*
 * Turns one error kind into text in three ways: a sentence for people, a three-letter code, and a
 * constructor-like form that spells out its payload. Each of the three visits the variant with one
 * lambda per alternative and no catch-all, so a new kind has to be given a branch in all three
 * before the code compiles. The sentences show names and arities but no labels, while the
 * constructor-like form keeps the labels, through the pair and list helpers. Nothing here holds
 * state, so the functions can be called in any order.
 */
#include "slicer/error_text.h"

#include "constraints/ity.h"

namespace qx {

namespace {

// "{a,b}": the names of a list, labels left out.
std::string braceText(const std::vector<NamedEndpoint>& list) {
    std::string s = "{";
    for (size_t i = 0; i < list.size(); ++i) {
        // The comma goes before every name but the first, so one name gives "{a}" and an empty
        // list gives "{}", with no trailing comma to strip.
        if (i) s += ',';
        s += list[i].name;
    }
    s += '}';
    return s;
}

// A name "int" at label 7 gives "(int,7)". The overload is picked by the endpoint's type, so
// callers write pair() for names and arities alike.
std::string pair(const NamedEndpoint& e) {
    return "(" + e.name + "," + std::to_string(e.label) + ")";
}

// Here the number of arguments stands where the name would: arity 2 at label 7 gives "(2,7)".
std::string pair(const ArityEndpoint& e) {
    std::string s = "(";
    s += std::to_string(e.arity);
    s += ",";
    s += std::to_string(e.label);
    return s + ")";
}

}  // namespace

std::string toStringErrorKindText(const ErrorKind& kind) {
    // std::visit needs the same return type from every lambda. Those that return a bare literal
    // therefore declare std::string, since they would otherwise yield const char* beside the
    // std::string of the concatenating ones.
    return std::visit(
        Overloaded{
            [](const ek::CIRCULARITY&) -> std::string { return "circularity"; },
            [](const ek::TOPOVERLOAD&) -> std::string { return "Overloaded user declaration"; },
            [](const ek::FREEITYVAR&) -> std::string { return "free implicit type variable"; },
            [](const ek::FREEETYVAR&) -> std::string { return "free explicit type variable"; },
            [](const ek::FREEID& k) { return k.identifier + " is a free identifier"; },
            [](const ek::FREEATOMS& k) {
                return "\"" + k.atom + "\" is not the header of any message";
            },
            [](const ek::SYNTAXERROR& k) { return "syntax error: " + k.message; },
            [](const ek::UNPARSABLE& k) { return "unparsable: " + k.message; },
            [](const ek::UNREBOUNDABLE& k) { return k.identifier + " cannot be rebound"; },
            [](const ek::EQUALITYDEC& k) {
                return "cannot generate equality decider because " + k.reason;
            },
            [](const ek::EQTYPE&) -> std::string { return "equality type is not respected"; },
            [](const ek::CTYVARCLASH& k) {
                return "clash between the non-yet-generalised type variables " + k.first.name +
                       " and " + k.second.name;
            },
            [](const ek::ETYVARCLASH& k) {
                return "the non-yet-generalised type variable " + k.typeVariable.name +
                       " clashes with the type constructor " + k.typeConstructor.name;
            },
            [](const ek::ARITYCLASH& k) {
                // Only the arities are shown, so two clashes of 1 and 2 at different labels read
                // the same here; toStringErrorKind tells them apart.
                return "arity clash between arity " + std::to_string(k.first.arity) + " and " +
                       std::to_string(k.second.arity);
            },
            [](const ek::OVERLOADS& k) {
                return "the two type constructor lists " + braceText(k.first) + " and " +
                       braceText(k.second) + " are disjoints";
            },
            [](const ek::OVERLOAD& k) {
                return "the type constructor " + k.typeConstructor.name +
                       " is not any of the following types: " + braceText(k.candidates);
            },
            [](const ek::TYCONSCLASH& k) {
                return "type constructor clash between " + k.first.name + " and " + k.second.name;
            },
        },
        kind);
}

// The code does not identify the kind: FREEID and FREEATOMS share IDE, the syntax, unparsable and
// unreboundable kinds share PAR, and three clashes share TYP. The view points at a string literal,
// so it stays valid after kind is gone.
std::string_view lispCodeOfKind(const ErrorKind& kind) {
    return std::visit(Overloaded{
                          [](const ek::CIRCULARITY&) { return "CIR"; },
                          [](const ek::TOPOVERLOAD&) { return "TOV"; },
                          [](const ek::FREEITYVAR&) { return "FIV"; },
                          [](const ek::FREEETYVAR&) { return "FEV"; },
                          [](const ek::FREEID&) { return "IDE"; },
                          [](const ek::FREEATOMS&) { return "IDE"; },
                          [](const ek::SYNTAXERROR&) { return "PAR"; },
                          [](const ek::UNPARSABLE&) { return "PAR"; },
                          [](const ek::UNREBOUNDABLE&) { return "PAR"; },
                          [](const ek::EQUALITYDEC&) { return "EQD"; },
                          [](const ek::EQTYPE&) { return "EQT"; },
                          [](const ek::CTYVARCLASH&) { return "TYP"; },
                          [](const ek::ETYVARCLASH&) { return "TYP"; },
                          [](const ek::ARITYCLASH&) { return "ARI"; },
                          [](const ek::OVERLOADS&) { return "OVS"; },
                          [](const ek::OVERLOAD&) { return "OVE"; },
                          [](const ek::TYCONSCLASH&) { return "TYP"; },
                      },
                      kind);
}

// Keeps the list's order and any duplicates: int at 3 and real at 5 give "[(int,3),(real,5)]", and
// an empty list gives "[]".
std::string toStringTyconErrors(const std::vector<NamedEndpoint>& list) {
    std::string s = "[";
    for (size_t i = 0; i < list.size(); ++i) {
        if (i) s += ',';
        s += pair(list[i]);
    }
    s += ']';
    return s;
}

// Names and messages are copied in unescaped, so a comma or bracket in the result may belong to
// the payload rather than separate its fields. Kinds whose branch reads no payload are written as
// the bare word, without parentheses.
std::string toStringErrorKind(const ErrorKind& kind) {
    return std::visit(
        Overloaded{
            [](const ek::CIRCULARITY&) -> std::string { return "CIRCULARITY"; },
            [](const ek::TOPOVERLOAD&) -> std::string { return "TOPOVERLOAD"; },
            [](const ek::FREEITYVAR&) -> std::string { return "FREEITYVAR"; },
            [](const ek::FREEETYVAR& k) { return "FREEETYVAR(" + std::to_string(k.label) + ")"; },
            [](const ek::FREEID& k) { return "FREEID(" + k.identifier + ")"; },
            [](const ek::FREEATOMS& k) { return "FREEATOMS(" + k.atom + ")"; },
            [](const ek::SYNTAXERROR& k) { return "SYNTAXERROR(" + k.message + ")"; },
            [](const ek::UNPARSABLE& k) { return "UNPARSABLE(" + k.message + ")"; },
            [](const ek::UNREBOUNDABLE& k) { return "UNREBOUNDABLE(" + k.identifier + ")"; },
            [](const ek::EQUALITYDEC& k) {
                // The label comes before the reason, so the free text is last: label 4 gives
                // "EQUALITYDEC(4," and then the reason.
                return "EQUALITYDEC(" + std::to_string(k.label) + "," + k.reason + ")";
            },
            [](const ek::EQTYPE& k) {
                return "EQTYPE(" + std::to_string(k.first) + "," + std::to_string(k.second) + ")";
            },
            [](const ek::CTYVARCLASH& k) {
                return "CTYVARCLASH(" + pair(k.first) + "," + pair(k.second) + ")";
            },
            [](const ek::ETYVARCLASH& k) {
                // The order is fixed by role, variable first and constructor second, whatever
                // their labels are.
                return "ETYVARCLASH(" + pair(k.typeVariable) + "," + pair(k.typeConstructor) + ")";
            },
            [](const ek::ARITYCLASH& k) {
                return "ARITYCLASH(" + pair(k.first) + "," + pair(k.second) + ")";
            },
            [](const ek::OVERLOADS& k) {
                return "OVERLOADS(" + toStringTyconErrors(k.first) + "," +
                       toStringTyconErrors(k.second) + ")";
            },
            [](const ek::OVERLOAD& k) {
                // A single endpoint, then a bracketed list: bool at 2 against int at 3 gives
                // "OVERLOAD((bool,2),[(int,3)])". The brackets remain when there are no
                // candidates.
                return "OVERLOAD(" + pair(k.typeConstructor) + "," +
                       toStringTyconErrors(k.candidates) + ")";
            },
            [](const ek::TYCONSCLASH& k) {
                return "TYCONSCLASH(" + pair(k.first) + "," + pair(k.second) + ")";
            },
        },
        kind);
}

}  // namespace qx
