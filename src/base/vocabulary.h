// Fixed name lists that several stages compare names against. One
// definition per list; lists keep their order, and membership is a whole,
// case-sensitive string comparison from the first entry on.
#pragma once
#include <array>
#include <string_view>
#include <utility>

namespace qx::vocab {

using NamePair = std::pair<std::string_view, std::string_view>;

// A Zarvo operator parameter: its kind and value.
struct ParamText {
    std::string_view kind;
    std::string_view value;
};

// True when name is one of the entries of list.
template <size_t N>
constexpr bool contains(const std::array<std::string_view, N>& list, std::string_view name) {
    for (std::string_view entry : list)
        if (entry == name) return true;
    return false;
}

// ---- Driver ----
// Printed type variables: "'a" to "'z".
inline constexpr auto typeVariableLetters = std::to_array<std::string_view>({
    "'a", "'b", "'c", "'d", "'e", "'f", "'g", "'h", "'i", "'j", "'k", "'l", "'m",
    "'n", "'o", "'p", "'q", "'r", "'s", "'t", "'u", "'v", "'w", "'x", "'y", "'z"});

// Report settings of a check; a first field of 0 turns off the console
// reports and timing lines.
struct ReportSettings {
    int console;
    int second;
};
inline constexpr ReportSettings modeReportSettings{1, 1};
inline constexpr ReportSettings sessionReportSettings{0, 1};

// ---- Constraint generation ----
inline constexpr auto builtinValueNames = std::to_array<std::string_view>({
    "nil", "fst", "snd", "true", "false", "inl", "inr"});
// The built-in constants that an identifier pattern of a case branch stands for.
inline constexpr auto casePatternConstants = std::to_array<std::string_view>({"nil", "true", "false"});
inline constexpr auto builtinTypeNames = std::to_array<std::string_view>({
    "->", "*", "+", "Int", "Bool", "Real", "List", "Class", "Bag",
    "Msg", "Unit", "Atom", "Type", "Prop", "Nat", "Loc", "Deq", "String"});

// ---- Constraint solver ----
inline constexpr auto subtypingPairs = std::to_array<NamePair>({{"Int", "Nat"}, {"Bag", "List"}});

// ---- Zarvo terms and evaluator ----
inline constexpr ParamText integerTermParameter{"OPID", "natural_number"};
inline constexpr auto canonicalOperators = std::to_array<std::string_view>({
    "pair", "lambda", "inl", "inr", "nil", "cons", "natural_number", "axiom",
    "token", "equal", "union", "product", "function", "list", "isect", "int",
    "atom", "atomn", "set", "rec", "quotient", "subtype_rel", "tunion"});
// Operator groups of the evaluation of a canonical form's subterms, in test order.
inline constexpr auto evalAllGroup1 = std::to_array<std::string_view>({"equal"});
inline constexpr auto evalAllGroup2 = std::to_array<std::string_view>({"pair", "cons", "union", "subtype_rel"});
inline constexpr auto evalAllGroup3 = std::to_array<std::string_view>({"inl", "inr", "list"});
inline constexpr auto evalAllGroup4 = std::to_array<std::string_view>({
    "function", "product", "isect", "tunion", "set", "quotient"});
// Operator groups of the evaluator, in test order.
inline constexpr auto evalGroup1 = std::to_array<std::string_view>({"callbyvalueall", "eq_term"});
inline constexpr auto evalGroup2 = std::to_array<std::string_view>({"!abstraction"});
inline constexpr auto evalGroup3 = std::to_array<std::string_view>({
    "add", "subtract", "multiply", "divide", "remainder", "less", "int_eq", "atom_eq", "eq_term"});
inline constexpr auto evalGroup4 = std::to_array<std::string_view>({
    "limited_type_case", "minus", "isinr", "isinl", "ispair", "isint", "islambda", "isatom2",
    "spread", "decide", "apply", "callbyvalue", "callbyvalueall", "list_ind", "ind"});
inline constexpr auto evalArithmetic = std::to_array<std::string_view>({
    "add", "subtract", "multiply", "divide", "remainder"});
inline constexpr auto evalComparisons = std::to_array<std::string_view>({"less", "int_eq"});
inline constexpr auto evalComparisonsSecond = std::to_array<std::string_view>({"int_eq", "less"});
inline constexpr auto evalTests = std::to_array<std::string_view>({
    "isinr", "isinl", "ispair", "isint", "islambda", "isatom2"});
inline constexpr auto testedCanonicalForms = std::to_array<std::string_view>({
    "inl", "inr", "pair", "lambda", "token"});
// (canonical form, test), looked up by the test.
inline constexpr auto testOfForm = std::to_array<NamePair>(
    {{"pair", "ispair"}, {"inl", "isinl"}, {"inr", "isinr"}, {"token", "isatom2"}});
inline constexpr auto valuePrinterOperators = std::to_array<std::string_view>({
    "variable", "int", "pair", "natural_number", "prop", "universe"});

// ---- Translation into Zarvo terms ----
inline constexpr ParamText levelParameterPrimed{"l", "i'"};
inline constexpr ParamText levelParameter{"l", "i"};
inline constexpr ParamText tokenTermParameter{"OPID", "token"};
inline constexpr auto classTypeBoundNames = std::to_array<std::string_view>({"e", "es"});
inline constexpr auto constantLambdaBoundNames = std::to_array<std::string_view>({"x", "y"});
inline constexpr auto neverVariables = std::to_array<std::string_view>({"nil", "true", "false", "!"});
inline constexpr auto freshLetters = std::to_array<std::string_view>({
    "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m",
    "n", "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z"});

// ---- Simplifier and library objects ----
inline constexpr std::string_view idStreamPrefix = "z";
inline constexpr auto theoremTypeVariableLetters = std::to_array<std::string_view>({
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
    "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z"});
inline constexpr auto gatheredOperatorNames = std::to_array<std::string_view>({
    "bag-map", "bag-eq", "lambda", "pair", "eclass", "normal-locally-programmable",
    "programmable", "variable"});
inline constexpr ParamText requiredPropertyParameter{"b", "T"};
// Built-in functions as Zarvo operators (each with one argument named "x"),
// keyed by their name in programs.
inline constexpr std::string_view builtinFunctionArgument = "x";
inline constexpr auto builtinFunctionOperators = std::to_array<NamePair>({
    {"inl", "inl"}, {"inr", "inr"}, {"isl", "isl"}, {"!", "bnot"},
    {"fst", "pi1"}, {"snd", "pi2"}, {"eqof", "eqof"}});

}  // namespace qx::vocab
